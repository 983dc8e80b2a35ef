/*
 * Walks a dialog line by line and page by page, with detours into other dialogs through "nextid"
 * tags. A PhrasePosition holds the place in one dialog; PhraseCursor owns two, main and inserted,
 * and active_ points at the one that moves. Advance uses up the pages of a phrase, then follows
 * its "nextid", then takes the next line, and returns to the main dialog when the inserted one
 * ends. Running past a dialog's last line records it as seen in the user's settings.
 */
#include "story/dialogs/PhraseCursor.h"

#include <algorithm>
#include <cstdlib>

#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Log.h"
#include "core/StringUtils.h"
#include "core/WideString.h"
#include "media/TextDatabase.h"

namespace {

// "pause:1500" splits into two pieces and gives 1.5 seconds; a missing tag or one without a value
// gives 0.
float TagMilliseconds(const PhrasePosition& position, const wchar_t* key) {
    const std::string tag = Core::WideToUtf8(position.FindTag(key));
    if (tag.empty()) return 0.0f;
    const std::vector<std::string> pieces = Core::SplitString(tag, ":", 2);
    if (pieces.size() != 2) return 0.0f;
    return static_cast<float>(std::atoi(pieces[1].c_str()) / 1000.0);
}

bool IsSentenceEnd(wchar_t c) { return c == L'.' || c == L'!' || c == L'?' || c == L'\u3002'; }

size_t NextSentenceEnd(const std::wstring& text, size_t from) {
    for (size_t i = from; i < text.size(); ++i)
        if (IsSentenceEnd(text[i])) return i;
    return std::wstring::npos;
}

// Pieces share a page while their total stays within the limit: with limit 100, a page of 60 takes
// a piece of 40, but one of 41 opens a new page. A piece longer than the limit gets a page to
// itself, uncut. Leading spaces are dropped only at the start of a page.
void Pack(std::vector<std::wstring>& pages, const std::wstring& piece, int limit) {
    if (pages.empty() || pages.back().size() + piece.size() > static_cast<size_t>(limit)) {
        const size_t first = piece.find_first_not_of(L' ');
        pages.push_back(first == std::wstring::npos ? std::wstring() : piece.substr(first));
    } else {
        pages.back() += piece;
    }
}

}  // namespace

// ---- PhrasePosition ------------------------------------------------------------------

PhrasePosition::PhrasePosition() { Reset(); }

void PhrasePosition::Reset() {
    pages_.clear();
    tags_.clear();
    currentPage_ = 0;
    finished_ = true;
    dialog_ = nullptr;
    phraseIndex_ = -1;
}

// Stands before the first line, so speaker, text and tags are empty until NextPhrase is called.
void PhrasePosition::Point(const DialogEntry* dialog) {
    Reset();
    dialog_ = dialog;
    finished_ = false;
}

bool PhrasePosition::OpenDialog(const std::wstring& id) {
    const DialogEntry* dialog = g_GameDatabase().FindDialog(id);
    if (!dialog) return false;
    Point(dialog);
    return true;
}

// Null before the first line and after the last, which makes the getters return empty strings
// there.
const DialogLine* PhrasePosition::CurrentLine() const {
    if (!dialog_ || phraseIndex_ < 0 || static_cast<size_t>(phraseIndex_) >= dialog_->Lines.size()) return nullptr;
    return &dialog_->Lines[static_cast<size_t>(phraseIndex_)];
}

std::wstring PhrasePosition::GetDialogId() const { return dialog_ ? dialog_->Id : std::wstring(); }

std::wstring PhrasePosition::GetSpeaker() const {
    const DialogLine* line = CurrentLine();
    return line ? line->Speaker : std::wstring();
}

std::wstring PhrasePosition::GetText() const {
    const DialogLine* line = CurrentLine();
    return line ? line->Text : std::wstring();
}

std::wstring PhrasePosition::GetCurrentPage() const { return PagesUsedUp() ? std::wstring() : pages_[currentPage_]; }

std::wstring PhrasePosition::FindTag(const std::wstring& prefix) const {
    for (const std::wstring& tag : tags_)
        if (Core::WStringStartsWith(tag, prefix, true)) return tag;
    return {};
}

std::wstring PhrasePosition::GetTagValue(const std::wstring& key) const {
    // Takes everything after the key and its colon, so "switch:Main:2" gives "Main:2". A tag
    // without a colon counts as missing, and then only "show" has a default.
    const std::wstring tag = FindTag(key);
    if (!tag.empty() && tag.find(L':') != std::wstring::npos) {
        // A key that itself holds ":" could reach past the tag's end.
        return key.size() + 1 <= tag.size() ? tag.substr(key.size() + 1) : std::wstring();
    }
    if (key.size() == 4 && Core::WStringStartsWith(key, L"show", true)) return L"left";
    return {};
}

// Compares whole tags, unlike FindTag: "hide" does not match "hideqoren".
bool PhrasePosition::HasFlag(const std::wstring& word) const {
    return std::find(tags_.begin(), tags_.end(), word) != tags_.end();
}

float PhrasePosition::GetDelay() const { return TagMilliseconds(*this, L"delay"); }
float PhrasePosition::GetPause() const { return TagMilliseconds(*this, L"pause"); }
bool PhrasePosition::IsSkipAllowed() const { return GetTagValue(L"skip") != L"off"; }

