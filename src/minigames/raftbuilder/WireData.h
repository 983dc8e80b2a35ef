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
  // Reads the level's file. A file that cannot be read gives a record without points (the
  // reader reports it); an item that lacks one of its four attributes is reported and
  // left out.
  explicit CWireData(int level);

  std::string GetPath() const;
  // Writes the items in order as the file above ("Item" with id, type, posX and posY, and
  // an entry per link) through the level file's writer. False (reported) when the file
  // could not be written; the old file then stays as it was.
  bool Save() const;

  int levelNumber;
  std::vector<WireItemDataPtr> items;
};

using WireDataPtr = std::shared_ptr<CWireData>;
