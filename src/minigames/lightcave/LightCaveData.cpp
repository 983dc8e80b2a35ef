/*
 * Loads one level record, checks it and writes it back. The constructor runs Read, then
 * CheckValues, and a failure of either ends in UseDefault, so an object starts out with a complete
 * level and builtIn tells which kind it is. Save uses the same attribute names that Read asks for,
 * so a change to one must be made in the other. Save does not check the values itself; a caller
 * that has changed the record runs CheckValues first.
 */
#include "minigames/lightcave/LightCaveData.h"

#include <cmath>
#include <string>
#include <utility>

#include "core/Log.h"
#include "minigames/MinigameLevelFile.h"

CLightCaveData::CLightCaveData(int level) : levelNumber(level) {
    if (!Read()) {
        UseDefault();
        return;
    }
    // A place off the cave, a direction of no use or a turn beyond a whole one would open a
    // cave without its pieces or its beam.
    if (const std::string fault = CheckValues(); !fault.empty()) {
        Core::LogFault("LightCave level %s : %s; the built-in level is used\n", GetPath().c_str(), fault.c_str());
        UseDefault();
    }
}

std::string CLightCaveData::CheckValues() const {
    // Both ends belong to the range: 1366 passes for a width, 1367 gives "is 1367, not 0 to 1366".
    // A NaN fails both comparisons and is refused too. An empty string means no fault.
    auto outside = [](const std::string& field, float value, int low, int high) -> std::string {
        if (value >= float(low) && value <= float(high)) return {};
        // The values come from whole numbers of the int range (read, or a piece's place).
        const std::string text =
            std::fabs(double(value)) < 1e15 ? std::to_string(static_cast<long long>(value)) : "beyond the cave";
        return field + " is " + text + ", not " + std::to_string(low) + " to " + std::to_string(high);
    };
    // All seven checks are built before the loop starts; the order of the list decides which fault
    // is named when several values are wrong.
    for (const std::string& fault :
         {outside("\"startPointX\"", startPoint.x, 0, kCaveWidth),
          outside("\"startPointY\"", startPoint.y, 0, kCaveHeight),
          outside("\"startDirectionX\"", startDirection.x, -kCaveWidth, kCaveWidth),
          outside("\"startDirectionY\"", startDirection.y, -kCaveWidth, kCaveWidth),
          outside("\"endPointX\"", endPoint.x, 0, kCaveWidth), outside("\"endPointY\"", endPoint.y, 0, kCaveHeight),
          outside("\"endDirection\"", endDirection, -kMaxTurnDegrees, kMaxTurnDegrees)})
        if (!fault.empty()) return fault;
    // Zero lies within the range of each part, so the pair needs a test of its own.
    if (startDirection == glm::vec2(0.0f, 0.0f))
        return "the start direction (\"startDirectionX\", \"startDirectionY\") is (0, 0): the beam goes nowhere";
    // Read has already refused such a file; this test serves a record whose items were refilled
    // after loading.
    if (items.size() > size_t(kMaxMirrors))
        return std::to_string(items.size()) + " mirrors, more than the cave's " + std::to_string(kMaxMirrors) +
               " places";
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string name = "mirror " + std::to_string(i);
        for (const std::string& fault : {outside(name + " \"posX\"", float(items[i]->posX), 0, kCaveWidth),
                                         outside(name + " \"posY\"", float(items[i]->posY), 0, kCaveHeight)})
            if (!fault.empty()) return fault;
    }
    return {};
}

std::string CLightCaveData::GetPath() const { return GetMinigameLevelPath(kLightCaveLevelPrefix, levelNumber); }

bool CLightCaveData::Save() const {
    CMinigameLevelFile file;
    MinigameLevelElement& root = file.GetRoot();
    // The casts drop the fraction, so a start dragged to 300.7 is stored as 300.
    root.SetAttribute("startPointX", int(startPoint.x));
    root.SetAttribute("startPointY", int(startPoint.y));
    root.SetAttribute("startDirectionX", int(startDirection.x));
    root.SetAttribute("startDirectionY", int(startDirection.y));
    root.SetAttribute("endPointX", int(endPoint.x));
    root.SetAttribute("endPointY", int(endPoint.y));
    root.SetAttribute("endDirection", int(endDirection));
    for (const LightCaveItemDataPtr& item : items) {
        MinigameLevelElement& element = file.AddRecord("Item");
        element.SetAttribute("posX", item->posX);
        element.SetAttribute("posY", item->posY);
    }
    return file.Write(GetPath());
}

// A false return can leave some fields already overwritten, so the caller must replace the whole
// record, as the constructor does through UseDefault.
bool CLightCaveData::Read() {
    CMinigameLevelFile file;
    if (!file.Read(GetPath())) return false;
    const std::pair<const char*, float*> fields[] = {
        {"startPointX", &startPoint.x},         {"startPointY", &startPoint.y}, {"startDirectionX", &startDirection.x},
        {"startDirectionY", &startDirection.y}, {"endPointX", &endPoint.x},     {"endPointY", &endPoint.y},
        {"endDirection", &endDirection}};
    for (const auto& [key, field] : fields) {
        int value = 0;
        if (!file.GetInt(file.GetRoot(), key, value)) return false;
        *field = float(value);
    }
    items.clear();
    size_t mirrors = 0;
    // Counted with the same test for empty names as the loop below, and before it, so an oversized
    // file is refused without building its mirrors.
    for (const MinigameLevelElement& child : file.GetChildren()) mirrors += !child.name.empty();
    if (mirrors > size_t(kMaxMirrors)) {
        Core::LogFault(
            "LightCave level %s holds %zu mirrors, more than the cave's %d places; the built-in level is used\n",
            GetPath().c_str(), mirrors, kMaxMirrors);
        return false;
    }
    for (const MinigameLevelElement& child : file.GetChildren()) {
        // Stray text between the mirrors is no element.
        if (child.name.empty()) continue;
        auto item = std::make_shared<CLightCaveItemData>();
        // One mirror without a readable place refuses the whole level; it is not skipped.
        if (!file.GetInt(child, "posX", item->posX) || !file.GetInt(child, "posY", item->posY)) return false;
        items.push_back(item);
    }
    return true;
}

// Sets every level value, because a failed Read may have left a mixture. The beam runs from (150,
// 150) to (450, 150), (450, 550) and (300, 550), then 150 up to the crystal at (300, 400).
void CLightCaveData::UseDefault() {
    builtIn = true;
    startPoint = {150.0f, 150.0f};
    startDirection = {1.0f, 0.0f};
    endPoint = {300.0f, 400.0f};
    endDirection = 0.0f;
    items.clear();
    // The beam turns down at the first mirror, left at the second and up at the third, which
    // stands below the crystal.
    for (const auto& [x, y] : {std::pair{450, 150}, std::pair{450, 550}, std::pair{300, 550}}) {
        auto item = std::make_shared<CLightCaveItemData>();
        item->posX = x;
        item->posY = y;
        items.push_back(item);
    }
}