bool PhrasePosition::NextPhrase() {
    if (!dialog_) return true;  // stays finished and unchanged
    ++phraseIndex_;
    if (static_cast<size_t>(phraseIndex_) < dialog_->Lines.size()) {
        const DialogLine& line = dialog_->Lines[static_cast<size_t>(phraseIndex_)];
        tags_ = Core::SplitWideString(line.Commands, L";");
        if (!line.Text.empty()) {
            // The player's name goes in before the split, so the pages are measured with it.
            const std::wstring text = FormatWString(line.Text, g_Setting().User().Name);
            pages_ = SplitTextIntoPages(text, pageLimit_);
        } else {
            pages_.clear();
        }
        currentPage_ = 0;
        return true;
    }
    // Reached only by stepping past the last line, for main and inserted dialogs alike; a dialog
    // left midway is not recorded here.
    RecordDialogSeen(dialog_->Id);
    finished_ = true;
    return false;
}

// ---- PhraseCursor --------------------------------------------------------------------

PhraseCursor::PhraseCursor() : active_(&main_) {
    main_.pageLimit_ = kDialogPageLimit;
    inserted_.pageLimit_ = kDialogPageLimit;
}

PhrasePosition& PhraseCursor::Advance(bool followNextId) {
    PhrasePosition* p = active_;
    if (!p->PagesUsedUp()) {
        ++p->currentPage_;
        if (!p->PagesUsedUp()) return *p;
    }
    // Reads the tag of the phrase being left, once its last page is done, so the inserted dialog
    // plays between that phrase and the next.
    if (followNextId) FollowNextId();
    p = active_;
    const bool wasMain = p == &main_;
    if (p->NextPhrase()) {
        // Once the main dialog moves on to another phrase, dialogs entered before may be entered
        // again.
        if (wasMain && p->dialog_) entered_.clear();
        return *p;
    }
    // The main position's pages were used up before the jump, so this call goes straight to its
    // next line. It passes false because the main position still holds the "nextid" tag that led
    // here.
    if (p == &inserted_) {
        active_ = &main_;
        return Advance(false);
    }
    return *p;
}

void PhraseCursor::FollowNextId() {
    const std::wstring target = active_->GetTagValue(L"nextid");
    if (!target.empty()) JumpTo(target);
}

bool PhraseCursor::JumpTo(const std::wstring& id) {
    const std::wstring key = Core::ToUpperWide(Core::WStringReplaceAll(id, L" ", L""));
    const DialogEntry* dialog = g_GameDatabase().FindDialog(key);
    if (!dialog) return false;
    // Stops endless loops: if A enters B and B names A, the jump is refused and B goes on with its
    // own next line.
    const bool again = (main_.dialog_ && main_.dialog_->Id == key) ||
                       std::find(entered_.begin(), entered_.end(), key) != entered_.end();
    if (again) {
        Core::LogPrint("Dialog %s: nextid %s would enter a dialog that is still playing; ignored\n",
                       Core::WideToUtf8(main_.GetDialogId()).c_str(), Core::WideToUtf8(key).c_str());
        return false;
    }
    entered_.push_back(key);
    // There is one inserted position and no stack: when B, entered from A, jumps to C, the rest of
    // B is dropped and the end of C leads back to A.
    inserted_.Point(dialog);
    active_ = &inserted_;
    return true;
}

std::vector<std::string> PhraseCursor::GetVoiceOverNames() const {
    std::vector<std::string> names;
    const DialogEntry* dialog = main_.dialog_;
    if (!dialog || dialog->Lines.size() <= 1) return names;
    // A dialog of 3 lines gives "_0" and "_1", as the first line speaks the bare id. Lines are
    // counted, not pages.
    for (size_t k = 0; k + 1 < dialog->Lines.size(); ++k)
        names.push_back(
            FormatString(std::string("VO/DIALOGS.{0}"), Core::WideToUtf8(dialog->Id + L"_" + std::to_wstring(k))));
    return names;
}

// ---- free functions ------------------------------------------------------------------

std::vector<std::wstring> SplitTextIntoPages(const std::wstring& text, int limit) {
    // Cuts after sentence ends and lets Pack fill the pages. "It costs 3.5 coins. Pay." gives
    // pieces of 19 and 5 characters: one page at limit 24, two at limit 20.
    std::vector<std::wstring> pages;
    if (text.empty()) return pages;
    size_t start = 0;
    bool ok = true;
    size_t pos = NextSentenceEnd(text, 0);
    while (pos != std::wstring::npos) {
        size_t end = pos + 1;
        if (end == text.size()) break;
        // A closing quote stays with the sentence it ends.
        if (text[end] == L'"') {
            ++end;
        } else if (text[pos] == L'.') {
            ok = true;
            while (end < text.size() && text[end] == L'.') ++end;
            // A full stop with no space after it, as in "3.5", ends no sentence; start stays put
            // and the piece grows on.
            if (end < text.size() && text[end] != L' ') ok = false;
        }
        if (ok) {
            Pack(pages, text.substr(start, end - start), limit);
            start = end;
        }
        pos = NextSentenceEnd(text, end);
    }
    // Packs what follows the last cut, including a final sentence, for which the loop breaks off
    // early.
    if (start < text.size()) Pack(pages, text.substr(start), limit);
    return pages;
}

bool DialogExists(const std::wstring& id) { return g_GameDatabase().FindDialog(id) != nullptr; }

bool IsDialogSeen(const std::wstring& id) { return g_Setting().User().ShownIds.count(Core::WideToUtf8(id)) != 0; }

void RecordDialogSeen(const std::wstring& id) { g_Setting().User().ShownIds.insert(Core::WideToUtf8(id)); }
