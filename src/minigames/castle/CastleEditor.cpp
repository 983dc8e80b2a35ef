/*
 * Lets a designer rebuild one castle level by pointer: swap items, compose clue cards, move or
 * delete cards, then save. CCastleCore builds the slots, items and cards and judges the clues;
 * m_ruleMode decides whether a press plays the board or composes a card, and m_step which part of
 * the card is due. A swap sets m_finished, which turns away presses and hovers until
 * CheckWinCondition clears it. Init must run before the pointer methods, since it makes the
 * buttons, label and level they use.
 */
#include "minigames/castle/CastleEditor.h"

#include "app/AtlasParts.h"
#include "app/Globals.h"
#include "core/FontList.h"
#include "core/Geometry.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/StringUtils.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "minigames/EditorButton.h"
#include "minigames/MinigameType.h"
#include "ui/Text.h"

namespace {

// How the editor names itself in its save lines.
constexpr const char* kCastleEditorName = "Castle editor";
constexpr const char* kLabelFont = "Arial14";
constexpr float kCastleEditorLabelLayoutSeconds = 0.1f;
// Where a new card stands, in the editor's space.
constexpr glm::vec2 kNewCardPosition{100.0f, 100.0f};
// A point no card takes: leaving the hover of a card that goes away.
constexpr glm::vec2 kNowhere{-100000.0f, -100000.0f};

// The relation that button i stands for: 0..5, then 7 and 8.
int ButtonRelation(int index) { return index > 5 ? index + 1 : index; }

}  // namespace

CCastleEditor::CCastleEditor(int level) : CMiniGameCore(level) {}

