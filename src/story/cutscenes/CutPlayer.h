#pragma once
// CCutPlayer (layer XML type "CutPlayer"): plays cut scenes on the layer "cut_layer" (group
// "cut_group"). "ShowCutScene" with a scene name reads "Data//CutScenes//<name>" into frames
// (CCutFrame) and plays them one after another with fades to black between them; a click ends
// the current frame early; a dark haze lies behind the subtitles; a frame named "End_1" shows
// the closing text ("CUTSCENES.TheEnd") 4 s after it starts. At the end it hands over: after
// "Cut_1" to the credits (intro state 2), after any other scene to the village with the
// intro dialog (intro state 1).
//
// Commands (exact; every other command, the generic ones included, is ignored):
//   "ShowCutScene" name   resets the player and plays the scene ("Cut_0" first sends
//                         "RemovePersFromVillage" d, p, w to the control "village")
//   "CloseCutScene"       fades the current frame's voice and ends the scene at once
//
// Rules a careless version gets wrong:
// - clicks count only from the end of a frame's 1 s fade-in until the frame is done; every
//   press and move is swallowed all the same;
// - a dontfade frame starts in the same update in which the one before is seen done;
// - there is no fade after the last frame: it stays drawn until the transition takes the
//   layer away; the hand-over comes 0.02 s after the end;
// - the overlay (the fade to black) is drawn last, over the subtitle and the closing text;
// - a scene that cannot be read, has no "Frames" or no frame in it, or whose name is not a
//   plain word, hands over at once (the player would otherwise swallow all input for ever);
// - the hand-over happens once per "ShowCutScene", however many "CloseCutScene" follow;
// - the transition to the village is made before "OpenDialog" goes out, so the dialogs
//   return to the village (not to the cut scene's group) when they close;
// - "RestartCredits" goes to "credits_object" only when that control exists (its absence is
//   reported once).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Action.h"
#include "ui/Control.h"

class CCutFrame;
class CMinigameComponent;
namespace Core {
class CText;
}

class CCutPlayer : public Core::CControl, public CActionWorker {
public:
    static constexpr const char* kScenesFolder = "Data//CutScenes//";
    static constexpr float kFrameFade = 1.0f;
    static constexpr float kHazeFade = 0.5f;
    static constexpr float kHazeOpacity = 0.6f;
    static constexpr float kEndTextDelay = 4.0f;
    static constexpr float kHandOverDelay = 0.02f;
    static constexpr float kCreditsFade = 0.5f;

    CCutPlayer(const std::string& name, Core::XmlNode* xml);
    ~CCutPlayer() override;

    void InitFromXml(const std::shared_ptr<CCutPlayer>& self, Core::XmlNode* xml);

    void Render() override;
    void Update(float dt) override;
    // Always true; a skip when clicks are allowed and the current frame is neither done nor
    // finished.
    bool MouseDown(const glm::ivec2& position, int button) override;
    bool MouseMove(const glm::ivec2& position) override { return true; }
    void ReceiveMessage(const Message& message) override;

    void LoadCutScene(const std::string& name);
    void EndCutScene();

    // ---- inspection ----
    const std::vector<std::shared_ptr<CCutFrame>>& GetFrames() const { return frames_; }
    int GetCurrent() const { return current_; }
    int GetPrevious() const { return previous_; }
    const std::string& GetSceneName() const { return sceneName_; }
    bool AreClicksAllowed() const { return clicksAllowed_; }
    const std::shared_ptr<Core::CNode>& GetOverlay() const { return overlay_; }
    const std::shared_ptr<CMinigameComponent>& GetHaze() const { return haze_; }
    const std::shared_ptr<Core::CText>& GetEndText() const { return endText_; }
    bool IsEnding() const { return ending_; }

private:
    void BuildOverlays();
    void Reset();
    void StartNextFrame();
    void FadeInFrame();
    void AdvanceFrame();
    void HandOver();
    void Fade(const std::shared_ptr<Core::CNode>& node, float seconds, float to);
    void After(float seconds, std::function<void()> step);

    std::vector<std::shared_ptr<CCutFrame>> frames_;
    int current_ = -1;
    int previous_ = -1;
    std::string sceneName_;
    std::shared_ptr<Core::CNode> overlay_;
    std::shared_ptr<CMinigameComponent> haze_;
    bool clicksAllowed_ = false;
    std::shared_ptr<Core::CText> endText_;
    // Set by EndCutScene, cleared by the next scene: the hand-over runs once.
    bool ending_ = false;
    bool reportedNoCredits_ = false;
};
