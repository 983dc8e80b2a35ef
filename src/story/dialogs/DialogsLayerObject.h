#pragma once
// DialogsLayerObject ("DialogsLayerObject" in layer files): runs the story's dialogs on the
// layer "dialogs_layer" (group "dialogs_group"), beside the button "SkipBtn". The layer
// script is the one way dialogs start: it shows the group and sends the commands below.
//
// Commands (exact text; every other command, the generic "show"/"hide" included, is
// ignored):
//   "ShowDialog" id      shows the dialog at once; when it cannot (unknown, seen, empty),
//                        the next queued one, or the layer closes
//   "AddDialog" id       queues it by priority (2 "Side...", 1 "Side...After", else 0; the
//                        last entry goes next); starts it when it is the only entry and no
//                        dialog is current
//   "SetParentGroup" g   the group the layer returns to when the queue runs dry
//   "SkipBtn"            skips on to the next phrase that refuses skipping, or the end
//   "ClearQueue"         empties the queue (a staged dialog still comes)
//   "PreloadSounds"      preloads the sounds of "Data//sounds_preload"
//
// One fresh viewer per dialog. A press anywhere is swallowed; outside the skip button it
// advances the dialog (not while the viewer is busy or a phrase delay runs). A dialog seen
// by the profile never shows again; it is recorded when its first phrase shows. When a
// dialog ends, the viewer fades out and 0.5 s later the next dialog starts (or the layer
// closes) before the completion messages go out: "OnHideDialogue" id to every layer, then
// by the id "CompleteStory", "ShowUI" (to "village_ui"), "ShowTributeAfterDialog" (to
// "village_tribute"), "OnHideSideDialog" or "CompleteQuest" with a 0-based quest index.

#include <memory>
#include <string>
#include <vector>

#include "core/Action.h"
#include "minigames/DelayedFunction.h"
#include "story/dialogs/DialogsViewer.h"
#include "ui/Control.h"

namespace Core {
class CButton;
}

struct DialogQueueEntry {
    std::string id;
    int priority = 0;
};

// 2 for ids that begin with "Side" (1 when they also end with "After"), else 0.
int DialogPriority(const std::string& id);

class DialogsLayerObject : public Core::CControl, public CActionWorker {
public:
    DialogsLayerObject(const std::string& name, Core::XmlNode* xml);
    ~DialogsLayerObject() override;

    // Reads "CharsDxDy" and "BalloonDxDy": from the first "DXDY" child on, every following
    // element with "name", "x" and "y" (one without them is reported and skipped).
    void InitFromXml(const std::shared_ptr<DialogsLayerObject>& self, Core::XmlNode* xml);

    // Only the viewer, unless closed.
    void Render() override;
    // The own runner always; while not closed the viewer, its advance request and the
    // delayed commands.
    void Update(float dt) override;
    // Always true: no press reaches the layers below.
    bool MouseDown(const glm::ivec2& position, int button) override;
    bool MouseMove(const glm::ivec2& position) override;
    void ReceiveMessage(const Message& message) override;

    virtual void Skip();
    virtual void OnClick();
    virtual void RunDelayedCommands(float dt);

    bool ShowDialog(const std::wstring& id);
    void AddDialog(const std::string& id);
    void ShowNextQueued();
    void PreloadSounds();

    // ---- inspection ----
    const std::vector<DialogQueueEntry>& GetQueue() const { return queue_; }
    const std::shared_ptr<CDialogsViewer>& GetViewer() const { return viewer_; }
    const std::wstring& GetCurrentDialog() const { return current_; }
    const std::string& GetParentGroup() const { return parentGroup_; }
    const DialogOffsets& GetCharacterOffsets() const { return characterOffsets_; }
    const DialogOffsets& GetBalloonOffsets() const { return balloonOffsets_; }
    bool IsClosed() const { return closed_; }
    bool IsBusy() const { return busy_; }
    bool IsArmed() const { return armed_; }
    bool IsOver() const { return over_; }
    const std::vector<DelayedFunctionPtr>& GetDelayedCommands() const { return delayed_; }

private:
    void PrepareViewer();
    void DropViewer();
    bool Advance(bool first, bool skip);
    void FadeOutViewer();
    void OnDialogComplete();
    void Close();
    void Stage(const std::string& id, const char* sound, float seconds);
    // The skip button of "dialogs_layer", looked up again; a missing one is reported once.
    void FindSkipButton();
    void SetSkipVisible(bool visible);
    void ReadOffsets(Core::XmlNode* list, DialogOffsets& into);

    std::vector<DialogQueueEntry> queue_;
    std::shared_ptr<CDialogsViewer> viewer_;
    bool closed_ = false;
    std::shared_ptr<Core::CButton> skipButton_;
    bool armed_ = false;
    std::wstring current_;
    std::vector<DelayedFunctionPtr> delayed_;
    std::string parentGroup_;
    DialogOffsets characterOffsets_;
    DialogOffsets balloonOffsets_;
    bool busy_ = true;
    // The shown dialog has run out: clicks and the skip button wait for the next dialog.
    bool over_ = false;
    bool skipMissingReported_ = false;
};