CCastleEditor::~CCastleEditor() {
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

int CCastleEditor::GetType() const { return MGT_Castle; }

void CCastleEditor::PlayEffect(const std::string& name) { g_GameSound().PlaySound(name, false); }

void CCastleEditor::CreateButtons() {
    m_beginButton = MakeEditorButton(Parts::EditorButtons::kPlus, "m_BeginButton", {50, 15}, {50, 40});
    m_endButton = MakeEditorButton(Parts::EditorButtons::kAdd, "m_EndButton", {50, 15}, {200, 40});
    m_deleteButton = MakeEditorButton(Parts::EditorButtons::kDelete, "m_DeleteButton", {50, 15}, {350, 40});
    m_saveButton = MakeEditorButton(Parts::EditorButtons::kSave, "m_SaveButton", {50, 15}, {500, 40});
    m_relationBoxes.clear();
    m_relationIcons.clear();
    for (int i = 0; i < kRelationButtonCount; ++i) {
        const int x = 50 + 120 * i;
        auto box = MakeEditorButton(Parts::EditorButtons::kTempBox, "button", {32, 32}, {x, kRelationButtonY});
        box->SetScale(glm::vec2(0.5f, 0.5f));
        m_relationBoxes.push_back(box);
        auto icon = std::make_shared<CMinigameComponent>();
        // The frame is picked by relation, not by button: i = 5 shows relation 5, i = 6 shows
        // relation 7. SelectRelation uses the same mapping, so the picture matches what a press
        // stores. Draw finds the icon by its box's index, so the two lists must grow together.
        icon->SetAtlasImage(kCastleAtlasPath, Parts::kCastleRule(ButtonRelation(i)), Core::HTT::None);
        icon->SetPivot(glm::vec2(0.0f, 0.0f));
        icon->SetPosition(ScalePointI(x, kRelationButtonY));
        m_relationIcons.push_back(icon);
    }
}

void CCastleEditor::Init() {
    CreateButtons();

    m_background = CCastleCore::MakeBackdrop();
    attach_node(m_background);

    m_ruleLabel = std::make_shared<Core::CText>();
    m_ruleLabel->SetFont(get_font(kLabelFont));
    m_ruleLabel->SetWidth(250);
    m_ruleLabel->SetHeight(250);
    m_ruleLabel->SetPosition(ScalePointI(1050, 500));
    m_ruleLabel->SetText(L"");
    attach_node(m_ruleLabel);
    m_ruleLabel->Update(kCastleEditorLabelLayoutSeconds);

    // This comes before the next two calls: the keep-file test needs the record's path and builtIn
    // flag, and the evaluation needs the slots and cards.
    m_data = CCastleCore::SetUpLevel(m_level, m_restScale, *this, m_width, m_height, m_slots, m_items, m_rules);
    m_keepFile = KeepsRefusedLevelFile(m_saveButton, kCastleEditorName, m_data->GetPath(), m_data->builtIn);
    CheckWinCondition();

    m_newA = m_newB = m_newC = -1;
    m_newRelationAB = m_newRelationBC = -1;
    m_ruleMode = false;
    m_selectedRule = -1;
    m_dragging = false;
    m_finished = false;
}

CastleSlotPtr CCastleEditor::GetSlot(int column, int row) const {
    if (column < 0 || row < 0 || column >= int(m_slots.size()) || row >= int(m_slots[column].size())) return {};
    return m_slots[column][row];
}

// ---- frame ---------------------------------------------------------------------------------

void CCastleEditor::Update(float dt) {
    CMiniGameCore::Update(dt);
    for (const CastleItemPtr& item : m_items) item->Update(dt);
}

void CCastleEditor::RunDelayedFunctions(float dt) {
    // CheckWinCondition clears m_finished; if this name went unmatched after a swap, the editor
    // would go on ignoring presses and hovers.
    TickDelayedFunctions(m_delayedFunctions, dt, [this](CDelayedFunction& function) {
        if (function.name == CCastleCore::kCheckWinCondition) CheckWinCondition();
    });
}

void CCastleEditor::Draw() {
    if (m_background) m_background->Render();
    for (const CastleItemPtr& item : m_items) item->DrawIfVisible();
    if (m_ruleLabel) m_ruleLabel->Render();
    for (const CastleRulePtr& rule : m_rules) rule->DrawIfVisible();
    for (const auto& button : {m_beginButton, m_endButton, m_deleteButton, m_saveButton})
        if (button) button->Render();
    for (size_t i = 0; i < m_relationBoxes.size(); ++i) {
        m_relationIcons[i]->DrawIfVisible();
        m_relationBoxes[i]->Render();
    }
}

// ---- pointer -------------------------------------------------------------------------------

bool CCastleEditor::MouseDown(const glm::vec2& point) {
    m_pointer = point;
    if (m_finished) return false;
    if (!m_ruleMode) {
        for (size_t i = 0; i < m_rules.size(); ++i) {
            // Cards are tried before the board and the buttons, in list order, so the first one
            // hit takes the press and nothing beneath it reacts. The selection outlives the
            // release, which ends just the drag; that is how the delete button later knows its
            // card.
            if (m_rules[i]->HitTestPoint(point)) {
                m_selectedRule = int(i);
                m_dragging = true;
                return false;
            }
        }
        // The puzzle's pick, put-down and swap, without sounds.
        if (CCastleCore::PressBoard(m_slots, m_picked, m_target, point) == CCastleCore::BoardPress::Swap)
            SwapItems(m_picked, m_target);
    } else if (m_step == 0 || m_step == 2 || m_step == 4) {
        // Even steps wait for an item, odd ones for a relation or the end button. For a card with
        // 9 in relation 4 to 8: item 9 leads to step 1, button 4 to step 2, item 8 to step 3, and
        // the end button then adds it with C still -1.
        if (const CastleSlotPtr slot = CCastleCore::SlotAt(m_slots, point)) {
            const int number = slot->item->number;
            if (m_step == 0) m_newA = number;
            if (m_step == 2) m_newB = number;
            if (m_step == 4) m_newC = number;
            ++m_step;
        }
    }

    // Reached in both modes, also after a board or item press, so that the begin button can both
    // start a card and give it up.
    if (EditorButtonHit(m_beginButton, point)) {
        ToggleRuleMode();
    } else if (EditorButtonHit(m_endButton, point)) {
        AddRule();
    } else if (EditorButtonHit(m_deleteButton, point)) {
        DeleteSelectedRule();
    } else if (EditorButtonHit(m_saveButton, point)) {
        SaveLevel();
    } else {
        for (size_t i = 0; i < m_relationBoxes.size(); ++i) {
            if (EditorButtonHit(m_relationBoxes[i], point)) {
                SelectRelation(int(i));
                break;
            }
        }
    }
    return false;
}

bool CCastleEditor::MouseUp(const glm::vec2& point) {
    m_pointer = point;
    m_dragging = false;
    return false;
}

bool CCastleEditor::MouseMove(const glm::vec2& point) {
    m_pointer = point;
    if (m_finished) return false;
    CCastleCore::UpdateRuleHover(m_rules, m_hoveredRule, CCastleCore::BoardItems(m_slots), *m_ruleLabel, point);
    CCastleCore::UpdateItemHover(m_slots, m_hoveredItem, point, m_restScale, m_hoverScale);
    // A card's position is relative to the core, so the origin is taken off: with the origin at
    // (100, 0) and the pointer at (300, 50) the card goes to (200, 50), wherever on the card the
    // press was.
    if (m_dragging && m_selectedRule >= 0 && m_selectedRule < int(m_rules.size()))
        m_rules[size_t(m_selectedRule)]->SetPosition(point - m_origin);
    return false;
}

// ---- buttons -------------------------------------------------------------------------------

void CCastleEditor::ToggleRuleMode() {
    // The picks are wiped on the way in and on the way out, so AddRule must copy them into the
    // card before it calls this.
    m_dragging = false;
    m_newA = m_newB = m_newC = -1;
    m_newRelationAB = m_newRelationBC = -1;
    m_step = 0;
    m_selectedRule = -1;
    m_ruleMode = !m_ruleMode;
    const float scale = m_ruleMode ? 1.2f : 1.0f;
    m_beginButton->SetScale(glm::vec2(scale, scale));
}

void CCastleEditor::SelectRelation(int index) {
    if (!m_ruleMode) return;
    // A relation is taken in steps 1 and 3 and ignored in the others, so a second press does not
    // overwrite the one just chosen.
    const int relation = ButtonRelation(index);
    if (m_step == 1) {
        m_newRelationAB = relation;
        m_step = 2;
    } else if (m_step == 3) {
        m_newRelationBC = relation;
        m_step = 4;
    }
}

void CCastleEditor::AddRule() {
    // Step 3 has A, AB and B; step 5 has BC and C as well. Step 4 is turned away because it holds
    // a second relation without its third item.
    if (!m_ruleMode || (m_step != 3 && m_step != 5)) return;
    // The card could never hold, and the level could not be won: it is not made, and the
    // clue line says why.
    if (const std::string twice = CCastleData::CheckClueItems(m_newA, m_newB, m_newC); !twice.empty()) {
        Core::LogPrint("%s: the card %s; it is not added\n", kCastleEditorName, twice.c_str());
        ToggleRuleMode();
        m_ruleLabel->SetText(L"^^FF5040This card " + std::wstring(twice.begin(), twice.end()) +
                             L" and could never hold; it is not added.");
        m_ruleLabel->Update(kCastleEditorLabelLayoutSeconds);
        return;
    }
    auto rule = std::make_shared<CCastleRule>();
    // The card starts as not satisfied, so the evaluation below plays the correct sound for it if
    // it already holds, and none if it does not.
    rule->Init(m_newRelationAB, m_newRelationBC, m_newA, m_newB, m_newC, false);
    rule->SetPosition(kNewCardPosition);
    attach_node(rule);
    m_rules.push_back(rule);
    ToggleRuleMode();
    CheckWinCondition();
}

void CCastleEditor::DeleteSelectedRule() {
    if (m_selectedRule < 0 || m_selectedRule >= int(m_rules.size())) return;
    // A copy of the pointer, not a reference into the list: it keeps the card alive past the erase
    // for the hover test and RemoveChild.
    const CastleRulePtr rule = m_rules[size_t(m_selectedRule)];
    m_rules.erase(m_rules.begin() + m_selectedRule);
    m_selectedRule = -1;
    m_dragging = false;
    // The card goes for good: its hover is left (sentence and highlights cleared) and it is
    // no longer a child.
    if (rule == m_hoveredRule)
        CCastleCore::UpdateRuleHover(m_rules, m_hoveredRule, CCastleCore::BoardItems(m_slots), *m_ruleLabel, kNowhere);
    RemoveChild(rule);
}

bool CCastleEditor::SaveLevel() {
    // The record is refilled before the checks because they read it, so after a refused save
    // m_data holds the refused board.
    m_data->items.clear();
    m_data->clues.clear();
    m_data->width = m_width;
    m_data->height = m_height;
    for (const CastleRulePtr& rule : m_rules) {
        auto record = std::make_shared<CCastleRuleData>();
        record->a = rule->GetA();
        record->b = rule->GetB();
        record->c = rule->GetC();
        record->relationAB = rule->GetRelationAB();
        record->relationBC = rule->GetRelationBC();
        // Fractions are cut toward zero: a card dragged to 412.8 is stored at 412.
        record->x = int(rule->GetPosition().x);
        record->y = int(rule->GetPosition().y);
        record->satisfied = false;
        m_data->clues.push_back(record);
    }
    for (const auto& column : m_slots) {
        for (const CastleSlotPtr& slot : column) {
            // Twelve of the 15 cells are places for an item; the others are passed over. So is an
            // empty place, which CheckFitsBoard then reports.
            if (!slot || !slot->item) continue;
            auto record = std::make_shared<CCastleItemData>();
            record->number = slot->item->number;
            record->type = slot->item->type;
            record->x = slot->column;
            record->y = slot->row;
            m_data->items.push_back(record);
        }
    }
    // The file must read back as saved: a level the reader would refuse (and replace by its
    // built-in level at the next save) is not written.
    std::string fault = m_data->CheckFitsBoard();
    if (fault.empty()) fault = m_data->CheckValues();
    if (fault.empty()) fault = m_data->CheckNotSolved();
    return SaveEditorLevel(m_saveButton, kCastleEditorName, m_data->GetPath(), m_keepFile, fault,
                           [this] { return m_data->Save(); });
}

// ---- board ---------------------------------------------------------------------------------

void CCastleEditor::SwapItems(const CastleSlotPtr& picked, const CastleSlotPtr& target) {
    // The pointer rests until the evaluation has run.
    m_finished = true;
    // When called from MouseDown the arguments refer to m_picked and m_target themselves.
    // CheckWinCondition resets m_picked, so it must not run before the swap is done with them.
    CCastleCore::SwapOnBoard(*this, m_items, picked, target);
}

void CCastleEditor::CheckWinCondition() {
    m_picked.reset();
    for (const CastleRulePtr& rule : m_rules) EvaluateRule(*rule);
    m_finished = false;
}

void CCastleEditor::EvaluateRule(CCastleRule& clue) {
    // Sounds mark a change, not a state: an unchanged clue is silent. The old flag is therefore
    // compared before SetSatisfied replaces it.
    const bool holds = CCastleCore::ClueHolds(m_slots, clue);
    if (clue.IsSatisfied() && !holds) PlayEffect(Sounds::kCastleEditorWrong);
    if (!clue.IsSatisfied() && holds) PlayEffect(Sounds::kCastleEditorCorrect);
    clue.SetSatisfied(holds);
}
