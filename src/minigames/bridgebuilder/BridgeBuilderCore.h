#pragma once
// CBridgeBuilderCore: the bridge-builder puzzle. A rope bridge of 17 x 5 deck tiles lacks the
// columns its level file names; over the deck lie 17 x 5 planks of three random kinds. The
// player drags from a plank (the anchor) to another (the end): a net outlines the block. On
// release a block of at least 2 x 2 whose four corner planks share one kind is accepted (its
// planks vanish, the missing tiles under it come back, new planks grow in); other corners
// are rejected with a shake. With every tile back the puzzle is won; with tiles missing and
// no four equal corners anywhere it is lost (which three kinds on 17 x 5 never allow).
//
// The rule is CBridgeRule's: the planks are dealt and redrawn by it, and a release, the win
// and the loss are judged by it on the deck as it stands (BoardRule).
//
// The minigame host creates it for "MGT_BridgeBuilder" (type 6, play and editor mode alike:
// there is no editor), then Init; it steps it through Update, draws it through Draw and
// passes the pointer to the vec2 MouseDown, MouseUp and MouseMove (layout points, which the
// pieces hit-test through their world matrices). Input is never blocked by the animations.
//
// Timings of a release, from the release: accepted, the planks, net and ropes fade out and
// restored tiles fade in over 0.5 s, "EndCorrectly" at 0.55 s gives the consumed places new
// planks (growing over 0.8 s with a wobble), "UpdateGameStatus" at 1.55 s decides; rejected,
// the net blinks for 0.5 s, the planks wobble for 0.3 s, "EndWrong" at 0.52 s hides the net.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "minigames/MinigameCore.h"
#include "minigames/bridgebuilder/BridgeBuilderData.h"
#include "minigames/bridgebuilder/BridgeBuilderSlot.h"
#include "minigames/bridgebuilder/BridgeRule.h"

namespace Core {
class CNode;
}

class CBridgeBuilderCore : public CMiniGameCore {
public:
    static constexpr int kColumns = CBridgeRule::kColumns;
    static constexpr int kRows = CBridgeRule::kRows;

    explicit CBridgeBuilderCore(int level);
    ~CBridgeBuilderCore() override;

    // Backdrop, deck and ropes, the level's gaps (their tiles at opacity 0), the net, the
    // planks, then one UpdateGameStatus (a level without gaps is won here) and the finished
    // flag cleared.
    void Init() override;
    // Starts a drag on the plank under the point. Never consumes the press.
    bool MouseDown(const glm::vec2& point) override;
    // Judges a block of at least 2 x 2 (a single plank, row or column only clears the net).
    bool MouseUp(const glm::vec2& point) override;
    // Highlights the live plank under the point; during a drag, follows it with the net.
    bool MouseMove(const glm::vec2& point) override;
    // Background, deck, bottom rope, top rope, the slots in list order, corner net, ropes.
    void Draw() override;
    // State Lost only: the finished flag stays as it is and OnLose is not called.
    void Lose() override;
    // Runs "EndWrong", "EndCorrectly" and "UpdateGameStatus" when they fall due.
    void RunDelayedFunctions(float dt) override;

    int GetType() const;

    // The first slot in list order hit at the point; the slot of a cell.
    BridgeBuilderSlotPtr FindSlotAt(const glm::vec2& point) const;
    BridgeBuilderSlotPtr FindSlotByCell(int column, int row) const;
    // The grabbed slot's kind equals those of the three other corners.
    bool CornersMatch() const;
    void JudgeSelection();
    void ApplyMatch();
    void RejectSelection();
    // The rope outline around the block from anchor to end, its corner at `corner`.
    void DrawNet(const glm::vec2& corner, const glm::vec2& anchor, const glm::vec2& end);
    static void ClearChildren(Core::CNode& node);
    void EndWrong();
    // New planks for the places of the accept that `match` numbers (each accept keeps its
    // own places until its own "EndCorrectly").
    void EndCorrectly(int match);
    void UpdateGameStatus();
    // True when no two rows and two columns have four planks of one kind at their crossings
    // (consumed planks count with their old kind).
    bool IsStuck();
    // The rule on the deck as it stands: the slots' plank kinds, and missing every tile not
    // yet faded back in (below the opacity that counts as restored).
    CBridgeRule BoardRule() const;

    // ---- inspection ----
    const std::vector<BridgeBuilderSlotPtr>& GetSlots() const { return m_slots; }
    const std::vector<BridgeBuilderSlotPtr>& GetMatchedSlots() const { return m_matchedSlots; }
    const std::vector<std::pair<int, int>>& GetGaps() const { return m_gaps; }
    const std::shared_ptr<Core::CNode>& GetDeckTile(int column, int row) const { return m_deckTiles[column][row]; }
    const std::shared_ptr<CMinigameComponent>& GetCornerNet() const { return m_cornerNet; }
    const std::shared_ptr<CMinigameComponent>& GetNetRopes() const { return m_netRopes; }
    const BridgeBuilderSlotPtr& GetGrabbedSlot() const { return m_grabbedSlot; }
    const glm::vec2& GetAnchorCell() const { return m_anchorCell; }
    const glm::vec2& GetEndCell() const { return m_endCell; }
    const glm::vec2& GetNetCorner() const { return m_netCorner; }
    const BridgeBuilderDataPtr& GetLevelData() const { return m_levelData; }
    // Accepted blocks whose new planks are still to come.
    size_t GetPendingMatchCount() const { return m_pendingMatches.size(); }

protected:
    // Plays a sound once; tests listen here.
    virtual void PlayEffect(const std::string& name);

private:
    // The slots and their planks' positions of one accepted block.
    struct Match {
        std::vector<BridgeBuilderSlotPtr> slots;
        std::vector<glm::vec2> positions;
    };

    void BuildBoard();
    void CreateSlots();
    // The selected block's columns and rows, bounds included.
    void SelectionBounds(int& column0, int& column1, int& row0, int& row1) const;

    float m_columnCount = float(kColumns);
    float m_rowCount = float(kRows);
    glm::vec2 m_slotOrigin{50.0f, 150.0f};
    std::vector<BridgeBuilderSlotPtr> m_slots;
    std::vector<BridgeBuilderSlotPtr> m_matchedSlots;
    std::vector<glm::vec2> m_matchedPositions;
    float m_pitch = 80.0f;
    BridgeBuilderSlotPtr m_grabbedSlot;
    glm::vec2 m_anchorCell{0.0f, 0.0f};
    glm::vec2 m_endCell{0.0f, 0.0f};
    std::shared_ptr<CMinigameComponent> m_cornerNet;
    glm::vec2 m_netCorner{0.0f, 0.0f};
    std::shared_ptr<CMinigameComponent> m_netRopes;
    float m_netImageSize = 528.0f;
    std::vector<std::vector<std::shared_ptr<Core::CNode>>> m_deckTiles;
    std::shared_ptr<Core::CNode> m_deckRoot;
    std::vector<std::pair<int, int>> m_gaps;
    std::shared_ptr<CMinigameComponent> m_ropeTop;
    std::shared_ptr<CMinigameComponent> m_ropeBottom;
    BridgeBuilderDataPtr m_levelData;
    std::map<int, Match> m_pendingMatches;
    int m_nextMatch = 0;
};
