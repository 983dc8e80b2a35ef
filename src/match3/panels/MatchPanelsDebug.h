#pragma once
// Debug steps that reach the drawer, the rune row, the power-up buttons and the level timer
// before the board's item, obstacle, chest, rune and resource features drive them. Each does
// nothing unless the debug mode is on and a level is on screen; "match3ui.script" binds them
// to keys.
//   "item"       the next sample item flies in from the cell under the pointer (its picture
//                starts in "TopEffectsNode")
//   "placeholder" the "OB_Axe" placeholder
//   "rune"       the next chronicle rune "CR-n" flies in from the cell under the pointer
//   "clearrunes" runeStonesInLevel := the level's CT_Rune cells, then ClearRunes
//   "poweritem"  the next power-up (in turn) whose button can take a charge: a picture named
//                after it flies from the cell under the pointer into its button, which fills
//   "starttimer" the level timer starts (limit: the map's "Timer"), shown unless relaxed
//   "minuteback" the level timer winds back to one minute before its limit
//   "ribbons"    a ribbon of each kind 1 to 5 flies from the cell under the pointer
//   "resources"  100 of each resource through the counters' AddResource
//   "sequencestep" the sequence row is matched with its next gem
//   "obstacleblink" the obstacle under the pointer starts blinking, or stops
//   "obstacleunlock" the obstacle under the pointer is paid for as its popup's button would
//   "compass"    village upgrade 12 (the compass) on or off; the level's compass follows
//   "upgrade7", "upgrade10" village upgrade 7 (fuller veins) or 10 (chests blink on the
//                mini-map) bought or not, in turn (read when a level starts)
//   "upgrade9", "upgrade11" village upgrade 9 (a glowing piece's splash) or 11 (a power-up's
//                refill) bought or not, in turn; the log says which ("Upgrade 9 bought")
// Returns false for an unknown step.

#include <string>

bool RunMatchPanelsDebug(const std::string& step);
