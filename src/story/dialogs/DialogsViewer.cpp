/*
 * Turns the phrases of one dialog into pictures, text and sound. LoadDialog opens the dialog in
 * the phrase cursor and warms up its pictures and voices; NextPhrase moves the cursor and hands
 * the phrase to ShowPhrase, which turns tags and text into actions, delayed commands and a voice
 * start. UpdateFrame carries these forward frame by frame. BuildUI has to run first, as portraits
 * go into its slots and the scroll into its holder. The phrase counter, the scroll and the name of
 * the playing voice-over link one phrase to the next.
 */
#include "story/dialogs/DialogsViewer.h"
#include "app/AtlasParts.h"
#include "media/SoundNames.h"

#include <algorithm>
#include <cmath>

#include "app/Constants.h"
#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/FontList.h"
#include "core/Geometry.h"
#include "core/StringUtils.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "core/Tween.h"
#include "core/WideString.h"
#include "media/TextDatabase.h"
#include "story/dialogs/Character.h"
#include "story/dialogs/DialogScrollBase.h"
#include "story/dialogs/DialogSound.h"
#include "ui/Text.h"

namespace {

// A tag's value may hold further pieces after a colon: "left:3" gives "left", and "left" alone
// comes back whole.
std::wstring FirstPiece(const std::wstring& value) {
    const size_t colon = value.find(L':');
    return colon == std::wstring::npos ? value : value.substr(0, colon);
}

// Starts making, on worker threads, the pictures a dialog's phrases bring: its backgrounds
// and its speakers' portraits, those of the dialogs its "nextid" tags enter too (each dialog
// once). A phrase that comes seconds into the dialog then only draws what is made already,
// instead of decoding a screen-sized picture in its frame.
void MakeDialogPicturesAhead(const DialogEntry* dialog, std::vector<std::wstring>& walked) {
    // The id joins the walked list before the lines are read, so dialogs whose "nextid" tags point
    // at each other end the recursion.
    if (!dialog || std::find(walked.begin(), walked.end(), dialog->Id) != walked.end()) return;
    walked.push_back(dialog->Id);
    std::vector<std::wstring> speakers;
    for (const DialogLine& line : dialog->Lines) {
        if (!line.Speaker.empty() && std::find(speakers.begin(), speakers.end(), line.Speaker) == speakers.end()) {
            speakers.push_back(line.Speaker);
            if (Core::TextureSlot* slot = Core::GetSurface("DLG_" + Core::WideToUtf8(line.Speaker) + "_Main").texture)
                Core::MakeTextureAhead(slot->texture);
        }
        for (const std::wstring& tag : Core::SplitWideString(line.Commands, L";")) {
            const size_t colon = tag.find(L':');
            if (colon == std::wstring::npos) continue;
            const std::wstring key = tag.substr(0, colon);
            const std::wstring value = FirstPiece(tag.substr(colon + 1));
            // Prefix and length together accept only the whole word: a key such as "background2"
            // is passed over.
            if (Core::WStringStartsWith(key, L"background", true) && key.size() == 10) {
                const std::string path = "art/dialogs/" + Parts::Named(Core::WideToUtf8(value));
                Core::MakeTextureAhead(Core::GetTextureByPath(path, true)->texture);
            } else if (Core::WStringStartsWith(key, L"nextid", true) && key.size() == 6) {
                // Same clean-up as in PhraseCursor::JumpTo, so the lookup finds the dialog the
                // cursor will enter: "shed 2" becomes "SHED2".
                const std::wstring next = Core::ToUpperWide(Core::WStringReplaceAll(value, L" ", L""));
                MakeDialogPicturesAhead(g_GameDatabase().FindDialog(next), walked);
            }
        }
    }
}

}  // namespace

// ShowPhrase compares these with the numbered voice name, so they depend on the phrase count:
// "TOOLSHED_5" matches on the seventh turn, as 7 - 2 = 5. A phrase or page added earlier in the
// dialog shifts the whimper.
const std::vector<std::wstring>& WhimperVoiceNames() {
    // Bram's dog in the tool shed, Qoren leaving the bridge, Qoren left waiting.
    static const std::vector<std::wstring> names = {L"TOOLSHED_5", L"StoryDialogue-4_0", L"StoryDialogue-1_0"};
    return names;
}

