#pragma once
// The text database: every text the player reads is looked up at run time by an
// identifier made of a group, a point and a key ("UI.WinMinigame"). Group and key are
// compared without regard to case, through the game's own upper-casing table, on both the
// loading and the lookup side. A missed lookup never fails: it yields the identifier in
// capitals, so a missing translation shows on screen.
//
// Also the wide-string helpers the loader needs (split, trim, upper-case); UTF-8 to wide
// conversion is Core::Utf8ToWide (core/WideString.h).

#include <string>
#include <utility>
#include <vector>

namespace Core {

// One localised text with its layout hints.
struct TextEntry {
    std::wstring key;      // as stored (upper-cased, trimmed); empty in a fallback entry
    std::wstring text;     // the text shown to the player
    float offsetX = 0.0f;  // "TextOffset", first value
    float offsetY = 0.0f;  // "TextOffset", second value
    float size = 1.0f;     // "TextSize"; 1.0 only in default and fallback entries

    TextEntry() = default;
    TextEntry(std::wstring key, std::wstring text, std::pair<float, float> offset, float size);
};

// Empties the database and reads basePath + "data/textlist.xml" and every text file it
// lists (each path relative to basePath). A file that cannot be read or parsed, or an
// entry that cannot be read, is reported with the file (and the entry) and skipped; the
// other files and entries still load.
void LoadTextList(const std::string& basePath);

// The first entry of `group` whose key equals `key` (both upper-cased first); otherwise a
// fallback entry (size 1.0) whose text is GROUP + "." + KEY in capitals.
TextEntry GetTextEntry(const std::wstring& key, const std::wstring& group);

// Identifier "group.key": as GetTextEntry. Any other number of points: a default entry
// whose text is the identifier unchanged.
TextEntry GetTextEntryById(const std::wstring& id);

// The text of GetTextEntry / GetTextEntryById.
std::wstring GetText(const std::wstring& key, const std::wstring& group);
std::wstring GetTextById(const std::wstring& id);

// Upper-cases unit by unit through the game's fixed table of 666 pairs; units not in the
// table are copied unchanged (no locale, same length).
std::wstring ToUpperWide(const std::wstring& text);

// Whether the two texts are equal once both are upper-cased through ToUpperWide (the
// game's table, valid for every code point, unlike the C library's toupper).
bool EqualsNoCaseWide(const std::wstring& a, const std::wstring& b);

// Cuts `text` at each occurrence of `delimiter`, at most `maxCuts` times (-1: no limit);
// the rest stays in the last piece, which is always added (so an empty text gives one
// empty piece). maxCuts 0 gives an empty vector. An empty delimiter never matches.
std::vector<std::wstring> SplitWideString(const std::wstring& text, const std::wstring& delimiter, int maxCuts = -1);

// Flags of TrimWide.
enum TrimFlags : int { TrimLeading = 1, TrimTrailing = 2, TrimBoth = 3 };

// A copy of `text` without the leading (flag 1) and/or trailing (flag 2) characters that
// belong to `chars`.
std::wstring TrimWide(const std::wstring& text, const std::wstring& chars, int flags);

// Number of entries in the database (all groups).
size_t GetTextEntryCount();

}  // namespace Core
