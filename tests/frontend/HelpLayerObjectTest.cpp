// The paged help on a small layer of its own, driven through the layer controller in fixed
// steps: the arrows wrap by "maxpages" and are ignored during a turn, "ShowPage" places the
// layer and reads its number as atoi does (kept within the seven pages), a press beside the
// book closes the help to its parent group and every press is taken, missing pieces are
// reported and left out. A test demonstration built from the shared steps cycles on a hidden
// page while the help is open, pauses while it is closed, and restarts with its cover.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "frontend/FrontendFactories.h"
#include "frontend/HelpLayerObject.h"
#include "frontend/help/HelpAnimation.h"
#include "ui/Button.h"
#include "ui/ButtonTestSupport.h"
#include "ui/ControlFactory.h"
#include "ui/UiTestSupport.h"

namespace helplayerobject {
namespace {

constexpr float kStep = 1.0f / 32.0f;
// A result may come up to two passes after its moment (an action that finishes leaves its
// worker, and its follow-up runs, at the next pass).
constexpr float kSlack = 2.5f * kStep;

// A demonstration as the six classes build one: a cursor that moves, presses and releases in
// a cycle of T = 2 s, then the restart chain. It records when Play runs.
class TestDemo : public Core::CControl {
public:
    static constexpr float kCycle = 2.0f;
    static inline std::vector<float>* playTimes = nullptr;
    static inline std::vector<float>* coverAtPlay = nullptr;
    static inline const float* clock = nullptr;

    TestDemo(const std::string& name, Core::XmlNode* xml) : CControl(name, xml) {}
    void InitFromXml(const std::shared_ptr<TestDemo>& self, Core::XmlNode* xml) {
        HelpDemo::InitHelpAnimation(self, xml);
    }
    void Update(float dt) override { HelpDemo::UpdateHelpAnimation(*this, m_Worker, dt); }

    virtual void SetUp() {
        cursor = GetChildUnchecked("cursor");
        cover = HelpDemo::CreateHelpCover(std::static_pointer_cast<Core::CNode>(shared_from_this()), {2.0f, 3.0f},
                                          {-5.0f, 0.0f});
        Play();
    }
    virtual void Play() {
        if (playTimes && clock) playTimes->push_back(*clock);
        if (coverAtPlay) coverAtPlay->push_back(cover->GetOpacity());
        cursor->SetPosition({0.0f, 0.0f});
        cursor->SetScale({1.0f, 1.0f});
        m_Worker.AddParallelAction(HelpDemo::MakeCursorMove(cursor, 1.0f, {0.0f, 0.0f}, {100.0f, 0.0f}))
            ->AddNext(HelpDemo::MakePressGesture(cursor))
            ->AddNext(HelpDemo::MakeReleaseGesture(cursor));
        m_Worker.AddParallelAction(MakeWaitAction(kCycle))->AddNext(DoExecute([this] { Restart(); }));
    }
    void Restart() {
        HelpDemo::RestartHelpDemo(m_Worker, cover, [this] { Play(); });
    }