CDialogsViewer::CDialogsViewer() = default;

CDialogsViewer::~CDialogsViewer() {
    RemoveChildIfPresent(scrollHolder_);
    RemoveChildIfPresent(backdrop_);
}

void CDialogsViewer::BuildUI() {
    SetName("DialogViewer");

    haze_ = std::make_shared<CMinigameComponent>();
    haze_->SetAtlasImage(kGameResourcesAtlasPath, Parts::GameResources::kDialogBlackHaze, Core::HTT::None);
    haze_->SetPosition({740.0f, 670.0f});
    haze_->SetScale(ScalePointF(2.2f, 3.0f));
    haze_->SetOpacity(0.6f);
    attach_node(haze_);

    backdrop_ = std::make_shared<CMinigameComponent>();
    backdrop_->SetSurface("DLG_Back", {0.0f, 0.0f});
    backdrop_->SetPosition({0.0f, 0.0f});
    attach_node(backdrop_);

    advanceRequest = 0;
    pendingDelay = 0.0f;
    // Has to start at 0: the first turn of ShowPhrase raises it to 1, the one value that speaks
    // the bare dialog id.
    phraseCounter_ = 0;

    // The scroll is made only when a phrase needs it; this empty node keeps its place among the
    // children, before the speaker slots.
    scrollHolder_ = std::make_shared<CMinigameComponent>();
    attach_node(scrollHolder_);

    BuildSlots();

    for (auto* picture : {&rune_, &runeScroll_}) {
        *picture = std::make_shared<CMinigameComponent>();
        (*picture)->SetAtlasImage(kItemsAtlasPath,
                                  picture == &rune_ ? Parts::kChronicleRune(5) : std::string(Parts::Items::kScroll),
                                  Core::HTT::None);
        if ((*picture)->GetGeometry()) (*picture)->GetGeometry()->set_htt(Core::HTT::None);
        (*picture)->SetPosition({750.0f, kRuneFloatY});
        (*picture)->SetOpacity(0.0f);
    }

    // Built complete with its text but left unattached; ShowSideQuestScroll attaches it when a
    // phrase carries the "scroll" flag.
    sideQuestScroll_ = std::make_shared<CMinigameComponent>();
    sideQuestScroll_->SetSurface("DLG_SideQuest4Scroll", {198.0f, 263.0f});
    if (sideQuestScroll_->GetGeometry()) sideQuestScroll_->GetGeometry()->set_htt(Core::HTT::None);

    m_text = std::make_shared<Core::CText>();
    m_text->SetText(Core::GetTextById(L"UI.SideDialog4Scroll"));
    m_text->SetWidth(320);
    m_text->SetHeight(500);
    if (m_text->GetGeometry()) m_text->GetGeometry()->SetColor(0xFF102D2Cu);
    m_text->SetFont(get_font("Harrington36"));
    m_text->Update(0.1f);
    m_text->SetPosition({198.0f, 263.0f});
    sideQuestScroll_->attach_node(m_text);
    sideQuestScroll_->SetPosition({700.0f, 300.0f});
}

void CDialogsViewer::BuildSlots() {
    auto slot = [](int x, int y) {
        auto node = std::make_shared<CMinigameComponent>();
        node->SetPosition(ScalePointI(x, y));
        return node;
    };
    // The outer slot comes first in each list because ShowCharacter fills them in list order. The
    // sides mirror each other about x = 743: 180 pairs with 1306, 400 with 1086.
    leftSlots_ = {slot(180, 620), slot(400, 620)};
    rightSlots_ = {slot(1306, 620), slot(1086, 620)};
    // The outer slots are drawn over the inner ones.
    attach_node(leftSlots_[1]);
    attach_node(leftSlots_[0]);
    attach_node(rightSlots_[1]);
    attach_node(rightSlots_[0]);
}

