/*
 * Runs one named debug step per call and answers whether the name is known, not whether anything
 * happened. The name is offered in turn to the jump map steps, the upgrade switches, the obstacle
 * and rune steps and at last to the steps carried out here. Those need the cheat mode, the match
 * object and its board; they fetch the panel from the match UI layer and hand it sample data. One
 * static Counters object remembers the turn between calls, so repeating a step walks through the
 * samples.
 */
#include "match3/panels/MatchPanelsDebug.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/DebugMode.h"
#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Log.h"
#include "core/StringUtils.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/panels/JumpMapDebug.h"
#include "match3/panels/MatchInventoryPanel.h"
#include "match3/panels/PanelArt.h"
#include "match3/panels/PowerUpPanel.h"
#include "match3/panels/ResourcesPanel.h"
#include "match3/panels/RunesPanel.h"
#include "match3/panels/SequencesPanel.h"
#include "match3/panels/TimerPanel.h"
#include "match3/strategies/BoardObstaclesStrategy.h"
#include "match3/strategies/BoardRunesStrategy.h"

namespace {

// The sample items, in turn: the pickaxe, the key, the axe an obstacle needs and the village
// items.
constexpr std::array<const char*, 8> kSampleItems = {"Pickaxe", "treasure_chest_key", "OB_Axe", "Sage", "Amber",
                                                     "Chisel",  "Honeycomb",          "Feather"};
// Side of a cell in board pixels before the board's scale is applied.
constexpr float kMatchPanelsDebugCellSize = 76.0f;
constexpr int kRuneCount = 10;

// The counters only grow; each user takes the remainder by its own list's length, so a list starts
// over when it runs out.
struct Counters {
    std::size_t nextItem = 0;
    int nextRune = 0;
    std::size_t nextPowerUp = 0;
};

Counters& GetCounters() {
    static Counters counters;
    return counters;
}

std::shared_ptr<Match::MatchLayerObject> MatchPanelsDebugMatchObject() {
    auto layer = Core::GetLayer(kMatch3LayerName);
    return layer ? std::dynamic_pointer_cast<Match::MatchLayerObject>(layer->GetChild(kMatch3ObjectName)) : nullptr;
}

// The centre of the cell under the pointer, in layout units.
glm::vec2 CellCentreUnderPointer(const Match::MatchLayerObject& object) {
    // The division is done in floats and floored, so a point left of or above the board falls in
    // cell -1 and not in cell 0. Pixel 100 gives 100 / 76 = 1.3, cell 1, centre 1.5 * 76 = 114;
    // pixel -10 gives cell -1, centre -38.
    const glm::ivec2 pixel = object.ToBoardPixel(GetMousePosition());
    const auto& board = object.GetBoard();
    const glm::vec2 cell(std::floor(static_cast<float>(pixel.x) / kMatchPanelsDebugCellSize),
                         std::floor(static_cast<float>(pixel.y) / kMatchPanelsDebugCellSize));
    const glm::vec2 centre = (cell + 0.5f) * kMatchPanelsDebugCellSize;
    // Goes back from board pixels to the layout: at scale 0.5 the centre 114 becomes 57, then the
    // zoomed offset is added.
    return centre * board->GetScale() + board->GetZoomedOffset();
}

// A picture of the items atlas hung in "TopEffectsNode" at the point.
std::shared_ptr<Core::CNode> FlyingPicture(const std::string& name, const glm::vec2& at,
                                           const std::string& atlas = kItemsAtlasPath, const std::string& frame = "") {
    auto top = GetTopEffectsNode();
    if (!top) return nullptr;
    auto picture = std::make_shared<Core::CNode>(name);
    // An empty frame means that the node's name is also the name of its picture in the atlas.
    SetAtlasFrame(*picture, atlas, Parts::Named(frame.empty() ? name : frame));
    picture->SetPosition(at);
    top->attach_node(picture);
    return picture;
}

int CountRuneCells() {
    int count = 0;
    for (const auto& cell : Match::GetGameField().cells)
        if (cell && cell->cellType == Match::CT_Rune) ++count;
    return count;
}

// The next power-up in turn whose button can take a charge: its picture, named after the
// power-up, flies from the cell under the pointer into the button, which is reserved on the
// way (as the items strategy does).
void FlyPowerUpItem(const Match::MatchLayerObject& object, CPowerUpPanel& panel, Counters& counters) {
    const auto& buttons = panel.GetButtons();
    for (std::size_t tried = 0; tried < buttons.size(); ++tried) {
        // The counter moves on for skipped buttons too, so the next call starts after the last
        // button looked at. One call tries each button once at most: with 4 buttons and the
        // counter at 6 it begins at index 2. An empty list never gets as far as the remainder.
        const auto& button = buttons[counters.nextPowerUp++ % buttons.size()];
        if (!button->CanCharge() || !button->GetInfo()) continue;
        const PowerUpInfo& info = *button->GetInfo();
        auto picture = FlyingPicture(info.Name, CellCentreUnderPointer(object), kMatch3UiAtlasPath, info.IconName);
        if (!picture) return;
        // Reserved only once the picture exists: had the button been marked earlier, a missing
        // effects node would leave it busy with nothing flying to it.
        button->busy = true;
        panel.FlyItemToButton(picture);
        return;
    }
}

// The level timer started as the resources strategy does on BVT_InitTimer: shown unless the
// player plays relaxed.
void MatchPanelsDebugStartTimer(CTimerPanel& timer) {
    timer.Start(0.0f);
    timer.SetVisible(!g_Setting().User().GetRelaxedMode());
}

// The counters, ribbons and the sequence row before the board's resource features drive them.
void RunResourcesDebug(const std::string& step, Match::MatchLayerObject& object) {
    auto layer = Core::GetLayer(kMatch3UiLayerName);
    auto resources = layer ? layer->GetChildAs<CResourcesPanel>("Resources") : nullptr;
    if (!resources) return;
    // The caller lets just three names through, so the last branch stands for "sequencestep"
    // without testing it.
    if (step == "ribbons") {
        const glm::vec2 from = CellCentreUnderPointer(object);
        for (int kind = 1; kind <= 5; ++kind) resources->FlyChipToCounter(from, kind);
    } else if (step == "resources") {
        for (KX::ResourceType type : {KX::RT_Gold, KX::RT_Wood, KX::RT_Rock}) resources->AddResource(type, 100);
    } else if (auto sequences = resources->GetChildAs<CSequencesPanel>("Sequences")) {
        const auto& row = sequences->GetSequence();
        // Progress serves as the index of the next gem to match. In a row of 4, progress 3 matches
        // the last gem, and at 4 the row is complete and the step does nothing.
        const int next = sequences->GetProgress();
        if (next < static_cast<int>(row.size()))
            sequences->OnChipsMatched(*object.GetBoard(), row[static_cast<std::size_t>(next)], -1);
    }
}

}  // namespace

