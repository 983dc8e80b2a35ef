// The tutorial bubble: the side chosen for a point, the panel's place for each side, board
// following through the settings' board view, the Show and Hide sequence with its state,
// sound and messages, presses (refused while disabled or hidden) and the arrow's pulse.

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ButtonTestSupport.h"
#include "UiTestSupport.h"
#include "app/Setting.h"
#include "core/MinigameComponent.h"
#include "ui/ControlFactory.h"
#include "ui/TutorialTip.h"

namespace {

using Core::CTutorialTip;
using uitest::ButtonFixture;
using uitest::Xml;
using MessageList = std::vector<std::pair<std::string, std::string>>;

TEST(TutorialTipPlacement, TheSideForAPoint) {
    struct Case {
        glm::vec2 point;
        Core::TutorialTipAlign align;
        Core::TutorialTipSide side;
    };
    // Under TUA_Auto a low point gets the panel above it and a high one below; between those bands
    // x decides. The one-sided alignments ignore the point: (500, 800) is above for TUA_Auto but
    // below for TUA_Bottom. In the two either-or alignments, the negative coordinate is what
    // selects right or below.
    const Case cases[] = {
        {{500, 800}, Core::TUA_Auto, Core::SideAbove},
        {{500, 100}, Core::TUA_Auto, Core::SideBelow},
        {{800, 300}, Core::TUA_Auto, Core::SideLeft},
        {{100, 300}, Core::TUA_Auto, Core::SideRight},
        {{500, 300}, Core::TUA_Auto, Core::SideRight},
        {{500, 340}, Core::TUA_Auto, Core::SideRight},  // 340 is not above 340
        {{500, 300}, Core::TUA_Left, Core::SideLeft},
        {{500, 300}, Core::TUA_Right, Core::SideRight},
        {{500, 300}, Core::TUA_Top, Core::SideAbove},
        {{500, 800}, Core::TUA_Bottom, Core::SideBelow},
        {{10, 10}, Core::TUA_LeftOrRight, Core::SideLeft},
        {{-5, 10}, Core::TUA_LeftOrRight, Core::SideRight},
        {{1900, 1070}, Core::TUA_TopOrBottom, Core::SideAbove},
        {{10, -1}, Core::TUA_TopOrBottom, Core::SideBelow},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Core::SideForAlign(c.align, c.point), c.side)
            << c.point.x << "," << c.point.y << " align " << c.align;

    const std::pair<const char*, Core::TutorialTipAlign> names[] = {
        {"TUA_Auto", Core::TUA_Auto},
        {"TUA_Left", Core::TUA_Left},
        {"TUA_Right", Core::TUA_Right},
        {"TUA_Top", Core::TUA_Top},
        {"TUA_Bottom", Core::TUA_Bottom},
        {"TUA_LeftOrRight", Core::TUA_LeftOrRight},
        {"TUA_TopOrBottom", Core::TUA_TopOrBottom},
        {"tua_left", Core::TUA_Auto},
        {"Left", Core::TUA_Auto},
    };
    // Names must match in full and in letter case; other text falls back to TUA_Auto without an
    // error.
    for (const auto& [name, align] : names) EXPECT_EQ(Core::ParseTutorialTipAlign(name), align) << name;
}

// t is the point's share of the screen along the panel's edge, in percent, held within 20..80. The
// panel's centre is the point minus t percent of the back's size plus half of that size, so the
// arrow meets the panel at a fraction t of its edge and never close to a corner.
TEST(TutorialTipPlacement, ThePanelForEachSideWithItsLimitsAndWholeNumbers) {
    const glm::vec2 arrow{20, 30};
    const glm::vec2 back{200, 100};
    struct Case {
        Core::TutorialTipSide side;
        glm::vec2 point;
        glm::vec2 panel;
    };
    // For SideAbove at x = 1920, t is 100 held at 80, so x = 1920 - 160 + 100 = 1860 and y = 700 -
    // 25 - 50 - 7 = 618. In the last case y = 0.5 + 82 = 82.5 is cut to 82, and x = 100 - 40 + 100
    // = 160 because t is raised from about 5 to 20.
    const Case cases[] = {
        // Middle height: t = 50, the panel's centre level with the point.
        {Core::SideLeft, {960, 540}, {960 - 20 - 100 - 7, 540}},
        {Core::SideRight, {960, 540}, {960 + 20 + 100 + 7, 540}},
        // y 100: t held at 20, the centre 0.3 x bh below the point.
        {Core::SideRight, {300, 100}, {427, 130}},
        // y 1000: t held at 80.
        {Core::SideLeft, {900, 1000}, {773, 970}},
        {Core::SideBelow, {960, 300}, {1060 - 100, 300 + 15 + 10 + 50 + 7}},
        {Core::SideAbove, {1920, 700}, {1920 - 160 + 100, 700 - 25 - 50 - 7}},
        // y 333: t = 30.83..., 333 - 30.83 + 50 = 352.17 cut to 352.
        {Core::SideRight, {0, 333}, {127, 352}},
        {Core::SideBelow, {100, 0.5f}, {160, 82}},
    };
    for (const Case& c : cases) {
        // The position depends only on these arguments, so later tests call the same function for
        // their expected panels. Whole-number results are what let EXPECT_EQ compare vectors
        // exactly.
        const glm::vec2 panel = Core::TutorialPanelPosition(c.side, c.point, arrow, back);
        EXPECT_EQ(panel, c.panel) << "side " << c.side << " point " << c.point.x << "," << c.point.y << " got "
                                  << panel.x << "," << panel.y;
    }
}

// A 40 x 20 back image and a 40 x 20 arrow from the texture list.
constexpr const char* kTip = R"(<TutorialTip name="bubble"><states back="bt_normal" arrow="bt_over"/></TutorialTip>)";

class TutorialTipTest : public ButtonFixture {
protected:
    // The tutorials and the board view live in the global settings. The view holds an x and y
    // offset followed by an x and y scale, so {0, 0, 1, 1} maps a board point onto itself.
    void SetUp() override {
        ButtonFixture::SetUp();
        Core::RegisterControlFactories();
        g_Setting().ClearCurrentTutorials();
        g_Setting().BoardView = {0.0f, 0.0f, 1.0f, 1.0f};
    }
    // The global settings are reset before the base fixture goes, so that neither a showing
    // tutorial nor a board view leaks into the next test.
    void TearDown() override {
        g_Setting().ClearCurrentTutorials();
        g_Setting().BoardView = {};
        ButtonFixture::TearDown();
    }
    static std::shared_ptr<CTutorialTip> Tip(const char* text = kTip) {
        Xml xml(text);
        return std::dynamic_pointer_cast<CTutorialTip>(Core::CreateControl("TutorialTip", xml.root()));
    }
    // Returns straight after Show with no Update, so the tip is placed but its fade-in has not
    // advanced. The id and the point are set first because Show uses them to place the tip and to
    // register it as showing.
    static std::shared_ptr<CTutorialTip> ShownAt(glm::vec2 point, const char* id = "Tutorial_1") {
        auto tip = Tip();
        tip->SetId(id);
        tip->SetPosX(point.x);
        tip->SetPosY(point.y);
        tip->Show();
        return tip;
    }
};

TEST_F(TutorialTipTest, ShowAndHideRunTheirStatesSoundAndMessages) {
    uitest::ClickSoundFolder sound("tutorial_appear");
    ASSERT_TRUE(sound.Ready());
    auto tip = Tip();
    ASSERT_TRUE(tip && tip->GetPanel());
    // While hidden, the panel is parked off screen at (-300, -300); hiding puts it back there.
    EXPECT_EQ(tip->GetPanel()->GetPosition(), glm::vec2(-300, -300));
    EXPECT_EQ(tip->GetArrowSize(), glm::vec2(40, 20));
    EXPECT_EQ(tip->GetBackSize(), glm::vec2(40, 20));
    EXPECT_FALSE(tip->IsShowed());

    tip->SetId("Tutorial_7");
    // The fractions are deliberate: the arrow is expected at (100, 800), so the point is cut to
    // whole numbers.
    tip->SetPosX(100.7f);
    tip->SetPosY(800.2f);
    tip->Show();
    EXPECT_EQ(tip->GetState(), 0);
    EXPECT_TRUE(g_Setting().IsTutorialShowing("Tutorial_7"));
    EXPECT_EQ(g_GameSound().CountPlayingSound("tutorial_appear"), 1);
    // (100, 800): above; the arrow turns by (3 + 1) x 90 degrees.
    EXPECT_EQ(tip->GetArrow()->GetPosition(), glm::vec2(100, 800));
    // SideAbove has the value 3, which gives a full turn; the angle is stored as 360, not reduced
    // to 0.
    EXPECT_FLOAT_EQ(tip->GetArrow()->GetRotation(), 360.0f);
    EXPECT_EQ(tip->GetPanel()->GetPosition(),
              Core::TutorialPanelPosition(Core::SideAbove, {100, 800}, {40, 20}, {40, 20}));
    // 0.25 s gives opacity 0.5, so the fade-in lasts 0.5 s. Another 0.3 s passes the end and is
    // held at 1.
    tip->Update(0.25f);
    EXPECT_NEAR(tip->GetPanel()->GetOpacity(), 0.5f, 1e-5f);
    EXPECT_EQ(tip->GetState(), 0);
    tip->Update(0.3f);
    EXPECT_FLOAT_EQ(tip->GetPanel()->GetOpacity(), 1.0f);
    // The test allows one more update after full opacity before it expects state 1; a step of zero
    // length is enough, since the change depends on the fade and not on further time.
    tip->Update(0.0f);
    EXPECT_EQ(tip->GetState(), 1);
    EXPECT_TRUE(Clicks().empty());

    // Hiding works in two stages. The settings entry and the arrow flag are cleared at once, but
    // the message, the state -1 and the return to the parked place come only when the fade has
    // finished.
    tip->ReceiveMessage(Message("Hide", ""));
    EXPECT_FALSE(g_Setting().IsTutorialShowing("Tutorial_7"));
    EXPECT_FALSE(tip->IsArrowShown());
    // Six steps of 0.1 s outlast the 0.5 s fade, and the single recorded message shows that the
    // updates after its end do not post again.
    for (int i = 0; i < 6; ++i) tip->Update(0.1f);
    EXPECT_EQ(Clicks(), (MessageList{{"OnHideTutorial", "Tutorial_7"}}));
    EXPECT_EQ(tip->GetState(), -1);
    EXPECT_FLOAT_EQ(tip->GetPanel()->GetOpacity(), 0.0f);
    EXPECT_EQ(tip->GetPanel()->GetPosition(), glm::vec2(-300, -300));

    // "Hide" on a hidden tip still fades and posts.
    tip->ReceiveMessage(Message("Hide", ""));
    for (int i = 0; i < 6; ++i) tip->Update(0.1f);
    EXPECT_EQ(Clicks().size(), 2u);
}

TEST_F(TutorialTipTest, APressOnTheShownPanelPostsAndHiddenOrDisabledTipsRefuseIt) {
    auto tip = Tip();
    const glm::ivec2 farAway{-300, -300};  // over the hidden panel, off screen
    // The press falls exactly where the parked panel is, so a hit test on the panel's area alone
    // would accept it; the tip also has to check that it is shown.
    EXPECT_FALSE(tip->MouseDown(farAway, 0)) << "a hidden tip must not swallow presses";
    tip = ShownAt({960, 700});
    const glm::vec2 panel = tip->GetPanel()->GetPosition();
    const glm::ivec2 onPanel{static_cast<int>(panel.x), static_cast<int>(panel.y)};
    EXPECT_FALSE(tip->MouseDown({5, 5}, 0));
    // No Update has run since Show, so a press is accepted while the panel is still at the start
    // of its fade-in.
    EXPECT_TRUE(tip->MouseDown(onPanel, 0));
    EXPECT_EQ(Clicks(), (MessageList{{"TutorialDown", "Tutorial_1"}}));

    // "Disable" drops the opacity at once and makes the tip refuse moves as well as presses,
    // though the panel keeps its place. "Enable" brings it back without another Show.
    tip->ReceiveMessage(Message("Disable", ""));
    EXPECT_FLOAT_EQ(tip->GetPanel()->GetOpacity(), 0.0f);
    EXPECT_FALSE(tip->MouseDown(onPanel, 0));
    EXPECT_FALSE(tip->MouseMove(onPanel));
    tip->ReceiveMessage(Message("Enable", ""));
    EXPECT_TRUE(tip->MouseDown(onPanel, 0));
    // One press before "Disable" and one after "Enable" were posted; the refused one between them
    // left no message.
    EXPECT_EQ(Clicks().size(), 2u);
}

TEST_F(TutorialTipTest, AButtonOnThePanelTakesItsOwnClick) {
    // A 40 x 20 button whose top left corner is the panel's centre, over a quarter of the back.
    auto tip = Tip(R"(<TutorialTip name="bubble"><states back="bt_normal" arrow="bt_over"/><Objects>
    <Button name="more" htt="Geometry"><states normal="bt_normal" over="bt_over" down="bt_down"/><sound id=""/></Button>
    </Objects></TutorialTip>)");
    tip->SetId("Tutorial_1");
    tip->SetPosX(960);
    tip->SetPosY(700);
    tip->Show();
    tip->Update(0.6f);
    const glm::vec2 panel = tip->GetPanel()->GetPosition();
    // The button covers (0, 0) to (40, 20) from the panel's centre and the back covers 20 and 10
    // to each side, so +10, +5 lies on both and -10, -5 on the back alone.
    const glm::ivec2 onButton{static_cast<int>(panel.x) + 10, static_cast<int>(panel.y) + 5};
    const glm::ivec2 backOnly{static_cast<int>(panel.x) - 10, static_cast<int>(panel.y) - 5};
    // The pointer moves onto the button before the press, as it would in use, so the button has
    // its hover state when MouseDown arrives.
    tip->MouseMove(onButton);
    // True here means that a child took the press. The tip must offer the press to its children
    // first and post TutorialDown only when they leave it.
    EXPECT_TRUE(tip->MouseDown(onButton, 0));
    tip->MouseUp(onButton, 0);
    EXPECT_EQ(Clicks(), (MessageList{{"more", "press"}})) << "the button's click, not the bubble's";
    tip->MouseMove(backOnly);
    EXPECT_TRUE(tip->MouseDown(backOnly, 0));
    tip->MouseUp(backOnly, 0);
    EXPECT_EQ(Clicks(), (MessageList{{"more", "press"}, {"TutorialDown", "Tutorial_1"}}));
}

// The light stops at 0.8, not at full opacity, and 0.3 s is enough for the way up as well as down.
// MouseMove reports the pointer as taken over the panel and as free beside it.
TEST_F(TutorialTipTest, ThePointerOverThePanelLightsTheCrossBack) {
    auto tip = ShownAt({960, 700});
    const glm::vec2 panel = tip->GetPanel()->GetPosition();
    EXPECT_TRUE(tip->MouseMove({static_cast<int>(panel.x), static_cast<int>(panel.y)}));
    EXPECT_TRUE(tip->IsHovered());
    for (int i = 0; i < 3; ++i) tip->Update(0.1f);
    EXPECT_FLOAT_EQ(tip->GetCrossBack()->GetOpacity(), 0.8f);
    EXPECT_FALSE(tip->MouseMove({5, 5}));
    for (int i = 0; i < 3; ++i) tip->Update(0.1f);
    EXPECT_FLOAT_EQ(tip->GetCrossBack()->GetOpacity(), 0.0f);
}

TEST_F(TutorialTipTest, TheArrowPulsesBetweenAThirdAndFull) {
    auto hidden = Tip();
    hidden->Update(1.0f);
    EXPECT_FLOAT_EQ(hidden->GetArrow()->GetOpacity(), 0.0f) << "no arrow before the first Show";

    auto tip = ShownAt({960, 700});
    std::vector<float> seen;
    for (int i = 0; i < 40; ++i) {
        tip->Update(0.05f);
        seen.push_back(tip->GetArrow()->GetOpacity());
    }
    // The first 12 samples, 0.6 s, are skipped because the arrow is still appearing and would
    // spoil the minimum. The 28 that remain cover 1.4 s, long enough for the pulse to touch both
    // limits.
    const auto [low, high] = std::minmax_element(seen.begin() + 12, seen.end());
    EXPECT_FLOAT_EQ(*high, 1.0f);
    EXPECT_FLOAT_EQ(*low, 0.3f);
    // Without the arrow the tip stays at its point and the arrow is hidden.
    auto noArrow = Tip();
    // Without the arrow, no side is applied: the panel's place is the point itself, with no offset
    // for the arrow or the gap.
    noArrow->SetIsArrow(false);
    noArrow->SetPosX(400);
    noArrow->SetPosY(300);
    noArrow->Show();
    EXPECT_EQ(noArrow->GetPanel()->GetPosition(), glm::vec2(400, 300));
    EXPECT_FALSE(noArrow->GetArrow()->IsVisible());
}

TEST_F(TutorialTipTest, BoardFollowingMapsThePointThroughTheBoardViewInsideTheScreen) {
    struct Case {
        const char* id;
        glm::vec2 boardPoint;
        std::array<float, 4> view;
        glm::vec2 arrowAt;
        Core::TutorialTipSide side;
    };
    // A board point maps to point x scale + offset: (100, 50) gives (100 x 2 + 200, 50 x 2 + 100)
    // = (400, 200). The result is then held within 40..1880 across, and the side follows from the
    // mapped point, not the board point: y = 180 chooses below, 200 does not. The id "Tutorial_2"
    // overrides this choice with the left side.
    const Case cases[] = {
        {"Tutorial_1", {100, 50}, {200, 100, 2, 2}, {400, 200}, Core::SideRight},  // 200 is not below 200
        {"Tutorial_1", {100, 40}, {200, 100, 2, 2}, {400, 180}, Core::SideBelow},
        {"Tutorial_1", {2000, 900}, {0, 0, 1, 1}, {1880, 900}, Core::SideAbove},  // held 40 inside
        {"Tutorial_1", {-50, -60}, {0, 0, 1, 1}, {40, 40}, Core::SideBelow},
        {"Tutorial_2", {100, 50}, {200, 100, 2, 2}, {400, 200}, Core::SideLeft},  // always left
    };
    for (const Case& c : cases) {
        g_Setting().BoardView = c.view;
        auto tip = Tip();
        tip->SetId(c.id);
        // Only with this switch on is the position read as a board point; it has to be set before
        // Show, which does the mapping.
        tip->SetDinamicPos(true);
        tip->SetPosX(c.boardPoint.x);
        tip->SetPosY(c.boardPoint.y);
        tip->Show();
        EXPECT_EQ(tip->GetArrow()->GetPosition(), c.arrowAt) << c.id << " " << c.boardPoint.x;
        EXPECT_EQ(tip->GetPanel()->GetPosition(), Core::TutorialPanelPosition(c.side, c.arrowAt, {40, 20}, {40, 20}))
            << c.id << " " << c.boardPoint.x;
        EXPECT_FLOAT_EQ(tip->GetArrow()->GetRotation(), static_cast<float>((c.side + 1) * 90));
        // The board scrolls: the script asks again.
        g_Setting().BoardView[0] += 10.0f;
        // Changing the view does not move the tip by itself. This call maps the stored board point
        // again: the first case goes from 400 to 410, while the point at 2000 would map to 2010
        // and remains held at 1880.
        tip->UpdateBoardPos();
        const float x = c.boardPoint.x * c.view[2] + c.view[0] + 10.0f;
        EXPECT_FLOAT_EQ(tip->GetArrow()->GetPosition().x, std::clamp(x, 40.0f, 1880.0f));
    }
}

TEST_F(TutorialTipTest, ScriptSettersAndTheSpecialIds) {
    auto tip = Tip();
    tip->SetId("Tutorial_4x");
    tip->SetPosY(10);
    // The id is compared as a whole, so "Tutorial_4x" leaves the y of 10 in force. Later the id is
    // set first and Change4Y called after it, which moves the arrow to y = 99.
    tip->Change4Y(99);
    tip->SetPosX(500);
    tip->SetAlign("TUA_Right");
    tip->Show();
    EXPECT_EQ(tip->GetArrow()->GetPosition(), glm::vec2(500, 10)) << "only \"Tutorial_4\" takes Change4Y";
    tip->SetId("Tutorial_4");
    tip->Change4Y(99);
    tip->Show();
    EXPECT_EQ(tip->GetArrow()->GetPosition(), glm::vec2(500, 99));
    EXPECT_EQ(tip->GetPanel()->GetPosition(),
              Core::TutorialPanelPosition(Core::SideRight, {500, 99}, {40, 20}, {40, 20}));

    // The point and the alignment survive a change of id, so the expected place is still worked
    // out from (500, 99) and the right side; this id then shifts the panel 220 to the left.
    tip->SetId("Tutorial_8");
    tip->Show();
    EXPECT_EQ(tip->GetPanel()->GetPosition(),
              Core::TutorialPanelPosition(Core::SideRight, {500, 99}, {40, 20}, {40, 20}) - glm::vec2(220, 0));
    // The showed flag is a plain switch for scripts: the two setters change it directly, with no
    // Update between them and the check.
    tip->SetDontShowed();
    EXPECT_FALSE(tip->IsShowed());
    tip->SetShowed();
    EXPECT_TRUE(tip->IsShowed());

    // Without "states" the tip loads without a panel and does nothing.
    auto bare = Tip(R"(<TutorialTip name="bare"/>)");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->GetPanel(), nullptr);
    // Show, Update, a press and "Hide" all have to tolerate the null panel; the final Update also
    // covers a fade-out requested without anything to fade.
    bare->Show();
    bare->Update(1.0f);
    EXPECT_FALSE(bare->MouseDown({0, 0}, 0));
    bare->ReceiveMessage(Message("Hide", ""));
    bare->Update(0.1f);
}

}  // namespace