bool CDialogsViewer::LoadDialog(const std::wstring& id) {
    if (!cursor_.Main().OpenDialog(id)) return false;
    std::vector<std::wstring> walked;
    MakeDialogPicturesAhead(cursor_.Main().GetDialog(), walked);
    voiceOverList_ = cursor_.GetVoiceOverNames();
    for (const std::string& name : voiceOverList_)
        if (!name.starts_with("VO/DIALOGS.Intro")) DialogSound().PreloadSound(name);
    return true;
}

bool CDialogsViewer::NextPhrase(bool first, bool skip, bool followNextId) {
    // Only the viewer's own runner counts as busy. A voice still waiting in voiceRunner_ or a
    // pending delayed command does not hold the dialog back.
    if (HasActions()) return true;
    // The first step is taken whatever the phrase's "skip" tag says. Phrases passed over in the
    // loop never reach ShowPhrase, so their tags are not carried out and the phrase counter stands
    // still.
    PhrasePosition* p = &cursor_.Advance(followNextId);
    while (skip && !p->IsFinished() && p->IsSkipAllowed()) p = &cursor_.Advance(followNextId);
    return ShowPhrase(*p, first, 0.0f);
}

std::wstring CDialogsViewer::DisplayName(const std::wstring& key) const { return Core::GetText(key, L"Characters"); }

void CDialogsViewer::Fade(const std::shared_ptr<CMinigameComponent>& node, float from, float to) {
    AddParallelAction(MakeOpacityAction(node, kDialogFadeTime, from, to));
}

