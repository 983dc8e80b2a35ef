#pragma once
// CCastleEditor: the castle puzzle's level editor. The minigame host creates it instead of
// the puzzle for "MGT_Castle" in editor mode. It shows the level as the puzzle does and lets
// the designer rearrange the items by the puzzle's pick-and-swap clicks (silently), make a
// clue card by clicks, drag cards to new places, delete the selected card and save the level
// to its file. It never wins.
//
// Buttons (layout positions, drawn and hit-tested by the editor; the point is truncated and
// the first button hit acts): begin (50, 40) starts a card or gives it up, end (200, 40)
// adds the card, delete (350, 40) removes the selected card, save (500, 40) writes the
// file; eight relation buttons at x 50 + 120 i, y 1010 (below the host's button row),
// button i for relation i up to 5 and i + 1 above (relation 6 has none).
//
// A card is made in steps: 0 pick item A, 1 pick relation AB, 2 pick item B, 3 (two-item
// card ready) pick relation BC or press end, 4 pick item C, 5 (three-item card) press end.
// A new card stands at (100, 100) and is evaluated at once with "MG_CA_Correct" or
// "MG_CA_Wrong"; the save lists the items column by column and the cards where they stand.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "minigames/MinigameCore.h"
#include "minigames/castle/CastleCore.h"

class CCastleEditor : public CMiniGameCore {
public:
    // Layout y of the relation buttons.
    static constexpr int kRelationButtonY = 1010;
    static constexpr int kRelationButtonCount = 8;

    explicit CCastleEditor(int level);
    ~CCastleEditor() override;

    // Buttons, backdrop, clue label, level, board, cards, one silent-free evaluation; the
    // editor's own state cleared.
    void Init() override;
    // Own runner and countdowns, then every item's runner.
    void Update(float dt) override;
    // Card selection, item moves or card picks, then the buttons. Always false.
    bool MouseDown(const glm::vec2& point) override;
    // Ends a drag. Always false.
    bool MouseUp(const glm::vec2& point) override;
    // Card and item hover; the selected card follows the pointer while dragged. Always false.
    bool MouseMove(const glm::vec2& point) override;
    // Backdrop, items, label, cards, the four buttons, then each relation button's icon and box.
    void Draw() override;
    // Runs "CheckWinCondition" when it falls due.
    void RunDelayedFunctions(float dt) override;
    int GetType() const;

    void CreateButtons();
    // Begin button: starts the steps again at 0, drops the picks and the selection, and
    // switches card making on (button grown) or off.
    void ToggleRuleMode();
    // End button, in steps 3 and 5 only: the card at (100, 100), evaluated with the others.
    void AddRule();
    // Delete button: removes the selected card (detached, its hover left).
    void DeleteSelectedRule();
    // Relation button i while making a card: relation AB in step 1, BC in step 3.
    void SelectRelation(int index);
    // Writes the board and the cards to the level file through SaveEditorLevel; false (the
    // save button tinted red) when the reader would refuse the level, the file was refused at
    // opening or could not be written.
    bool SaveLevel();
    // Clears the pick, evaluates every card and clears the finished flag; never wins.
    void CheckWinCondition();
    // Rests the pointer and swaps the items of two slots, silently (CCastleCore::SwapOnBoard).
    void SwapItems(const CastleSlotPtr& picked, const CastleSlotPtr& target);
    void EvaluateRule(CCastleRule& clue);

    // ---- inspection ----
    int GetStep() const { return m_step; }
    bool IsRuleMode() const { return m_ruleMode; }
    int GetNewA() const { return m_newA; }
    int GetNewB() const { return m_newB; }
    int GetNewC() const { return m_newC; }
    int GetNewRelationAB() const { return m_newRelationAB; }
    int GetNewRelationBC() const { return m_newRelationBC; }
    int GetSelectedRule() const { return m_selectedRule; }
    bool IsDragging() const { return m_dragging; }
    const std::vector<CastleRulePtr>& GetRules() const { return m_rules; }
    const CastleRulePtr& GetHoveredRule() const { return m_hoveredRule; }
    CastleSlotPtr GetSlot(int column, int row) const;
    const CastleSlotPtr& GetPickedSlot() const { return m_picked; }
    // The items in drawing order.
    const std::vector<CastleItemPtr>& GetItems() const { return m_items; }
    const CastleDataPtr& GetLevelData() const { return m_data; }
    const std::shared_ptr<Core::CNode>& GetBeginButton() const { return m_beginButton; }
    const std::shared_ptr<Core::CNode>& GetEndButton() const { return m_endButton; }
    const std::shared_ptr<Core::CNode>& GetDeleteButton() const { return m_deleteButton; }
    const std::shared_ptr<Core::CNode>& GetSaveButton() const { return m_saveButton; }
    const std::vector<std::shared_ptr<Core::CNode>>& GetRelationBoxes() const { return m_relationBoxes; }
    const std::shared_ptr<Core::CText>& GetRuleLabel() const { return m_ruleLabel; }

protected:
    // Plays a sound once; tests listen here.
    virtual void PlayEffect(const std::string& name);

private:
    int m_width = kCastleMinWidth;
    int m_height = kCastleMinHeight;
    CastleSlotGrid m_slots;
    CastleSlotPtr m_picked;
    CastleSlotPtr m_target;
    CastleRulePtr m_hoveredRule;
    std::vector<CastleRulePtr> m_rules;
    CastleItemPtr m_hoveredItem;
    float m_restScale = 0.9f;
    float m_hoverScale = 1.0f;
    CastleDataPtr m_data;
    std::vector<CastleItemPtr> m_items;
    glm::vec2 m_pointer{0.0f, 0.0f};

    int m_newA = -1;
    int m_newB = -1;
    int m_newC = -1;
    int m_newRelationAB = -1;
    int m_newRelationBC = -1;
    bool m_ruleMode = false;
    std::shared_ptr<Core::CNode> m_beginButton;
    std::shared_ptr<Core::CNode> m_endButton;
    std::shared_ptr<Core::CNode> m_deleteButton;
    std::shared_ptr<Core::CNode> m_saveButton;
    std::vector<std::shared_ptr<Core::CNode>> m_relationBoxes;
    std::vector<std::shared_ptr<CMinigameComponent>> m_relationIcons;
    std::shared_ptr<Core::CText> m_ruleLabel;
    int m_selectedRule = -1;
    bool m_dragging = false;
    int m_step = 0;
    // Why the level's file is kept as it is (refused or read only in part at opening; empty when
    // not): no save writes over it.
    std::string m_keepFile;
};
