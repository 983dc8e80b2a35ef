#include "minigames/movewater/MoveWaterData.h"

#include <algorithm>

#include "core/Log.h"
#include "minigames/MinigameLevelFile.h"

namespace {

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

CMoveWaterData::CMoveWaterData(int level, int neededItems) : level(level) { Load(neededItems); }

CMoveWaterData::CMoveWaterData(const std::string& path, int neededItems) : level(-1), m_path(path) {
    Load(neededItems);
}

void CMoveWaterData::Load(int neededItems) {
    if (!Read()) {
        UseDefault();
        return;
    }
    // The board is built from one item per inner cell; a size out of range would leave the
    // screen (or, huge, allocate without bound) and a short list would leave cells without
    // values.
    if (w < kMoveWaterMinSize || w > kMoveWaterMaxSize || h < kMoveWaterMinSize || h > kMoveWaterMaxSize) {
        Core::LogFault("Move-water level %s has a board of %d x %d (3 to 15 each); the built-in level is used\n",
                       GetPath().c_str(), w, h);
        UseDefault();
        return;
    }
    const int needed = std::max(neededItems, (w - 2) * (h - 2));
    if (int(items.size()) < needed) {
        Core::LogFault("Move-water level %s has %d items for %d cells; the built-in level is used\n", GetPath().c_str(),
                       int(items.size()), needed);
        UseDefault();
    }
}

std::string CMoveWaterData::GetPath() const {
    return m_path.empty() ? GetMinigameLevelPath(kMoveWaterLevelPrefix, level) : m_path;
}

bool CMoveWaterData::Read() {
    CMinigameLevelFile file;
    if (!file.Read(GetPath(), kMoveWaterMaxFileBytes)) return false;
    if (!file.GetInt(file.GetRoot(), "w", w) || !file.GetInt(file.GetRoot(), "h", h)) return false;
    if (file.GetChildren().size() > size_t(kMoveWaterMaxItems)) {
        Core::LogFault(
            "Move-water level %s has %zu items, more than the %d cells of the largest board; the built-in level is "
            "used\n",
            GetPath().c_str(), file.GetChildren().size(), kMoveWaterMaxItems);
        return false;
    }
    for (const MinigameLevelElement& element : file.GetChildren()) {
        auto item = std::make_shared<CMoveWaterItemData>();
        if (!item->ReadXml(file, element)) return false;
        items.push_back(std::move(item));
    }
    return true;
}

void CMoveWaterData::UseDefault() {
    builtIn = true;
    w = kMoveWaterBoardSize;
    h = kMoveWaterBoardSize;
    items.clear();
    for (int k = 0; k < kDefaultItems; ++k) items.push_back(std::make_shared<CMoveWaterItemData>());
}

bool CMoveWaterData::Save() const {
    CMinigameLevelFile file;
    file.GetRoot().SetAttribute("w", w);
    file.GetRoot().SetAttribute("h", h);
    for (const MoveWaterItemDataPtr& item : items) item->Save(file);
    return file.Write(GetPath());
}