bool CDialogsViewer::ShowPhrase(PhrasePosition& position, bool first, float pauseBefore) {
    PhrasePosition* p = &position;
    // A run of phrases without text is walked here, one turn per phrase.
    for (;;) {
        // Raised on each turn, also for a phrase that shows nothing: when a text-less phrase opens
        // the dialog, the phrase after it is number 2 and speaks id + "_0".
        ++phraseCounter_;
        std::wstring pendingVoice;
        if (p->IsFinished()) return false;
        if (scroll_ && scroll_->GetDots()) scroll_->GetDots()->SetOpacity(0.0f);

        const std::wstring key = p->GetSpeaker();
        // The colon in the search asks for a tag with a value; a bare "background" does nothing.
        if (!p->FindTag(L"background:").empty()) {
            const std::wstring name = FirstPiece(p->GetTagValue(L"background"));
            auto picture = std::make_shared<CMinigameComponent>();
            picture->SetImage("art/dialogs/" + Parts::Named(Core::WideToUtf8(name)));
            picture->SetPosition({0.0f, 0.0f});
            attach_node(picture);
        }
        if (!p->FindTag(L"sound:").empty()) {
            const std::wstring name = FirstPiece(p->GetTagValue(L"sound"));
            StopVoice();
            // These two are played as the phrase's voice, "VO/DIALOGS.Woof" for one, in place of
            // its numbered name. The name lasts for this turn only, so it is heard only if the
            // phrase reaches the voice start below.
            if (name == L"Woof" || name == L"Woof2")
                pendingVoice = name;
            else
                DialogSound().PlaySound(Core::WideToUtf8(name));
        }
        // Works on a portrait that already stands. The speaker's first portrait is placed further
        // down, so a "switch" in that same phrase finds none.
        if (!p->FindTag(L"switch:").empty()) {
            if (auto portrait = GetPortrait(key)) {
                const std::wstring pose = FirstPiece(p->GetTagValue(L"switch"));
                auto old = portrait->GetVisiblePose();
                auto next = portrait->FindPose(pose);
                if (p->GetDialogId() == L"IntroDialog-3" && pose == L"Main")
                    DialogSound().PlaySound(Sounds::kDialogCalendar);
                // A pose the portrait lacks leaves the visible one in place.
                if (next && old) {
                    // The order matters when the wanted pose is already visible: both pointers
                    // then name the same node, and ending on 1 keeps it shown.
                    old->SetOpacity(0.0f);
                    next->SetOpacity(1.0f);
                }
            }
        }
        // The wait is an action of the viewer itself, so NextPhrase does nothing during these 4
        // seconds.
        if (p->HasFlag(L"hideysolde")) {
            AddParallelAction(MakeWaitAction(4.0f))->AddNext(DoExecute([this] { HideYsolde(); }));
        }
        if (p->HasFlag(L"hideqoren")) AddParallelAction(DoExecute([this] { HideQoren(); }));
        if (p->HasFlag(L"rune")) ShowItemPicture(rune_);
        if (p->HasFlag(L"runescroll")) ShowItemPicture(runeScroll_);
        if (p->HasFlag(L"scroll")) ShowSideQuestScroll();

        const float delay = p->GetDelay();
        if (delay > 0.0f) {
            // The phrase ends here, before its portrait, text and voice; "delay:1500" hands 1.5 to
            // the layer. The scroll fades only if it bears this speaker's name.
            pendingDelay = delay;
            if (scroll_ && scroll_->GetSpeakerName() == DisplayName(key)) Fade(scroll_, scroll_->GetOpacity(), 0.0f);
            return true;
        }

        if (p->GetText().empty() && !sideQuestMode_) {
            ShowCharacter(*p);
            if (p->HasFlag(L"hide")) {
                if (auto ch = GetPortrait(key)) {
                    // Both entries go at once although the picture still fades, so the speaker
                    // counts as absent and can be given a new portrait right away.
                    portraits_.erase(key);
                    slotsInUse_.erase(key);
                    Fade(ch, 1.0f, 0.0f);
                    // The node leaves its slot after 0.29 s, when the 0.25 s fade is over. Until
                    // then the slot still counts as taken.
                    AddDelayedCommand(MakeDelayedFunctionWithNode(kDialogTextDelay, "RemoveCharacter", ch));
                }
                if (scroll_ && scroll_->GetSpeakerName() == DisplayName(key))
                    Fade(scroll_, scroll_->GetOpacity(), 0.0f);
                // This second call has an effect only because the speaker's entry was erased
                // above; with the entry in place ShowCharacter returns at once.
                if (!p->FindTag(L"show:").empty()) ShowCharacter(*p);
            }
            const float pause = p->GetPause();
            if (pause > 0.0f) AddAction(MakeWaitAction(pause));
            if (auto ch = GetPortrait(key); ch && ch->GetOpacity() == 0.0f) Fade(ch, 0.0f, 1.0f);
            // Replaced, not summed: after text-less phrases with pauses of 1000 and 500 ms, the
            // next new portrait waits 0.5 s before its fade.
            pauseBefore = pause;
            // Follows "nextid" here whatever the caller of NextPhrase asked for.
            p = &cursor_.Advance(true);
            continue;
        }

        // A phrase with text, or any phrase in side-quest mode.
        if (!scroll_) {
            // Either branch leaves scroll_ set, which the lines below rely on. SetScrollText makes
            // no scroll for an empty text, a case side-quest mode lets through. The whole text
            // stays transparent here until "SetText" puts the page in its place.
            if (p->GetText().empty())
                MakeScroll();
            else
                SetScrollText(p->GetText());
        } else if (scroll_->GetDots()) {
            scroll_->GetDots()->SetOpacity(0.0f);
        }
        // Has to come before StartVoiceOver: it clears voiceRunner_ and would cancel the new
        // voice's start as well.
        StopVoice();

        std::wstring voice = pendingVoice;
        if (voice.empty()) {
            // The id is that of the dialog now speaking while the count runs on across dialogs: an
            // inserted dialog "B" entered on the fourth turn starts with "B_2".
            voice = p->GetDialogId();
            if (phraseCounter_ != 1) voice += L"_" + std::to_wstring(phraseCounter_ - 2);
            const auto& whimpers = WhimperVoiceNames();
            if (std::find(whimpers.begin(), whimpers.end(), voice) != whimpers.end())
                DialogSound().PlaySound(Sounds::kDialogWhimper);
            // Tested after the whimper, so a wordless phrase can still whimper under its numbered
            // name.
            if (p->GetText() == L"...") voice = L"...";
        }
        StartVoiceOver(voice);
        ShowCharacter(*p);

        std::shared_ptr<CMinigameComponent> slot;
        if (auto it = slotsInUse_.find(key); it != slotsInUse_.end()) slot = it->second;
        auto ch = GetPortrait(key);
        const std::wstring name = DisplayName(key);
        // The scroll still bears the previous speaker's name, as "SetName" comes 0.29 s later, so
        // this asks whether the speaker changes. The fade then waits for the pause handed on by a
        // text-less phrase, or is queued when another portrait shares the slot, or else starts at
        // once.
        if (ch && scroll_->GetSpeakerName() != name && ch->GetOpacity() == 0.0f) {
            if (pauseBefore > 0.0f) {
                AddParallelAction(MakeWaitAction(pauseBefore))
                    ->AddNext(MakeOpacityAction(ch, kDialogFadeTime, 0.0f, 1.0f));
            } else if (slot && slot->GetChildren().size() > 1) {
                AddAction(MakeWaitAction(0.02f))->AddNext(MakeOpacityAction(ch, kDialogFadeTime, 0.0f, 1.0f));
            } else {
                Fade(ch, 0.0f, 1.0f);
            }
        }
        // With nothing queued ahead, this 0.25 s fade ends before the text changes at 0.29 s, so
        // the change is not seen.
        if (scroll_->GetOpacity() == 1.0f) AddAction(MakeOpacityAction(scroll_, kDialogFadeTime, 1.0f, 0.0f));

        // The page is read now, not when the command falls due. "ShowBaloon" is added last because
        // it fades in from the opacity that "SetText" leaves behind, which is 0.
        AddDelayedCommand(MakeDelayedFunctionWithText(kDialogTextDelay, "SetText", p->GetCurrentPage()));
        AddDelayedCommand(MakeDelayedFunctionWithText(kDialogTextDelay, "SetName", name));
        AddDelayedCommand(MakeDelayedFunction(kDialogTextDelay, "SetTextPos"));
        AddDelayedCommand(MakeDelayedFunctionWithFloat(kDialogTextDelay, "ShowBaloon", kDialogFadeTime));

        const float pause = p->GetPause();
        if (pause > 0.0f) AddAction(MakeWaitAction(pause));
        return true;
    }
}

