/*
 * Prepares a board on which hidden items can be placed and lets a test read back what the strategy
 * did with them. SetUp puts the shared globals into a known state; a test then lays cells with
 * Ground, may build a map from ItemLayer and MapWith, and calls Place, which makes the strategy
 * that Step drives. Results are read from the cells through Placed and PlacedCells, from the
 * labels through InfoLine, and from the lists the doubles keep. The fixture attaches none of the
 * panel doubles itself, so a test creates those it needs.
 */
#pragma once
// The hidden items' fixture: the counters' fixture (a real resources panel, "TopEffectsNode",
// templates, atlases, a match object when asked) plus the item templates, an "ItemsInfo"
// read-out on "debug_layer", a "Journal" layer, recording doubles of the inventory, the
// runes panel, the power-up panel and the mini-map, a database of items, and a board whose
// cells are laid as ground by the test. Maps are built in code: item layers with their
// properties in an otherwise empty loader.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/ObjectTemplates.h"
#include "core/Random.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/Match3Lookups.h"
#include "match3/panels/ResourcesTestSupport.h"
#include "match3/strategies/BoardItemsStrategy.h"
#include "media/TiledMap.h"
#include "ui/Text.h"

namespace itemstest {

inline constexpr const char* kTemplates = R"(<Objects>
  <EmptyNode name="ResourceVeinPopup"><Objects><Sprite name="icon"/><Label name="count"/></Objects></EmptyNode>
  <EmptyNode name="HiddenItemName"><position x="-100" y="0"/><Objects><Label name="Text"/></Objects></EmptyNode>
</Objects>)";

inline const std::vector<std::string> kInfoLines = {"TotalTiles",  "TotalItems",  "RPItems",    "Insta",
                                                    "NeededItems", "RandomItems", "TiledItems", "Journals"};

class InventoryDouble : public Core::CControl, public IMatchInventoryPanel {
public:
    InventoryDouble() : CControl("Inventory") {}
    // Only the name is logged; the node is neither kept nor changed, so the double does not
    // prolong its life.
    float CollectItem(const std::shared_ptr<Core::CNode>& item, const std::string& name) override {
        collected.push_back(name);
        return answer;
    }
    std::vector<std::string> collected;
    // What CollectItem returns; a test may change it before the strategy collects.
    float answer = 400.0f;
};

class RunesDouble : public Core::CControl, public IRunesPanel {
public:
    RunesDouble() : CControl("Runes") {}
    void CollectRune(const std::shared_ptr<Core::CNode>& rune) override { collected.push_back(rune->GetName()); }
    std::vector<std::string> collected;
};

class ButtonDouble : public IPowerUpButton {
public:
    // Busy outranks chargeable: after SetBusy(true) the button refuses a charge until
    // SetBusy(false), with chargeable itself left untouched.
    bool CanCharge() override { return chargeable && !busy; }
    bool AwaitsFirstFill() override { return fresh; }
    void SetBusy(bool value) override { busy = value; }
    bool chargeable = false;
    bool fresh = false;  // unlocked in this level and not full since
    bool busy = false;
};

class PowerUpsDouble : public Core::CControl, public IPowerUpPanel {
public:
    PowerUpsDouble() : CControl("PowerUpPanel") {
        for (int type = 1; type <= 7; ++type) buttons.push_back(std::make_shared<ButtonDouble>());
    }
    std::shared_ptr<IPowerUpButton> GetButton(int type) override {
        // Types count from 1 and the vector from 0: type 1 gives buttons[0], type 7 gives
        // buttons[6], while 0 and 8 give null.
        return type >= 1 && type <= 7 ? buttons[static_cast<std::size_t>(type - 1)] : nullptr;
    }
    void FlyItemToButton(const std::shared_ptr<Core::CNode>& item) override { flown.push_back(item->GetName()); }
    std::vector<std::shared_ptr<ButtonDouble>> buttons;
    std::vector<std::string> flown;
};

class MiniMapAt : public Core::CControl, public IMiniMap {
public:
    MiniMapAt() : CControl("MiniMap") { SetPosition({1500.0f, 100.0f}); }
};

