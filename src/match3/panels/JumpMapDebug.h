#pragma once
// Debug steps for the jump meter, the mini-map and the obstacle card before the resources,
// obstacles and marker features drive them (debug mode only, a level on screen; reached
// through "match3_panels_debug"):
//   "jumppoints"    100 jump points through the meter's AddJumpPoints
//   "doubledmeter"  village upgrade 5 (the doubled meter) on or off, then the meter starts
//                   over as at a level start
//   "marker"        a marker at the cell under the pointer; on a marked cell the marker is
//                   checked ("MiniMapGreenCheck"); over the mini-map the whole map is revealed
//   "obstaclepopup" the card opens beside the pointer with the next sample record (forest,
//                   gate, river, watermill, rockpile, lians, cave: each `required` kind), or,
//                   when it is open, closes through CloseObstaclePopup
// Returns false for a step it does not know.

#include <string>

struct ObstacleUnlockingData;

bool RunJumpMapDebug(const std::string& step);
// The sample records the "obstaclepopup" step shows in turn.
const ObstacleUnlockingData& GetSampleObstacle(std::size_t index);
std::size_t GetSampleObstacleCount();
