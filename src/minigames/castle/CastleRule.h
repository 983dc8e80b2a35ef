#pragma once
// CCastleRule: one clue card of the castle puzzle. A clue names two or three items (A, B and
// optionally C) and a relation from A to B and, with C, from B to C; it holds while every
// named relation holds between the items' cells. The card shows half-size pictures of the
// items with the relations' icons between them, and a tick while the clue holds. The castle
// core (and its editor) builds the cards from the level, evaluates them after every swap,
// and hovers them; the card itself only shows.
//
// Relations, for the cells P (first item) and Q (second item), columns counting from the
// left and rows from the top:
//   0 Q directly right of P        3 not in the same row          6 Q somewhere below P
//   1 Q two columns right of P     4 Q directly below P           7 not in the same column
//   2 Q somewhere right of P       5 Q two rows below P           8 orthogonal neighbours
// (0..2 keep the row, 4..6 the column.) Any other number never holds.

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "core/MinigameComponent.h"
#include "minigames/castle/CastleItem.h"

// Cell of an item that stands on no slot.
inline constexpr glm::ivec2 kCastleNoCell{-1, -1};
inline constexpr int kCastleRelationCount = 9;

// Whether the relation holds from cell p to cell q; false for a number outside 0..8.
bool CastleRelationHolds(int relation, glm::ivec2 p, glm::ivec2 q);
// Whether a clue holds with its items on these cells (`hasC`: the clue names a third item,
// on cell c): relation AB from a to b, then, only once that holds and only when it is one of
// the castle's relations, relation BC from b to c. The puzzle, its editor and the tests'
// solver all judge a clue by this.
bool CastleClueHolds(int relationAB, int relationBC, glm::ivec2 a, glm::ivec2 b, bool hasC, glm::ivec2 c);
// The text key of a relation ("CA_left1" ...); empty outside 0..8.
std::wstring CastleRelationKey(int relation);
// Where a pair's second item stands on a card, from its first: (80, 60) for relation 8,
// (0, 90) for the other relations above 3, (90, 0) for 3 and below.
glm::vec2 CastleRelationOffset(int relation);

class CCastleRule : public CMinigameComponent {
public:
    CCastleRule() = default;
    ~CCastleRule() override;

    // Builds the card at the origin: the hit box (the minigame atlas's "MT_TempBox.png",
    // hit-test GeometryMask, so it catches the pointer at any opacity), the tick, the items at
    // half size without flags with the relation icons at the mid-points between them, then
    // shows `satisfied` and sizes the hit box to the card's bounds.
    void Init(int relationAB, int relationBC, int a, int b, int c, bool satisfied);

    // Satisfied: icons, hit box and the items' pictures at half opacity, tick shown;
    // otherwise all at full opacity and the tick hidden.
    void SetSatisfied(bool satisfied);
    // Ignored while satisfied. Otherwise icons, hit box, tick and the item nodes at half
    // opacity while hovered, full opacity when not.
    void SetHovered(bool hovered);
    // Hides the item's name flag, if it has one.
    static void HideItemFlag(const CCastleItem& item);

    // Items A, B, C, icon AB, icon BC, then the tick; never the hit box, whatever the card's
    // own visible flag.
    void DrawIfVisible() override;

    bool HasC() const { return m_c >= 0; }

    int GetRelationAB() const { return m_relationAB; }
    int GetRelationBC() const { return m_relationBC; }
    int GetA() const { return m_a; }
    int GetB() const { return m_b; }
    int GetC() const { return m_c; }
    bool IsSatisfied() const { return m_satisfied; }
    bool IsHovered() const { return m_hovered; }
    // Whether the clue names that item number (C only when it has one).
    bool Names(int number) const { return number == m_a || number == m_b || (HasC() && number == m_c); }

    const std::shared_ptr<CMinigameComponent>& GetIconAB() const { return m_iconAB; }
    const std::shared_ptr<CMinigameComponent>& GetIconBC() const { return m_iconBC; }
    const std::shared_ptr<CMinigameComponent>& GetHitBox() const { return m_hitBox; }
    const std::shared_ptr<CMinigameComponent>& GetTick() const { return m_tick; }
    const CastleItemPtr& GetItemA() const { return m_itemA; }
    const CastleItemPtr& GetItemB() const { return m_itemB; }
    const CastleItemPtr& GetItemC() const { return m_itemC; }

private:
    int m_relationAB = 0;
    int m_relationBC = 0;
    int m_a = 0;
    int m_b = 0;
    int m_c = -1;
    bool m_satisfied = false;
    bool m_hovered = false;
    std::shared_ptr<CMinigameComponent> m_iconAB;
    std::shared_ptr<CMinigameComponent> m_iconBC;
    std::shared_ptr<CMinigameComponent> m_hitBox;
    std::shared_ptr<CMinigameComponent> m_tick;
    CastleItemPtr m_itemA;
    CastleItemPtr m_itemB;
    CastleItemPtr m_itemC;
};

using CastleRulePtr = std::shared_ptr<CCastleRule>;
