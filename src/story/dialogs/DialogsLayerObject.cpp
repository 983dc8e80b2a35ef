/*
 * Drives story dialogs one after another: messages put ids in a queue, ShowNextQueued takes the
 * last entry, and ShowDialog gives it a new viewer and shows its first phrase. From then on
 * clicks, the skip button, ended voices and delay countdowns lead to Advance, which moves the
 * viewer on or, past the last phrase, fades it out and queues "SetComplete". That countdown runs
 * OnDialogComplete, which starts the next dialog or closes the layer, then sends the completion
 * messages. The flags busy_, armed_, over_ and closed_ decide which input gets through in between.
 */
#include "story/dialogs/DialogsLayerObject.h"

#include <cstdlib>

#include "app/Constants.h"
#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "core/ResourceXml.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "core/WideString.h"
#include "media/SoundNames.h"
#include "story/dialogs/DialogSound.h"
#include "ui/Button.h"

namespace {

constexpr const char* kDialogsGroup = "dialogs_group";
constexpr const char* kPreloadFile = "Data//sounds_preload";
// Has to be longer than the viewer's fade of 0.2 s: the viewer is dropped when this delay ends, so
// a shorter one would cut the fade off.
constexpr float kCompleteDelay = 0.5f;
constexpr float kViewerFadeTime = 0.2f;
constexpr float kDuckLevel = 5.0f;
constexpr float kDuckTime = 1.0f;

void SendToLayer(const std::string& layer, const Message& message) {
    if (auto l = Core::GetLayer(layer)) l->PostMessage(message);
}

}  // namespace

// "Side-quest-8" gives 2, "Side-quest-8-After" gives 1 and "StoryDialogue-2" gives 0.
int DialogPriority(const std::string& id) {
    if (!id.starts_with("Side")) return 0;
    return id.ends_with("After") ? 1 : 2;
}