void CDialogsViewer::ShowCharacter(PhrasePosition& position) {
    const std::wstring key = position.GetSpeaker();
    if (portraits_.count(key)) return;
    // GetTagValue answers "left" when the phrase has no "show" tag, so only an explicit "right",
    // in upper or lower case, picks the right side.
    const bool right = Core::ToUpperWide(FirstPiece(position.GetTagValue(L"show"))) == L"RIGHT";
    const auto& slots = right ? rightSlots_ : leftSlots_;
    if (slots.empty()) return;
    // Fallback when both slots hold a portrait: the newcomer shares the first one, which
    // ShowPhrase notices by the slot's child count.
    std::shared_ptr<CMinigameComponent> slot = slots.front();
    for (const auto& s : slots) {
        if (s->GetChildren().empty()) {
            slot = s;
            break;
        }
    }
    slotsInUse_[key] = slot;
    auto portrait = std::make_shared<CCharacter>();
    portrait->Init(Core::WideToUtf8(key));
    portraits_[key] = portrait;
    slot->attach_node(portrait);
    glm::ivec2 offset{0, 0};
    // Read once, as the portrait is placed; offsets set later do not move a portrait that already
    // stands.
    if (auto it = characterOffsets_.find(key); it != characterOffsets_.end()) offset = it->second;
    if (!right) {
        portrait->Mirror();
        offset.x = -offset.x;
    }
    portrait->SetPosition(glm::vec2(offset));
    portrait->SetOpacity(0.0f);
}

void CDialogsViewer::MakeScroll() {
    if (scroll_) return;
    scroll_ = std::make_shared<CDialogScrollBase>();
    scroll_->Build();
    scrollHolder_->attach_node(scroll_);
    if (scroll_->GetLabel()) {
        scroll_->GetLabel()->SetText(L"");
        if (scroll_->GetLabel()->GetGeometry()) scroll_->GetLabel()->GetGeometry()->SetColor(0xFFFFFFFFu);
    }
    scroll_->SetOpacity(0.0f);
}

