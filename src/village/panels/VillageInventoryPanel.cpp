/*
 * Shows the items the player holds as pages of a grid and leads from there to the journal.
 * InitFromXml reads the geometry and computes the positions of one page. On "Update" the panel
 * rebuilds its cells from the profile and then shows a page. The pages lie side by side:
 * cellRows_[r] holds row r of all pages in turn, and firstColumn_ is the leftmost column on view.
 * Paging therefore only moves and reveals cells that exist already, so RebuildGrid has to run
 * before ShowPage has anything to show.
 */
#include "village/panels/VillageInventoryPanel.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include <rapidxml.hpp>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "core/ObjectTemplates.h"
#include "core/StringUtils.h"
#include "match3/panels/MatchInventoryPanel.h"
#include "match3/panels/PanelArt.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "media/TextDatabase.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "ui/ToolTip.h"

namespace {

// An icon's longer side fills this share of the cell, which leaves a narrow margin.
constexpr float kVillageInventoryPanelIconShare = 0.95f;

// The casts cut towards zero, so 12.9 becomes 12.
glm::ivec2 Whole(const glm::vec2& p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }

const std::vector<int16_t>& ProfileList(int key) {
    // Lets the function return a reference even when the list is missing. Using find also avoids
    // adding an empty list to the profile, as operator[] would.
    static const std::vector<int16_t> empty;
    const auto& lists = g_Setting().User().Lists;
    const auto it = lists.find(key);
    return it == lists.end() ? empty : it->second;
}

}  // namespace

// A missing element gives (0, 0), and a missing or non-numeric attribute gives 0, so the layout
// may omit either.
glm::vec2 ReadXmlPoint(Core::XmlNode* element) {
    if (element == nullptr) return {0.0f, 0.0f};
    auto read = [&](const char* key) {
        const auto* attr = element->first_attribute(key);
        return attr ? static_cast<float>(std::atof(attr->value())) : 0.0f;
    };
    return {read("x"), read("y")};
}

CVillageInventoryPanel::CVillageInventoryPanel(const std::string& name, Core::XmlNode* xml)
    : Core::CControl(name, xml) {}

CVillageInventoryPanel::~CVillageInventoryPanel() = default;

void CVillageInventoryPanel::InitFromXml(const std::shared_ptr<CVillageInventoryPanel>& self, Core::XmlNode* xml) {
    Core::LoadObjects(self, xml);
    firstCellPos_ = Whole(ScalePoint(ReadXmlPoint(xml->first_node("firstCellPos"))));
    cellOffset_ = Whole(ScalePoint(ReadXmlPoint(xml->first_node("cellOffset"))));
    cellSize_ = Whole(ScalePoint(ReadXmlPoint(xml->first_node("cellSize"))));
    // Columns and rows are counts, so unlike the three values above they are not scaled. All four
    // must be read before the positions are built.
    gridSize_ = Whole(ReadXmlPoint(xml->first_node("gridSize")));
    BuildCellPositions();
}

// Positions cover a single page, and all pages share them. With the first cell at (100, 200) and
// an offset of (90, 80), column 1 of row 2 lies at (190, 360). The x goes back to the start after
// each row.
void CVillageInventoryPanel::BuildCellPositions() {
    cellPositions_.clear();
    glm::vec2 p(firstCellPos_);
    for (int r = 0; r < gridSize_.y; ++r) {
        std::vector<glm::vec2> row;
        for (int c = 0; c < gridSize_.x; ++c) {
            row.push_back(p);
            p.x += static_cast<float>(cellOffset_.x);
        }
        cellPositions_.push_back(std::move(row));
        p.x = static_cast<float>(firstCellPos_.x);
        p.y += static_cast<float>(cellOffset_.y);
    }
}

// Returns a control even when the item has no name or picture, so the caller can attach the result
// without a test.
std::shared_ptr<Core::CControl> CVillageInventoryPanel::MakeItemIcon(int number) const {
    const std::string name = g_GameDatabase().GetItemName(number);
    auto icon = std::make_shared<Core::CControl>(name);
    if (!name.empty() && SetAtlasFrame(*icon, kItemsAtlasPath, Parts::Named(name))) {
        const glm::vec2 size = AtlasFrameSize(kItemsAtlasPath, Parts::Named(name));
        if (size.x > 0.0f && size.y > 0.0f) {
            // In an 80 x 80 cell a picture of 160 x 100 gets 80 * 0.95 / 160 = 0.475 and is shown
            // as 76 x 47.5.
            const float scale = size.x > size.y
                                    ? static_cast<float>(cellSize_.x) * kVillageInventoryPanelIconShare / size.x
                                    : static_cast<float>(cellSize_.y) * kVillageInventoryPanelIconShare / size.y;
            icon->SetScale({scale, scale});
        }
    }
    return icon;
}

