// The raft-builder level editor with fixed steps: the id rule (gaps, a full list), new points
// at (0, 0), tying and untying in both orders, the same point chosen twice, a tie with a
// target refused, deleting a knot (its id gone from every link, the ropes made again),
// dragging without a clamp, a press on a button never picking, and the save's order and
// truncation.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "LockRaftTestSupport.h"
#include "core/Node.h"
#include "minigames/EditorButton.h"
#include "minigames/raftbuilder/RaftBuilderEditor.h"

namespace raftbuildereditor {
namespace {

using Strings = std::vector<std::string>;

// Drives the raft level editor by pointer presses alone and checks both its state and the file it
// saves. A test writes a level, opens the editor on it, presses buttons or points, then looks at
// the knots, targets, links and ropes, or saves and reads the file back through CWireData. The add
// and delete buttons act on points normally and on ties in link mode, so the mode set earlier
// decides what a press means. This subclass stores the name of each effect in a list, which lets a
// test compare the sounds in order.
class ListeningEditor : public CRaftBuilderEditor {
public:
    using CRaftBuilderEditor::CRaftBuilderEditor;
    std::vector<std::string> sounds;

protected:
    void PlayEffect(const std::string& name) override { sounds.push_back(name); }
};

// Three knots in a row (ids 0, 1, 2; 1 tied to 0), a target between 0 and 1 and one below.
constexpr const char* kLevel =
    "<Level>"
    "<Item id=\"2\" type=\"1\" posX=\"900\" posY=\"500\"/>"
    "<Item id=\"0\" type=\"0\" posX=\"450\" posY=\"500\"/>"
    "<Item id=\"0\" type=\"1\" posX=\"300\" posY=\"500\"/>"
    "<Item id=\"1\" type=\"1\" posX=\"600\" posY=\"500\"><0/></Item>"
    "<Item id=\"1\" type=\"0\" posX=\"700\" posY=\"650\"/>"
    "</Level>";

class RaftEditor : public lockrafttest::PuzzleFolder {
protected:
    // The editor mode is set before Init, and whatever Init prints goes to log, replacing the text
    // of the last opening. GoogleTest allows one stdout capture at a time, so a test must not call
    // this while its own capture is running.
    std::shared_ptr<ListeningEditor> OpenEditor(int level) {
        auto editor = std::make_shared<ListeningEditor>(level);
        editor->SetEditorMode();
        testing::internal::CaptureStdout();
        editor->Init();
        log = testing::internal::GetCapturedStdout();
        return editor;
    }
    // Presses 20 right of and 10 below the button's position, so that the point falls inside it.
    // No release follows.
    static void Press(CRaftBuilderEditor& editor, const std::shared_ptr<Core::CNode>& button) {
        editor.MouseDown(button->GetPosition() + glm::vec2(20.0f, 10.0f));
    }
    // Sends the press only. Outside link mode this starts a drag, so the test has to send the
    // release itself before it goes on.
    static void Choose(CRaftBuilderEditor& editor, const WirePointPtr& point) {
        editor.MouseDown(point->GetPosition());
    }
    // Returns null when no knot has the id, which is how a test sees that a knot is gone. Targets
    // are not searched, although they may carry the same id.
    static WirePointPtr Knot(const CRaftBuilderEditor& editor, int id) {
        for (const auto& knot : editor.GetKnots())
            if (knot->id == id) return knot;
        return nullptr;
    }
};

// Makes bare points with nothing set but the id, which is enough for FreeId.
std::vector<WirePointPtr> WithIds(std::initializer_list<int> ids) {
    std::vector<WirePointPtr> points;
    for (int id : ids) {
        points.push_back(std::make_shared<CWirePoint>());
        points.back()->id = id;
    }
    return points;
}

}  // namespace

TEST_F(RaftEditor, ANewPointTakesTheSmallestFreeIdOfItsList) {
    struct Case {
        std::vector<WirePointPtr> points;
        int id;
    };
    // All 30 ids, 0 to 29, listed from the highest down, so the search cannot lean on the order.
    // With none free the answer is -1.
    std::vector<WirePointPtr> full;
    for (int id = 29; id >= 0; --id) full.push_back(WithIds({id})[0]);
    for (const Case& c : {Case{{}, 0}, Case{WithIds({0, 1, 3}), 2}, Case{WithIds({3, 1, 0, 2}), 4},
                          Case{WithIds({1, 2}), 0}, Case{full, -1}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(CRaftBuilderEditor::FreeId(c.points), c.id);
    }
    // A target and a knot may share an id: each list counts alone.
    WriteFile("RaftBuilder_1", kLevel);
    auto editor = OpenEditor(1);
    // The plus button adds a target and the add button a knot. The file holds targets 0 and 1 and
    // knots 0 to 2, hence the new ids 2 and 3.
    Press(*editor, editor->GetPlusButton());
    Press(*editor, editor->GetAddButton());
    EXPECT_EQ(editor->GetTargets().back()->id, 2);
    EXPECT_EQ(editor->GetKnots().back()->id, 3);
    EXPECT_EQ(editor->GetTargets().back()->GetPosition(), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(editor->GetKnots().back()->GetPosition(), glm::vec2(0.0f, 0.0f));
}

TEST_F(RaftEditor, TiesGoIntoTheFirstPointsLinksAndUntieInEitherOrder) {
    WriteFile("RaftBuilder_1", kLevel);
    auto editor = OpenEditor(1);
    ASSERT_EQ(editor->GetLines().size(), 1u);
    const WirePointPtr k0 = Knot(*editor, 0), k1 = Knot(*editor, 1), k2 = Knot(*editor, 2);
    // From here until the end of the test the add button ties the two chosen points and the delete
    // button unties them; the half-clear button is the visible sign of the mode.
    Press(*editor, editor->GetEditorButton());
    ASSERT_TRUE(editor->IsLinkMode());
    EXPECT_FLOAT_EQ(editor->GetEditorButton()->GetOpacity(), 0.5f);

    // The same point twice clears the choice.
    Choose(*editor, k2);
    Choose(*editor, k2);
    EXPECT_EQ(editor->GetLinkFirst(), nullptr);
    EXPECT_EQ(editor->GetLinkSecond(), nullptr);

    Choose(*editor, k2);
    Choose(*editor, k0);
    Press(*editor, editor->GetAddButton());
    EXPECT_EQ(k2->links, std::vector<int>{0});
    EXPECT_TRUE(k0->links.empty()) << "only the first point keeps the tie";
    ASSERT_EQ(editor->GetLines().size(), 2u);
    // The new rope comes after the one from the file, and its end1 is the point chosen first, the
    // one that stores the tie.
    EXPECT_EQ(editor->GetLines()[1]->end1, k2);
    EXPECT_EQ(editor->GetLinkFirst(), nullptr);

    // Untied with the points in the other order.
    Choose(*editor, k0);
    Choose(*editor, k2);
    // The tie is stored in k2, but k0 was chosen first this time, so untying has to look in the
    // links of both points.
    Press(*editor, editor->GetDeleteButton());
    EXPECT_TRUE(k2->links.empty());
    ASSERT_EQ(editor->GetLines().size(), 1u);
    EXPECT_EQ(editor->GetLines()[0]->end1, k1) << "the file's rope stays";
    EXPECT_EQ(editor->GetLines()[0]->end2, k0);
    EXPECT_EQ(k1->links, std::vector<int>{0});

    // A target cannot be tied: the game would make a rope without an end.
    const WirePointPtr target = editor->GetTargets()[1];
    Choose(*editor, k2);
    Choose(*editor, target);
    EXPECT_EQ(editor->GetLinkSecond(), target);
    testing::internal::CaptureStdout();
    Press(*editor, editor->GetAddButton());
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(k2->links.empty());
    EXPECT_TRUE(target->links.empty());
    EXPECT_EQ(editor->GetLines().size(), 1u);
    // A refused tie clears the choice as well, so the next press starts a new pair.
    EXPECT_EQ(editor->GetLinkFirst(), nullptr);
}

TEST_F(RaftEditor, DeletingAKnotDropsItsIdFromEveryLinkAndRemakesTheRopes) {
    WriteFile("RaftBuilder_1", kLevel);
    auto editor = OpenEditor(1);
    const WirePointPtr k0 = Knot(*editor, 0), k1 = Knot(*editor, 1), k2 = Knot(*editor, 2);
    // Writing the links directly makes no rope. The two ties show up only when the ropes are made
    // again after the deletion.
    k2->links = {1, 0};  // tied to both, as a file may hold
    Choose(*editor, k0);
    // The release ends the drag but keeps the knot picked, and the delete button works on that
    // picked knot.
    editor->MouseUp(k0->GetPosition());
    Press(*editor, editor->GetDeleteButton());
    EXPECT_EQ(Knot(*editor, 0), nullptr);
    // The test's own pointer keeps the knot alive after the deletion, so its parent can still be
    // read: it has left the scene as well as the list.
    EXPECT_EQ(k0->GetParent(), nullptr);
    EXPECT_TRUE(k1->links.empty());
    EXPECT_EQ(k2->links, std::vector<int>{1});
    // There was one rope before the deletion, too, from 1 to 0, so the count alone proves nothing;
    // the ends show that this is the rope from 2 to 1.
    ASSERT_EQ(editor->GetLines().size(), 1u);
    EXPECT_EQ(editor->GetLines()[0]->end1, k2);
    EXPECT_EQ(editor->GetLines()[0]->end2, k1);
    ASSERT_TRUE(editor->SaveLevel());
    for (const auto& item : CWireData(1).items)
        for (int link : item->links) EXPECT_NE(link, 0) << "a tie to the deleted knot was saved";
    // A target picked is not a knot: delete leaves it.
    Choose(*editor, editor->GetTargets()[0]);
    editor->MouseUp({});
    Press(*editor, editor->GetDeleteButton());
    EXPECT_EQ(editor->GetTargets().size(), 2u);
    // Delete leaves the target in place but still drops the selection.
    EXPECT_EQ(editor->GetSelectedPoint(), nullptr);
}

TEST_F(RaftEditor, APointIsDraggedAnywhereAndAButtonPressNeverPicks) {
    WriteFile("RaftBuilder_1", kLevel);
    auto editor = OpenEditor(1);
    const WirePointPtr k2 = Knot(*editor, 2);
    editor->MouseDown(k2->GetPosition() + glm::vec2(5.0f, 5.0f));
    EXPECT_EQ(editor->GetSelectedPoint(), k2);
    EXPECT_EQ(editor->sounds, Strings{"MG_RB_MouseDown"});
    editor->MouseMove({20.5f, -40.5f});
    // The press was 5 right of and 5 below the knot, and that offset is kept: 20.5 - 5 = 15.5 and
    // -40.5 - 5 = -45.5.
    EXPECT_EQ(k2->GetPosition(), glm::vec2(15.5f, -45.5f)) << "no clamp to the field";
    editor->MouseUp({20.5f, -40.5f});
    EXPECT_EQ(editor->sounds, (Strings{"MG_RB_MouseDown", "MG_RB_MouseUp"}));
    EXPECT_EQ(editor->GetSelectedPoint(), k2) << "stays picked after the release";

    // A knot under the plus button: the press adds a target and picks nothing.
    const glm::vec2 onButton = editor->GetPlusButton()->GetPosition() + glm::vec2(20.0f, 10.0f);
    // Pressing the exact position gives a zero offset, so the knot lands precisely on the button
    // point and the next press hits both.
    editor->MouseDown(k2->GetPosition());
    editor->MouseMove(onButton);
    editor->MouseUp(onButton);
    ASSERT_EQ(k2->GetPosition(), onButton);
    const size_t targets = editor->GetTargets().size();
    editor->MouseDown(onButton);
    EXPECT_EQ(editor->GetTargets().size(), targets + 1);
    // k2 was still picked from the drag before, so the button press also has to clear an old
    // selection, not just avoid making a new one.
    EXPECT_EQ(editor->GetSelectedPoint(), nullptr);
    EXPECT_FALSE(editor->IsDragging());
    EXPECT_EQ(editor->GetOutcomeState(), CMiniGameCore::Running);
}

TEST_F(RaftEditor, TheSaveListsKnotsBeforeTargetsWithTruncatedPositions) {
    WriteFile("RaftBuilder_1", kLevel);
    auto editor = OpenEditor(1);
    const WirePointPtr k1 = Knot(*editor, 1);
    editor->MouseDown(k1->GetPosition());
    // The knot goes from (600, 500) to (610.9, 499.1). The saved 610 shows that the fraction is
    // cut off, as rounding would give 611.
    editor->MouseMove(k1->GetPosition() + glm::vec2(10.9f, -0.9f));
    // The release point (0, 0) is far from the knot and must not move it; only MouseMove changes
    // the place.
    editor->MouseUp({});
    ASSERT_TRUE(editor->SaveLevel());
    struct Line {
        int id, type, x, y;
        std::vector<int> links;
    };
    // Knots keep the order of the file, 2, 0, 1, even though a target stood between them there;
    // the targets follow in their own order.
    const std::vector<Line> expected = {
        {2, 1, 900, 500, {}}, {0, 1, 300, 500, {}}, {1, 1, 610, 499, {0}}, {0, 0, 450, 500, {}}, {1, 0, 700, 650, {}}};
    const CWireData saved(1);
    ASSERT_EQ(saved.items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(saved.items[i]->id, expected[i].id);
        EXPECT_EQ(saved.items[i]->type, expected[i].type);
        EXPECT_EQ(saved.items[i]->posX, expected[i].x);
        EXPECT_EQ(saved.items[i]->posY, expected[i].y);
        EXPECT_EQ(saved.items[i]->links, expected[i].links);
    }
}

TEST_F(RaftEditor, AFullFieldIsSavedAndReadBackOnePastALimitIsRefusedAndNothingWritten) {
    // Every limit reached: 30 knots (ids 0 to 29) and 30 targets, knot 0 tied to all 29 others.
    std::string text = "<Level>";
    // The knots stand in six columns and five rows, 100 and 90 apart, so no two share a place and
    // a press on one can pick it out.
    for (int id = 0; id < CWireData::kMaxIds; ++id) {
        text += "<Item id=\"" + std::to_string(id) + "\" type=\"1\" posX=\"" + std::to_string(500 + 100 * (id % 6)) +
                "\" posY=\"" + std::to_string(200 + 90 * (id / 6)) + "\">";
        if (id == 0)
            for (int other = 1; other < CWireData::kMaxIds; ++other) text += "<" + std::to_string(other) + "/>";
        text += "</Item>";
    }
    for (int id = 0; id < CWireData::kMaxIds; ++id)
        text += "<Item id=\"" + std::to_string(id) + "\" type=\"0\" posX=\"" + std::to_string(100 + 30 * id) +
                "\" posY=\"900\"/>";
    WriteFile("RaftBuilder_1", text + "</Level>");
    auto editor = OpenEditor(1);
    ASSERT_EQ(editor->GetKnots().size(), size_t(CWireData::kMaxIds)) << log;
    ASSERT_EQ(editor->GetKnots()[0]->links.size(), size_t(CWireData::kMaxLinksPerKnot));
    ASSERT_TRUE(editor->SaveLevel());
    testing::internal::CaptureStdout();
    const CWireData saved(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the reader takes what the editor wrote";
    ASSERT_EQ(saved.items.size(), size_t(2 * CWireData::kMaxIds));
    // Knots are written first, so saved item i is knot i for the first 30 of the 60 items.
    for (size_t i = 0; i < editor->GetKnots().size(); ++i) {
        const CWirePoint& knot = *editor->GetKnots()[i];
        EXPECT_EQ(
            std::vector<int>({saved.items[i]->id, saved.items[i]->type, saved.items[i]->posX, saved.items[i]->posY}),
            std::vector<int>({knot.id, knot.type, int(knot.GetPosition().x), int(knot.GetPosition().y)}));
        EXPECT_EQ(saved.items[i]->links, knot.links);
    }
    std::ifstream before("Data/MinigameLevels/RaftBuilder_1", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(before)), {});
    // Opens the file anew on each call and compares every byte, so a refused save that had emptied
    // or partly written the file would be noticed.
    auto unchanged = [&] {
        std::ifstream after("Data/MinigameLevels/RaftBuilder_1", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(after)), {}) == bytes;
    };

    // A 31st knot has no id to take: the save is refused in red.
    Press(*editor, editor->GetAddButton());
    ASSERT_EQ(editor->GetKnots().back()->id, -1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(editor->SaveLevel());
    std::string refusal = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ShowsSaveFailure(editor->GetSaveButton()));
    // Items are counted from 0 in saving order. The 30 good knots are 0 to 29, so the new knot is
    // item 30, ahead of all the targets.
    EXPECT_NE(refusal.find("RaftBuilder_1 is not saved: item 30 \"id\" is -1"), std::string::npos) << refusal;
    EXPECT_TRUE(unchanged());

    // A 30th tie on knot 0.
    editor = OpenEditor(1);
    const WirePointPtr k0 = Knot(*editor, 0), k1 = Knot(*editor, 1);
    ASSERT_TRUE(k0 && k1) << log;
    Press(*editor, editor->GetEditorButton());
    Choose(*editor, k0);
    Choose(*editor, k1);
    Press(*editor, editor->GetAddButton());
    // Knot 0 was already tied to 1, yet the repeated tie is added to its links, which makes 29 + 1
    // = 30. The limit is enforced when saving, not when tying.
    ASSERT_EQ(k0->links.size(), size_t(CWireData::kMaxLinksPerKnot + 1));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(editor->SaveLevel());
    refusal = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ShowsSaveFailure(editor->GetSaveButton()));
    EXPECT_NE(refusal.find("is not saved: item 0 is tied 30 times"), std::string::npos) << refusal;
    EXPECT_TRUE(unchanged());
}

}  // namespace raftbuildereditor
