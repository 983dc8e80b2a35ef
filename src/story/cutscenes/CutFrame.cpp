/*
 * Turns one frame element of a cut scene into a hidden node with pictures, timed moves and voiced
 * subtitles, then plays it. ReadFromXml fills the lists and preloads the voices; Start queues
 * everything timed on the frame's own action runner, which advances only while Update is called.
 * The state decides what queued steps may still do: subtitles stop once the frame is done, and the
 * show-time timer is ignored once the frame is leaving. Finish hides the frame and stops its
 * voices, while unloading them is a separate later call.
 */
#include "story/cutscenes/CutFrame.h"

#include <cstdlib>

#include "app/Constants.h"
#include "app/Globals.h"
#include "core/FontList.h"
#include "core/Geometry.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Log.h"
#include "core/ResourceXml.h"
#include "core/StringUtils.h"
#include "core/TextureRegistry.h"
#include "core/Tween.h"
#include "core/WideString.h"
#include "media/Emitter.h"
#include "media/TextDatabase.h"
#include "story/cutscenes/CutSound.h"
#include "ui/Text.h"

namespace {

constexpr float kVoiceFade = 0.25f;
constexpr float kSubtitleStopFade = 0.001f;
constexpr float kMusicOut = 0.5f;
constexpr float kMusicIn = 1.0f;

// The fallback serves only a missing attribute; one that is present but not numeric gives 0,
// because atof does.
float CutFrameFloatAttr(Core::XmlNode* e, const char* name, float fallback) {
    if (!Core::XmlHasAttr(e, name)) return fallback;
    return static_cast<float>(std::atof(Core::XmlAttr(e, name).c_str()));
}

// Reports, with the scene file, every attribute of `names` that the element lacks; true when
// it has them all.
bool HasRequired(Core::XmlNode* e, std::initializer_list<const char*> names, const char* what,
                 const std::string& path) {
    // The loop goes on after the first miss, so a single read reports each missing attribute.
    bool all = true;
    for (const char* name : names) {
        if (Core::XmlHasAttr(e, name)) continue;
        Core::LogPrint("%s: %s without \"%s\"\n", path.c_str(), what, name);
        all = false;
    }
    return all;
}

// The first child element of that name, or null.
Core::XmlNode* List(Core::XmlNode* e, const char* name) { return e->first_node(name); }

// The message is dropped silently when the village layer or its control does not exist.
void SendToVillage(const Message& message) {
    std::shared_ptr<Core::CLayer> layer = Core::GetLayer(kVillageLayerName);
    std::shared_ptr<Core::CControl> village = layer ? layer->GetControl("village") : nullptr;
    if (village) village->ReceiveMessage(message);
}

}  // namespace

CCutFrame::CCutFrame() = default;

CCutFrame::~CCutFrame() = default;

// Expects a fresh frame: the scalar fields are reset here, but actions, subtitles and effects are
// appended to whatever the lists hold. The player makes a new frame for each element.
void CCutFrame::ReadFromXml(Core::XmlNode* element, const std::string& path) {
    state_ = kRead;
    fadeTime_ = kFadeTime;
    showTime_ = 10.0f;
    voice_.clear();
    music_.clear();
    showPers_.clear();
    dontFade_ = false;
    ambients_ = 0;

    // The label is not attached to the frame as a child. RenderSubtitle draws it separately, which
    // lets the player put the haze between the pictures and the text.
    label_ = std::make_shared<Core::CText>();
    label_->SetFont(get_font(kRomanFont40));
    label_->SetAlign(2, 2);
    label_->SetWidth(1700);
    label_->SetHeight(220);
    label_->SetPosition(ScalePointI(960, 960));
    label_->Update(0.0f);
    label_->SetVisible(false);

    HasRequired(element, {"name", "showTime"}, "a frame", path);
    name_ = Core::XmlAttr(element, "name");
    showTime_ = CutFrameFloatAttr(element, "showTime", showTime_);
    if (Core::XmlHasAttr(element, "showpers")) showPers_ = Core::XmlAttr(element, "showpers");
    dontFade_ = Core::XmlHasAttr(element, "dontfade");
    if (Core::XmlHasAttr(element, "music")) music_ = Core::XmlAttr(element, "music");
    if (Core::XmlHasAttr(element, "ambients")) ambients_ = std::atoi(Core::XmlAttr(element, "ambients").c_str());

    images_ = Core::CreateNode();
    attach_node(images_);
    if (Core::XmlNode* list = List(element, "images")) ReadImages(list, path);
    if (Core::XmlNode* list = List(element, "actions")) ReadActions(list, path);
    if (Core::XmlNode* list = List(element, "subs")) ReadSubtitles(list, path);

    // The fires hang on the frame itself, not on the images node, so a move or zoom of the
    // pictures does not carry them; StartAction animates them separately.
    if (name_ == "Cut_2") {
        AddFire("intro_fire_1", ScalePointI(387, 535));
        AddFire("intro_fire_2", ScalePointI(360, 670));
    }
    SetVisible(false);
}

