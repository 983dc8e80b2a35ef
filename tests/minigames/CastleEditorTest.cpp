// The castle level editor with fixed steps: making a card step by step (the end button in
// the wrong steps, an item clicked twice, relations in the wrong step, the shifted relation
// buttons), a new card evaluated at once, selecting, dragging and deleting a card (detached,
// its hover left), the save's order whatever the loaded order, no win, and the puzzle's
// pick-and-swap: the same clicks leave the editor's board as they leave the puzzle's.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "CastleTestSupport.h"
#include "core/Node.h"
#include "minigames/EditorButton.h"
#include "minigames/castle/CastleEditor.h"
#include "ui/Text.h"

namespace castleeditor {
namespace {

using castletest::ItemLine;
using castletest::RuleLine;
using Strings = std::vector<std::string>;

class ListeningEditor : public CCastleEditor {
public:
    using CCastleEditor::CCastleEditor;
    std::vector<std::string> sounds;

protected:
    void PlayEffect(const std::string& name) override { sounds.push_back(name); }
};

class CastleEditor : public castletest::CastleFolder {
protected:
    static std::shared_ptr<ListeningEditor> OpenEditor(int level) {
        auto editor = std::make_shared<ListeningEditor>(level);
        editor->SetEditorMode();
        testing::internal::CaptureStdout();
        editor->Init();
        testing::internal::GetCapturedStdout();
        return editor;
    }
    static glm::vec2 Cell(const CCastleEditor& editor, int column, int row) {
        return editor.GetSlot(column, row)->position;
    }
    static glm::vec2 Centre(const std::shared_ptr<Core::CNode>& button) { return button->GetPosition(); }
    static glm::vec2 Relation(int index) {
        return {50.0f + 120.0f * float(index), float(CCastleEditor::kRelationButtonY)};
    }
    static void Step(CCastleEditor& editor, float seconds) {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) editor.Update(1.0f / 60.0f);
    }
};

// Item numbers of the built-in level, by cell: reading order 0..11.
constexpr int kItemAt01 = 1;  // (0, 1)
constexpr int kItemAt11 = 2;  // (1, 1)
constexpr int kItemAt21 = 3;  // (2, 1)

// What a player sees of a castle board: each place's item number (-1 without one), where
// each item's picture stands and how opaque it is, in drawing order, the picked place (-1,
// -1 for none) and whether the pointer rests.
struct BoardView {
    std::vector<int> numbers;
    std::vector<int> drawingOrder;
    std::vector<glm::vec2> positions;
    std::vector<float> opacities;
    glm::ivec2 picked{-1, -1};
    bool resting = false;
    bool operator==(const BoardView&) const = default;
};

template <class Board>
BoardView ViewOf(const Board& board) {
    BoardView view;
    for (const CastleSlotPlace& place : kCastleSlotPlaces) {
        const CastleSlotPtr slot = board.GetSlot(place.column, place.row);
        view.numbers.push_back(slot && slot->item ? slot->item->number : -1);
    }
    for (const CastleItemPtr& item : board.GetItems()) {
        view.drawingOrder.push_back(item->number);
        view.positions.push_back(item->GetPosition());
        view.opacities.push_back(item->GetPicture()->GetOpacity());
    }
    if (const CastleSlotPtr& slot = board.GetPickedSlot()) view.picked = {slot->column, slot->row};
    view.resting = board.IsFinished();
    return view;
}

std::ostream& operator<<(std::ostream& out, const BoardView& view) {
    out << "places";
    for (const int n : view.numbers) out << ' ' << n;
    out << ", drawn";
    for (size_t i = 0; i < view.drawingOrder.size(); ++i)
        out << ' ' << view.drawingOrder[i] << '@' << view.positions[i].x << ',' << view.positions[i].y << '/'
            << view.opacities[i];
    return out << ", picked (" << view.picked.x << ", " << view.picked.y << ")" << (view.resting ? ", resting" : "");
}

}  // namespace

