/*
 * Turns a level file into a board size and a list of cell items, and writes the same layout back.
 * Both constructors load at once, so an object is usable as soon as it exists: parsing comes
 * first, then the checks on size, item count and values, and a failure at any stage replaces
 * everything with the built-in level. Position in the list is what ties an item to its cell, so
 * reading and saving must both keep the order.
 */
#include "minigames/movewater/MoveWaterData.h"

#include <string>

#include "core/Log.h"
#include "minigames/MinigameLevelFile.h"
#include "minigames/movewater/MoveWaterRule.h"

namespace {

// Indexed by side number, so the reader, the writer and the fault text of CheckValues share one
// spelling for each side.
constexpr const char* kSideKeys[6] = {"m0", "m1", "m2", "m3", "m4", "m5"};
// The built-in level lists more items than the puzzle's board uses.
constexpr int kDefaultItems = 36;

}  // namespace

bool CMoveWaterItemData::ReadXml(const CMinigameLevelFile& file, const MinigameLevelElement& element) {
    if (!file.GetInt(element, "t", t)) return false;
    for (int side = 0; side < 6; ++side)
        if (!file.GetInt(element, kSideKeys[side], m[side])) return false;
    return true;
}

void CMoveWaterItemData::Save(CMinigameLevelFile& file) const {
    MinigameLevelElement& element = file.AddRecord("Item");
    element.SetAttribute("t", t);
    for (int side = 0; side < 6; ++side) element.SetAttribute(kSideKeys[side], m[side]);
}

CMoveWaterData::CMoveWaterData(int level) : level(level) { Load(); }

CMoveWaterData::CMoveWaterData(const std::string& path) : level(-1), m_path(path) { Load(); }

// The order of the checks matters: w, h and items mean something only once Read has succeeded.
// Each failure ends in UseDefault, which also sets builtIn, so callers can tell a refused file
// from one that was loaded.
void CMoveWaterData::Load() {
    if (!Read()) {
        UseDefault();
        return;
    }
    // The puzzle lays out its own 7 x 7 board and maps the items onto it five to a column: a
    // level of another size would be played as some other level, and a short list would
    // leave cells without values.
    if (w != kMoveWaterBoardSize || h != kMoveWaterBoardSize) {
        Core::LogFault("Move-water level %s has a board of %d x %d, not %d x %d; the built-in level is used\n",
                       GetPath().c_str(), w, h, kMoveWaterBoardSize, kMoveWaterBoardSize);
        UseDefault();
        return;
    }
    if (int(items.size()) < kMoveWaterInnerCells) {
        Core::LogFault("Move-water level %s has %d items for %d cells; the built-in level is used\n", GetPath().c_str(),
                       int(items.size()), kMoveWaterInnerCells);
        UseDefault();
        return;
    }
    // A cell type or side value the board has no piece for opens a yard without its pipes.
    if (const std::string fault = CheckValues(); !fault.empty()) {
        Core::LogFault("Move-water level %s : %s; the built-in level is used\n", GetPath().c_str(), fault.c_str());
        UseDefault();
    }
}

std::string CMoveWaterData::CheckValues() const {
    // Goes over the whole list, including items past the 25 inner cells: a file with 30 items is
    // refused for a bad value in item 28, although the editor's board takes only the first 25.
    for (size_t k = 0; k < items.size(); ++k) {
        const CMoveWaterItemData& item = *items[k];
        const std::string name = "item " + std::to_string(k);
        if (item.t < kMoveWaterNoCell || item.t > kMoveWaterFixed)
            return name + " \"t\" is " + std::to_string(item.t) + ", not " + std::to_string(kMoveWaterNoCell) + " to " +
                   std::to_string(kMoveWaterFixed);
        for (int side = 0; side < 6; ++side)
            if (item.m[side] < kMoveWaterClosed || item.m[side] > kMoveWaterOutlet)
                return name + " \"" + kSideKeys[side] + "\" is " + std::to_string(item.m[side]) + ", not " +
                       std::to_string(kMoveWaterClosed) + " to " + std::to_string(kMoveWaterOutlet);
    }
    return {};
}

std::string CMoveWaterData::GetPath() const {
    return m_path.empty() ? GetMinigameLevelPath(kMoveWaterLevelPrefix, level) : m_path;
}

bool CMoveWaterData::Read() {
    CMinigameLevelFile file;
    if (!file.Read(GetPath(), kMoveWaterMaxFileBytes)) return false;
    if (!file.GetInt(file.GetRoot(), "w", w) || !file.GetInt(file.GetRoot(), "h", h)) return false;
    // Counted before any item is built, so an overlong list costs no allocations. 49 children
    // still pass, 50 do not.
    if (file.GetChildren().size() > size_t(kMoveWaterMaxItems)) {
        Core::LogFault(
            "Move-water level %s has %zu items, more than the %d cells of the board; the built-in level is used\n",
            GetPath().c_str(), file.GetChildren().size(), kMoveWaterMaxItems);
        return false;
    }
    for (const MinigameLevelElement& element : file.GetChildren()) {
        auto item = std::make_shared<CMoveWaterItemData>();
        // Returning here leaves the items read so far in the list; Load then calls UseDefault,
        // which clears them.
        if (!item->ReadXml(file, element)) return false;
        items.push_back(std::move(item));
    }
    return true;
}

void CMoveWaterData::UseDefault() {
    builtIn = true;
    w = kMoveWaterBoardSize;
    h = kMoveWaterBoardSize;
    // Drops what a refused or half-read file left behind. The new items keep their member
    // defaults, type 0 and six closed sides, which lie within the ranges CheckValues accepts.
    items.clear();
    for (int k = 0; k < kDefaultItems; ++k) items.push_back(std::make_shared<CMoveWaterItemData>());
}

bool CMoveWaterData::Save() const {
    CMinigameLevelFile file;
    file.GetRoot().SetAttribute("w", w);
    file.GetRoot().SetAttribute("h", h);
    // The list order is the only record of the cells: item 7 is read back as cell (1 + 7 div 5, 1
    // + 7 mod 5) = (2, 3).
    for (const MoveWaterItemDataPtr& item : items) item->Save(file);
    return file.Write(GetPath());
}
