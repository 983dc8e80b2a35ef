#pragma once
// CCastleCore: the castle puzzle, a logic puzzle about who stands where. Twelve characters
// and objects stand in the niches of a castle front (the board's fixed places, see
// CastleSlot.h); clue cards say who stands left of, above or beside whom (CastleRule.h).
// The player picks an item up with a click and swaps it with another by clicking that one;
// a slot's kind (the type of the item the level starts there) may refuse characters or
// objects. After each swap every clue is evaluated; when all hold the puzzle is won.
// Hovering a card shows its sentence and highlights its items.
//
// The minigame host creates it for "MGT_Castle" in play, then SetGameMode and Init; it
// steps it through Update, draws it through Draw and passes the pointer to the vec2
// MouseDown, MouseUp and MouseMove (points in the host's layer, which the pieces hit-test).
//
// The level editor shares the set-up (MakeBackdrop, SetUpLevel), the pick-and-swap
// (PressBoard, SwapOnBoard) and the board helpers (FindItemCell, SlotAt, UpdateItemHover,
// BringItemToFront, ClueHolds, the card hover): they are static and take the state they work
// on.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "minigames/MinigameCore.h"
#include "minigames/castle/CastleData.h"
#include "minigames/castle/CastleItem.h"
#include "minigames/castle/CastleRule.h"
#include "minigames/castle/CastleSlot.h"

namespace Core {
class CNode;
class CText;
}  // namespace Core

// [column][row]; an empty pointer where the board has no place.
using CastleSlotGrid = std::vector<std::vector<CastleSlotPtr>>;

class CCastleCore : public CMiniGameCore {
public:
    explicit CCastleCore(int level);
    ~CCastleCore() override;

    // Backdrop, the sentence label, the level, the board, the clue cards, then one
    // CheckWinCondition (each clue that holds already sounds once; a level solved as it
    // opens is won here), and the finished flag cleared again.
    void Init() override;
    // Own runner and countdowns, then every item's runner.
    void Update(float dt) override;
    // Picks up, puts down and swaps; ignored while finished. Never consumes the press.
    bool MouseDown(const glm::vec2& point) override;
    bool MouseUp(const glm::vec2& point) override;
    // Unless finished: the card hover, then the item hover.
    bool MouseMove(const glm::vec2& point) override;
    // Backdrop, items in item order, the sentence, the cards in clue order.
    void Draw() override;
    // Runs "CheckWinCondition" when it falls due.
    void RunDelayedFunctions(float dt) override;

    // Blocks the pointer until the next CheckWinCondition clears it. Nothing calls it yet.
    void SetFinished() { m_finished = true; }
    int GetType() const;

    // Rests the pointer, sounds the swap and swaps the items of two slots (SwapOnBoard).
    void SwapItems(const CastleSlotPtr& picked, const CastleSlotPtr& target);
    // Clears the pick, evaluates every clue in order, clears the finished flag, and wins when
    // every clue holds (also when there is none).
    void CheckWinCondition();
    // Evaluates one clue, sounding its change, and shows the result on its card.
    void EvaluateRule(CCastleRule& clue);
    // Leaves the hovered card (if the pointer left it) and enters the one under the point.
    void UpdateRuleHover(const glm::vec2& point);