TEST_F(CastleEditor, ACardIsMadeStepByStepAndOnlyTheRightPressesCount) {
    auto editor = OpenEditor(7);  // no file: the built-in level with one card
    ASSERT_EQ(editor->GetRules().size(), 1u);
    enum Press { Begin, End, Item, Rel };
    struct Case {
        const char* what;
        Press press;
        glm::ivec2 arg;  // a cell, or the relation button index in x
        int step;
        bool ruleMode;
        size_t cards;
    };
    const Case cases[] = {
        {"end while arranging", End, {}, 0, false, 1},
        {"begin", Begin, {}, 0, true, 1},
        {"a relation in step 0", Rel, {1, 0}, 0, true, 1},
        {"end in step 0", End, {}, 0, true, 1},
        {"item A", Item, {0, 1}, 1, true, 1},
        {"an item clicked again in step 1", Item, {1, 1}, 1, true, 1},
        {"end in step 1", End, {}, 1, true, 1},
        {"relation button 6 is relation 7", Rel, {6, 0}, 2, true, 1},
        {"end in step 2", End, {}, 2, true, 1},
        {"item B", Item, {1, 1}, 3, true, 1},
        {"relation button 5 is relation 5", Rel, {5, 0}, 4, true, 1},
        {"end in step 4", End, {}, 4, true, 1},
        {"item C", Item, {2, 1}, 5, true, 1},
        {"end in step 5 adds the card", End, {}, 0, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        switch (c.press) {
            case Begin:
                editor->MouseDown(Centre(editor->GetBeginButton()));
                break;
            case End:
                editor->MouseDown(Centre(editor->GetEndButton()));
                break;
            case Item:
                editor->MouseDown(Cell(*editor, c.arg.x, c.arg.y));
                break;
            case Rel:
                editor->MouseDown(Relation(c.arg.x));
                break;
        }
        EXPECT_EQ(editor->GetStep(), c.step);
        EXPECT_EQ(editor->IsRuleMode(), c.ruleMode);
        EXPECT_EQ(editor->GetRules().size(), c.cards);
        if (c.press == Item && c.step == 1) {
            EXPECT_EQ(editor->GetNewA(), kItemAt01) << "recorded once";
        }
    }
    const CCastleRule& card = *editor->GetRules().back();
    EXPECT_EQ(card.GetA(), kItemAt01);
    EXPECT_EQ(card.GetB(), kItemAt11);
    EXPECT_EQ(card.GetC(), kItemAt21);
    EXPECT_EQ(card.GetRelationAB(), 7);
    EXPECT_EQ(card.GetRelationBC(), 5);
    EXPECT_EQ(card.GetPosition(), glm::vec2(100.0f, 100.0f));
    EXPECT_EQ(card.GetParent().get(), static_cast<Core::CNode*>(editor.get()));
    // The picks are gone with the card made.
    EXPECT_EQ(editor->GetNewA(), -1);
    EXPECT_EQ(editor->GetNewRelationAB(), -1);
    EXPECT_EQ(editor->GetBeginButton()->GetScale(), glm::vec2(1.0f, 1.0f));
}

TEST_F(CastleEditor, ANewCardThatHoldsSoundsAndShowsItsTickAtOnce) {
    auto editor = OpenEditor(7);
    editor->sounds.clear();
    // Item 2 stands directly right of item 1: relation 0 holds for a two-item card.
    editor->MouseDown(Centre(editor->GetBeginButton()));
    EXPECT_EQ(editor->GetBeginButton()->GetScale(), glm::vec2(1.2f, 1.2f));
    editor->MouseDown(Cell(*editor, 0, 1));
    editor->MouseDown(Relation(0));
    editor->MouseDown(Cell(*editor, 1, 1));
    editor->MouseDown(Centre(editor->GetEndButton()));
    ASSERT_EQ(editor->GetRules().size(), 2u);
    const CCastleRule& card = *editor->GetRules()[1];
    EXPECT_EQ(card.GetC(), -1);
    EXPECT_EQ(card.GetRelationBC(), -1);
    EXPECT_TRUE(card.IsSatisfied());
    EXPECT_TRUE(card.GetTick()->IsVisible());
    EXPECT_EQ(editor->sounds, Strings{"MG_CA_Correct"});
}

TEST_F(CastleEditor, ACardIsSelectedDraggedAndDeleted) {
    auto editor = OpenEditor(7);
    const CastleRulePtr card = editor->GetRules()[0];
    // The begin button drops a selection: delete then does nothing.
    editor->MouseDown(OnCard(*card));
    EXPECT_EQ(editor->GetSelectedRule(), 0);
    EXPECT_TRUE(editor->IsDragging());
    editor->MouseUp(OnCard(*card));
    editor->MouseDown(Centre(editor->GetBeginButton()));
    EXPECT_EQ(editor->GetSelectedRule(), -1);
    editor->MouseDown(Centre(editor->GetDeleteButton()));
    EXPECT_EQ(editor->GetRules().size(), 1u);
    editor->MouseDown(Centre(editor->GetBeginButton()));
    ASSERT_FALSE(editor->IsRuleMode());

    // The card follows the pointer (the origin taken off) until the release.
    editor->SetOrigin({10.0f, 20.0f});
    editor->MouseDown(OnCard(*card));
    editor->MouseMove({700.7f, 650.2f});
    EXPECT_EQ(card->GetPosition(), glm::vec2(690.7f, 630.2f));
    editor->MouseUp({700.7f, 650.2f});
    EXPECT_FALSE(editor->IsDragging());
    editor->MouseMove({900.0f, 300.0f});
    EXPECT_EQ(card->GetPosition(), glm::vec2(690.7f, 630.2f)) << "released: it stays";
    // The pointer on it: it is the hovered card, its sentence shown.
    editor->MouseMove(OnCard(*card));
    EXPECT_EQ(editor->GetHoveredRule(), card);
    EXPECT_FALSE(editor->GetRuleLabel()->GetText().empty());

    editor->MouseDown(OnCard(*card));
    editor->MouseUp(OnCard(*card));
    editor->MouseDown(Centre(editor->GetDeleteButton()));
    EXPECT_TRUE(editor->GetRules().empty());
    EXPECT_EQ(editor->GetSelectedRule(), -1);
    EXPECT_EQ(card->GetParent(), nullptr) << "the deleted card stays a child";
    EXPECT_EQ(editor->GetHoveredRule(), nullptr) << "the deleted card stays hovered";
    EXPECT_TRUE(editor->GetRuleLabel()->GetText().empty());
    // Without a selection the delete button does nothing.
    editor->MouseDown(Centre(editor->GetDeleteButton()));
    EXPECT_TRUE(editor->GetRules().empty());
}

TEST_F(CastleEditor, TheSaveListsItemsColumnByColumnAndCardsWhereTheyStand) {
    // The items in reverse reading order in the file, and one card.
    std::vector<ItemLine> items = castletest::ReadingOrder(2);
    std::reverse(items.begin(), items.end());
    items[0].type = 1;  // a characters-only slot keeps its kind
    WriteLevel(3, items, {{4, 0, 9, 8, -1, 1200, 300}});
    auto editor = OpenEditor(3);
    const CastleRulePtr card = editor->GetRules()[0];
    editor->MouseDown(OnCard(*card));
    editor->MouseMove({1000.9f, 480.6f});
    editor->MouseUp({1000.9f, 480.6f});
    ASSERT_TRUE(editor->SaveLevel());

    const CCastleData saved(3);
    std::vector<glm::ivec2> cells;
    for (const auto& item : saved.items) cells.push_back({item->x, item->y});
    const std::vector<glm::ivec2> columnByColumn = {{0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2},
                                                    {1, 3}, {1, 4}, {2, 1}, {2, 2}, {2, 3}, {2, 4}};
    EXPECT_EQ(cells, columnByColumn);
    for (const auto& item : saved.items) {
        const auto& slot = editor->GetSlot(item->x, item->y);
        EXPECT_EQ(item->number, slot->item->number);
        EXPECT_EQ(item->type, slot->item->type);
    }
    ASSERT_EQ(saved.clues.size(), 1u);
    const CCastleRuleData& clue = *saved.clues[0];
    EXPECT_EQ(clue.x, 1000);
    EXPECT_EQ(clue.y, 480);
    EXPECT_EQ(std::vector<int>({clue.relationAB, clue.relationBC, clue.a, clue.b, clue.c}),
              std::vector<int>({4, 0, 9, 8, -1}));
}

TEST_F(CastleEditor, ArrangingIsSilentAndSolvingDoesNotWin) {
    // The built-in level: moving item 9 above item 8 makes its only card hold.
    auto editor = OpenEditor(7);
    editor->sounds.clear();
    editor->MouseDown(Cell(*editor, 2, 3));
    EXPECT_EQ(editor->GetPickedSlot(), editor->GetSlot(2, 3));
    editor->MouseDown(Cell(*editor, 1, 2));
    EXPECT_TRUE(editor->IsFinished()) << "the pointer rests during the swap";
    Step(*editor, 0.3f);
    EXPECT_EQ(editor->GetSlot(1, 2)->item->number, 9);
    EXPECT_TRUE(editor->GetRules()[0]->IsSatisfied());
    EXPECT_EQ(editor->sounds, Strings{"MG_CA_Correct"}) << "no pick-up, put-down or swap sounds";
    EXPECT_EQ(editor->GetOutcomeState(), CMiniGameCore::Running);
    EXPECT_FALSE(editor->IsFinished());
}

TEST_F(CastleEditor, TwelveCardsAreSavedAndReadBackAThirteenthIsRefusedAndNothingWritten) {
    std::vector<RuleLine> cards;
    for (int i = 0; i < CCastleData::kMaxClues; ++i)
        cards.push_back({i % 9, 0, i % 12, (i + 1) % 12, -1, 300 + i, 40 * i});
    WriteLevel(3, castletest::ReadingOrder(2), cards);
    auto editor = OpenEditor(3);
    ASSERT_EQ(editor->GetRules().size(), cards.size());
    ASSERT_TRUE(editor->SaveLevel());
    EXPECT_FALSE(ShowsSaveFailure(editor->GetSaveButton()));
    testing::internal::CaptureStdout();
    const CCastleData saved(3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the reader takes what the editor wrote";
    ASSERT_EQ(saved.clues.size(), cards.size());
    for (size_t i = 0; i < cards.size(); ++i) {
        const CCastleRuleData& clue = *saved.clues[i];
        EXPECT_EQ(std::vector<int>({clue.relationAB, clue.a, clue.b, clue.c, clue.x, clue.y}),
                  std::vector<int>({cards[i].ab, cards[i].a, cards[i].b, cards[i].c, cards[i].x, cards[i].y}));
    }

    // A thirteenth card, made by the buttons: the save is refused in red and the file stays.
    const std::string path = "Data/MinigameLevels/Castle_3";
    std::ifstream before(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(before)), {});
    editor->MouseDown(Centre(editor->GetBeginButton()));
    editor->MouseDown(Cell(*editor, 0, 1));
    editor->MouseDown(Relation(0));
    editor->MouseDown(Cell(*editor, 1, 1));
    editor->MouseDown(Centre(editor->GetEndButton()));
    ASSERT_EQ(editor->GetRules().size(), cards.size() + 1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(editor->SaveLevel());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ShowsSaveFailure(editor->GetSaveButton()));
    EXPECT_NE(log.find("Castle_3 is not saved: 13 clues"), std::string::npos) << log;
    std::ifstream after(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), bytes);
}

