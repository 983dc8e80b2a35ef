/*
 * Runs the castle board from set-up to win: a level record becomes slots, items and cards, a press
 * picks or swaps, and a delayed function then evaluates the clues. The slots hold the state that
 * hit tests and clues read, while m_items lists the same items in drawing order, so a swap updates
 * both. m_finished keeps the pointer out from the start of a swap until CheckWinCondition clears
 * it. The static helpers work on state passed to them, and the member functions hand in the core's
 * own.
 */
#include "minigames/castle/CastleCore.h"

#include <algorithm>

#include "app/Globals.h"
#include "core/FontList.h"
#include "core/Geometry.h"
#include "core/Node.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "minigames/MinigameType.h"
#include "ui/Text.h"

namespace {

constexpr const char* kCastleCoreBackground = "art/minigames/CastleBack.jpg";
constexpr const char* kSentenceFont = "BmRoman34";
// Used for the glide and also for the delay before the clues are checked, so the pointer is freed
// when the pictures arrive. Changing one without the other would break that.
constexpr float kSwapSeconds = 0.2f;
constexpr float kPickedAlpha = 0.7f;
constexpr float kOtherItemsAlpha = 0.5f;
constexpr float kLabelLayoutSeconds = 0.1f;

}  // namespace

CCastleCore::CCastleCore(int level) : CMiniGameCore(level) {}

CCastleCore::~CCastleCore() {
    m_ruleLabel.reset();
    m_items.clear();
    m_data.reset();
    m_hoveredItem.reset();
    m_rules.clear();
    m_hoveredRule.reset();
    m_target.reset();
    m_picked.reset();
    m_slots.clear();
}

int CCastleCore::GetType() const { return MGT_Castle; }

void CCastleCore::PlayEffect(const std::string& name) { g_GameSound().PlaySound(name, false); }

std::shared_ptr<CMinigameComponent> CCastleCore::MakeBackdrop() {
    auto backdrop = std::make_shared<CMinigameComponent>();
    backdrop->SetImage(kCastleCoreBackground);
    if (Core::Geometry* g = backdrop->GetGeometry()) g->set_htt(Core::HTT::Geometry);
    return backdrop;
}

CastleDataPtr CCastleCore::SetUpLevel(int level, float restScale, Core::CNode& parent, int& width, int& height,
                                      CastleSlotGrid& slots, std::vector<CastleItemPtr>& items,
                                      std::vector<CastleRulePtr>& rules) {
    // CCastleData replaces a level it cannot use by its built-in one, so the record needs no test
    // here. Its size must be copied out before PlaceBoard, which builds the grid from it.
    auto data = std::make_shared<CCastleData>(level);
    width = data->width;
    height = data->height;
    PlaceBoard(*data, width, height, restScale, parent, slots, items);
    rules = BuildRules(*data, parent);
    return data;
}

void CCastleCore::Init() {
    m_background = MakeBackdrop();
    attach_node(m_background);

    m_ruleLabel = std::make_shared<Core::CText>();
    m_ruleLabel->SetFont(get_font(kSentenceFont));
    m_ruleLabel->SetWidth(340);
    m_ruleLabel->SetHeight(500);
    m_ruleLabel->SetScale(glm::vec2(0.7f, 0.7f));
    m_ruleLabel->SetPosition(ScalePointI(1045, 560));
    m_ruleLabel->SetText(L"");
    attach_node(m_ruleLabel);
    m_ruleLabel->Update(kLabelLayoutSeconds);

    m_data = SetUpLevel(m_level, m_restScale, *this, m_width, m_height, m_slots, m_items, m_rules);
    CheckWinCondition();
    // A level solved as it opens is won above and stays Won for the host; the pointer is
    // free again meanwhile.
    m_finished = false;
}

void CCastleCore::PlaceBoard(const CCastleData& data, int width, int height, float restScale, Core::CNode& parent,
                             CastleSlotGrid& slots, std::vector<CastleItemPtr>& items) {
    // The 3 by 5 grid has fifteen cells but the table only twelve places, so three pointers stay
    // empty. That is why the walks over the grid test each slot before they use it.
    slots.assign(width, std::vector<CastleSlotPtr>(height));
    for (const CastleSlotPlace& place : kCastleSlotPlaces) {
        if (place.column >= width || place.row >= height) continue;
        auto slot = std::make_shared<CCastleSlot>(place.column, place.row);
        slot->position = ScalePointI(place.x, place.y);
        slots[place.column][place.row] = slot;
    }
    for (const CastleItemDataPtr& record : data.items) {
        // The level record has checked that every item stands on a place of its own.
        const CastleSlotPtr& slot = slots[record->x][record->y];
        auto item = std::make_shared<CCastleItem>();
        item->Init(record->number);
        item->SetPieceScale(glm::vec2(restScale, restScale));
        slot->SetItem(item);
        item->type = record->type;
        // The kind is set once, from the item that starts here. SwapOnBoard exchanges items
        // without assigning it, so PressBoard keeps judging later swaps by the opening layout.
        slot->kind = record->type;
        items.push_back(item);
        parent.attach_node(item);
    }
}

