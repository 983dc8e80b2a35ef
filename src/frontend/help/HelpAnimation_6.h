#pragma once
// CHelpAnimation_6 (layer XML type "HelpAnimation_6"): the power-up demonstration. The hand
// cursor grips the bomb "bomb" 30 units right of and below its place and drags it
// (200, -150) onto a board of chips; there is no release and no blast, the scene holds until
// the cover's restart (HelpAnimation.h). Cycle: 4 s.
//
// The board is built at set-up into the layer file's node "helpfield": 4 columns by 5 rows of
// 77-unit cells, tiles of the board's cell sheet centred on the half cell in a checkerboard
// keyed on column + row, and one help chip per cell at the cell's corner, of a kind 0 to 4
// drawn once from the game's generator. The board never moves and has no window.
// Children: "helpfield", "cursor", "bomb" (direct). The layer file places them; the drag
// assumes the board lies above and to the right of the bomb.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "ui/Control.h"

class CMinigameComponent;

class CHelpAnimation_6 : public Core::CControl {
public:
    static constexpr float kCycle = 4.0f;
    static constexpr int kColumns = 4;
    static constexpr int kRows = 5;
    // 77 layout units times the content factor 1.0, truncated.
    static constexpr int kCellSize = 77;

    CHelpAnimation_6(const std::string& name, Core::XmlNode* xml);
    ~CHelpAnimation_6() override;

    void InitFromXml(const std::shared_ptr<CHelpAnimation_6>& self, Core::XmlNode* xml);
    void Update(float dt) override;

    virtual void SetUp();
    virtual void Play();
    void CreateCover();
    void Restart();

    bool IsReady() const { return m_Ready; }
    const std::shared_ptr<Core::CNode>& GetCover() const { return m_Cover; }
    const glm::vec2& GetBombStart() const { return m_BombStart; }
    const std::vector<std::vector<std::shared_ptr<CMinigameComponent>>>& GetTiles() const { return m_Tiles; }
    const std::vector<std::vector<std::shared_ptr<CMinigameComponent>>>& GetChips() const { return m_Chips; }
    // The kind drawn for each chip, column by column.
    const std::vector<std::vector<int>>& GetKinds() const { return m_Kinds; }

private:
    std::shared_ptr<Core::CNode> m_Field;
    std::shared_ptr<Core::CNode> m_Cursor;
    std::shared_ptr<Core::CNode> m_Bomb;
    std::shared_ptr<Core::CNode> m_Cover;
    glm::vec2 m_BombStart{0.0f};
    int m_Size = 0;
    int m_Columns = 0;
    int m_Rows = 0;
    std::vector<std::vector<std::shared_ptr<CMinigameComponent>>> m_Tiles;
    std::vector<std::vector<std::shared_ptr<CMinigameComponent>>> m_Chips;
    std::vector<std::vector<int>> m_Kinds;
    bool m_Ready = false;
    CActionWorker m_Worker;
};
