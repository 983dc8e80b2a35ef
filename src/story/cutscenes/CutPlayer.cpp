/*
 * Loads a cut scene into a list of frames, steps through them with fades and then switches to the
 * credits or the village. Update drives the sequence: when the current frame reports kDone it
 * becomes the previous one, and either AdvanceFrame starts its successor or EndCutScene schedules
 * HandOver. While a frame plays, current_ is its index and previous_ the one before; during a fade
 * both name the leaving frame, and after the end current_ is -1 while previous_ keeps the last
 * picture drawn. Fades and delayed steps share the player's action runner, so ClearActions cancels
 * them together.
 */
#include "story/cutscenes/CutPlayer.h"

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/FontList.h"
#include "core/Geometry.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "core/MinigameComponent.h"
#include "core/ResourceXml.h"
#include "core/TextureRegistry.h"
#include "core/Tween.h"
#include "core/WideString.h"
#include "media/TextDatabase.h"
#include "story/cutscenes/CutFrame.h"
#include "ui/Text.h"
#include "village/scene/VillageScene.h"

namespace {

const glm::vec2 kOverlayScale{30.0f, 17.0f};
const glm::vec2 kHazeScale{2.2f, 1.5f};

void CutPlayerSendToVillage(const Message& message) {
    std::shared_ptr<Core::CLayer> layer = Core::GetLayer(kVillageLayerName);
    std::shared_ptr<Core::CControl> village = layer ? layer->GetControl("village") : nullptr;
    if (village) village->ReceiveMessage(message);
}

}  // namespace