    std::shared_ptr<Core::CControl> cursor;
    std::shared_ptr<Core::CNode> cover;
    CActionWorker m_Worker;
};

std::string Page(int i, const std::string& inner = "") {
    return "<EmptyNode name=\"p" + std::to_string(i) + "\"><Objects><Sprite name=\"text\"><texture id=\"bt_over\"/>" +
           "</Sprite>" + inner + "</Objects></EmptyNode>";
}

// Book 400 x 200 at the layer's origin; the right arrow at (340, 150) and the left one,
// mirrored, reaching from x 20 to 60; the demonstration on page 3.
std::string HelpLayers(const std::string& maxpages, const std::vector<int>& pages, bool arrows = true,
                       bool timer = true) {
    std::string objects =
        R"(<Sprite name="book"><scale x="10" y="10"/><texture id="bt_normal" htt="Texture"/></Sprite>)";
    for (int i : pages) {
        std::string inner;
        if (i == 3)
            inner =
                R"(<HelpAnimation_Test name="demo"><Objects><Sprite name="cursor"><texture id="bt_down"/></Sprite></Objects></HelpAnimation_Test>)";
        if (i == 5 && timer) inner = R"(<EmptyNode name="HelpTimerPanel"/>)";
        objects += Page(i, inner);
    }
    std::string buttons;
    if (arrows)
        buttons =
            R"(<LeftBtn name="LeftBtn"><position x="60" y="150"/><states normal="bt_normal" down="bt_down"/></LeftBtn>
                 <RightBtn name="RightBtn"><position x="340" y="150"/><states normal="bt_normal" down="bt_down"/></RightBtn>)";
    return R"(<Layers>
      <Layer name="below_layer" group="main_menu_group" renderOrder="1"><Objects>
        <Button name="below_button"><scale x="48" y="54"/><states normal="bt_normal" down="bt_down"/></Button>
      </Objects></Layer>
      <Layer name="help_layer" group="help_group" renderOrder="5"><Objects>
        <HelpLayerObject name="help" maxpages=")" +
           maxpages + R"("><Objects>)" + objects + "</Objects>" + buttons +
           R"(</HelpLayerObject></Objects></Layer></Layers>)";
}

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::ButtonImages::Get();
        uitest::EnsureWhiteHole();
        Core::RegisterControlFactories();
        RegisterFrontendControlFactories();
        HelpDemo::RegisterHelpAnimation<TestDemo>("HelpAnimation_Test");
        Reset();
        dir_ = TestPaths::MakeTempFolder("help");
        std::filesystem::create_directories(dir_);
        TestDemo::playTimes = &plays_;
        TestDemo::coverAtPlay = &coverAtPlay_;
        TestDemo::clock = &clock_;
    }
    void TearDown() override {
        TestDemo::playTimes = nullptr;
        TestDemo::coverAtPlay = nullptr;
        TestDemo::clock = nullptr;
        Reset();
        std::filesystem::remove_all(dir_);
    }
    static void Reset() {
        LayersController::ClearLayers();
        g_Transitions.clear();
        Core::ClearLayerRegistry();
    }

    // Loads the layers, shows the menu stand-in and opens the help over it as a script does.
    void Open(const std::string& layers) {
        const std::string path = (dir_ / "layers.xml").string();
        std::ofstream(path) << layers;
        ASSERT_TRUE(Core::LoadLayers(path));
        help_ = Core::GetLayer("help_layer")->GetChildAs<HelpLayerObject>("help");
        ASSERT_NE(help_, nullptr);
        push_layer("below_layer");
        push_layer("help_layer");
        Help("SetParentGroup", "main_menu_group");
        Help("ShowPage", "0");
    }
    void Help(const std::string& command, const std::string& text = "") { post_message(Message(command, text)); }
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds - kStep / 2; t += kStep) {
            LayersController::Update(kStep);
            clock_ += kStep;
        }
    }
    // Press and release through the layer controller, at layout points.
    static void Click(glm::ivec2 p) {
        LayersController::DispatchMouseMove(p);
        LayersController::DispatchMouseDown(p, 1);
        LayersController::DispatchMouseUp(p, 1);
    }
    std::vector<int> Shown() const {
        std::vector<int> shown;
        for (int i = 0; i < HelpLayerObject::kPageCount; ++i) {
            const auto& page = help_->GetPage(i);
            if (page && page->IsVisible()) shown.push_back(i);
        }
        return shown;
    }

    std::filesystem::path dir_;
    std::shared_ptr<HelpLayerObject> help_;
    std::vector<float> plays_;
    std::vector<float> coverAtPlay_;
    float clock_ = 0.0f;
};

const std::vector<int> kAllPages{0, 1, 2, 3, 4, 5, 6};
// Layout points once "ShowPage" has put the layer's corner at (410, 150).
constexpr glm::ivec2 kRightArrow{410 + 360, 150 + 160};
constexpr glm::ivec2 kLeftArrow{410 + 40, 150 + 160};
constexpr glm::ivec2 kOnTheBook{410 + 200, 150 + 60};
constexpr glm::ivec2 kBesideTheBook{1500, 900};

TEST_F(HelpTest, BuiltWithPageZeroShownAndTheRestHiddenAndDisabled) {
    Open(HelpLayers("6", kAllPages));
    EXPECT_EQ(help_->GetGeometry(), nullptr);
    EXPECT_EQ(help_->GetCurrentPage(), 0);
    EXPECT_EQ(help_->GetLastPage(), 6);
    EXPECT_EQ(Shown(), std::vector<int>{0});
    for (int i = 1; i < 7; ++i) EXPECT_FALSE(help_->GetPage(i)->GetEnable()) << i;
    EXPECT_TRUE(help_->GetPage(0)->GetEnable());
    EXPECT_FALSE(help_->GetPage(5)->GetControl("HelpTimerPanel")->GetEnable());
    ASSERT_TRUE(help_->GetLeftButton() && help_->GetRightButton());
    EXPECT_EQ(help_->GetLeftButton()->GetScale(), glm::vec2(-1.0f, 1.0f));
    EXPECT_EQ(help_->GetRightButton()->GetScale(), glm::vec2(1.0f, 1.0f));
    // "ShowPage" put the layer's top-left corner at (410, 150).
    const glm::vec4 corner = Core::GetLayer("help_layer")->GetWorldMatrix() * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(corner.x, 410.0f);
    EXPECT_FLOAT_EQ(corner.y, 150.0f);
}