void CCutFrame::ReadImages(Core::XmlNode* list, const std::string& path) {
    for (Core::XmlNode* e = list->first_node(); e; e = e->next_sibling()) {
        if (e->type() != rapidxml::node_element) continue;
        // An incomplete image is skipped, whereas incomplete actions and subtitles are reported
        // and still added.
        if (!HasRequired(e, {"name", "x", "y"}, "an image", path)) continue;
        const std::string name = Core::XmlAttr(e, "name");
        auto node = Core::CreateNode();
        if (!node->GetGeometry()) node->SetGeometry(new Core::Geometry());
        Core::TextureSlot* slot = nullptr;
        // A name with a picture extension is loaded as a texture file; any other name is looked up
        // as a surface.
        if (name.ends_with(".png") || name.ends_with(".jpg")) {
            slot = Core::GetTextureByPath(name, true);
        } else {
            slot = Core::GetSurface(name).texture;
        }
        if (slot) Core::BuildQuadFromTexture(node->GetGeometry(), slot);
        node->GetGeometry()->set_htt(Core::HTT::None);
        const float sx = CutFrameFloatAttr(e, "scalex", 1.0f), sy = CutFrameFloatAttr(e, "scaley", 1.0f);
        if (sx != 1.0f || sy != 1.0f) node->SetScale(ScalePointF(sx, sy));
        node->SetPosition(ScalePointF(CutFrameFloatAttr(e, "x", 0.0f), CutFrameFloatAttr(e, "y", 0.0f)));
        images_->attach_node(node);
    }
}

void CCutFrame::ReadActions(Core::XmlNode* list, const std::string& path) {
    for (Core::XmlNode* e = list->first_node(); e; e = e->next_sibling()) {
        if (e->type() != rapidxml::node_element) continue;
        HasRequired(e, {"type"}, "an action", path);
        CutAction a;
        a.from = {CutFrameFloatAttr(e, "Ax", 1.0f), CutFrameFloatAttr(e, "Ay", 1.0f)};
        a.to = {CutFrameFloatAttr(e, "Bx", 1.0f), CutFrameFloatAttr(e, "By", 1.0f)};
        a.delay = CutFrameFloatAttr(e, "delay", 0.0f);
        a.time = CutFrameFloatAttr(e, "time", 0.0f);
        a.type = Core::XmlAttr(e, "type");
        // Only positions are converted to screen scale here, once, so StartAction can use the
        // values as they are. A type other than "position" or "scale" is stored too, but starts
        // nothing.
        if (a.type == "position") {
            a.from = ScalePointF(a.from.x, a.from.y);
            a.to = ScalePointF(a.to.x, a.to.y);
        }
        actions_.push_back(a);
    }
}

void CCutFrame::ReadSubtitles(Core::XmlNode* list, const std::string& path) {
    for (Core::XmlNode* e = list->first_node(); e; e = e->next_sibling()) {
        if (e->type() != rapidxml::node_element) continue;
        HasRequired(e, {"name", "delay"}, "a subtitle", path);
        const std::string name = Core::XmlAttr(e, "name");
        CutSubtitle s;
        if (!name.empty()) s.text = Core::GetTextById(Core::Utf8ToWide("CUTSCENES." + name));
        // Overwritten on each pass, so after the loop voice_ names the last subtitle's sound, the
        // one StopVoice fades.
        voice_ = "VO/CUTSCENES." + name;
        s.voice = voice_;
        s.delay = CutFrameFloatAttr(e, "delay", 0.0f);
        subtitles_.push_back(s);
        // Loaded while the scene is read so that the voice is ready when its subtitle comes up;
        // UnloadSubtitleVoices is the counterpart.
        CutSound().PreloadSound(s.voice);
    }
}

void CCutFrame::AddFire(const char* effect, glm::vec2 position) {
    std::shared_ptr<CEmitter> fire = CEmitter::Create(effect);
    fire->SetLooped(true);
    attach_node(fire);
    fire->SetEnable(true);
    fire->SetPaused(false);
    fire->SetPosition(position);
    effects_.push_back(fire);
}

