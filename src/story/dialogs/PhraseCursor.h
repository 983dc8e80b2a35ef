#pragma once
// The phrase cursor: walks one dialog of the dialog table page by page and phrase by phrase,
// splits the current phrase's tags, follows "nextid" jumps into an inserted dialog and
// records every dialog that runs out in the current profile's shown ids. The dialog viewer
// owns one cursor and carries out the tags it reads here.
//
// Tags are the phrase's commands cut at ";": a flag is a bare word compared exactly
// ("rune"); a keyed tag is key, ":" and value, found by its key as a prefix with the case
// ignored ("Delay:700" answers the key "delay").

#include <string>
#include <vector>

struct DialogEntry;
struct DialogLine;

// One place in one dialog: the phrase, the pages of its text, its tags.
class PhrasePosition {
public:
    PhrasePosition();

    // Looks `id` up unchanged. Found: the position is reset and points at the dialog (not
    // finished, before its first phrase). Not found: false, nothing changes.
    bool OpenDialog(const std::wstring& id);
    // No dialog, no pages, no tags, finished, before the first phrase.
    void Reset();

    std::wstring GetDialogId() const;     // empty when no dialog is open
    std::wstring GetSpeaker() const;      // speaker key of the current phrase; empty before one
    std::wstring GetText() const;         // the stored text ("{0}" not replaced)
    std::wstring GetCurrentPage() const;  // empty once the pages are used up

    // The first tag that begins with `prefix` (case ignored); empty when none does.
    std::wstring FindTag(const std::wstring& prefix) const;
    // The value after "key:" of the first tag that begins with `key` (case ignored). No
    // such tag, or one without ":": empty, except for the key "show", which answers "left".
    std::wstring GetTagValue(const std::wstring& key) const;
    // A tag equal to `word`, case kept.
    bool HasFlag(const std::wstring& word) const;
    // "delay:<ms>" and "pause:<ms>" in seconds; 0 without the tag or with any other form
    // than exactly one ":" ("delay:1:2" and "delay" give 0).
    float GetDelay() const;
    float GetPause() const;
    // False only for "skip:off".
    bool IsSkipAllowed() const;

    bool IsFinished() const { return finished_; }
    int GetPhraseIndex() const { return phraseIndex_; }
    bool PagesUsedUp() const { return currentPage_ >= pages_.size(); }
    size_t GetPageIndex() const { return currentPage_; }
    size_t GetPageCount() const { return pages_.size(); }
    const std::vector<std::wstring>& GetTags() const { return tags_; }
    const DialogEntry* GetDialog() const { return dialog_; }

private:
    friend class PhraseCursor;
    const DialogLine* CurrentLine() const;
    // Makes `dialog` current from its first phrase on.
    void Point(const DialogEntry* dialog);
    // Steps 3 to 6 of an advance without the hand-back: the next phrase becomes current.
    // False when the dialog ran out (recorded as seen, finished).
    bool NextPhrase();

    const DialogEntry* dialog_ = nullptr;
    int phraseIndex_ = -1;
    std::vector<std::wstring> pages_;
    size_t currentPage_ = 0;
    std::vector<std::wstring> tags_;
    int pageLimit_ = 1000;
    bool finished_ = true;
};

class PhraseCursor {
public:
    // Both positions reset; the main position is active.
    PhraseCursor();

    PhrasePosition& Main() { return main_; }
    PhrasePosition& Inserted() { return inserted_; }
    PhrasePosition& Active() { return *active_; }
    bool IsInsertedActive() const { return active_ == &inserted_; }

    // Next page of the current phrase; when the pages are used up, the "nextid" jump (with
    // followNextId), then the next phrase. An inserted dialog that runs out hands back to the
    // main dialog, which goes on with its next phrase without following its own "nextid"
    // again. Returns the active position afterwards.
    PhrasePosition& Advance(bool followNextId);
    // Jumps to the active phrase's "nextid" target when it has one.
    void FollowNextId();
    // Enters the dialog `id` (blanks removed, upper-cased, then looked up exactly) on the
    // inserted position. Refused (false, logged) when that is the main dialog or a dialog
    // already entered since the main dialog last moved on: such a jump would loop for ever.
    bool JumpTo(const std::wstring& id);
    // "VO/DIALOGS.<id>_<k>" for k = 0 .. phrases - 2 of the main dialog.
    std::vector<std::string> GetVoiceOverNames() const;

private:
    PhrasePosition main_;
    PhrasePosition inserted_;
    PhrasePosition* active_;
    // Dialogs entered by jumps since the main position last took a new phrase.
    std::vector<std::wstring> entered_;
};

// The page limit of both positions.
inline constexpr int kDialogPageLimit = 1000;

// Cuts a text into pages of at most `limit` characters between sentences (".", "!", "?",
// U+3002; a closing double quote stays with its sentence; a run of dots is one end; a dot
// followed directly by anything but a blank ends nothing, and neither do the "!" and "?"
// after it until a sentence-ending dot). A sentence longer than the limit is a page of its
// own. Pages lose their leading blanks. An empty text gives no pages.
std::vector<std::wstring> SplitTextIntoPages(const std::wstring& text, int limit);

// The dialog table holds `id` (exactly).
bool DialogExists(const std::wstring& id);
// The current profile's shown ids hold the UTF-8 form of `id`.
bool IsDialogSeen(const std::wstring& id);
void RecordDialogSeen(const std::wstring& id);