DialogsLayerObject::DialogsLayerObject(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {}

DialogsLayerObject::~DialogsLayerObject() {
    closed_ = true;
    if (viewer_) RemoveChild(viewer_);
    viewer_.reset();
}

void DialogsLayerObject::InitFromXml(const std::shared_ptr<DialogsLayerObject>& self, Core::XmlNode* xml) {
    if (!xml) return;
    ReadOffsets(xml->first_node("CharsDxDy"), characterOffsets_);
    ReadOffsets(xml->first_node("BalloonDxDy"), balloonOffsets_);
}

void DialogsLayerObject::ReadOffsets(Core::XmlNode* list, DialogOffsets& into) {
    if (!list) return;
    for (Core::XmlNode* e = list->first_node("DXDY"); e; e = e->next_sibling()) {
        if (!Core::XmlHasAttr(e, "name") || !Core::XmlHasAttr(e, "x") || !Core::XmlHasAttr(e, "y")) {
            Core::LogPrint("%s %s: an offset in %s needs \"name\", \"x\" and \"y\"; skipped\n", GetType().c_str(),
                           GetName().c_str(), list->name());
            continue;
        }
        const glm::vec2 p =
            ScalePointI(Core::ParseLeadingInt(Core::XmlAttr(e, "x")), Core::ParseLeadingInt(Core::XmlAttr(e, "y")));
        // The cast drops any fraction left by the scaling, and a name that occurs twice keeps its
        // last offset.
        into[Core::Utf8ToWide(Core::XmlAttr(e, "name"))] = glm::ivec2(p);
    }
}

void DialogsLayerObject::Render() {
    if (!closed_ && viewer_) viewer_->DrawIfVisible();
}

void DialogsLayerObject::Update(float dt) {
    // Runs even when closed: after a dialog ends, closed_ stays set while a staged dialog waits,
    // and that wait is an action of this runner.
    UpdateActions(dt);
    if (closed_) return;
    if (viewer_) {
        viewer_->Update(dt);
        viewer_->UpdateFrame(dt);
        // UpdateFrame may end with the viewer dropped by a step it ran: hold it.
        // An advance the ended voice asked for waits until the viewer can act on it (a phrase
        // still appearing, or a pause between phrases, would drop it).
        if (viewer_ && viewer_->advanceRequest == -1 && !over_ && !viewer_->HasActions() && !viewer_->waiting) {
            // Cleared before the call, so that one request advances once and a request made during
            // the advance is kept.
            viewer_->advanceRequest = 0;
            Advance(false, false);
        }
    }
    RunDelayedCommands(dt);
}

bool DialogsLayerObject::MouseDown(const glm::ivec2& position, int button) {
    // busy_ is true from the start and during a staging, so presses at those times are swallowed
    // and advance nothing.
    if (closed_ || busy_) return true;
    // A press on the skip button must not also count as a click that advances the dialog.
    if (skipButton_ && skipButton_->IsVisible() && skipButton_->HitTest(position.x, position.y)) return true;
    OnClick();
    return true;
}

bool DialogsLayerObject::MouseMove(const glm::ivec2& position) { return true; }

void DialogsLayerObject::ReceiveMessage(const Message& message) {
    const std::string& c = message.command;
    if (c == "ShowDialog") {
        if (!ShowDialog(Core::Utf8ToWide(message.message))) ShowNextQueued();
    } else if (c == "SetParentGroup") {
        parentGroup_ = message.message;
    } else if (c == "SkipBtn") {
        Skip();
    } else if (c == "ClearQueue") {
        queue_.clear();
    } else if (c == "PreloadSounds") {
        PreloadSounds();
    } else if (c == "AddDialog") {
        AddDialog(message.message);
    }
}

void DialogsLayerObject::AddDialog(const std::string& id) {
    queue_.push_back({id, DialogPriority(id)});
    // With A and B at priority 2, adding C at 0 swaps C with A and gives C, B, A: A now goes next,
    // where B would have before. A stable sort would give another order.
    if (queue_.size() > 1) {
        // An exchange sort: the next dialog is the last entry, so the highest priority goes
        // first; it also fixes the order among equal priorities.
        for (size_t p = 0; p + 1 < queue_.size(); ++p)
            for (size_t j = p + 1; j < queue_.size(); ++j)
                if (queue_[j].priority < queue_[p].priority) std::swap(queue_[j], queue_[p]);
    }
    if (queue_.size() == 1 && current_.empty()) ShowNextQueued();
}

void DialogsLayerObject::ShowNextQueued() {
    // Each id leaves the queue before it is tried, so those that ShowDialog refuses are dropped,
    // and the loop ends with a dialog started, one staged, or the layer closed.
    while (!queue_.empty()) {
        busy_ = true;
        const std::string id = queue_.back().id;
        queue_.pop_back();
        if (id == "Side-quest-8") {
            Stage(id, Sounds::kSideQuestRumbleScream, 4.5f);
            return;
        }
        if (id == "Side-quest-8-After") {
            Stage(id, Sounds::kBomb, 3.0f);
            return;
        }
        if (ShowDialog(Core::Utf8ToWide(id))) return;
    }
    Close();
}

void DialogsLayerObject::Stage(const std::string& id, const char* sound, float seconds) {
    DialogSound().PlaySound(sound);
    FindSkipButton();
    SetSkipVisible(false);
    // The id has left the queue by now, so the lambda carries it; should the dialog be refused
    // after the wait, the queue goes on from there.
    AddParallelAction(DoWait(seconds))->AddNext(DoExecute([this, id] {
        if (!ShowDialog(Core::Utf8ToWide(id))) ShowNextQueued();
    }));
}

bool DialogsLayerObject::ShowDialog(const std::wstring& id) {
    if (!DialogExists(id)) return false;
    busy_ = false;
    if (IsDialogSeen(id)) return false;
    // A dialog without phrases could never show: refused before anything changes.
    const auto& dialogs = g_GameDatabase().Dialogs;
    if (auto it = dialogs.find(id); it == dialogs.end() || it->second.Lines.empty()) return false;
    // Countdowns of the dialog before belong to it: a late "SetComplete" would end this one.
    delayed_.clear();
    over_ = false;
    armed_ = true;
    PrepareViewer();
    closed_ = false;
    viewer_->LoadDialog(id);
    current_ = id;
    if (!Advance(true, false)) {
        // Not one phrase has text: nothing showed, so the dialog is not seen; the completion that
        // the advance queued still ends it under its id and closes the layer, once.
        g_Setting().User().ShownIds.erase(Core::WideToUtf8(id));
        // False here would make the callers go on to the next queued dialog at once, and its
        // ShowDialog would clear the completion still pending for this one.
        return true;
    }
    RecordDialogSeen(id);
    // The music stays low between queued dialogs; Close is what brings it back.
    DialogSound().DuckMusic(true, kDuckTime, kDuckLevel);
    return true;
}

void DialogsLayerObject::PrepareViewer() {
    FindSkipButton();
    SetSkipVisible(true);
    // A viewer shows one dialog: one left over is dropped.
    DropViewer();
    viewer_ = std::make_shared<CDialogsViewer>();
    viewer_->BuildUI();
    viewer_->SetCharacterOffsets(characterOffsets_);
    viewer_->SetBalloonOffsets(balloonOffsets_);
    attach_node(viewer_);
}

void DialogsLayerObject::DropViewer() {
    if (!viewer_) return;
    // The voice is stopped before the viewer's voices are unloaded.
    viewer_->StopVoice();
    viewer_->UnloadVoices();
    RemoveChild(viewer_);
    viewer_.reset();
}

// Returns true while the dialog goes on, also when it has only entered a pause, and false when it
// has ended or there is no viewer. With a pendingDelay of 1.5 the viewer waits, and
// "ShowNextDialogAfterDelay" calls this again 1.5 s later.
bool DialogsLayerObject::Advance(bool first, bool skip) {
    if (!viewer_) return false;
    if (viewer_->NextPhrase(first, skip, true)) {
        if (viewer_->pendingDelay > 0.0f) {
            armed_ = false;
            delayed_.push_back(MakeDelayedFunction(viewer_->pendingDelay, "ShowNextDialogAfterDelay"));
            viewer_->waiting = true;
            viewer_->pendingDelay = 0.0f;
            return true;
        }
        if (first && !viewer_->GetCursor().Active().IsSkipAllowed()) SetSkipVisible(false);
        return true;
    }
    FadeOutViewer();
    armed_ = false;
    // Blocks clicks, skipping and voice requests during the 0.5 s until completion, so that the
    // end is queued only once.
    over_ = true;
    delayed_.push_back(MakeDelayedFunction(kCompleteDelay, "SetComplete"));
    return false;
}

void DialogsLayerObject::FadeOutViewer() {
    viewer_->StopVoice();
    AddParallelAction(MakeOpacityAction(viewer_, kViewerFadeTime, 1.0f, 0.0f));
    if (skipButton_) AddParallelAction(DoOpacity(skipButton_, kViewerFadeTime, DoLine(1.0f, 0.0f), false));
}

void DialogsLayerObject::OnClick() {
    if (!viewer_ || over_ || viewer_->HasActions() || viewer_->waiting) return;
    if (armed_)
        Advance(false, false);
    else
        armed_ = true;
}

void DialogsLayerObject::Skip() {
    if (!viewer_ || over_ || viewer_->HasActions() || viewer_->waiting || !armed_) return;
    Advance(false, true);
}

void DialogsLayerObject::RunDelayedCommands(float dt) {
    TickDelayedFunctions(delayed_, dt, [this](CDelayedFunction& command) {
        if (command.name == "ShowNextDialogAfterDelay") {
            armed_ = true;
            // Must come before Advance: the phrase it brings may have a delay too and set waiting
            // again.
            if (viewer_) viewer_->waiting = false;
            Advance(false, false);
        } else if (command.name == "SetComplete") {
            OnDialogComplete();
        }
    });
}

void DialogsLayerObject::OnDialogComplete() {
    closed_ = true;
    SetSkipVisible(false);
    // The id is copied before current_ is emptied, because ShowNextQueued may put the next
    // dialog's id there while the messages below still concern the ended one.
    const std::string id = Core::WideToUtf8(current_);
    current_.clear();
    DropViewer();
    ShowNextQueued();

    post_message(Message("OnHideDialogue", id));
    if (id.starts_with("Story") || id == "Side-quest-1") post_message(Message("CompleteStory", "dname"));
    if (id == "IntroDialogue")
        SendToLayer(kVillageUiLayerName, Message("ShowUI", ""));
    else if (id == "StoryDialogue-2")
        SendToLayer("village_tribute", Message("ShowTributeAfterDialog", ""));
    // Without this case the last piece, 2, would give index 1 instead of 0.
    if (id == "Side-quest-1-2") {
        post_message(Message("OnHideSideDialog", "0"));
    } else if (id.starts_with("Side") && id != "Side-quest-1") {
        const std::vector<std::string> pieces = Core::SplitString(id, "-", -1);
        if (pieces.back() == "After") {
            // "Side-quest-3-After" splits into Side, quest, 3 and After, so the piece before the
            // last gives 3 and the message carries "2".
            const std::string& number = pieces.size() >= 2 ? pieces[pieces.size() - 2] : pieces.back();
            post_message(Message("CompleteQuest", std::to_string(std::atoi(number.c_str()) - 1)));
        } else {
            post_message(Message("OnHideSideDialog", std::to_string(std::atoi(pieces.back().c_str()) - 1)));
        }
    }
}

void DialogsLayerObject::Close() {
    queue_.clear();
    SendToLayer(kDialogsLayerName, Message("SetClosed", ""));
    DialogSound().DuckMusic(false, kDuckTime, kDuckLevel);
    make_transition(kDialogsGroup, parentGroup_, true, true);
}

void DialogsLayerObject::PreloadSounds() {
    // The nodes of a rapidxml document point into the parsed text, so the buffer is declared first
    // and outlives the document.
    std::vector<char> buffer;
    rapidxml::xml_document<> doc;
    if (!Core::ReadXmlListFile(buffer, doc, kPreloadFile)) return;
    rapidxml::xml_node<>* sounds = doc.first_node("Sounds");
    if (!sounds) {
        Core::LogPrint("%s has no \"Sounds\" element\n", kPreloadFile);
        return;
    }
    for (rapidxml::xml_node<>* e = sounds->first_node(); e; e = e->next_sibling()) {
        if (e->type() != rapidxml::node_element) continue;
        if (!Core::XmlHasAttr(e, "name")) {
            Core::LogPrint("%s: an entry without \"name\" is skipped\n", kPreloadFile);
            continue;
        }
        DialogSound().PreloadSound(Core::XmlAttr(e, "name"));
    }
}

void DialogsLayerObject::FindSkipButton() {
    auto layer = Core::GetLayer(kDialogsLayerName);
    skipButton_ = layer ? layer->GetChildAs<Core::CButton>("SkipBtn") : nullptr;
    if (!skipButton_ && !skipMissingReported_) {
        skipMissingReported_ = true;
        Core::LogPrint("%s: no button \"SkipBtn\" on the layer \"%s\"; dialogs play without it\n", GetName().c_str(),
                       kDialogsLayerName);
    }
}

void DialogsLayerObject::SetSkipVisible(bool visible) {
    if (!skipButton_) return;
    skipButton_->SetVisible(visible);
    // Set along with the visibility because FadeOutViewer leaves the opacity at 0: a button that
    // was only made visible would stay transparent in the next dialog.
    skipButton_->SetOpacity(visible ? 1.0f : 0.0f);
}