void CCutFrame::Start() {
    state_ = kPlaying;
    ClearActions();
    SetVisible(true);
    // At -1 the first NextSubtitle call plays nothing and only arms the wait for subtitle 0. The
    // state must already be kPlaying or kRead, or that call would return at once.
    subtitleIndex_ = -1;
    NextSubtitle();

    // An empty name leaves the current music alone, just as an ambients value of 0 leaves the
    // ambients as they are.
    if (!music_.empty()) {
        if (music_ == "-")
            CutSound().FadeOutMusic(kMusicOut);
        else
            CutSound().ChangeMusic(music_, kMusicOut, kMusicIn, true);
    }
    if (ambients_ == 1)
        CutSound().PlayRandomAmbients(kAmbients);
    else if (ambients_ == -1)
        CutSound().StopRandomAmbients();

    // One message goes out per id: "d p" sends two.
    if (!showPers_.empty())
        for (const std::string& id : Core::SplitString(showPers_, " ", -1))
            SendToVillage(Message("AddPersToVillage", id));

    for (const CutAction& action : actions_) StartAction(action);

    // The wait is shortened by the fade time: with a show time of 6 the frame counts as done after
    // 5 seconds.
    AddParallelAction(MakeWaitAction(showTime_ - fadeTime_))->AddNext(DoExecute([this] { OnShowTimeOver(); }));
}

void CCutFrame::StartAction(const CutAction& a) {
    if (a.type == "scale") {
        // A is applied before the delay starts, so the pictures already stand at their starting
        // value while they wait.
        images_->SetScale(a.from);
        AddParallelAction(MakeWaitAction(a.delay))->AddNext(DoScale(images_, a.time, DoLineVec(a.from, a.to), false));
        for (const auto& effect : effects_) {
            const glm::vec2 from = ScalePoint(a.from), to = ScalePoint(a.to);
            effect->SetScale(from);
            AddParallelAction(DoScale(effect, showTime_, DoLineVec(from, to), true));
        }
    } else if (a.type == "position") {
        images_->SetPosition(a.from);
        AddParallelAction(MakeWaitAction(a.delay))->AddNext(DoMove(images_, a.time, DoLineVec(a.from, a.to), false));
        for (const auto& effect : effects_) {
            const glm::vec2 p = effect->GetPosition();
            // The two offsets add up to (-225, 75) before scaling. A fire placed at (387, 535)
            // therefore starts at (162, 610) and ends at (432, 590).
            const glm::vec2 start = p + ScalePointI(-290, 115) + ScalePointI(65, -40);
            const glm::vec2 end = p + ScalePointI(45, 55);
            effect->SetPosition(start);
            AddParallelAction(DoMove(effect, a.time, DoLineVec(start, end), true));
        }
    }
}

// Each call shows the subtitle whose wait has just ended and then arms the wait for the next. With
// delays 1 and 2, the first shows at 1 second and the second at 3.
void CCutFrame::NextSubtitle() {
    // A wait queued before a skip still runs out afterwards; this check keeps it from starting a
    // voice in a frame that is done, and ends the chain.
    if (state_ != kRead && state_ != kPlaying) return;
    if (subtitleIndex_ >= 0) {
        const CutSubtitle& s = subtitles_[static_cast<size_t>(subtitleIndex_)];
        CutSound().PlayVoice(s.voice);
        label_->SetVisible(!s.text.empty());
        label_->SetText(s.text);
        label_->Update(0.0f);
    }
    ++subtitleIndex_;
    if (subtitleIndex_ < static_cast<int>(subtitles_.size())) {
        const float delay = subtitles_[static_cast<size_t>(subtitleIndex_)].delay;
        AddParallelAction(MakeWaitAction(delay))->AddNext(DoExecute([this] { NextSubtitle(); }));
    }
}

void CCutFrame::OnShowTimeOver() {
    // The timer keeps running while a skipped frame fades out. With a show time of 6 and a skip at
    // 4.5 seconds, it fires at 5, in the middle of the fade; setting kDone again would make the
    // player advance a second time.
    if (state_ == kLeaving || state_ == kFinished) return;
    state_ = kDone;
}

void CCutFrame::Update(float dt) {
    UpdateActions(dt);
    if (label_) label_->Update(dt);
    for (const auto& effect : effects_) effect->Update(dt);
}

void CCutFrame::RenderSubtitle() {
    if (label_ && label_->IsVisible()) label_->Render();
}

// Only marks the frame; the player notices kDone in its next Update and moves on from there.
void CCutFrame::Skip() {
    state_ = kDone;
    StopVoice();
}

void CCutFrame::StopVoice() {
    if (!voice_.empty()) CutSound().StopSound(voice_, kVoiceFade);
}

void CCutFrame::Finish() {
    state_ = kFinished;
    SetVisible(false);
    StopSubtitleVoices();
    // With the list empty, Update no longer steps the fires, although the player goes on updating
    // a finished frame while the next one plays.
    effects_.clear();
}

void CCutFrame::StopSubtitleVoices() {
    // The fade is so short that the voices are in effect cut off, unlike the audible fade in
    // StopVoice.
    for (const CutSubtitle& s : subtitles_) CutSound().StopSound(s.voice, kSubtitleStopFade);
}

void CCutFrame::UnloadSubtitleVoices() {
    for (const CutSubtitle& s : subtitles_) CutSound().UnloadSound(s.voice);
}