struct ArrowCase {
    const char* name;
    const char* maxpages;
    const char* showPage;
    const char* presses;     // R right, L left
    std::vector<int> pages;  // the current page after each press
};

class HelpArrows : public HelpTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(HelpArrows, TurnAndWrapByTheLastPage) {
    const ArrowCase& c = GetParam();
    Open(HelpLayers(c.maxpages, kAllPages));
    Help("ShowPage", c.showPage);
    std::vector<int> pages;
    for (const char* p = c.presses; *p; ++p) {
        Help(*p == 'R' ? "RightBtn" : "LeftBtn");
        Run(0.3f);
        pages.push_back(help_->GetCurrentPage());
        EXPECT_EQ(Shown(), std::vector<int>{help_->GetCurrentPage()});
    }
    EXPECT_EQ(pages, c.pages);
}

INSTANTIATE_TEST_SUITE_P(Cases, HelpArrows,
                         ::testing::Values(ArrowCase{"SixRightWraps", "6", "5", "RRR", {6, 0, 1}},
                                           ArrowCase{"SixLeftWraps", "6", "1", "LLL", {0, 6, 5}},
                                           ArrowCase{"ThreeCyclesFour", "3", "0", "RRRRLL", {1, 2, 3, 0, 3, 2}},
                                           // "ShowPage" reaches beyond the arrows; the right arrow then wraps to 0.
                                           ArrowCase{"ShowPageBeyondTheArrows", "3", "5", "R", {0}},
                                           ArrowCase{"LeftFromBeyondTheArrows", "3", "5", "L", {4}},
                                           // Above the seven pages "maxpages" is kept at the last one.
                                           ArrowCase{"MaxpagesClampedToSix", "9", "6", "RL", {0, 6}},
                                           ArrowCase{"OnePage", "0", "0", "RL", {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ShowPageCase {
    const char* text;
    int page;
};

class HelpShowPage : public HelpTest, public ::testing::WithParamInterface<ShowPageCase> {};

TEST_P(HelpShowPage, ReadsTheNumberAsAtoiDoesWithinTheSevenPages) {
    Open(HelpLayers("6", kAllPages));
    Help("ShowPage", "4");
    Help("ShowPage", GetParam().text);
    EXPECT_EQ(help_->GetCurrentPage(), GetParam().page);
    EXPECT_EQ(Shown(), std::vector<int>{GetParam().page});
    EXPECT_FLOAT_EQ(help_->GetPage(GetParam().page)->GetOpacity(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Texts, HelpShowPage,
                         ::testing::Values(ShowPageCase{"3", 3}, ShowPageCase{"2abc", 2}, ShowPageCase{"abc", 0},
                                           ShowPageCase{"", 0}, ShowPageCase{" 6", 6}, ShowPageCase{"12", 6},
                                           ShowPageCase{"-2", 0}, ShowPageCase{"99999999999", 6}));

TEST_F(HelpTest, ATurnCrossFadesAndIgnoresASecondPress) {
    Open(HelpLayers("6", kAllPages));
    Help("RightBtn");
    EXPECT_TRUE(help_->IsBusy());
    Run(0.125f);
    // Half way: both pages shown, at half opacity.
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1}));
    EXPECT_NEAR(help_->GetPage(0)->GetOpacity(), 0.5f, 0.05f);
    EXPECT_NEAR(help_->GetPage(1)->GetOpacity(), 0.5f, 0.05f);
    Help("RightBtn");
    Help("LeftBtn");
    EXPECT_EQ(help_->GetCurrentPage(), 1);
    Run(0.125f + kSlack);
    EXPECT_FALSE(help_->IsBusy());
    EXPECT_EQ(Shown(), std::vector<int>{1});
    EXPECT_FALSE(help_->GetPage(0)->GetEnable());
    EXPECT_FLOAT_EQ(help_->GetPage(1)->GetOpacity(), 1.0f);
    // Once the turn is over the arrows answer again.
    Help("RightBtn");
    EXPECT_EQ(help_->GetCurrentPage(), 2);
}

TEST_F(HelpTest, ShowPageDuringATurnStopsIt) {
    // Closed in the middle of a turn and opened again: page 0 must not go on fading out.
    Open(HelpLayers("6", kAllPages));
    Help("RightBtn");
    Run(0.1f);
    Help("ShowPage", "0");
    Run(0.5f);
    EXPECT_EQ(Shown(), std::vector<int>{0});
    EXPECT_FLOAT_EQ(help_->GetPage(0)->GetOpacity(), 1.0f);
    EXPECT_FALSE(help_->IsBusy());
}

TEST_F(HelpTest, ArrowClicksTurnAndAPressBesideTheBookCloses) {
    Open(HelpLayers("6", kAllPages));
    auto below = Core::GetLayer("below_layer")->GetChildAs<Core::CButton>("below_button");
    ASSERT_NE(below, nullptr);
    Click(kRightArrow);
    EXPECT_EQ(help_->GetCurrentPage(), 1);
    Run(0.3f);
    Click(kLeftArrow);
    EXPECT_EQ(help_->GetCurrentPage(), 0);
    Run(0.3f);
    // On the book: taken, nothing closes, nothing below is pressed.
    Click(kOnTheBook);
    EXPECT_TRUE(g_Transitions.empty());
    EXPECT_NE(below->GetState(), Core::CButton::Down);
    // Beside it: taken as well (the button below, which covers the screen, stays up), and the
    // help closes to the parent group, popping itself.
    LayersController::DispatchMouseDown(kBesideTheBook, 1);
    EXPECT_FALSE(below->IsPressed());
    ASSERT_EQ(g_Transitions.size(), 1u);
    EXPECT_EQ(g_Transitions[0]->from, "help_group");
    EXPECT_EQ(g_Transitions[0]->to, "main_menu_group");
    EXPECT_TRUE(g_Transitions[0]->popFrom);
    Run(0.1f);
    EXPECT_FALSE(LayersController::HasLayer("help_layer"));
}

TEST_F(HelpTest, ClosingReturnsToTheGroupLastGivenOrToTheMenu) {
    Open(HelpLayers("6", kAllPages));
    Help("SetParentGroup", "options_group");
    Help("SetParentLayer", "options_layer");
    EXPECT_EQ(help_->GetParentLayer(), "options_layer");
    Help("HelpLayerCloseBtn");
    ASSERT_EQ(g_Transitions.size(), 1u);
    EXPECT_EQ(g_Transitions[0]->to, "options_group");
    g_Transitions.clear();
    Help("SetParentGroup", "");
    help_->Close();
    ASSERT_EQ(g_Transitions.size(), 1u);
    EXPECT_EQ(g_Transitions[0]->to, "main_menu_group");
}

TEST_F(HelpTest, DisabledItTakesNoPressAndStopsItsPages) {
    Open(HelpLayers("6", kAllPages));
    help_->SetEnable(false);
    EXPECT_FALSE(help_->MouseDown(kBesideTheBook, 1));
    EXPECT_TRUE(g_Transitions.empty());
    const size_t plays = plays_.size();
    const glm::vec2 cursor = help_->GetPage(3)->GetControl("demo")->GetControl("cursor")->GetPosition();
    Run(3.0f);
    EXPECT_EQ(plays_.size(), plays);
    EXPECT_EQ(help_->GetPage(3)->GetControl("demo")->GetControl("cursor")->GetPosition(), cursor);
}

TEST_F(HelpTest, MissingPagesArrowsAndTimerAreReportedAndLeftOut) {
    ::testing::internal::CaptureStdout();
    Open(HelpLayers("6", {0, 1, 3, 4, 5, 6}, false, false));
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("no page p2"), std::string::npos) << log;
    EXPECT_NE(log.find("no arrow LeftBtn"), std::string::npos) << log;
    EXPECT_NE(log.find("no arrow RightBtn"), std::string::npos) << log;
    EXPECT_NE(log.find("no HelpTimerPanel on page p5"), std::string::npos) << log;
    EXPECT_EQ(help_->GetPage(2), nullptr);
    // Turning onto the missing page shows nothing and still takes the turn's time.
    Help("ShowPage", "1");
    Help("RightBtn");
    EXPECT_EQ(help_->GetCurrentPage(), 2);
    Run(0.3f);
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(help_->IsBusy());
    Help("RightBtn");
    Run(0.3f);
    EXPECT_EQ(Shown(), std::vector<int>{3});
    // A press still closes beside the book.
    LayersController::DispatchMouseDown(kBesideTheBook, 1);
    EXPECT_EQ(g_Transitions.size(), 1u);
}

TEST_F(HelpTest, ADemonstrationCyclesOnAHiddenPageAndPausesWhileTheHelpIsClosed) {
    Open(HelpLayers("6", kAllPages));
    auto demo = std::dynamic_pointer_cast<TestDemo>(help_->GetPage(3)->GetControl("demo"));
    ASSERT_NE(demo, nullptr);
    ASSERT_EQ(plays_.size(), 1u);  // during the set-up
    // The cover: the last child, transparent, tinted, never hit, at its scale and place.
    ASSERT_FALSE(demo->GetChildren().empty());
    EXPECT_EQ(demo->GetChildren().back(), demo->cover);
    EXPECT_FLOAT_EQ(demo->cover->GetOpacity(), 0.0f);
    ASSERT_NE(demo->cover->GetGeometry(), nullptr);
    EXPECT_EQ(demo->cover->GetGeometry()->GetColor() & 0x00FFFFFFu, 0x00101723u);
    EXPECT_EQ(demo->cover->GetGeometry()->GetHitTestType(), Core::HTT::None);
    EXPECT_EQ(demo->cover->GetScale(), glm::vec2(2.0f, 3.0f));
    EXPECT_EQ(demo->cover->GetPosition(), glm::vec2(-5.0f, 0.0f));
    EXPECT_EQ(demo->GetGeometry(), nullptr);

    // Page 3 is hidden, yet the demonstration runs: Play every T + 0.5 s, the cover fully dark
    // at each Play after the first and clear again half a second later.
    EXPECT_FALSE(help_->GetPage(3)->IsVisible());
    Run(1.0f);
    EXPECT_NEAR(demo->cursor->GetPosition().x, 100.0f, 0.01f);
    Run(1.5f - kSlack);
    ASSERT_EQ(plays_.size(), 1u);
    Run(2 * kSlack);
    ASSERT_EQ(plays_.size(), 2u);
    EXPECT_NEAR(plays_[1], 2.5f, kSlack);
    EXPECT_FLOAT_EQ(coverAtPlay_[0], 0.0f);
    EXPECT_FLOAT_EQ(coverAtPlay_[1], 1.0f);
    EXPECT_LT(demo->cursor->GetPosition().x, 5.0f) << "Play did not put the cursor back";
    Run(0.5f);
    EXPECT_FLOAT_EQ(demo->cover->GetOpacity(), 0.0f) << "the cover stayed dark: was the worker cleared?";
    EXPECT_GT(demo->cursor->GetPosition().x, 20.0f) << "the second cycle does not run under the cover";
    Run(2.5f);
    ASSERT_EQ(plays_.size(), 3u);
    EXPECT_NEAR(plays_[2] - plays_[1], 2.5f, kSlack);
    EXPECT_FLOAT_EQ(coverAtPlay_[2], 1.0f);

    // Closed (popped), the help and its demonstration stand still.
    help_->Close();
    Run(0.2f);
    ASSERT_FALSE(LayersController::HasLayer("help_layer"));
    const glm::vec2 cursor = demo->cursor->GetPosition();
    const size_t plays = plays_.size();
    Run(6.0f);
    EXPECT_EQ(plays_.size(), plays);
    EXPECT_EQ(demo->cursor->GetPosition(), cursor);
    // Opened again on page 3, it goes on where it stood.
    push_layer("help_layer");
    Help("ShowPage", "3");
    EXPECT_EQ(demo->cursor->GetPosition(), cursor);
    Run(3.0f);
    EXPECT_EQ(plays_.size(), plays + 1);
}

TEST_F(HelpTest, TheGesturesScaleTheCursorLinearly) {
    auto cursor = Core::CreateNode();
    CActionWorker worker;
    worker.AddParallelAction(HelpDemo::MakePressGesture(cursor))->AddNext(HelpDemo::MakeReleaseGesture(cursor));
    worker.UpdateActions(0.075f);
    EXPECT_NEAR(cursor->GetScale().x, 0.9f, 1e-5f);  // linear: half way at half time
    worker.UpdateActions(0.075f);
    EXPECT_EQ(cursor->GetScale(), glm::vec2(0.8f, 0.8f));
    worker.UpdateActions(0.125f);  // the release starts in this pass
    EXPECT_NEAR(cursor->GetScale().y, 0.9f, 1e-5f);
    worker.UpdateActions(0.125f);
    EXPECT_EQ(cursor->GetScale(), glm::vec2(1.0f, 1.0f));
}

TEST_F(HelpTest, ADemonstrationWithoutANameIsNotBuilt) {
    uitest::Xml xml(R"(<HelpAnimation_Test><Objects><Sprite name="cursor"/></Objects></HelpAnimation_Test>)");
    ::testing::internal::CaptureStdout();
    auto demo = Core::CreateControl("HelpAnimation_Test", xml.root());
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(demo, nullptr);
    EXPECT_NE(log.find("No attribute \"name\""), std::string::npos) << log;
    EXPECT_TRUE(plays_.empty());
}

}  // namespace

}  // namespace helplayerobject
