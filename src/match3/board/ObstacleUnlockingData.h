#pragma once
// ObstacleUnlockingData: what opens one obstacle of the level — its unlock action, the item
// or resources it asks for, the minigame that can replace them — and the obstacle's state on
// the board. The level's records live in GameField::obstacles (by obstacle id); the obstacle
// popup keeps a copy of the one it shows. Scripts reach the record by handle ("generateUnlockData"
// fills it while the level is built; the popup layer reads it).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/UserSetting.h"
#include "script/AngelScript.h"

class CEmitter;
namespace Core {
class CNode;
}
namespace Match {
struct Cell;
}

struct ObstacleUnlockingData {
    int32_t id = -1;                // the layer's "LayerSubIndex"
    int32_t miniMapKey = 0;         // key (x * 10000 + y) of the cell holding the map marker; 0 none
    int32_t resourceCount = 0;      // paid by "Resource" and "Item+Resource"
    int32_t resourceType = 3;       // KX::ResourceType; 3 = none
    std::string type;               // lower case: "forest", "lians", "cave", "rockpile", "gate", ...
    std::string item;               // the item that opens it
    std::string required = "Item";  // "Item", "Item+Resource", "Resource" or "Minigame"
    std::string minigame;           // "MGT_..." type name
    std::string minigameLevel;      // decimal, capped at 8
    std::string unlockSound;        // played as the unlocking starts; none when empty
    std::vector<Match::Cell*> cells;
    int32_t centreX = 0;  // centre of the cells' bounding box, in cells
    int32_t centreY = 0;
    bool opened = false;
    bool unlocking = false;
    std::shared_ptr<CEmitter> ambientEffect;  // looping while closed
    std::shared_ptr<Core::CNode> lockMarker;  // "obLockedButton" over the centre

    // Whether the current profile holds the named item (its number in id list 3).
    bool isItemAvailable(const std::string& itemName) const;
    // Whether the current profile holds at least `count` of that resource.
    bool isResourceAvailable(int32_t resourceType, int32_t count) const;
};

namespace Match {
// The key of the first record of the level's obstacle table whose item is `item`; -1 when
// none asks for it.
int FindObstacleWithItem(const std::string& item);

// Registers the script type "ObstacleUnlockingData" (nine properties, two methods).
void RegisterObstacleUnlockingData(asIScriptEngine* engine);
}  // namespace Match
