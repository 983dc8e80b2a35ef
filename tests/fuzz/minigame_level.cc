// Minigame level files: arbitrary bytes read as a level file through the shared reader. What
// was read is written back and read again, and must come back the same. The glyphs record
// reads the same bytes and always ends with a grid the play area holds; the castle record
// always ends with a 3 by 5 level that fills the board's places, has no more clues than
// its cards' column holds and no value outside the castle's ranges (nor a level that opens
// solved); the light-cave record never holds a value beyond the cave.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ResourceFuzzSupport.h"
#include "minigames/MinigameLevelFile.h"
#include "minigames/bridgebuilder/BridgeBuilderData.h"
#include "minigames/lockpicking/LockpickingData.h"
#include "minigames/movewater/MoveWaterData.h"
#include "minigames/raftbuilder/WireData.h"
#include "minigames/castle/CastleData.h"
#include "minigames/glyphs/GlyphsData.h"
#include "minigames/lightcave/LightCaveData.h"

namespace {

bool SameElement(const MinigameLevelElement& a, const MinigameLevelElement& b) {
  if (!(a.name == b.name || (a.name.empty() && b.name == "0")) || a.attributes != b.attributes) return false;
  if (a.children.size() != b.children.size()) return false;
  for (size_t i = 0; i < a.children.size(); ++i)
    if (!SameElement(a.children[i], b.children[i])) return false;
  return true;
}

// The bridge, lockpicking, move-water and raft records read the same bytes and always end
// with what their boards hold: the bridge's columns (at least one gap), the lock's rows, the
// move water's board, items and values, the raft's points and ties.
void PuzzlesHoldWhatTheirBoardsCan(const uint8_t* data, size_t size) {
  if (!fuzz::WriteFile("Data/MinigameLevels/BridgeBuilder_1", data, size)) return;
  const CBridgeBuilderData bridge(1);
  if (bridge.columns.empty() || bridge.columns.size() > size_t(CBridgeBuilderData::kMaxEntries)) __builtin_trap();
  for (const int column : bridge.columns)
    if (column < 0 || column >= CBridgeBuilderData::kColumns) __builtin_trap();
  if (!fuzz::WriteFile("Data/MinigameLevels/Lockpicking_1", data, size)) return;
  const CLockpickingData lock(1);
  if (lock.rows.empty() || lock.rows.size() > size_t(kLockpickingRows)) __builtin_trap();
  for (const int row : lock.rows)
    if (row < 0 || row >= kLockpickingRows) __builtin_trap();
  if (!fuzz::WriteFile("Data/MinigameLevels/MoveWater_1", data, size)) return;
  const CMoveWaterData water(1);
  if (water.w != kMoveWaterBoardSize || water.h != kMoveWaterBoardSize ||
      water.items.size() < size_t(kMoveWaterInnerCells) || water.items.size() > size_t(kMoveWaterMaxItems) ||
      !water.CheckValues().empty())
    __builtin_trap();
  if (!fuzz::WriteFile("Data/MinigameLevels/RaftBuilder_1", data, size)) return;
  const CWireData raft(1);
  size_t ties = 0;
  for (const WireItemDataPtr& item : raft.items) {
    if (item->links.size() > size_t(CWireData::kMaxLinksPerKnot)) __builtin_trap();
    ties += item->links.size();
  }
  if (raft.items.size() > size_t(CWireData::kMaxPoints) || ties > size_t(CWireData::kMaxLinks) ||
      !raft.CheckLimits().empty())
    __builtin_trap();
  // A file read only in part says so (the editor keeps it); one refused whole does not.
  if (raft.refused && !raft.partlyRead.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietStdout();
  // Level paths are relative to the working folder: the scratch folder, which goes with the
  // process. Writes go through a synced temporary file, so a memory-backed temporary folder
  // ($TMPDIR, as scripts/fuzz.sh sets it where there is one) keeps the runs quick.
  if (::chdir(fuzz::ScratchDir().c_str()) != 0) return 1;
  ::mkdir("Data", 0700);
  ::mkdir("Data/MinigameLevels", 0700);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PuzzlesHoldWhatTheirBoardsCan(data, size);
  const std::string path = GetMinigameLevelPath(kGlyphsLevelPrefix, 1);
  if (!fuzz::WriteFile("Data/MinigameLevels/Glyphs_1", data, size)) return 0;
  const CGlyphsData glyphs(1);
  if (glyphs.width < 1 || glyphs.width > CGlyphsData::kMaxWidth || glyphs.height < 1 ||
      glyphs.height > CGlyphsData::kMaxHeight || glyphs.cells.size() != size_t(glyphs.width) * size_t(glyphs.height))
    __builtin_trap();
  if (!fuzz::WriteFile("Data/MinigameLevels/Castle_1", data, size)) return 0;
  const CCastleData castle(1);
  if (!castle.CheckFitsBoard().empty() || !castle.CheckValues().empty() || !castle.CheckNotSolved().empty() ||
      castle.width != 3 || castle.height != 5 ||
      castle.clues.size() > size_t(CCastleData::kMaxClues))
    __builtin_trap();
  if (!fuzz::WriteFile("Data/MinigameLevels/LightCave_1", data, size)) return 0;
  const CLightCaveData cave(1);
  if (cave.items.size() > size_t(CLightCaveData::kMaxMirrors) || !cave.CheckValues().empty()) __builtin_trap();
  CMinigameLevelFile file;
  if (!file.Read(path)) {
    if (!file.GetRoot().attributes.empty() || !file.GetChildren().empty()) __builtin_trap();
    return 0;
  }
  int value = 0;
  file.GetInt(file.GetRoot(), "width", value);
  file.GetIntegerList();

  const std::string copy = GetMinigameLevelPath(kGlyphsLevelPrefix, 2);
  if (!file.Write(copy)) __builtin_trap();
  CMinigameLevelFile again;
  if (!again.Read(copy)) __builtin_trap();
  if (again.GetRoot().attributes != file.GetRoot().attributes) __builtin_trap();
  if (again.GetChildren().size() != file.GetChildren().size()) __builtin_trap();
  for (size_t i = 0; i < file.GetChildren().size(); ++i) {
    if (!SameElement(file.GetChildren()[i], again.GetChildren()[i])) __builtin_trap();
  }
  return 0;
}
