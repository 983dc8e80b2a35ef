#pragma once
// The level files of the minigames: one small XML file per minigame and level, read by the
// minigame's level record when its core starts and written back by the in-game editors.
// Every record reads and writes through CMinigameLevelFile, which knows the shared shape:
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <Level width="2" height="2">     scalar settings: integer attributes of "Level"
//       <1/>                         an integer list: one empty element per entry,
//       <0/>                         named by the entry itself, in order
//       <Item x="3" y="4"/>          or records: elements with integer attributes
//       <Rules><Rule a="1"/></Rules> records may hold records of their own (castle)
//   </Level>
//
// Names like "1" are not legal in strict XML; our parser and printer accept and produce them.
//
// A record's constructor reads, falling back to its built-in default level when Read or any
// GetInt fails (both report the file):
//
//   CMinigameLevelFile file;
//   if (file.Read(GetMinigameLevelPath(kGlyphsLevelPrefix, level)) &&
//       file.GetInt(file.GetRoot(), "width", width) && file.GetInt(file.GetRoot(), "height", height)) {
//     cells = file.GetEntries();
//   } else { ...default level... }

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/Path.h"

// Path prefixes; the level number follows in plain decimal, without extension. The
// doubled slashes are kept as they are (the file system takes them).
inline constexpr const char* kCastleLevelPrefix = "Data//MinigameLevels//Castle_";
inline constexpr const char* kGlyphsLevelPrefix = "Data//MinigameLevels//Glyphs_";
inline constexpr const char* kLightCaveLevelPrefix = "Data//MinigameLevels//LightCave_";
inline constexpr const char* kMoveWaterLevelPrefix = "Data//MinigameLevels//MoveWater_";
inline constexpr const char* kRaftBuilderLevelPrefix = "Data//MinigameLevels//RaftBuilder_";
inline constexpr const char* kBridgeBuilderLevelPrefix = "Data//MinigameLevels//BridgeBuilder_";
inline constexpr const char* kLockpickingLevelPrefix = "Data//MinigameLevels//Lockpicking_";

// The prefix followed by the level number ("-3" for -3, "0" for 0, no leading zeros).
std::string GetMinigameLevelPath(const char* prefix, int level);

// One element of a level file as the records see it: its name, its attributes (values
// converted to integers) and its child elements, all in document order. Stray text inside
// an element reads as a child without a name and attributes.
struct MinigameLevelElement {
    std::string name;
    std::vector<std::pair<std::string, int>> attributes;
    std::vector<MinigameLevelElement> children;
    // Attributes whose text is no whole number of the int range ("nan", "inf", "", a number
    // too large), with that text: they read as the C library reads them, but GetInt refuses
    // them.
    std::vector<std::pair<std::string, std::string>> unreadable;

    // The first attribute of that name; null when there is none.
    const int* FindAttribute(const std::string& key) const;
    // Replaces the value of the first attribute of that name, or appends the attribute (the
    // writer keeps this order).
    void SetAttribute(const std::string& key, int value);
    // The first child of that exact name; null when there is none.
    const MinigameLevelElement* FindChild(const std::string& key) const;
    // Appends a child element of that name and returns it.
    MinigameLevelElement& AddChild(const std::string& key);
};

class CMinigameLevelFile {
public:
    // An empty "Level" without attributes or children.
    CMinigameLevelFile();

    // Reads the file: "Level" (the first top-level element of that exact name) with its
    // attributes and its children, each with its own children. Values are read as the C library reads a decimal
    // integer (blanks skipped, optional sign, digits up to the first other character, 0
    // without digits, clamped to the int range); comments, the declaration and whitespace
    // between children are dropped. False, with the level left empty, when the file cannot
    // be read ("Failed to open file : <path> \n"), is larger than `maxBytes` ("Refused file
    // <path> : larger than <maxBytes> bytes\n"), is not well-formed or nested beyond the
    // shared XML depth limit, or has no "Level" ("Error parsing xml : <what> \n", then
    // "Could not read <path>\n"). A puzzle whose levels are small passes its own bound, so a
    // huge file is refused before it is parsed.
    bool Read(const std::string& path, std::size_t maxBytes = Os::kMaxTextFileBytes);

    // Writes the declaration (version 1.0, encoding utf-8), then "Level" with its attributes
    // and children (and theirs) in their order, in the XML printer's default layout (one node per line,
    // children indented by a tab, empty elements self-closing, a blank line at the end); a
    // nameless child is written as the entry 0 it reads as. The folder is created when
    // missing; the file is replaced whole through a temporary file, so a failure leaves the
    // old file as it was. On failure prints "Failed to write level file : <path>\n" and
    // returns false.
    bool Write(const std::string& path) const;

    const MinigameLevelElement& GetRoot() const { return m_root; }
    MinigameLevelElement& GetRoot() { return m_root; }
    const std::vector<MinigameLevelElement>& GetChildren() const { return m_children; }
    std::vector<MinigameLevelElement>& GetChildren() { return m_children; }

    // The value of the attribute `key` of the root or of one of the children. A missing one,
    // or one whose text is no whole number of the int range, is reported like a broken file
    // (naming the attribute, its element and the path of the last Read) and gives false; the
    // record then falls back as its failure rule says.
    bool GetInt(const MinigameLevelElement& element, const char* key, int& value) const;
    // The same without a report: empty when the value was read, else what is wrong with it
    // (for a reader that leaves the element out and shows the rest of the file).
    std::string CheckInt(const MinigameLevelElement& element, const char* key, int& value) const;

    // The children's names read as integers, in order: "7x" gives 7, "x7" and a nameless
    // child 0.
    std::vector<int> GetIntegerList() const;
    // The list's entries (the children, by their names) as whole numbers, in order, for the
    // records that play them. An entry whose name is no whole number of the int range
    // ("12abc", "", stray text) is left out and reported ("[fault] Level file <path> : entry
    // <n> of <where> is "<text>", not a whole number; it is left out"); `refused` (when given)
    // is set to the number left out.
    std::vector<int> GetEntries(int* refused = nullptr) const;
    // The same for the children of `element`, named `where` in the report (a raft knot's ties).
    std::vector<int> GetEntries(const MinigameLevelElement& element, const std::string& where,
                                int* refused = nullptr) const;
    // Appends an integer-list entry: an empty element named by the value.
    void AddEntry(int value);
    // Appends a record element of that name and returns it for its attributes.
    MinigameLevelElement& AddRecord(const std::string& name);

private:
    std::string m_path;
    MinigameLevelElement m_root;
    std::vector<MinigameLevelElement> m_children;
};