CCutPlayer::CCutPlayer(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {}

CCutPlayer::~CCutPlayer() = default;

// Must run before the first scene is loaded, since Reset uses the haze and the closing text
// without checking them.
void CCutPlayer::InitFromXml(const std::shared_ptr<CCutPlayer>&, Core::XmlNode*) { BuildOverlays(); }

void CCutPlayer::BuildOverlays() {
    clicksAllowed_ = false;

    overlay_ = Core::CreateNode();
    if (!overlay_->GetGeometry()) overlay_->SetGeometry(new Core::Geometry());
    Core::BuildQuadFromTexture(overlay_->GetGeometry(), Core::GetTextureByPath("art/ui/white_hole.png", true));
    overlay_->SetScale(kOverlayScale);
    // The quad is tinted black once; from then on only its opacity changes, 0 showing the scene
    // and 1 hiding it.
    overlay_->GetGeometry()->SetColor(Core::MakeColor(0, 0, 0, 255));
    overlay_->GetGeometry()->set_htt(Core::HTT::None);
    overlay_->SetOpacity(0.0f);
    attach_node(overlay_);

    haze_ = std::make_shared<CMinigameComponent>();
    haze_->SetAtlasImage(kGameResourcesAtlasPath, Parts::GameResources::kDialogBlackHaze, Core::HTT::None);
    haze_->SetPosition(ScalePointI(900, 960));
    haze_->SetScale(kHazeScale);
    haze_->SetOpacity(0.0f);
    attach_node(haze_);

    endText_ = std::make_shared<Core::CText>();
    endText_->SetText(Core::GetTextById(L"CUTSCENES.TheEnd"));
    endText_->SetAlign(2, 2);
    endText_->SetFont(get_font("Harrington96"));
    endText_->SetPosition(ScalePointI(960, 460));
    // Transparent until the end: the update leaves the layout (and the font's page) for then.
    endText_->SetOpacity(0.0f);
    endText_->Update(0.0f);
    attach_node(endText_);
}

void CCutPlayer::ReceiveMessage(const Message& message) {
    if (message.command == "ShowCutScene") {
        sceneName_ = message.message;
        LoadCutScene(sceneName_);
    } else if (message.command == "CloseCutScene") {
        // A second close during the short hand-over delay would otherwise clear the queued
        // HandOver, and EndCutScene would not queue it again because ending_ is set. The player
        // would then stay on screen.
        if (ending_) return;
        // What is queued (the next frame's start during a fade between two frames) goes with the
        // scene.
        ClearActions();
        if (current_ >= 0) {
            frames_[static_cast<size_t>(current_)]->StopVoice();
            // The frame on screen stays drawn; no later update moves the scene on.
            previous_ = current_;
            current_ = -1;
        }
        EndCutScene();
    }
}

void CCutPlayer::Fade(const std::shared_ptr<Core::CNode>& node, float seconds, float to) {
    // The line starts at the node's opacity at the time of the call, so fading from a half-dark
    // overlay continues without a jump.
    AddParallelAction(DoOpacity(node, seconds, DoLine(node->GetOpacity(), to), false));
}

void CCutPlayer::After(float seconds, std::function<void()> step) {
    AddParallelAction(MakeWaitAction(seconds))->AddNext(DoExecute(step));
}

void CCutPlayer::Reset() {
    // Comes first so that a StartNextFrame or HandOver queued by the old scene cannot run against
    // the new one. The overlay's opacity is left as it is; the first frame's fade-in takes it to
    // 0.
    ClearActions();
    endText_->SetOpacity(0.0f);
    clicksAllowed_ = false;
    current_ = -1;
    previous_ = -1;
    haze_->SetOpacity(0.0f);
    for (const auto& frame : frames_) RemoveChild(frame);
    frames_.clear();
    ending_ = false;
}

void CCutPlayer::LoadCutScene(const std::string& name) {
    Reset();
    if (name == "Cut_0")
        for (const char* id : {"d", "p", "w"}) CutPlayerSendToVillage(Message("RemovePersFromVillage", id));

    if (!IsPlainSceneName(name)) {
        Core::LogPrint("Cut scene \"%s\": not a plain name; handed over at once\n", name.c_str());
        EndCutScene();
        return;
    }
    const std::string path = std::string(kScenesFolder) + name;
    // rapidxml nodes point into this buffer, so it has to outlive the document and the loop below.
    // The frames keep their own string copies.
    std::vector<char> buffer;
    rapidxml::xml_document<> doc;
    Core::XmlNode* list = nullptr;
    if (Core::ReadXmlListFile(buffer, doc, path)) {
        list = doc.first_node("Frames");
        if (!list) Core::LogPrint("%s has no \"Frames\"\n", path.c_str());
    }
    if (list) {
        for (Core::XmlNode* e = list->first_node(); e; e = e->next_sibling()) {
            // Comments and text between elements are skipped; the element's name is not checked,
            // so any child element becomes a frame.
            if (e->type() != rapidxml::node_element) continue;
            auto frame = std::make_shared<CCutFrame>();
            frame->ReadFromXml(e, path);
            // Under the overlays, which keep their places at the end of the children.
            attach_node(frame);
            frames_.push_back(frame);
        }
        if (frames_.empty()) Core::LogPrint("%s has no frame\n", path.c_str());
    }
    if (frames_.empty()) {
        Core::LogPrint("Cut scene %s: nothing to play; handed over at once\n", name.c_str());
        EndCutScene();
        return;
    }
    Fade(haze_, kHazeFade, kHazeOpacity);
    current_ = -1;
    StartNextFrame();
}

// Needs a frame after current_: LoadCutScene calls it only with a non-empty list, and Update ends
// the scene before the index could run past the last frame.
void CCutPlayer::StartNextFrame() {
    // The old frame is hidden only now, when the overlay has covered it or the new frame replaces
    // it directly.
    if (previous_ >= 0) frames_[static_cast<size_t>(previous_)]->Finish();
    ++current_;
    clicksAllowed_ = false;
    CCutFrame& frame = *frames_[static_cast<size_t>(current_)];
    frame.Start();
    // The haze is raised only in LoadCutScene, so after a nameless frame it stays off for the rest
    // of the scene.
    if (frame.GetName().empty()) Fade(haze_, kHazeFade, 0.0f);
    FadeInFrame();
    // This wait belongs to the player, not the frame, so skipping "End_1" does not cancel it.
    if (frame.GetName() == "End_1") After(kEndTextDelay, [this] { Fade(endText_, kFrameFade, 1.0f); });
}

// Clicks are enabled by the end of this action even when the overlay is already at 0, as after a
// direct change of frames, so each new frame ignores clicks for the first second.
void CCutPlayer::FadeInFrame() {
    AddParallelAction(DoOpacity(overlay_, kFrameFade, DoLine(overlay_->GetOpacity(), 0.0f), false))
        ->AddNext(DoExecute([this] { clicksAllowed_ = true; }));
}

void CCutPlayer::Update(float dt) {
    // Must come before the check for an empty list: a scene without frames still relies on the
    // runner to carry out its queued HandOver.
    UpdateActions(dt);
    if (frames_.empty()) return;
    if (previous_ >= 0) frames_[static_cast<size_t>(previous_)]->Update(dt);
    // Between frames the leaving frame is both: it is stepped once.
    if (current_ < 0) return;
    CCutFrame& frame = *frames_[static_cast<size_t>(current_)];
    if (current_ != previous_) frame.Update(dt);
    if (frame.GetState() != CCutFrame::kDone) return;
    clicksAllowed_ = false;
    frame.StopVoice();
    previous_ = current_;
    // During the fade current_ still names this frame, so leaving it at kDone would repeat the
    // steps below on every update.
    frame.SetState(CCutFrame::kLeaving);
    // With three frames, the end is reached when frame 2 is done, since 2 + 1 >= 3.
    if (current_ + 1 >= static_cast<int>(frames_.size())) {
        current_ = -1;
        EndCutScene();
    } else {
        AdvanceFrame();
    }
}

void CCutPlayer::AdvanceFrame() {
    clicksAllowed_ = false;
    const size_t next = static_cast<size_t>(current_ + 1);
    if (next < frames_.size() && frames_[next]->IsDontFade()) {
        StartNextFrame();
        return;
    }
    Fade(overlay_, kFrameFade, 1.0f);
    // Runs as long as the fade queued just above, so the change of frames happens behind a black
    // overlay.
    After(kFrameFade, [this] { StartNextFrame(); });
}

bool CCutPlayer::MouseDown(const glm::ivec2&, int) {
    if (clicksAllowed_ && current_ >= 0) {
        CCutFrame& frame = *frames_[static_cast<size_t>(current_)];
        // Clicks stay allowed until the next Update sees the skip; the state check makes a second
        // press in between do nothing.
        if (frame.GetState() != CCutFrame::kDone && frame.GetState() != CCutFrame::kFinished) frame.Skip();
    }
    return true;
}

void CCutPlayer::EndCutScene() {
    if (ending_) return;
    ending_ = true;
    clicksAllowed_ = false;
    // Covers every frame's voices, since the closing message can arrive while any frame is
    // playing.
    for (const auto& frame : frames_) frame->StopSubtitleVoices();
    // The delay moves the hand-over into a later pass of the runner, so it does not run inside the
    // message or loading call that ended the scene.
    After(kHandOverDelay, [this] { HandOver(); });
}

void CCutPlayer::HandOver() {
    for (const auto& frame : frames_) frame->UnloadSubtitleVoices();
    if (sceneName_ == "Cut_1") {
        g_Setting().User().GetIntroState() = 2;
        make_transition_fade("cut_group", "credits_group", true, kCreditsFade);
        std::shared_ptr<Core::CLayer> credits = Core::GetLayer(kCreditsLayerName);
        std::shared_ptr<Core::CControl> object = credits ? credits->GetControl("credits_object") : nullptr;
        if (object) {
            object->ReceiveMessage(Message("RestartCredits", ""));
        } else if (!reportedNoCredits_) {
            // Reset does not clear this flag, so the report appears once in the player's lifetime.
            reportedNoCredits_ = true;
            Core::LogPrint("Cut scene Cut_1: no control credits_object on credits_layer\n");
        }
        if (credits) credits->PostMessage(Message("ToUpgradeScreen", ""));
    } else {
        g_Setting().User().GetIntroState() = 1;
        make_transition("cut_group", "village", true, true);
        if (std::shared_ptr<Core::CLayer> dialogs = Core::GetLayer(kDialogsLayerName))
            dialogs->PostMessage(Message("OpenDialog", "IntroDialogue"));
    }
}

void CCutPlayer::Render() {
    if (!frames_.empty()) {
        // While a scene is fading between frames the first branch draws the leaving frame; the
        // second serves only after the end, when current_ is -1, and its subtitle is then no
        // longer drawn.
        if (current_ >= 0)
            frames_[static_cast<size_t>(current_)]->Render();
        else if (previous_ >= 0)
            frames_[static_cast<size_t>(previous_)]->Render();
    }
    haze_->Render();
    endText_->Render();
    if (!frames_.empty() && current_ >= 0) frames_[static_cast<size_t>(current_)]->RenderSubtitle();
    overlay_->Render();
}
