#pragma once
// CDialogsViewer: shows one dialog. It builds the dialog's scene (a dark haze, the backdrop,
// the speech scroll's holder, four speaker slots, the rune and rune-scroll pictures and the
// side-quest scroll), walks the dialog with its phrase cursor and, for every phrase or page,
// carries out the tags, places and fades the portraits, puts the page into the speech
// scroll and plays the voice-over "VO/DIALOGS.<name>".
//
// The dialog layer object (DialogsLayerObject) makes one viewer per dialog, calls NextPhrase
// when the dialog should go on and UpdateFrame every frame, and reads back the pending
// delay, the waiting flag and the advance request (-1: a voice-over ended and the player
// lets dialogs go on by themselves). The viewer is busy while its own runner has actions
// (fades, pauses, waits): NextPhrase then does nothing.
//
// Voice names count ShowPhrase calls: the first speaks the dialog id, the k-th (k >= 2)
// id + "_" + (k - 2); text-less phrases, phrases cut short by "delay", every page and the
// phrases of an inserted dialog each take a number.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "core/MinigameComponent.h"
#include "minigames/DelayedFunction.h"
#include "story/dialogs/PhraseCursor.h"

class CCharacter;
class CDialogScrollBase;

using DialogOffsets = std::unordered_map<std::wstring, glm::ivec2>;

// Every fade of a portrait or of the scroll.
inline constexpr float kDialogFadeTime = 0.25f;
// The text commands of a phrase fall due this long after it starts.
inline constexpr float kDialogTextDelay = 0.29f;
// A voice-over starts this long after its phrase.
inline constexpr float kVoiceStartDelay = 0.4f;
// A voice-over that cannot play reports its end this long after it should have started.
inline constexpr float kVoiceFailureDelay = 0.6f;
// A wordless phrase ("...") reports the end of its (silent) voice after this long.
inline constexpr float kWordlessVoiceTime = 1.4f;
// The scroll's place in the viewer.
inline constexpr float kScrollX = 200.0f, kScrollY = 650.0f;
// The rune pictures float around this height.
inline constexpr float kRuneFloatY = 300.0f;

// The phrase voice names at which a whimper plays with the voice.
const std::vector<std::wstring>& WhimperVoiceNames();

class CDialogsViewer : public CMinigameComponent, public CActionWorker {
public:
    CDialogsViewer();
    ~CDialogsViewer() override;

    // Builds the scene; once, right after construction.
    void BuildUI();
    void SetBalloonOffsets(const DialogOffsets& offsets) { balloonOffsets_ = offsets; }
    void SetCharacterOffsets(const DialogOffsets& offsets) { characterOffsets_ = offsets; }
    // Opens the dialog and preloads its voice-overs (not the first phrase's, none whose name
    // begins with "VO/DIALOGS.Intro"). False when the id is not in the dialog table.
    bool LoadDialog(const std::wstring& id);
    // While busy: true, nothing happens. Otherwise one advance (with skip: on to the first
    // phrase that refuses skipping, or the end) and that phrase is shown; false when the
    // dialog is over. `first` changes nothing here.
    bool NextPhrase(bool first, bool skip, bool followNextId);
    // Runners (main, then voice), delayed commands, the scroll's label, the voice-over's end,
    // the rune pictures' float.
    void UpdateFrame(float dt);
    // Cancels a scheduled voice-over and fades out a playing one (unloaded 0.15 s later).
    void StopVoice();
    void UnloadVoices();

    virtual void SetSpeakerName(const std::wstring& name);
    // Places a portrait for the speaker when it has none: in the first free slot of the side
    // that "show" names (left by default; every slot taken: the first), mirrored and with its
    // offset's x negated on the left; transparent.
    virtual void ShowCharacter(PhrasePosition& position);
    virtual bool IsDialogsViewer() const { return true; }
    virtual void RunDelayedCommands(float dt);