std::vector<CastleRulePtr> CCastleCore::BuildRules(const CCastleData& data, Core::CNode& parent) {
    std::vector<CastleRulePtr> rules;
    rules.reserve(data.clues.size());
    for (const CastleRuleDataPtr& record : data.clues) {
        auto rule = std::make_shared<CCastleRule>();
        // The record's satisfied flag is false for file levels and for the built-in one. A clue
        // that holds at the opening therefore counts as a change in EvaluateRule and sounds.
        rule->Init(record->relationAB, record->relationBC, record->a, record->b, record->c, record->satisfied);
        rule->SetPosition(glm::vec2(float(record->x), float(record->y)));
        parent.attach_node(rule);
        rules.push_back(rule);
    }
    return rules;
}

CastleSlotPtr CCastleCore::GetSlot(int column, int row) const {
    // The column has to pass before m_slots[column] is read for its height. A cell inside the grid
    // but without a place also gives an empty pointer, so callers test the result in either case.
    if (column < 0 || row < 0 || column >= int(m_slots.size()) || row >= int(m_slots[column].size())) return {};
    return m_slots[column][row];
}

std::vector<CastleItemPtr> CCastleCore::BoardItems() const { return BoardItems(m_slots); }

std::vector<CastleItemPtr> CCastleCore::BoardItems(const CastleSlotGrid& grid) {
    std::vector<CastleItemPtr> items;
    for (const auto& column : grid)
        for (const CastleSlotPtr& slot : column)
            if (slot && slot->item) items.push_back(slot->item);
    return items;
}

// ---- board helpers ------------------------------------------------------------------------

glm::ivec2 CCastleCore::FindItemCell(const CastleSlotGrid& grid, int number) {
    for (const auto& column : grid)
        for (const CastleSlotPtr& slot : column)
            if (slot && slot->item && slot->item->number == number) return {slot->column, slot->row};
    return kCastleNoCell;
}

CastleSlotPtr CCastleCore::SlotAt(const CastleSlotGrid& grid, const glm::vec2& point) {
    for (const auto& column : grid)
        for (const CastleSlotPtr& slot : column)
            if (slot && slot->item && slot->item->HitTestPoint(point)) return slot;
    return {};
}

void CCastleCore::UpdateItemHover(const CastleSlotGrid& grid, CastleItemPtr& hovered, const glm::vec2& point,
                                  float restScale, float hoverScale) {
    const CastleSlotPtr slot = SlotAt(grid, point);
    if (slot) {
        // Still on the same item: returning here keeps a new ScaleTo from starting on every
        // pointer move.
        if (slot->item == hovered) return;
        // When the pointer goes straight from one item to another, the old one must be sent back
        // before hovered is overwritten, or nothing would remember to shrink it.
        if (hovered) hovered->ScaleTo(restScale);
        slot->item->ScaleTo(hoverScale);
        hovered = slot->item;
    } else if (hovered) {
        hovered->ScaleTo(restScale);
        hovered.reset();
    }
}

void CCastleCore::BringItemToFront(std::vector<CastleItemPtr>& items, const CastleItemPtr& item) {
    // An item that is not in the list is simply appended. The item comes in by reference, so pass
    // a pointer held outside the list: one that refers to an element would change under the erase.
    // SwapOnBoard passes local copies.
    if (const auto it = std::find(items.begin(), items.end(), item); it != items.end()) items.erase(it);
    items.push_back(item);
}

// ---- frame ---------------------------------------------------------------------------------

void CCastleCore::Update(float dt) {
    CMiniGameCore::Update(dt);
    for (const CastleItemPtr& item : m_items) item->Update(dt);
}

void CCastleCore::RunDelayedFunctions(float dt) {
    TickDelayedFunctions(m_delayedFunctions, dt, [this](CDelayedFunction& function) {
        // The name links this to the step SwapOnBoard schedules. If the two differed, the check
        // would not run after a swap and m_finished would go on blocking the pointer.
        if (function.name == kCheckWinCondition) CheckWinCondition();
    });
}

