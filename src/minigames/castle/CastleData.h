#pragma once
// CCastleData: one castle level as its file holds it: the board size, the items with their
// types and starting cells, and the clues with their relations and card positions. The
// castle core reads it when it builds a level; the editor refills it and saves.
//
// File "Data//MinigameLevels//Castle_<level>":
//   <Level w="3" h="5">
//       <Items>
//           <Item type="1" number="0" x="1" y="0"/>              one per item, in order
//       </Items>
//       <Rules>
//           <Rule tAB="4" tBC="0" iA="9" iB="8" iC="-1" x="1200" y="300"/>
//       </Rules>
//   </Level>
// Every child of "Items" and "Rules" is read whatever its name; the writer names them
// "Item" and "Rule".

#include <memory>
#include <string>
#include <vector>

class CMinigameLevelFile;
struct MinigameLevelElement;

// One item: its slot kind ("type": 0 objects only, 1 characters only, else both; it becomes
// the kind of the slot it starts in), its number (0..7 characters, 8 and up objects) and its
// starting cell.
struct CCastleItemData {
    int type = 0;
    int number = 0;
    int x = 0;
    int y = 0;

    // False (reported through the file that read it) when an attribute is missing.
    bool ReadXml(const CMinigameLevelFile& file, const MinigameLevelElement& element);
    void WriteXml(MinigameLevelElement& parent) const;
};

// One clue: relations AB and BC, items A, B and C (-1: a clue of two items) and the card's
// position in the core's space. It always reads as not satisfied.
struct CCastleRuleData {
    int relationAB = 0;
    int relationBC = 0;
    int a = 0;
    int b = 0;
    int c = -1;
    bool satisfied = false;
    int x = 0;
    int y = 0;

    bool ReadXml(const CMinigameLevelFile& file, const MinigameLevelElement& element);
    void WriteXml(MinigameLevelElement& parent) const;
};

using CastleItemDataPtr = std::shared_ptr<CCastleItemData>;
using CastleRuleDataPtr = std::shared_ptr<CCastleRuleData>;

class CCastleData {
public:
    // The most clue cards a level may have: the column of cards beside the castle holds no
    // more.
    static constexpr int kMaxClues = 12;
    // Item numbers: one picture and one name each, 0 to 11. Slot kinds: 0 objects, 1
    // characters, 2 both. A card stands this far from the castle's origin at most (far off
    // any screen; the sums of its pieces' places stay small).
    static constexpr int kMaxItemNumber = 11;
    static constexpr int kMaxItemType = 2;
    static constexpr int kMaxCardOffset = 10000;

    // Reads the level's file. A file that cannot be read, lacks "Level", "Items", "Rules" or an
    // attribute, holds more items than the board has places or more than kMaxClues clues, a
    // value CheckValues refuses, would open solved (CheckNotSolved), or does not fit the board (a size other than 3
    // columns by 5 rows, an item on a cell without a place, a place left empty, two items on one cell) is reported with
    // its path and the built-in level is used.
    explicit CCastleData(int level);

    // Writes the record as the file above. False (reported) when the file could not be
    // written; the old file then stays as it was.
    bool Save() const;
    std::string GetPath() const;
    // Whether the size is the board's 3 by 5 and the items fill its twelve places, one each,
    // and nothing else. Empty when they do; otherwise why not.
    std::string CheckFitsBoard() const;
    // Whether every value lies within what the puzzle can show and play: at most kMaxClues
    // clues, item types and numbers in their ranges, every clue's relations among the
    // castle's (0 to 8; the second only when the clue has a third item, else -1 to 8), its
    // items among the numbers (the third -1 or a number), no item named twice (CheckClueItems)
    // and its card within kMaxCardOffset.
    // The reader refuses a level that breaks one, the editor will not save one. Empty when
    // all hold; otherwise the first fault, naming the field.
    std::string CheckValues() const;
    // Whether a clue of the items a, b and c (c -1 for a clue of two) names each item once:
    // empty when it does; otherwise "names item <n> twice" (such a clue can never hold).
    static std::string CheckClueItems(int a, int b, int c);
    // Whether some clue does not hold with the items where they stand (as the puzzle judges
    // them): empty when one does not; otherwise the level would open solved, and why. The
    // reader refuses such a level, the editor will not save one.
    std::string CheckNotSolved() const;

    int level;
    int width = 3;
    int height = 5;
    std::vector<CastleItemDataPtr> items;
    std::vector<CastleRuleDataPtr> clues;
    // Whether the built-in level stands in place of the file (none, or one refused).
    bool builtIn = false;

private:
    bool Read();
    // Twelve items of type 2 numbered 0..11 in reading order, one clue: 9 directly above 8.
    void UseDefault();
};

using CastleDataPtr = std::shared_ptr<CCastleData>;