    // The phrase interpreter: carries out the tags of `position`'s phrase and shows it. A
    // phrase without text (outside side-quest mode) places its speaker and goes straight on
    // to the next, passing its pause on; such runs are walked in a loop. False when the
    // dialog is over.
    bool ShowPhrase(PhrasePosition& position, bool first, float pauseBefore);
    // Puts the text into the scroll (made on first use), white; "..." shows the dots. The
    // scroll is made transparent. An empty text changes nothing and returns the scroll.
    std::shared_ptr<CDialogScrollBase> SetScrollText(const std::wstring& text);

    // ---- what the layer object reads and writes ----
    bool waiting = false;
    float pendingDelay = 0.0f;
    int advanceRequest = 0;
    PhraseCursor& GetCursor() { return cursor_; }

    // ---- inspection ----
    int GetPhraseCounter() const { return phraseCounter_; }
    const std::string& GetVoiceOverName() const { return voiceOverName_; }
    const std::vector<std::string>& GetVoiceOverList() const { return voiceOverList_; }
    const std::shared_ptr<CDialogScrollBase>& GetScroll() const { return scroll_; }
    std::shared_ptr<CCharacter> GetPortrait(const std::wstring& key) const;
    const std::vector<std::shared_ptr<CMinigameComponent>>& GetLeftSlots() const { return leftSlots_; }
    const std::vector<std::shared_ptr<CMinigameComponent>>& GetRightSlots() const { return rightSlots_; }
    const std::shared_ptr<CMinigameComponent>& GetRunePicture() const { return rune_; }
    const std::shared_ptr<CMinigameComponent>& GetRuneScrollPicture() const { return runeScroll_; }
    const std::shared_ptr<CMinigameComponent>& GetSideQuestScroll() const { return sideQuestScroll_; }
    bool IsSideQuestMode() const { return sideQuestMode_; }
    bool IsVoiceRunnerBusy() const { return voiceRunner_.HasActions(); }
    const std::vector<DelayedFunctionPtr>& GetDelayedCommands() const { return delayed_; }

private:
    void BuildSlots();
    void AddDelayedCommand(const DelayedFunctionPtr& command) { delayed_.push_back(command); }
    void RunDelayedCommand(CDelayedFunction& command);
    void Fade(const std::shared_ptr<CMinigameComponent>& node, float from, float to);
    void StartVoiceOver(const std::wstring& name);
    void PlayVoiceoverReal(const std::string& name);
    void OnVoiceoverComplete();
    void UnloadVoice(const std::string& name);
    void RemoveCharacter(const std::shared_ptr<Core::CNode>& node);
    void SetTextPos();
    void HideYsolde();
    void HideQoren();
    void ShowItemPicture(const std::shared_ptr<CMinigameComponent>& picture);
    void ShowSideQuestScroll();
    // The scroll, made (with an empty label) when there is none yet.
    void MakeScroll();
    std::wstring DisplayName(const std::wstring& key) const;

    std::string voiceOverName_;
    CActionWorker voiceRunner_;
    int phraseCounter_ = 0;
    std::unordered_map<std::wstring, std::shared_ptr<CCharacter>> portraits_;
    std::unordered_map<std::wstring, std::shared_ptr<CMinigameComponent>> slotsInUse_;
    std::shared_ptr<CDialogScrollBase> scroll_;
    PhraseCursor cursor_;
    DialogOffsets balloonOffsets_;
    DialogOffsets characterOffsets_;
    std::vector<std::shared_ptr<CMinigameComponent>> rightSlots_;
    std::vector<std::shared_ptr<CMinigameComponent>> leftSlots_;
    std::shared_ptr<CMinigameComponent> scrollHolder_;
    std::vector<DelayedFunctionPtr> delayed_;
    std::shared_ptr<CMinigameComponent> backdrop_;
    std::shared_ptr<CMinigameComponent> haze_;
    std::shared_ptr<CMinigameComponent> rune_;
    std::shared_ptr<CMinigameComponent> runeScroll_;
    float floatTime_ = 0.0f;
    bool itemShown_ = false;
    bool sideQuestMode_ = false;
    std::vector<std::string> voiceOverList_;
    std::shared_ptr<CMinigameComponent> sideQuestScroll_;
};