void CCastleCore::Draw() {
    // The backdrop and the label are null until Init has made them, hence the tests.
    if (m_background) m_background->Render();
    for (const CastleItemPtr& item : m_items) item->DrawIfVisible();
    if (m_ruleLabel) m_ruleLabel->Render();
    for (const CastleRulePtr& rule : m_rules) rule->DrawIfVisible();
}

// ---- pointer -------------------------------------------------------------------------------

bool CCastleCore::MouseDown(const glm::vec2& point) {
    m_pointer = point;
    if (m_finished) return false;
    switch (PressBoard(m_slots, m_picked, m_target, point)) {
        case BoardPress::PickedUp:
            PlayEffect(Sounds::kMoveWaterPickup);
            break;
        case BoardPress::PutDown:
        // A refused swap sounds the same as putting the item down, although the item stays picked.
        case BoardPress::Refused:
            PlayEffect(Sounds::kMoveWaterPutdown);
            break;
        case BoardPress::Swap:
            PlayEffect(Sounds::kMoveWaterPutdown);
            // m_picked stays set during the glide. CheckWinCondition drops it afterwards, and
            // until then m_finished keeps a press from reaching PressBoard.
            SwapItems(m_picked, m_target);
            break;
        case BoardPress::Nothing:
            break;
    }
    return false;
}

CCastleCore::BoardPress CCastleCore::PressBoard(const CastleSlotGrid& grid, CastleSlotPtr& picked,
                                                CastleSlotPtr& target, const glm::vec2& point) {
    const CastleSlotPtr hit = SlotAt(grid, point);
    if (!picked) {
        if (!hit) return BoardPress::Nothing;
        picked = hit;
        picked->item->SetAlpha(kPickedAlpha);
        return BoardPress::PickedUp;
    }
    if (hit == picked) {
        picked->item->SetAlpha(1.0f);
        picked.reset();
        return BoardPress::PutDown;
    }
    // The background: the item stays picked.
    if (!hit) return BoardPress::Nothing;
    // The target is stored before the kinds are tested, so it is also set after a refused press.
    // It is meant for use only when the result is Swap.
    target = hit;
    // Both items must be welcome in the other's slot; a refused swap keeps the pick.
    if (!CastleSlotTakes(target->kind, picked->item->number) || !CastleSlotTakes(picked->kind, target->item->number))
        return BoardPress::Refused;
    // The pick is not reset here, unlike when it is put down, because the caller still needs both
    // slots for the swap.
    picked->item->SetAlpha(1.0f);
    return BoardPress::Swap;
}

bool CCastleCore::MouseUp(const glm::vec2& point) {
    m_pointer = point;
    return false;
}

bool CCastleCore::MouseMove(const glm::vec2& point) {
    m_pointer = point;
    if (m_finished) return false;
    UpdateRuleHover(point);
    UpdateItemHover(m_slots, m_hoveredItem, point, m_restScale, m_hoverScale);
    return false;
}

void CCastleCore::SwapItems(const CastleSlotPtr& picked, const CastleSlotPtr& target) {
    // The pointer rests until the evaluation has run.
    m_finished = true;
    PlayEffect(Sounds::kSwipe);
    SwapOnBoard(*this, m_items, picked, target);
}

void CCastleCore::SwapOnBoard(CMiniGameCore& owner, std::vector<CastleItemPtr>& items, const CastleSlotPtr& picked,
                              const CastleSlotPtr& target) {
    // Both pointers are copied before the slots change. Without the copies, the first SetItem
    // would replace picked->item and the target would be handed its own item back.
    const CastleItemPtr pickedItem = picked->item;
    const CastleItemPtr targetItem = target->item;
    // The clicked item ends on top.
    BringItemToFront(items, pickedItem);
    BringItemToFront(items, targetItem);
    // The starting points are read from the pictures before the cells change, so each glide begins
    // where its item is seen and ends at the other slot's fixed position.
    const glm::vec2 pickedFrom = pickedItem->GetPosition();
    const glm::vec2 targetFrom = targetItem->GetPosition();
    // The cells change at once (the clues read them); the pictures glide over.
    picked->SetItem(targetItem);
    target->SetItem(pickedItem);
    owner.AddParallelAction(MakeMoveAction(pickedItem, kSwapSeconds, pickedFrom, target->position));
    owner.AddParallelAction(MakeMoveAction(targetItem, kSwapSeconds, targetFrom, picked->position));
    // Only the name is stored, so the owner has to act on kCheckWinCondition in its own
    // RunDelayedFunctions, as this core does.
    owner.AddDelayedFunction(MakeDelayedFunction(kSwapSeconds, kCheckWinCondition));
}