// Replaces all cells with fresh ones made from the profile. They have no grid position yet and
// stay transparent until ShowPage places them.
void CVillageInventoryPanel::RebuildGrid() {
    const std::vector<int16_t>& held = ProfileList(IdList::HeldItems);
    std::vector<int> items;
    std::unordered_set<int> seen;
    for (int16_t n : held)
        if (seen.insert(n).second) items.push_back(n);
    const int count = static_cast<int>(items.size());
    const int perPage = gridSize_.x * gridSize_.y;
    int pages = 1;
    // Rounds up: 13 items at 12 per page give (13 + 11) / 12 = 2 pages. An empty inventory still
    // has one page, made of empty cells.
    if (perPage > 0 && count > perPage) pages = (count + perPage - 1) / perPage;

    // The panel holds the cells as children too, so they must be detached before the rows are
    // cleared.
    for (auto& row : cellRows_)
        for (auto& cell : row) RemoveChild(cell);
    cellRows_.assign(static_cast<size_t>(std::max(0, gridSize_.y)), {});

    const bool journal = !ProfileList(IdList::JournalShown).empty();
    size_t next = 0;
    // Fills a page row by row before going on to the next, while each cell is appended to its row
    // across all pages. With 4 columns, page 1 therefore starts at index 4 of each row. A grid
    // without cells skips the loop.
    for (int p = 0; p < pages && perPage > 0; ++p) {
        for (int r = 0; r < gridSize_.y; ++r) {
            for (int c = 0; c < gridSize_.x; ++c) {
                // Cells are made even after the items run out, so that all rows have the same
                // length, pages times columns, which the paging relies on.
                auto cell = std::make_shared<Core::CControl>();
                if (next < items.size()) {
                    const int n = items[next++];
                    cell->attach_node(MakeItemIcon(n));
                    // Counts in the full list, duplicates included: with {5, 7, 5} item 5 gets the
                    // label "2" and item 7 gets none.
                    const auto k = std::count(held.begin(), held.end(), static_cast<int16_t>(n));
                    if (k > 1) {
                        if (auto label =
                                std::dynamic_pointer_cast<Core::CText>(CreateXmlAnim("InventoryCounterLabel"))) {
                            label->SetText(FormatWString(L"{0}", static_cast<int>(k)));
                            cell->attach_node(label);
                        }
                    }
                    if (n == kJournalItem) {
                        // The journal opens at the last entry received: without one there is nothing to open.
                        if (journal)
                            if (auto button = CreateXmlAnim("JournalPopupBtn")) cell->attach_node(button);
                    } else if (auto tip = CreateItemInfoPopup("InventoryTip", n)) {
                        cell->attach_node(tip);
                    }
                }
                attach_node(cell);
                cellRows_[static_cast<size_t>(r)].push_back(cell);
                cell->SetOpacity(0.0f);
            }
        }
    }
    Core::LogSdl(" %d unique inventory items colected", count);
}

// Hides all cells, then puts the columns from first onwards at the page's positions. With 4
// columns and first = 4, cell 4 of a row takes the place of column 0.
void CVillageInventoryPanel::ShowPage(int first) {
    for (size_t r = 0; r < cellRows_.size(); ++r) {
        auto& row = cellRows_[r];
        for (auto& cell : row) cell->SetOpacity(0.0f);
        for (int c = 0; c < gridSize_.x; ++c) {
            // A negative start shows the first page, and an index past the end of the row is
            // skipped.
            const int index = first < 0 ? c : first + c;
            if (index < 0 || index >= static_cast<int>(row.size())) continue;
            if (r < cellPositions_.size() && static_cast<size_t>(c) < cellPositions_[r].size())
                row[static_cast<size_t>(index)]->SetPosition(cellPositions_[r][static_cast<size_t>(c)]);
            row[static_cast<size_t>(index)]->SetOpacity(1.0f);
        }
    }
    UpdatePageButtons();
}

