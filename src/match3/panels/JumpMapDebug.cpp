/*
 * Runs debug steps for the jump meter, the minimap and the obstacle popup, picked by name.
 * RunJumpMapDebug checks the name, then that cheats are on and a board exists, and passes control
 * to the matching step. Panels are looked up at each call, and a step whose panel is absent does
 * nothing. The popup step keeps a counter between calls to walk through the sample obstacles,
 * which other code can read through GetSampleObstacle.
 */
#include "match3/panels/JumpMapDebug.h"

#include <cmath>
#include <vector>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/DebugMode.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "match3/board/Cell.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/panels/JumpMeterPanel.h"
#include "match3/panels/MiniMap.h"
#include "match3/panels/ObstaclePopup.h"

namespace {

constexpr float kCellSize = 76.0f;
constexpr float kDebugPoints = 100.0f;
constexpr glm::vec2 kPopupBeside{40.0f, -200.0f};

ObstacleUnlockingData Sample(const char* type, const char* required, const char* item, int resourceType,
                             int resourceCount) {
    ObstacleUnlockingData data;
    data.type = type;
    data.required = required;
    data.item = item;
    data.resourceType = resourceType;
    data.resourceCount = resourceCount;
    return data;
}

// Built on the first call and kept until the program ends, so the references handed out by
// GetSampleObstacle stay valid.
const std::vector<ObstacleUnlockingData>& Samples() {
    static const std::vector<ObstacleUnlockingData> samples = {Sample("forest", "Item", "OB_Axe", 3, 0),
                                                               Sample("gate", "Minigame", "", 3, 0),
                                                               Sample("river", "Resource", "", 0, 50),
                                                               Sample("watermill", "Minigame", "", 3, 0),
                                                               Sample("rockpile", "Item+Resource", "Pickaxe", 2, 30),
                                                               Sample("lians", "Item", "OB_Axe", 3, 0),
                                                               Sample("cave", "Resource", "", 1, 12)};
    return samples;
}

template <class T>
std::shared_ptr<T> JumpMapDebugUiChild(const std::string& name) {
    auto layer = Core::GetLayer(kMatch3UiLayerName);
    return layer ? layer->GetChildAs<T>(name) : nullptr;
}

// Writes the flipped state to the settings before the reset, so ResetForLevel runs with the new
// value.
void ToggleDoubledMeter(CJumpMeterPanel& meter) {
    constexpr int upgrade = CJumpMeterPanel::kDoubledMeterUpgrade;
    g_Setting().SetUpgradeBought(upgrade, !g_Setting().IsUpgradeBought(upgrade));
    meter.ResetForLevel();
}

void MarkCellUnderPointer(CMiniMap& miniMap, const Match::MatchLayerObject& object) {
    const glm::ivec2 pointer = GetMousePosition();
    // A pointer over the minimap's back reveals the map and returns, so no marker is set for the
    // board beneath it.
    if (auto back = miniMap.GetChild("Back"); back && back->HitTest(pointer.x, pointer.y)) {
        miniMap.RevealWholeMap();
        return;
    }
    const glm::ivec2 pixel = object.ToBoardPixel(pointer);
    // Floor rounds towards minus infinity: pixel -10 gives cell -1, which the check below rejects,
    // while a plain cast would give 0. Pixel 160 gives cell 2.
    const glm::ivec2 cell(static_cast<int>(std::floor(static_cast<float>(pixel.x) / kCellSize)),
                          static_cast<int>(std::floor(static_cast<float>(pixel.y) / kCellSize)));
    if (cell.x < 0 || cell.y < 0) return;
    const int key = Match::CellKey(cell.x, cell.y);
    // The step is a toggle: a second call on the same cell takes the marker away.
    if (miniMap.GetMarker(key)) {
        miniMap.RemoveMarker(key, true);
        return;
    }
    auto marker = CreateMatch3UiSprite(Parts::Match3Ui::kMiniMapMarker);
    miniMap.AddMarker(key, marker, cell);
}

void OpenOrCloseObstaclePopup() {
    static std::size_t next = 0;
    if (LayersController::HasLayer(kObstaclePopupLayerName)) {
        CloseObstaclePopup();
        return;
    }
    auto layer = Core::GetLayer(kObstaclePopupLayerName);
    auto popup = layer ? layer->GetChildAs<CObstaclePopup>("ObstaclePopup") : nullptr;
    if (!popup) return;
    // The counter moves on only when the popup was found, and the remainder wraps it, so the
    // eighth opening shows the first sample again.
    popup->SetData(Samples()[next++ % Samples().size()]);
    const glm::vec2 pointer(GetMousePosition());
    // A pointer at (1300, 100) gives (1340, -100), which is held to (1250, 20).
    popup->SetPosition(glm::clamp(pointer + kPopupBeside, glm::vec2(20.0f, 20.0f), glm::vec2(1250.0f, 560.0f)));
    make_transition("match3", kObstaclePopupLayerName, false, false);
}

}  // namespace

// The remainder accepts an index past the end: with seven samples, 9 gives index 2, the river.
const ObstacleUnlockingData& GetSampleObstacle(std::size_t index) { return Samples()[index % Samples().size()]; }
std::size_t GetSampleObstacleCount() { return Samples().size(); }

// The result says whether the step name is known, not whether it did anything: a known step
// returns true even with cheats off or no board.
bool RunJumpMapDebug(const std::string& step) {
    if (step != "jumppoints" && step != "doubledmeter" && step != "marker" && step != "obstaclepopup") return false;
    auto layer = Core::GetLayer(kMatch3LayerName);
    auto object = layer ? layer->GetChildAs<Match::MatchLayerObject>(kMatch3ObjectName) : nullptr;
    if (!is_cheat_enabled() || !object || !object->GetBoard()) return true;
    if (step == "jumppoints") {
        if (auto meter = JumpMapDebugUiChild<CJumpMeterPanel>("JumpMeterPanel")) meter->AddJumpPoints(kDebugPoints);
    } else if (step == "doubledmeter") {
        if (auto meter = JumpMapDebugUiChild<CJumpMeterPanel>("JumpMeterPanel")) ToggleDoubledMeter(*meter);
    } else if (step == "marker") {
        if (auto miniMap = JumpMapDebugUiChild<CMiniMap>("MiniMap")) MarkCellUnderPointer(*miniMap, *object);
    } else {
        OpenOrCloseObstaclePopup();
    }
    return true;
}