// ---- clues ---------------------------------------------------------------------------------

void CCastleCore::CheckWinCondition() {
    m_picked.reset();
    // The loop does not stop at the first failure: every card must show its own state, even when
    // an earlier clue already rules out a win.
    for (const CastleRulePtr& rule : m_rules) EvaluateRule(*rule);
    // Cleared before Win, so that this line cannot undo anything Win may do to the flag.
    m_finished = false;
    if (std::all_of(m_rules.begin(), m_rules.end(), [](const CastleRulePtr& rule) { return rule->IsSatisfied(); }))
        Win();
}

bool CCastleCore::ClueHolds(const CastleSlotGrid& grid, const CCastleRule& clue) {
    // The third item is looked up only when the clue has one. Otherwise kCastleNoCell just fills
    // the argument beside a false HasC.
    return CastleClueHolds(clue.GetRelationAB(), clue.GetRelationBC(), FindItemCell(grid, clue.GetA()),
                           FindItemCell(grid, clue.GetB()), clue.HasC(),
                           clue.HasC() ? FindItemCell(grid, clue.GetC()) : kCastleNoCell);
}

void CCastleCore::EvaluateRule(CCastleRule& clue) {
    const bool holds = ClueHolds(m_slots, clue);
    // Both tests compare with the state the card still holds from the last evaluation, so
    // SetSatisfied has to come last. A clue that stays true or stays false makes no sound.
    if (clue.IsSatisfied() && !holds) PlayEffect(Sounds::kCastleUncompleteClue);
    if (!clue.IsSatisfied() && holds) PlayEffect(Sounds::kCastleCompleteClue);
    clue.SetSatisfied(holds);
}

std::wstring CCastleCore::RuleSentence(const CCastleRule& clue) {
    auto name = [](int number) { return GetMinigameText(L"CA_item_" + ToWString<int>(number, -1)); };
    auto clause = [&](int relation, int first, int second) -> std::wstring {
        // A relation without a text key yields an empty clause instead of a lookup with an empty
        // key.
        const std::wstring key = CastleRelationKey(relation);
        return key.empty() ? std::wstring() : FormatWString(GetMinigameText(key), name(first), name(second));
    };
    const std::wstring first = clause(clue.GetRelationAB(), clue.GetA(), clue.GetB());
    // The second clause starts from b, not a: the sentence relates a to b, then b to c. Without c
    // it is empty, and the result is the first clause followed by a blank.
    const std::wstring second = clue.HasC() ? clause(clue.GetRelationBC(), clue.GetB(), clue.GetC()) : std::wstring();
    return first + L" " + second;
}

void CCastleCore::ShowRuleText(Core::CText& label, const CCastleRule& clue) {
    label.SetText(RuleSentence(clue));
    label.Update(kLabelLayoutSeconds);
}

void CCastleCore::UpdateRuleHover(const glm::vec2& point) {
    // The label is dereferenced here, so Init must have run before the pointer is passed on. The
    // items come from the slots, and their order does not matter because each is handled on its
    // own.
    UpdateRuleHover(m_rules, m_hoveredRule, BoardItems(), *m_ruleLabel, point);
}

void CCastleCore::UpdateRuleHover(const std::vector<CastleRulePtr>& rules, CastleRulePtr& hovered,
                                  const std::vector<CastleItemPtr>& items, Core::CText& label, const glm::vec2& point) {
    CastleRulePtr hit;
    for (const CastleRulePtr& rule : rules) {
        if (rule->HitTestPoint(point)) {
            hit = rule;
            break;
        }
    }
    // Covers resting on one card and also being off all cards, when both pointers are empty. Fades
    // and label layout thus start only on a change.
    if (hit == hovered) return;
    // The old card is left completely before the new one is entered. In the other order, going
    // from card to card would wipe the new sentence and take the highlight off items that both
    // cards name.
    if (hovered) {
        label.SetText(L"");
        label.Update(kLabelLayoutSeconds);
        hovered->SetHovered(false);
        for (const CastleItemPtr& item : items) {
            if (hovered->Names(item->number)) item->SetHighlight(false);
            item->FadeTo(1.0f);
        }
        hovered.reset();
    }
    if (hit) {
        ShowRuleText(label, *hit);
        hovered = hit;
        hit->SetHovered(true);
        for (const CastleItemPtr& item : items) {
            if (hit->Names(item->number)) {
                item->SetAlpha(1.0f);
                item->SetHighlight(true);
            } else {
                item->FadeTo(kOtherItemsAlpha);
            }
        }
    }
}