bool RunMatchPanelsDebug(const std::string& step) {
    if (RunJumpMapDebug(step)) return true;
    // Village upgrades that act on the board, bought or given back: 7 (fuller veins), 9 (a
    // cleared glowing piece's splash), 10 (chests blink on the mini-map), 11 (a fired power-up's
    // refill). Veins and chests read theirs when a level starts.
    if (step == "upgrade7" || step == "upgrade9" || step == "upgrade10" || step == "upgrade11") {
        if (!is_cheat_enabled()) return true;
        // The number starts after the 7 letters of "upgrade", so "upgrade10" gives 10. The test
        // above admits only four exact names, so the conversion always finds digits.
        const int upgrade = std::stoi(step.substr(7));
        const bool bought = !g_Setting().IsUpgradeBought(upgrade);
        g_Setting().SetUpgradeBought(upgrade, bought);
        std::printf("Upgrade %d %s\n", upgrade, bought ? "bought" : "not bought");
        return true;
    }
    if (step == "obstacleblink") return Match::RunObstaclesDebug("blink");
    if (step == "obstacleunlock") return Match::RunObstaclesDebug("unlock");
    if (Match::RunRunesDebug(step)) return true;
    if (step == "starttimer" || step == "minuteback" || step == "poweritem") {
        auto object = MatchPanelsDebugMatchObject();
        if (!is_cheat_enabled() || !object || !object->GetBoard()) return true;
        auto layer = Core::GetLayer(kMatch3UiLayerName);
        // The concrete panel classes are fetched here, since FlyPowerUpItem goes through
        // GetButtons, which IPowerUpPanel does not offer.
        auto timer = layer ? layer->GetChildAs<CTimerPanel>("TimerPanel") : nullptr;
        auto panel = layer ? layer->GetChildAs<CPowerUpPanel>("PowerUpPanel") : nullptr;
        if (step == "starttimer" && timer)
            MatchPanelsDebugStartTimer(*timer);
        else if (step == "minuteback" && timer)
            timer->RestoreLastMinute();
        else if (step == "poweritem" && panel)
            FlyPowerUpItem(*object, *panel, GetCounters());
        return true;
    }
    // Unknown names are turned away before the board or the counters are touched. From here on the
    // answer is true, even when the panel that the step needs is absent.
    if (step != "item" && step != "placeholder" && step != "rune" && step != "clearrunes" && step != "ribbons" &&
        step != "resources" && step != "sequencestep")
        return false;
    auto object = MatchPanelsDebugMatchObject();
    if (!is_cheat_enabled() || !object || !object->GetBoard()) return true;
    auto layer = Core::GetLayer(kMatch3UiLayerName);
    auto inventory = layer ? layer->GetChildAs<CMatchInventoryPanel>("Inventory") : nullptr;
    auto runes = layer ? layer->GetChildAs<CRunesPanel>("Runes") : nullptr;
    Counters& counters = GetCounters();
    if (step == "item" && inventory) {
        // The counter advances before the picture is made, so a flight that fails still uses up
        // its sample. After the eighth item the ninth call is back at the first.
        const std::string id = kSampleItems[counters.nextItem++ % kSampleItems.size()];
        if (auto picture = FlyingPicture(id, CellCentreUnderPointer(*object))) inventory->CollectItem(picture, id);
    } else if (step == "placeholder" && inventory) {
        inventory->AddObstacleItem("OB_Axe", "forest");
    } else if (step == "rune" && runes) {
        // The remainder is taken before 1 is added: counts 0 to 9 give "CR-1" to "CR-10", and
        // count 10 gives "CR-1" again.
        const std::string id = FormatString<int>("CR-{0}", counters.nextRune++ % kRuneCount + 1);
        if (auto picture = FlyingPicture(id, CellCentreUnderPointer(*object))) runes->CollectRune(picture);
    } else if (step == "ribbons" || step == "resources" || step == "sequencestep") {
        RunResourcesDebug(step, *object);
    } else if (step == "clearrunes" && runes) {
        Match::GetGameField().runeStonesInLevel = CountRuneCells();
        runes->ClearRunes();
    }
    return true;
}
