#pragma once
// CWireData: one raft-builder level as its file holds it: the points of the field, targets
// to cover and knots joined by ropes. The raft-builder core reads it when it builds the
// field; the level editor refills it and saves.
//
// File "Data//MinigameLevels//RaftBuilder_<level>": every child of "Level", whatever its
// name, is one point with the attributes id, type (0 target, 1 movable knot, any other
// value a fixed knot), posX and posY; every child of a knot names the id of a knot it is
// tied to (a link is written once, in one of its two knots):
//   <Level>
//       <Item id="0" type="1" posX="300" posY="500"/>
//       <Item id="1" type="1" posX="600" posY="500"><0/></Item>
//       <Item id="0" type="0" posX="450" posY="200"/>
//   </Level>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct CWireItemData {
    int type = 0;
    int posX = 0;
    int posY = 0;
    // Ids of the knots this knot is tied to, in file order.
    std::vector<int> links;
    int id = 0;
};

using WireItemDataPtr = std::shared_ptr<CWireItemData>;

class CWireData {
public:
    // What a field holds: the editor numbers targets and knots 0 to 29 each, and a knot is
    // tied at most once to each other knot. A level file is a few kilobytes.
    static constexpr int kMaxIds = 30;
    static constexpr int kMaxPoints = 2 * kMaxIds;
    static constexpr int kMaxLinksPerKnot = 29;
    static constexpr int kMaxLinks = 30 * 29 / 2;
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;

    // Reads the level's file. A file that cannot be read gives a record without points (the
    // reader reports it); so does one larger than kMaxFileBytes, or with more than kMaxPoints
    // items, more than kMaxLinks ties, a knot tied more than kMaxLinksPerKnot times or an id
    // outside 0 to kMaxIds - 1 (reported with the path). An item that lacks one of its four
    // attributes is reported and left out; so is a tie whose entry is no whole number (no
    // knot named, "12abc"); either is named in partlyRead.
    explicit CWireData(int level);
    // The same from a file of any name (a level a tool or test looks at); the level number is
    // -1 and Save writes back to that file.
    explicit CWireData(const std::string& path);

    std::string GetPath() const;
    // Whether the items keep within what the reader takes: at most kMaxPoints points and
    // kMaxLinks ties, no knot tied more than kMaxLinksPerKnot times, every id 0 to kMaxIds - 1.
    // The reader refuses a level that breaks one, the editor will not save one. Empty when
    // all hold; otherwise the first fault, naming the field.
    std::string CheckLimits() const;
    // Writes the items in order as the file above ("Item" with id, type, posX and posY, and
    // an entry per link) through the level file's writer. False (reported) when the file
    // could not be written; the old file then stays as it was.
    bool Save() const;

    int levelNumber;
    std::vector<WireItemDataPtr> items;
    // Whether the file was refused whole (unreadable or holding more than a field can); an
    // item left out is not counted here.
    bool refused = false;
    // Why the file was read only in part (the first item or tie left out); empty when it was
    // read whole. The editor does not write over such a file.
    std::string partlyRead;

private:
    void Read();

    std::string m_path;
};

using WireDataPtr = std::shared_ptr<CWireData>;
