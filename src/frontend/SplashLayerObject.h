#pragma once
// SplashLayerObject (layer XML type "SplashLayerObject"): the full-screen pictures that open the
// game, read from "data//splash//splashdata.xml" (one element per screen: "filename" under
// "data/splash/", "timeToShow" in seconds, "skip" exactly "true" for click-through, and an
// optional "Texts" child of labels). It lives in a layer of "splash_group"; start-up's
// showSplash pushes that layer.
//
// Timing, on the object's own action worker:
// - the first screen is at full opacity at once and becomes ready after a 0.5 s wait; every
//   later one fades in over 0.5 s while the one before fades out (a cross-fade);
// - a screen's time counts from the moment it is ready, including that frame, so a time of 0
//   leaves in the very frame it became ready;
// - after the last screen (never faded out) one fade transition of 0.25 s goes to
//   "loading_group"; after it the object does nothing, and no second one is ever requested;
// - a click is always consumed; it ends a ready screen that allows skipping;
// - once a screen is ready, the pictures of the screens before it (faded out for good) are
//   released, except one that a later screen shows again; the last picture stays under the
//   hand-over and goes when the layer leaves the screen (popped by the hand-over); should the
//   layer come back, the pictures released that way are opened again.
// An unreadable or malformed list is an empty list: the hand-over is requested at once. A
// missing attribute reads as empty (or 0).

#include <memory>
#include <string>
#include <vector>

#include "core/Action.h"
#include "ui/Control.h"

class CMinigameComponent;

struct SplashEntry {
    std::string filename;
    float timeToShow = 0.0f;
    bool skip = false;
    std::shared_ptr<CMinigameComponent> node;
    std::string picture;        // the picture's path while it is loaded, else empty
    std::string hiddenPicture;  // the path released when the layer left the screen, else empty
};

class SplashLayerObject : public Core::CControl {
public:
    static constexpr const char* kListPath = "data//splash//splashdata.xml";

    SplashLayerObject(const std::string& name, Core::XmlNode* xml);
    ~SplashLayerObject() override;

    // Drops the control's own picture, reads the list and starts the sequence.
    void InitFromXml(const std::shared_ptr<SplashLayerObject>& self, Core::XmlNode* xml);
    // Reads `path` (the list file unless a test names another) and starts the sequence.
    void LoadSplashList(const std::string& path = kListPath);

    void Update(float dt) override;
    // Always true: a click never reaches a layer below.
    bool MouseDown(const glm::ivec2& position, int button) override;
    // Answers no command at all.
    void ReceiveMessage(const Message& message) override {}
    // The pictures still loaded go once the layer is off the screen, and come back with it.
    void OnLayerHidden() override;
    void OnLayerShown() override;

    // ---- inspection ----
    const std::vector<SplashEntry>& GetEntries() const { return m_Entries; }
    int GetIndex() const { return m_Index; }
    float GetElapsed() const { return m_Elapsed; }
    bool IsReady() const { return m_Ready; }
    bool IsEnded() const { return m_Ended; }

private:
    void ShowNextSplash();
    // Puts the entry's picture (when it names one) on its node, which takes no clicks.
    static void ShowPicture(SplashEntry& entry);
    void OnSplashShown();
    // Starts decoding what the first screen draws (see PrefetchTexture).
    void PrefetchFirstScreen();
    void ReleaseShownPictures();
    void FinishSplash();

    CActionWorker m_Worker;
    std::vector<SplashEntry> m_Entries;
    int m_Index = -1;
    float m_Elapsed = 0.0f;
    bool m_Ready = false;
    bool m_Ended = false;
};
