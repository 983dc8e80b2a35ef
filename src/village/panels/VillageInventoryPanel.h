#pragma once
// CVillageInventoryPanel ("VillageInventoryPanel"): the village inventory of the group
// "village_dialogs_inventory". One cell per kind of item the player holds (id list 7), in
// pages of gridSize columns x rows; a cell holds the item's icon fitted into cellSize, a
// counter ("InventoryCounterLabel") when two or more are held, and the item's tooltip
// ("InventoryTip") or, for item 41, the journal button ("JournalPopupBtn"), shown once the
// player has a journal entry (id list 10). "RunesCount" shows the chronicle runes held.
//
// XML: an "Objects" child ("back", "LeftBtn", "RightBtn", "RunesCount", ...) and the points
// "firstCellPos", "cellOffset", "cellSize" (scaled) and "gridSize" (x columns, y rows).
// Commands: "LeftBtn", "RightBtn" (a page), "Update" (rebuild; the first column is kept but
// never lies beyond the last page), "CloseInventory", "JournalPopupBtn" with "ShowJournal".
// A press outside "back" and the page buttons clicks, closes the inventory and goes on to
// the layers below.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "ui/Control.h"

class CVillageInventoryPanel : public Core::CControl {
public:
    CVillageInventoryPanel(const std::string& name, Core::XmlNode* xml);
    ~CVillageInventoryPanel() override;

    void InitFromXml(const std::shared_ptr<CVillageInventoryPanel>& self, Core::XmlNode* xml);

    bool MouseDown(const glm::ivec2& position, int button) override;
    void ReceiveMessage(const Message& message) override;

    void BuildCellPositions();
    void RebuildGrid();
    void ShowPage(int first);
    void UpdatePageButtons();
    void UpdateRunesCount();
    void CloseInventory();
    void ShowJournal();
    std::shared_ptr<Core::CControl> MakeItemIcon(int number) const;

    int GetFirstColumn() const { return firstColumn_; }
    const std::vector<std::vector<std::shared_ptr<Core::CControl>>>& GetCellRows() const { return cellRows_; }
    const std::vector<std::vector<glm::vec2>>& GetCellPositions() const { return cellPositions_; }
    glm::ivec2 GetGridSize() const { return gridSize_; }

    static constexpr int kJournalItem = 41;

private:
    std::vector<std::vector<glm::vec2>> cellPositions_;
    std::vector<std::vector<std::shared_ptr<Core::CControl>>> cellRows_;
    glm::ivec2 firstCellPos_{0, 0};
    glm::ivec2 cellOffset_{0, 0};
    glm::ivec2 cellSize_{0, 0};
    glm::ivec2 gridSize_{0, 0};
    int firstColumn_ = 0;
};

// (0, 0) for a missing element; x and y read with atof (0 when absent).
glm::vec2 ReadXmlPoint(Core::XmlNode* element);