// With 8 cells per row and 4 columns, column 0 offers only the right button (0 < 4) and column 4
// only the left one. A single page hides both. Row 0 can speak for all rows because they are
// equally long.
void CVillageInventoryPanel::UpdatePageButtons() {
    bool right = false, left = false;
    const int columns = gridSize_.x;
    if (!cellRows_.empty() && static_cast<int>(cellRows_[0].size()) > columns) {
        right = firstColumn_ < static_cast<int>(cellRows_[0].size()) - columns;
        left = firstColumn_ > 0;
    }
    for (const auto& [name, flag] : {std::pair<const char*, bool>{"RightBtn", right}, {"LeftBtn", left}}) {
        if (auto button = GetChildAs<Core::CButton>(name)) {
            button->SetEnable(flag);
            button->SetVisible(flag);
        }
    }
}

void CVillageInventoryPanel::UpdateRunesCount() {
    auto label = GetChildAs<Core::CText>("RunesCount");
    if (!label) return;
    // The text from the database is the format pattern, and the rune count is its argument.
    label->SetText(FormatWString(Core::GetTextById(L"UI.ChronicleRuneseCount"), g_Setting().User().ChronicleRunes));
}

void CVillageInventoryPanel::ReceiveMessage(const Message& message) {
    const std::string& c = message.command;
    if (c == "LeftBtn") {
        // Moves by a whole page of columns. The left button is disabled at column 0, which keeps
        // the start from going below it.
        firstColumn_ -= gridSize_.x;
        ShowPage(firstColumn_);
    }
    if (c == "RightBtn") {
        firstColumn_ += gridSize_.x;
        ShowPage(firstColumn_);
    }
    if (c == "Update") {
        UpdateRunesCount();
        // Must come before the clamping and ShowPage, since both work on the new rows.
        RebuildGrid();
        // Items taken since the last look may leave fewer pages: stay on the last one.
        const int cells = cellRows_.empty() ? 0 : static_cast<int>(cellRows_[0].size());
        // The start of the last page: if rows shrink from 12 cells to 8 with 4 columns, a start of
        // 8 is pulled back to 4.
        const int lastPage = std::max(0, cells - gridSize_.x);
        if (firstColumn_ > lastPage) firstColumn_ = lastPage;
        ShowPage(firstColumn_);
        UpdatePageButtons();
    }
    if (c == "CloseInventory") CloseInventory();
    if (c == "JournalPopupBtn" && message.message == "ShowJournal") ShowJournal();
}

// Children get the click first. A click on the background or a paging button is then consumed; one
// anywhere else closes the inventory and is reported as not handled.
bool CVillageInventoryPanel::MouseDown(const glm::ivec2& position, int button) {
    Core::CControl::MouseDown(position, button);
    for (const char* name : {"back", "LeftBtn", "RightBtn"}) {
        auto child = GetChildAs<Core::CControl>(name);
        if (child && child->HitTest(position.x, position.y)) return true;
    }
    g_GameSound().PlaySound(Sounds::kButtonClick, false);
    CloseInventory();
    return false;
}

void CVillageInventoryPanel::CloseInventory() {
    make_transition_rubber("village_dialogs_inventory", "village", true, 0.3f, false);
}

void CVillageInventoryPanel::ShowJournal() {
    const std::vector<int16_t>& entries = ProfileList(IdList::JournalShown);
    // Guards back() below, which is undefined on an empty list, in case the message comes without
    // any entry.
    if (entries.empty()) return;
    const int entry = entries.back();
    if (auto journal = Core::GetLayer(kJournalLayerName)) {
        // Posted in this order: first the entry to open, then the place to return to, which is
        // this inventory.
        journal->PostMessage(Message("InitJournal", std::to_string(entry)));
        journal->PostMessage(Message("SetTransitDest", "village_dialogs_inventory"));
    }
    // Both layers are disabled before the transition begins; a layer that is not loaded is
    // skipped.
    for (const char* name : {kVillageUiLayerName, "village_inventory"})
        if (auto layer = Core::GetLayer(name)) layer->SetEnable(false);
    make_transition_alpha("village", kJournalLayerName, false, 0.3f);
}