std::shared_ptr<CDialogScrollBase> CDialogsViewer::SetScrollText(const std::wstring& text) {
    // SetSpeakerName relies on this to reach the scroll without touching its text or opacity.
    if (text.empty()) return scroll_;
    if (!scroll_) {
        scroll_ = std::make_shared<CDialogScrollBase>();
        scroll_->Build();
        scrollHolder_->attach_node(scroll_);
    }
    const auto& label = scroll_->GetLabel();
    if (label) {
        if (label->GetGeometry()) label->GetGeometry()->SetColor(0xFFFFFFFFu);
        label->SetText(text);
    }
    const bool wordless = text == L"...";
    if (wordless && label) label->SetText(L"");
    if (scroll_->GetDots()) scroll_->GetDots()->SetOpacity(wordless ? 1.0f : 0.0f);
    // Stays hidden until "ShowBaloon" fades it in, so text, name and position change out of sight.
    scroll_->SetOpacity(0.0f);
    return scroll_;
}

void CDialogsViewer::SetSpeakerName(const std::wstring& name) {
    if (auto scroll = SetScrollText(L"")) scroll->SetSpeakerName(name);
}

void CDialogsViewer::SetTextPos() {
    if (scroll_) scroll_->SetPosition(ScalePointF(kScrollX, kScrollY));
}

void CDialogsViewer::RunDelayedCommands(float dt) {
    TickDelayedFunctions(delayed_, dt, [this](CDelayedFunction& command) { RunDelayedCommand(command); });
}

void CDialogsViewer::RunDelayedCommand(CDelayedFunction& command) {
    // The names have to match those given in ShowPhrase and StartVoiceOver; an unknown one is
    // dropped without a message.
    if (command.name == "RemoveCharacter") {
        RemoveCharacter(command.node);
    } else if (command.name == "SetText") {
        SetScrollText(command.text);
    } else if (command.name == "SetName") {
        SetSpeakerName(command.text);
    } else if (command.name == "SetTextPos") {
        SetTextPos();
    } else if (command.name == "ShowBaloon") {
        if (scroll_) AddParallelAction(MakeOpacityAction(scroll_, command.value, scroll_->GetOpacity(), 1.0f));
    } else if (command.name == "OnVoiceoverComplete") {
        OnVoiceoverComplete();
    }
}

void CDialogsViewer::RemoveCharacter(const std::shared_ptr<Core::CNode>& node) {
    // Searches all slots because the speaker's entry in slotsInUse_ is already erased or belongs
    // to a newer portrait.
    for (const auto& slot : rightSlots_) slot->RemoveChildIfPresent(node);
    for (const auto& slot : leftSlots_) slot->RemoveChildIfPresent(node);
}

void CDialogsViewer::StartVoiceOver(const std::wstring& name) {
    advanceRequest = 0;
    if (name != L"...") {
        const std::string full = FormatString<std::string>("VO/DIALOGS.{0}", Core::WideToUtf8(name));
        // Waits on a runner of its own, so the viewer does not become busy and StopVoice can
        // cancel the start.
        voiceRunner_.AddAction(MakeWaitAction(kVoiceStartDelay))->AddNext(DoExecute([this, full] {
            PlayVoiceoverReal(full);
        }));
        // Stays empty until the voice really plays; otherwise UpdateFrame would find the named
        // sound silent and report its end too early.
        voiceOverName_.clear();
    } else {
        voiceOverName_.clear();
        AddDelayedCommand(MakeDelayedFunction(kWordlessVoiceTime, "OnVoiceoverComplete"));
    }
}

void CDialogsViewer::PlayVoiceoverReal(const std::string& name) {
    voiceOverName_ = name;
    advanceRequest = 1;
    if (DialogSound().PlayVoice(name) < 0) {
        // Without a name UpdateFrame no longer watches for the end, so the end is scheduled
        // instead: 0.4 + 0.6 = 1 s after the phrase began.
        voiceOverName_.clear();
        advanceRequest = 0;
        voiceRunner_.AddAction(MakeWaitAction(kVoiceFailureDelay))->AddNext(DoExecute([this] {
            OnVoiceoverComplete();
        }));
    }
}

