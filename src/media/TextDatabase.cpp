/*
 * Keeps the game's texts in memory, grouped and looked up without regard to case. LoadTextList
 * empties the one shared database and fills it from the files named in the list; the lookups then
 * search it and return copies, so a result outlives a reload. Groups and keys are upper-cased both
 * when stored and when asked for, with the same table, and must stay so to match. A failed lookup
 * gives a visible replacement text instead of an error. Nothing here locks the database, so
 * loading must not overlap with lookups on another thread.
 */
#include "media/TextDatabase.h"

#include <cstdint>
#include <exception>
#include <unordered_map>

#include <rapidxml.hpp>

#include "core/Log.h"
#include "core/ResourceXml.h"
#include "core/Resources.h"
#include "core/WideString.h"

namespace Core {

TextEntry::TextEntry(std::wstring key_, std::wstring text_, std::pair<float, float> offset, float size_)
    : key(std::move(key_)), text(std::move(text_)), offsetX(offset.first), offsetY(offset.second), size(size_) {}

namespace {

// Group (upper-cased, trimmed) -> entries in reading order. Created on first use.
using TextGroups = std::unordered_map<std::wstring, std::vector<TextEntry>>;
TextGroups& Database() {
    static TextGroups db;
    return db;
}

// The upper-casing table as ranges of lowercase units: every `step`-th unit from `first`
// to `last` maps to itself plus `delta`. Together they hold 666 pairs.
struct CaseRange {
    // In {0x0101, 0x012F, 2, -1}, 0x0103 lies 2 above `first` and maps to 0x0102, while 0x0102
    // lies 1 above it and is left alone as already upper case.
    uint16_t first, last;
    uint8_t step;
    int16_t delta;
};
// Rows must stay sorted by `first`, since UpperUnit stops at the first row beyond its character,
// and none may reach past 0xFF5A, where UpperUnit returns early.
constexpr CaseRange kCaseRanges[] = {
    {0x0061, 0x007A, 1, -32},  {0x00E0, 0x00F6, 1, -32},  {0x00F8, 0x00FE, 1, -32},  {0x00FF, 0x00FF, 1, 121},
    {0x0101, 0x012F, 2, -1},   {0x0131, 0x0131, 1, -232}, {0x0133, 0x0137, 2, -1},   {0x013A, 0x0148, 2, -1},
    {0x014B, 0x0177, 2, -1},   {0x017A, 0x017E, 2, -1},   {0x0183, 0x0185, 2, -1},   {0x0188, 0x0188, 1, -1},
    {0x018C, 0x018C, 1, -1},   {0x0192, 0x0192, 1, -1},   {0x0199, 0x0199, 1, -1},   {0x01A1, 0x01A5, 2, -1},
    {0x01A8, 0x01A8, 1, -1},   {0x01AD, 0x01AD, 1, -1},   {0x01B0, 0x01B0, 1, -1},   {0x01B4, 0x01B6, 2, -1},
    {0x01B9, 0x01B9, 1, -1},   {0x01BD, 0x01BD, 1, -1},   {0x01C6, 0x01C6, 1, -2},   {0x01C9, 0x01C9, 1, -2},
    {0x01CC, 0x01CC, 1, -2},   {0x01CE, 0x01DC, 2, -1},   {0x01DF, 0x01EF, 2, -1},   {0x01F3, 0x01F3, 1, -2},
    {0x01F5, 0x01F5, 1, -1},   {0x01FB, 0x0217, 2, -1},   {0x0253, 0x0253, 1, -210}, {0x0254, 0x0254, 1, -206},
    {0x0257, 0x0257, 1, -205}, {0x0258, 0x0259, 1, -202}, {0x025B, 0x025B, 1, -203}, {0x0260, 0x0260, 1, -205},
    {0x0263, 0x0263, 1, -207}, {0x0268, 0x0268, 1, -209}, {0x0269, 0x0269, 1, -211}, {0x026F, 0x026F, 1, -211},
    {0x0272, 0x0272, 1, -213}, {0x0275, 0x0275, 1, -214}, {0x0283, 0x0283, 1, -218}, {0x0288, 0x0288, 1, -218},
    {0x028A, 0x028B, 1, -217}, {0x0292, 0x0292, 1, -219}, {0x03AC, 0x03AC, 1, -38},  {0x03AD, 0x03AF, 1, -37},
    {0x03B1, 0x03C1, 1, -32},  {0x03C3, 0x03CB, 1, -32},  {0x03CC, 0x03CC, 1, -64},  {0x03CD, 0x03CE, 1, -63},
    {0x03E3, 0x03EF, 2, -1},   {0x0430, 0x044F, 1, -32},  {0x0451, 0x045C, 1, -80},  {0x045E, 0x045F, 1, -80},
    {0x0461, 0x0481, 2, -1},   {0x0491, 0x04BF, 2, -1},   {0x04C2, 0x04C4, 2, -1},   {0x04C8, 0x04C8, 1, -1},
    {0x04CC, 0x04CC, 1, -1},   {0x04D1, 0x04EB, 2, -1},   {0x04EF, 0x04F5, 2, -1},   {0x04F9, 0x04F9, 1, -1},
    {0x0561, 0x0586, 1, -48},  {0x10D0, 0x10F5, 1, -48},  {0x1E01, 0x1E95, 2, -1},   {0x1EA1, 0x1EF9, 2, -1},
    {0x1F00, 0x1F07, 1, 8},    {0x1F10, 0x1F15, 1, 8},    {0x1F20, 0x1F27, 1, 8},    {0x1F30, 0x1F37, 1, 8},
    {0x1F40, 0x1F45, 1, 8},    {0x1F51, 0x1F57, 2, 8},    {0x1F60, 0x1F67, 1, 8},    {0x1F80, 0x1F87, 1, 8},
    {0x1F90, 0x1F97, 1, 8},    {0x1FA0, 0x1FA7, 1, 8},    {0x1FB0, 0x1FB1, 1, 8},    {0x1FD0, 0x1FD1, 1, 8},
    {0x1FE0, 0x1FE1, 1, 8},    {0x24D0, 0x24E9, 1, -26},  {0xFF41, 0xFF5A, 1, -32},
};

// Maps one unit to one unit, so upper-casing never changes a string's length. ASCII letters are
// answered before the table is searched; a unit found in no range comes back unchanged.
wchar_t UpperUnit(wchar_t c) {
    if (c < 0x61) return c;
    if (c <= 0x7A) return c - 32;
    if (c > 0xFF5A) return c;
    for (const CaseRange& r : kCaseRanges) {
        if (c < r.first) break;  // ranges are sorted
        if (c <= r.last && (c - r.first) % r.step == 0) return static_cast<wchar_t>(c + r.delta);
    }
    return c;
}

float ReadDecimal(const std::wstring& piece) {
    // Only the leading sign and digits count; anything else ends the number.
    std::string narrow;
    // A plain cast could turn a foreign character into a digit: 0x0135 cut to its low byte is
    // 0x35, the character 5. A question mark ends the number instead.
    for (wchar_t c : piece) narrow += (c > 0 && c < 0x80) ? static_cast<char>(c) : '?';
    return static_cast<float>(ParseLeadingInt(narrow));
}

// Reads one text file into the database. Problems are reported with the file and the
// entry, and only that entry (or the whole file when it cannot be read or parsed) is
// skipped.
void LoadTextFile(const std::string& path) {
    // The document points into this buffer, so the buffer is declared first and outlives it.
    std::vector<char> buffer;
    if (!ReadFileToBuffer(buffer, path)) return;
    rapidxml::xml_document<> doc;
    try {
        Core::ParseXml(doc, buffer.data());
    } catch (const rapidxml::parse_error& e) {
        LogFault("Can't load text file %s : %s \n", path.c_str(), e.what());
        return;
    }
    const rapidxml::xml_node<>* root = doc.first_node("TextDocument");
    const rapidxml::xml_node<>* texts = root ? root->first_node("texts") : nullptr;
    if (!texts) {
        LogFault("Can't load text file %s : no TextDocument/texts element \n", path.c_str());
        return;
    }
    TextGroups& db = Database();
    int index = 0;
    for (const rapidxml::xml_node<>* e = texts->first_node(); e; e = e->next_sibling()) {
        if (e->type() != rapidxml::node_element) continue;
        // Counted after the type test, so the number in messages is the entry's place among the
        // elements, starting at 1.
        ++index;
        const std::string id = XmlAttr(e, "ID");
        std::string problem;
        // The try sits inside the loop, so an exception costs one entry and the loop goes on with
        // the next.
        try {
            if (!XmlHasAttr(e, "ID") || !XmlHasAttr(e, "Text")) {
                problem = "ID or Text missing";
            } else {
                float size = 0.0f, offX = 0.0f, offY = 0.0f;
                if (XmlHasAttr(e, "TextSize")) size = static_cast<float>(ParseLeadingInt(XmlAttr(e, "TextSize")));
                const std::string offset = XmlAttr(e, "TextOffset");
                if (!offset.empty()) {
                    // "10;-4" gives offsets 10 and -4, and "10" alone leaves offY at 0. The first
                    // piece always exists, because a split that may cut returns at least one.
                    const auto pieces = SplitWideString(Utf8ToWide(offset), L";");
                    offX = ReadDecimal(pieces[0]);
                    if (pieces.size() > 1) offY = ReadDecimal(pieces[1]);
                }
                const auto parts = SplitWideString(Utf8ToWide(id), L".");
                // "Menu.Start" is stored as group MENU, key START. Pieces after the second are
                // ignored.
                if (parts.size() < 2) {
                    problem = "ID is not group.key";
                } else {
                    std::wstring group = TrimWide(ToUpperWide(parts[0]), L" ", TrimBoth);
                    std::wstring key = TrimWide(ToUpperWide(parts[1]), L" ", TrimBoth);
                    std::wstring text = Utf8ToWide(XmlAttr(e, "Text"));
                    // Duplicates are not replaced but appended, and GetTextEntry returns the first
                    // match, so the entry loaded earliest wins.
                    db[std::move(group)].emplace_back(std::move(key), std::move(text), std::make_pair(offX, offY),
                                                      size);
                }
            }
        } catch (const std::exception& ex) {
            problem = ex.what();  // copied: the exception ends with this block
        }
        if (!problem.empty())
            LogFault("Can't load text file %s entry %d (ID \"%s\") : %s \n", path.c_str(), index, id.c_str(),
                     problem.c_str());
    }
}

}  // namespace

void LoadTextList(const std::string& basePath) {
    // Emptied before the list is read, so a list that cannot be read or parsed leaves no texts at
    // all rather than the previous ones.
    Database().clear();
    const std::string listPath = basePath + "data/textlist.xml";
    std::vector<char> buffer;
    if (!ReadFileToBuffer(buffer, listPath)) return;
    rapidxml::xml_document<> doc;
    try {
        Core::ParseXml(doc, buffer.data());
    } catch (const rapidxml::parse_error& e) {
        LogFault("Can't load text file %s : %s \n", listPath.c_str(), e.what());
        return;
    }
    const rapidxml::xml_node<>* root = doc.first_node("FilesToLoadList");
    const rapidxml::xml_node<>* list = root ? root->first_node("TextList") : nullptr;
    if (!list) {
        LogFault("Can't load text file %s : no FilesToLoadList/TextList element \n", listPath.c_str());
        return;
    }
    for (const rapidxml::xml_node<>* n = list->first_node(); n; n = n->next_sibling()) {
        // A file name may be the text of a child element or stand directly inside TextList; for an
        // element, value() is its first piece of text.
        if (n->type() != rapidxml::node_element && n->type() != rapidxml::node_data &&
            n->type() != rapidxml::node_cdata)
            continue;
        const std::string file(n->value(), n->value_size());
        if (file.empty()) {
            LogFault("Can't load text file %s : entry without a file name \n", listPath.c_str());
            continue;
        }
        // Files load in list order, which decides between duplicate ids. A path that fails the
        // check is skipped and the rest still load.
        if (CheckContentPath(basePath, file, listPath)) LoadTextFile(basePath + file);
    }
}

bool EqualsNoCaseWide(const std::wstring& a, const std::wstring& b) {
    // Comparing sizes first is sound because ToUpperWide keeps the length, and it avoids two
    // copies for most unequal strings.
    return a.size() == b.size() && ToUpperWide(a) == ToUpperWide(b);
}

// The group is found by hash, the key by a walk through its entries. The arguments are upper-cased
// but not trimmed, whereas stored names are, so a request with spaces around it finds nothing.
TextEntry GetTextEntry(const std::wstring& key, const std::wstring& group) {
    const std::wstring upperKey = ToUpperWide(key);
    const std::wstring upperGroup = ToUpperWide(group);
    const TextGroups& db = Database();
    auto it = db.find(upperGroup);
    if (it != db.end()) {
        for (const TextEntry& e : it->second)
            if (e.key == upperKey) return e;
    }
    TextEntry fallback;
    // A missing text shows up on screen as its own id, for example MENU.START, wherever the caller
    // draws the result.
    fallback.text = upperGroup + L"." + upperKey;
    return fallback;
}

// Only a string with exactly two pieces is taken as group.key; others, such as "Hello", are
// returned as literal text. A single dot is enough to make an id: "Done." is looked up as group
// DONE with an empty key and, when absent, comes back as "DONE.".
TextEntry GetTextEntryById(const std::wstring& id) {
    const auto parts = SplitWideString(id, L".");
    if (parts.size() == 2) return GetTextEntry(parts[1], parts[0]);
    TextEntry literal;
    literal.text = id;
    return literal;
}

std::wstring GetText(const std::wstring& key, const std::wstring& group) { return GetTextEntry(key, group).text; }

std::wstring GetTextById(const std::wstring& id) { return GetTextEntryById(id).text; }

std::wstring ToUpperWide(const std::wstring& text) {
    std::wstring out(text);
    for (wchar_t& c : out) c = UpperUnit(c);
    return out;
}

// A negative maxCuts means no limit, 0 gives an empty list, and otherwise the uncut rest becomes
// the last piece: "a.b.c" cut once at "." gives "a" and "b.c". Neighbouring delimiters give empty
// pieces, and an empty text gives one empty piece.
std::vector<std::wstring> SplitWideString(const std::wstring& text, const std::wstring& delimiter, int maxCuts) {
    std::vector<std::wstring> pieces;
    if (maxCuts == 0) return pieces;
    size_t start = 0;
    int cuts = 0;
    // An empty delimiter would match at `start` forever without moving on, so the text is returned
    // whole.
    if (!delimiter.empty()) {
        while (maxCuts < 0 || cuts < maxCuts) {
            const size_t at = text.find(delimiter, start);
            if (at == std::wstring::npos) break;
            pieces.push_back(text.substr(start, at - start));
            start = at + delimiter.size();
            ++cuts;
        }
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// Each flag bit selects one end. The trailing end goes first and the leading loop stops at `end`,
// so a text made only of `chars` becomes empty and the length never turns negative. For "  a "
// with both flags, end is 3, begin is 2 and "a" remains.
std::wstring TrimWide(const std::wstring& text, const std::wstring& chars, int flags) {
    size_t begin = 0, end = text.size();
    if (flags & TrimTrailing) {
        while (end > 0 && chars.find(text[end - 1]) != std::wstring::npos) --end;
    }
    if (flags & TrimLeading) {
        while (begin < end && chars.find(text[begin]) != std::wstring::npos) ++begin;
    }
    return text.substr(begin, end - begin);
}

// Counts stored entries, so duplicates of one id are counted separately.
size_t GetTextEntryCount() {
    size_t n = 0;
    for (const auto& [group, entries] : Database()) n += entries.size();
    return n;
}

}  // namespace Core
