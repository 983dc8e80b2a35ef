#pragma once
// CCutFrame: one frame of a cut scene ("Data//CutScenes//<scene>", element "Frames", one child
// per frame). It reads its element, owns the images it shows (all under one images node, so
// a move or zoom acts on them together) and, once the cut-scene player starts it, plays its
// subtitles with their voices, its music and ambient changes and its moves on its own action
// runner, and reports itself done one second before its show time is over (the player's fade
// to black fills that second).
//
// Frame attributes: "name" and "showTime" (required), "showpers" (blank-separated villagers
// put back into the village), "dontfade" (by presence, whatever its value), "music" ("-"
// fades the music out), "ambients" (1 starts the random ambients, -1 stops them). Lists:
// "images" (name, x, y required; scalex, scaley), "actions" (type required: "position" or
// "scale"; Ax, Ay, Bx, By, delay, time) and "subs" (name, delay required).
//
// Rules a careless version gets wrong:
// - image positions and scales pass through ScalePointF (each factor rounded half up: 1.4
//   gives 1, 2.5 gives 3); "position" actions round A and B too, "scale" actions keep them;
// - subtitle k shows at the running sum of the delays of subtitles 0..k, but only while the
//   frame is read or playing; the label keeps the last text; the frame's voice (the one a
//   skip fades) is the last subtitle's;
// - images move after the action's delay; the effect nodes of a frame named "Cut_2" (two
//   fires) start at once: scaled over the frame's show time, moved over the action's time
//   from fixed offsets, both smoothed;
// - the timer does not move a frame out of state 3 or 4.
//
// States: 0 read (hidden), 1 playing, 2 done, 3 leaving (set by the player), 4 finished.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "core/Node.h"
#include "media/SoundNames.h"
#include "ui/Control.h"

namespace Core {
class CText;
}

struct CutAction {
    glm::vec2 from{1.0f, 1.0f};
    glm::vec2 to{1.0f, 1.0f};
    float time = 0.0f;
    float delay = 0.0f;
    std::string type;
};

struct CutSubtitle {
    float delay = 0.0f;
    std::wstring text;
    std::string voice;
};

class CCutFrame : public Core::CNode, public CActionWorker {
public:
    enum State { kRead = 0, kPlaying = 1, kDone = 2, kLeaving = 3, kFinished = 4 };

    static constexpr float kFadeTime = 1.0f;
    static constexpr const char* kAmbients = Sounds::kCutSceneAmbients;

    CCutFrame();
    ~CCutFrame() override;

    // Reads the frame's element; `path` names the scene file in the reports of missing
    // attributes. Leaves the frame hidden in state 0.
    void ReadFromXml(Core::XmlNode* element, const std::string& path);
    // Plays the frame: subtitles, music, ambients, villagers, moves and the show-time timer.
    void Start();
    // The frame's runner, the subtitle label and the effect nodes.
    void Update(float dt);
    void RenderSubtitle();
    // Done at once; the frame's voice fades over 0.25 s.
    void Skip();
    void StopVoice();
    // Hidden, state 4, every subtitle voice stopped; the effect nodes are forgotten (they stay
    // children of the hidden frame).
    void Finish();
    void StopSubtitleVoices();
    void UnloadSubtitleVoices();

    std::string GetName() const { return name_; }
    int GetState() const { return state_; }
    void SetState(int state) { state_ = state; }

    // ---- inspection ----
    float GetShowTime() const { return showTime_; }
    bool IsDontFade() const { return dontFade_; }
    int GetAmbients() const { return ambients_; }
    const std::string& GetMusic() const { return music_; }
    const std::string& GetShowPers() const { return showPers_; }
    const std::string& GetVoice() const { return voice_; }
    const std::vector<CutAction>& GetActions() const { return actions_; }
    const std::vector<CutSubtitle>& GetSubtitles() const { return subtitles_; }
    const std::shared_ptr<Core::CNode>& GetImagesNode() const { return images_; }
    const std::vector<std::shared_ptr<Core::CControl>>& GetEffectNodes() const { return effects_; }
    const std::shared_ptr<Core::CText>& GetSubtitleLabel() const { return label_; }

private:
    void ReadImages(Core::XmlNode* list, const std::string& path);
    void ReadActions(Core::XmlNode* list, const std::string& path);
    void ReadSubtitles(Core::XmlNode* list, const std::string& path);
    void AddFire(const char* effect, glm::vec2 position);
    void NextSubtitle();
    void StartAction(const CutAction& action);
    void OnShowTimeOver();

    std::string name_;
    float showTime_ = 10.0f;
    int state_ = kRead;
    std::shared_ptr<Core::CNode> images_;
    std::vector<CutAction> actions_;
    std::string voice_;
    std::vector<CutSubtitle> subtitles_;
    int subtitleIndex_ = -1;
    std::string showPers_;
    bool dontFade_ = false;
    std::vector<std::shared_ptr<Core::CControl>> effects_;
    int ambients_ = 0;
    float fadeTime_ = kFadeTime;
    std::string music_;
    std::shared_ptr<Core::CText> label_;
};