void CDialogsViewer::OnVoiceoverComplete() {
    if (!voiceOverName_.empty()) {
        DialogSound().UnloadSound(voiceOverName_);
        voiceOverName_.clear();
    }
    // If one of these conditions fails, advanceRequest keeps its value and no automatic advance is
    // asked for.
    const UserSetting& user = g_Setting().User();
    if (user.AutoAdvanceDialogues && !sideQuestMode_ && user.VoiceVolume > 0.0f && DialogSound().IsAudioAvailable())
        advanceRequest = -1;
}

void CDialogsViewer::StopVoice() {
    // Comes before the name check, since a voice still waiting for its start has no name yet.
    voiceRunner_.ClearActions();
    if (voiceOverName_.empty()) return;
    const std::string name = voiceOverName_;
    DialogSound().StopSound(name, 0.1f);
    // The 0.15 s wait lets the 0.1 s fade-out finish before the sound is unloaded. The action
    // holds a copy of the name, as the member is cleared next and may soon name another voice.
    AddParallelAction(MakeWaitAction(0.15f))->AddNext(DoExecute([this, name] { UnloadVoice(name); }));
    voiceOverName_.clear();
}

void CDialogsViewer::UnloadVoice(const std::string& name) { DialogSound().UnloadSound(name); }

void CDialogsViewer::UnloadVoices() {
    // Covers the opened dialog's numbered voices. Those of inserted dialogs are not in the list;
    // they are unloaded when they end or are stopped.
    for (const std::string& name : voiceOverList_) DialogSound().UnloadSound(name);
    voiceOverList_.clear();
}

void CDialogsViewer::HideYsolde() {
    auto portrait = GetPortrait(L"YSOLDE");
    if (!portrait) return;
    if (auto pose = portrait->FindPose(std::string("Main")))
        AddParallelAction(MakeYsoldeHideAction(pose, 0.5f, {1.0f, 1.0f}, {1.0f, 0.0f}));
}

void CDialogsViewer::HideQoren() {
    // Unlike the "hide" flag this keeps the portrait and its slot, so a later phrase can fade the
    // same portrait in again.
    if (auto portrait = GetPortrait(L"QOREN")) Fade(portrait, 1.0f, 0.0f);
}

void CDialogsViewer::ShowItemPicture(const std::shared_ptr<CMinigameComponent>& picture) {
    attach_node(picture);
    // Both pictures share this clock; at 0 the sine is 0, so the float starts from the resting
    // height.
    floatTime_ = 0.0f;
    itemShown_ = true;
    Fade(picture, 0.0f, 1.0f);
}

void CDialogsViewer::ShowSideQuestScroll() {
    attach_node(sideQuestScroll_);
    // Nothing here switches the mode off again. It already holds for the phrase that carries the
    // flag, which is then shown even without text.
    sideQuestMode_ = true;
    Fade(sideQuestScroll_, 0.0f, 1.0f);
}

std::shared_ptr<CCharacter> CDialogsViewer::GetPortrait(const std::wstring& key) const {
    auto it = portraits_.find(key);
    return it == portraits_.end() ? nullptr : it->second;
}

void CDialogsViewer::UpdateFrame(float dt) {
    UpdateActions(dt);
    voiceRunner_.UpdateActions(dt);
    RunDelayedCommands(dt);
    if (scroll_) scroll_->Update(dt);
    // The end of a voice is found by polling: a name is set but its sound no longer plays.
    if (!voiceOverName_.empty() && !DialogSound().IsSoundPlaying(voiceOverName_)) OnVoiceoverComplete();
    if (itemShown_) {
        floatTime_ += dt;
        // Swings between 280 and 320, reaching 320 after about 1.57 s; a full swing takes about
        // 6.28 s.
        const float y = (std::sin(floatTime_) * 20.0f + kRuneFloatY);
        rune_->SetY(y);
        runeScroll_->SetY(y);
    }
}