class ItemsFixture : public resourcestest::ResourcesFixture {
protected:
    void SetUp() override {
        ResourcesFixture::SetUp();
        Core::LoadObjectTemplates(Write("items_anims.xml", kTemplates));
        LoadLayers(R"(<Layer name="Journal" group="Journal"/>)");
        journal = AddProbe("Journal");
        auto info = std::make_shared<Core::CControl>("ItemsInfo");
        for (const std::string& line : kInfoLines) {
            auto text = std::make_shared<Core::CText>();
            text->SetName(line);
            info->attach_node(text);
        }
        // Starts hidden, so a test can tell whether something has shown the read-out.
        info->SetVisible(false);
        itemsInfo = info;
        Core::GetLayer("debug_layer")->AttachNode(info);
        // The item list is replaced whole, so nothing from an earlier test remains. The numbers
        // have gaps (11 is followed by 13), so they must not be used as positions in the list.
        auto& db = g_GameDatabase();
        db.Items = {{"RP_gold", "resource", 7}, {"RP_wood", "resource", 8}, {"RP_stone", "resource", 9},
                    {"Sage", "herb", 10},       {"Mint", "herb", 11},       {"Amber", "gem", 13},
                    {"Feather", "craft", 23},   {"journal", "journal", 41}, {"Key", "key", 64},
                    {"OB_Axe", "obstacle", 67}, {"Insta_Charge", "x", 77},  {"map", "map", 84},
                    {"CR-1", "rune", 90}};
        // The profile and the field's counters outlive a single test, so each value set here
        // starts afresh.
        UserSetting& user = g_Setting().User();
        user.CurrentLevel = 3;
        user.Lists[IdList::HiddenItems].clear();
        user.Lists[IdList::JournalShown].clear();
        user.Lists[IdList::LevelItems].clear();
        user.Quests.clear();
        user.TributesCount = 9999;
        user.ShownIds.clear();
        user.EnableTutorial = false;
        GetGameField().hiddenItemsInLevel = 0;
        GetGameField().hiddenItemsFound = 0;
        // A fixed seed makes random choices repeat from run to run; seeding last keeps the setup
        // above from using up draws.
        Core::SeedRand(7);
    }
    void TearDown() override {
        // Drops the fixture's own reference first, so that it does not keep the strategy alive
        // through the base teardown.
        items.reset();
        ResourcesFixture::TearDown();
    }

    // The qualified name is needed: inside the class a plain GetGameField would find this method
    // and call itself.
    static Match::GameField& GetGameField() { return Match::GetGameField(); }

    // Ground (sand) with a gem over a rectangle of cells, in that area.
    void Ground(int x0, int y0, int w, int h, int area = -1) {
        // The far edges are excluded: Ground(2, 3, 4, 2) covers x 2 to 5 and y 3 to 4. The
        // rectangle must lie on the board, as cells are used without a null check.
        for (int x = x0; x < x0 + w; ++x)
            for (int y = y0; y < y0 + h; ++y) {
                Match::Cell* cell = board->GetCell(x, y);
                cell->chipType = 1;
                cell->tileType = Match::TT_Sand;
                cell->areaIndex = area;
            }
    }
    // A map whose loader holds only the given layers.
    std::shared_ptr<TiledMap> MapWith(const std::vector<TileLayerData>& layers) {
        // Swallows whatever the constructor prints. Captures cannot be nested, so this one ends
        // before MapWith returns and Place can start its own.
        testing::internal::CaptureStdout();
        auto map = std::make_shared<TiledMap>(dir_.string() + "/none.tmx", false);
        testing::internal::GetCapturedStdout();
        for (const auto& layer : layers) map->GetLoader()->GetLayers().push_back(layer);
        return map;
    }
    static TileLayerData ItemLayer(const std::string& layerName,
                                   const std::vector<std::pair<std::string, std::string>>& properties) {
        TileLayerData layer;
        // The layer's name is given as a property; the name field of the layer data stays unset.
        layer.properties.Set("LayerName", layerName);
        for (const auto& [name, value] : properties) layer.properties.Set(name, value);
        return layer;
    }
    // A new strategy on the board, initialised with the map; returns its output.
    std::string Place(const std::shared_ptr<TiledMap>& map = nullptr) {
        // Each call adds another strategy to the board and points items at the newest, so Step
        // drives only that one.
        items = Match::MakeBoardItemsStrategy();
        board->AddStrategy(items);
        testing::internal::CaptureStdout();
        items->Init(*board, map);
        return testing::internal::GetCapturedStdout();
    }
    // Every placed item number, in map order (x outer).
    std::vector<int> Placed() const {
        std::vector<int> numbers;
        for (const glm::ivec2& at : PlacedCells()) numbers.push_back(board->GetCell(at.x, at.y)->hiddenItem);
        return numbers;
    }
    std::vector<glm::ivec2> PlacedCells() const {
        std::vector<glm::ivec2> cells;
        // A cell counts as holding an item from number 0 up; a negative number means none.
        for (int x = 0; x < board->GetMapSize().x; ++x)
            for (int y = 0; y < board->GetMapSize().y; ++y)
                if (board->GetCell(x, y)->hiddenItem >= 0) cells.push_back({x, y});
        return cells;
    }
    std::wstring InfoLine(const std::string& name) const {
        auto text = itemsInfo->GetChildAs<Core::CText>(name);
        return text ? text->GetText() : L"<none>";
    }
    // Steps the strategy in frames of dt.
    void Step(float seconds, float dt = 0.01f) {
        // The small slack keeps float rounding from adding a frame: Step(0.05f) makes five
        // updates, at t = 0 to 0.04. A part frame is run whole, so Step(0.025f) makes three. Only
        // this strategy advances, not the board or its other strategies.
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) items->Update(*board, dt);
    }

    // Null until Place is called, so Step must come after it.
    std::shared_ptr<Match::CBoardItemsStrategy> items;
    std::shared_ptr<Core::CControl> itemsInfo;
    std::shared_ptr<layertest::Probe> journal;
};

}  // namespace itemstest