    // ---- shared with the editor ----
    // The step a swap schedules on its owner's countdowns: the clues' evaluation.
    static constexpr const char* kCheckWinCondition = "CheckWinCondition";
    // What one press did to the pick (PressBoard).
    enum class BoardPress { Nothing, PickedUp, PutDown, Refused, Swap };
    // One press of the pick-and-swap at the point. With nothing picked, the item under the
    // point is picked up (its picture at 0.7 opacity): PickedUp, or Nothing on no item. With
    // an item picked: on that item it is put down (whole again, no pick): PutDown; on no item
    // the pick stays: Nothing; on another item that item is the target, and when each of the
    // two slots takes the other's item the pick is shown whole again and the caller swaps the
    // two (SwapOnBoard): Swap; else the pick stays: Refused.
    static BoardPress PressBoard(const CastleSlotGrid& grid, CastleSlotPtr& picked, CastleSlotPtr& target,
                                 const glm::vec2& point);
    // Swaps the items of two slots on the owner's runner: both drawn last (the target's item
    // on top), the cells changed at once (the clues read them), the pictures gliding over for
    // 0.2 s, then kCheckWinCondition due on the owner's countdowns.
    static void SwapOnBoard(CMiniGameCore& owner, std::vector<CastleItemPtr>& items, const CastleSlotPtr& picked,
                            const CastleSlotPtr& target);
    // The backdrop, taking the pointer.
    static std::shared_ptr<CMinigameComponent> MakeBackdrop();
    // The level's set-up: its record read, the record's size into width and height, its board
    // placed (PlaceBoard) and its cards built (BuildRules), all on the parent. The record.
    static CastleDataPtr SetUpLevel(int level, float restScale, Core::CNode& parent, int& width, int& height,
                                    CastleSlotGrid& slots, std::vector<CastleItemPtr>& items,
                                    std::vector<CastleRulePtr>& rules);
    // The cell of the first slot (columns left to right, each top to bottom) whose item has
    // that number; (-1, -1) when none has.
    static glm::ivec2 FindItemCell(const CastleSlotGrid& grid, int number);
    // The first slot in that order whose item's picture or flag takes the point.
    static CastleSlotPtr SlotAt(const CastleSlotGrid& grid, const glm::vec2& point);
    // Scales the item under the point up to `hoverScale` and the one left down to `restScale`.
    static void UpdateItemHover(const CastleSlotGrid& grid, CastleItemPtr& hovered, const glm::vec2& point,
                                float restScale, float hoverScale);
    // Moves the item to the end of the list: drawn last.
    static void BringItemToFront(std::vector<CastleItemPtr>& items, const CastleItemPtr& item);
    // The level's places (width by height, those of the place table that fit) and an item at
    // rest scale on each place the level fills, attached to the parent and listed in items.
    static void PlaceBoard(const CCastleData& data, int width, int height, float restScale, Core::CNode& parent,
                           CastleSlotGrid& slots, std::vector<CastleItemPtr>& items);
    // One card per clue record, in file order, placed and attached to the parent.
    static std::vector<CastleRulePtr> BuildRules(const CCastleData& data, Core::CNode& parent);
    // The clue's sentence: its relations' texts with the items' names, joined by a blank.
    static std::wstring RuleSentence(const CCastleRule& clue);
    // Whether the clue holds for the items where they stand now.
    static bool ClueHolds(const CastleSlotGrid& grid, const CCastleRule& clue);
    // The clue's sentence into the label (the core's or the editor's), laid out at once.
    static void ShowRuleText(Core::CText& label, const CCastleRule& clue);
    // The card hover over these clues and items, into that label: leaves the hovered card
    // (its sentence cleared, the items shown again) when the point left it, and enters the
    // first card that takes the point (its sentence shown, its items highlighted, the others
    // faded).
    static void UpdateRuleHover(const std::vector<CastleRulePtr>& rules, CastleRulePtr& hovered,
                                const std::vector<CastleItemPtr>& items, Core::CText& label, const glm::vec2& point);
    // Every item on the board, slots column by column, each top to bottom.
    static std::vector<CastleItemPtr> BoardItems(const CastleSlotGrid& grid);

    // ---- inspection ----
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const CastleSlotGrid& GetSlots() const { return m_slots; }
    CastleSlotPtr GetSlot(int column, int row) const;
    const CastleSlotPtr& GetPickedSlot() const { return m_picked; }
    const CastleRulePtr& GetHoveredRule() const { return m_hoveredRule; }
    const std::vector<CastleRulePtr>& GetRules() const { return m_rules; }
    const CastleItemPtr& GetHoveredItem() const { return m_hoveredItem; }
    const std::vector<CastleItemPtr>& GetItems() const { return m_items; }
    const CastleDataPtr& GetLevelData() const { return m_data; }
    const std::shared_ptr<Core::CText>& GetRuleLabel() const { return m_ruleLabel; }
    const glm::vec2& GetPointer() const { return m_pointer; }

protected:
    // Plays a sound once; tests listen here.
    virtual void PlayEffect(const std::string& name);

private:
    std::vector<CastleItemPtr> BoardItems() const;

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
    std::shared_ptr<Core::CText> m_ruleLabel;
};