TEST_F(CastleEditor, ThePuzzleAndTheEditorArrangeTheBoardAlikeUnderTheSameClicks) {
    // (1, 0) takes characters only (item 0), (0, 1) objects only (item 8), the rest both. The
    // one card (10 directly below 11) holds at no point, so the puzzle is not won on the way
    // (the editor never is).
    WriteLevel(1,
               {{1, 0, 1, 0},
                {0, 8, 0, 1},
                {2, 9, 1, 1},
                {2, 1, 2, 1},
                {2, 2, 0, 2},
                {2, 3, 1, 2},
                {2, 4, 2, 2},
                {2, 5, 0, 3},
                {2, 6, 1, 3},
                {2, 7, 2, 3},
                {2, 10, 1, 4},
                {2, 11, 2, 4}},
               {{4, 0, 11, 10, -1, 1100, 100}});
    auto puzzle = Open(1);
    auto editor = OpenEditor(1);
    ASSERT_EQ(ViewOf(*editor), ViewOf(*puzzle)) << "opened alike";
    constexpr glm::ivec2 kBackdrop{-1, -1};
    struct Case {
        const char* what;
        glm::ivec2 cell;  // the press, on that cell's item or on the backdrop
        float seconds;    // then this long of frames
    };
    const Case cases[] = {
        {"the backdrop with nothing picked", kBackdrop, 0.0f},
        {"object 8 picked", {0, 1}, 0.0f},
        {"the backdrop keeps the pick", kBackdrop, 0.0f},
        {"character 1 refused by the objects' place", {2, 1}, 0.0f},
        {"object 9 swapped with 8", {1, 1}, 0.1f},
        {"a press while the items glide", {1, 0}, 0.15f},
        {"character 0 picked", {1, 0}, 0.0f},
        {"and put down", {1, 0}, 0.0f},
        {"character 1 picked", {2, 1}, 0.0f},
        {"character 0 swapped with it", {1, 0}, 0.25f},
        {"object 11 picked", {2, 4}, 0.0f},
        {"character 1 refuses to leave the characters' place for it", {1, 0}, 0.0f},
        {"object 10 swapped with 11", {1, 4}, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const glm::vec2 point = c.cell == kBackdrop ? glm::vec2(60.0f, 720.0f) : At(*puzzle, c.cell.x, c.cell.y);
        ASSERT_EQ(point, c.cell == kBackdrop ? point : Cell(*editor, c.cell.x, c.cell.y));
        puzzle->MouseDown(point);
        editor->MouseDown(point);
        EXPECT_EQ(ViewOf(*editor), ViewOf(*puzzle));
        Run(*puzzle, c.seconds);
        Step(*editor, c.seconds);
        EXPECT_EQ(ViewOf(*editor), ViewOf(*puzzle));
    }
    // The clicks did move the items: object 10 and character 0 left their places.
    EXPECT_EQ(CCastleCore::FindItemCell(puzzle->GetSlots(), 10), glm::ivec2(2, 4));
    EXPECT_EQ(CCastleCore::FindItemCell(puzzle->GetSlots(), 0), glm::ivec2(2, 1));
    EXPECT_EQ(puzzle->GetOutcomeState(), CMiniGameCore::Running);
}

TEST_F(CastleEditor, ACardThatNamesOneItemTwiceIsRefusedAndTheClueLineSaysWhy) {
    struct Case {
        const char* what;
        std::vector<glm::ivec2> items;  // cells clicked for A, B (and C)
        int twice;                      // the item named twice
    };
    const Case cases[] = {
        {"A and B the same", {{0, 1}, {0, 1}}, kItemAt01},
        {"B and C the same", {{0, 1}, {1, 1}, {1, 1}}, kItemAt11},
        {"A and C the same", {{2, 1}, {1, 1}, {2, 1}}, kItemAt21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto editor = OpenEditor(7);
        const size_t cards = editor->GetRules().size();
        editor->MouseDown(Centre(editor->GetBeginButton()));
        for (size_t i = 0; i < c.items.size(); ++i) {
            editor->MouseDown(Cell(*editor, c.items[i].x, c.items[i].y));
            if (i + 1 < c.items.size()) editor->MouseDown(Relation(0));
        }
        ASSERT_EQ(editor->GetStep(), c.items.size() == 2 ? 3 : 5);
        testing::internal::CaptureStdout();
        editor->MouseDown(Centre(editor->GetEndButton()));
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(editor->GetRules().size(), cards) << "the card was added";
        EXPECT_FALSE(editor->IsRuleMode());
        const std::string twice = "names item " + std::to_string(c.twice) + " twice";
        EXPECT_NE(log.find("Castle editor: the card " + twice + "; it is not added"), std::string::npos) << log;
        const std::wstring line = editor->GetRuleLabel()->GetText();
        EXPECT_NE(line.find(L"This card " + std::wstring(twice.begin(), twice.end()) + L" and could never hold"),
                  std::wstring::npos);
    }
    // A card of three different items is made.
    auto editor = OpenEditor(7);
    editor->MouseDown(Centre(editor->GetBeginButton()));
    editor->MouseDown(Cell(*editor, 0, 1));
    editor->MouseDown(Relation(0));
    editor->MouseDown(Cell(*editor, 1, 1));
    editor->MouseDown(Relation(0));
    editor->MouseDown(Cell(*editor, 2, 1));
    editor->MouseDown(Centre(editor->GetEndButton()));
    EXPECT_EQ(editor->GetRules().size(), 2u);
}

}  // namespace castleeditor
