// The splash sequence read from its list file, in fixed time steps: the first screen at once
// plus its wait, cross-fades between the others, the last one never faded, time counted from
// the ready moment, clicks always consumed and skipping only where "skip" is exactly "true",
// one hand-over to "loading_group"; damaged lists hand over at once.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "TempFolder.h"
#include "core/Geometry.h"
#include "core/Layer.h"
#include "core/LayersController.h"
#include "core/MinigameComponent.h"
#include "core/TextureRegistry.h"
#include "frontend/FrontendFactories.h"
#include "frontend/SplashLayerObject.h"
#include "ui/ControlFactory.h"
#include "ui/Text.h"
#include "ui/UiTestSupport.h"

namespace splashlayerobject {
namespace {

constexpr float kStep = 1.0f / 64.0f;
// A result may come up to two frames after its moment (a finished action leaves its worker,
// and its follow-up runs, at the next pass).
constexpr float kSlack = 2.5f * kStep;

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        dir_ = TestPaths::MakeTempFolder("splash");
        std::filesystem::create_directories(dir_ / "data/splash");
        std::filesystem::current_path(dir_);
        RegisterFrontendControlFactories();
        g_Transitions.clear();
    }
    void TearDown() override {
        g_Transitions.clear();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }

    std::shared_ptr<SplashLayerObject> Make(const std::string& list, bool write = true) {
        if (write) std::ofstream(dir_ / "data/splash/splashdata.xml") << list;
        uitest::Xml xml(R"(<SplashLayerObject name="splash_object"/>)");
        auto splash =
            std::dynamic_pointer_cast<SplashLayerObject>(Core::CreateControl("SplashLayerObject", xml.root()));
        EXPECT_NE(splash, nullptr);
        return splash;
    }
    // Frames from now until `done` holds; the game time it took (a large value when never).
    float TimeUntil(SplashLayerObject& splash, const std::function<bool()>& done, float most = 10.0f) {
        float t = 0.0f;
        while (!done() && t < most) {
            splash.Update(kStep);
            t += kStep;
        }
        return done() ? t : 1e9f;
    }
    static bool HandedOver() {
        return g_Transitions.size() == 1 && g_Transitions[0]->from == "splash_group" &&
               g_Transitions[0]->to == "loading_group" && g_Transitions[0]->popFrom &&
               g_Transitions[0]->duration == 0.25f;
    }

    std::filesystem::path dir_;
    std::filesystem::path old_;
};

struct DamagedList {
    const char* name;
    const char* text;  // nullptr: no file at all
};

class SplashDamagedList : public SplashTest, public ::testing::WithParamInterface<DamagedList> {};

TEST_P(SplashDamagedList, HandsOverAtOnce) {
    const DamagedList c = GetParam();
    auto splash = Make(c.text ? c.text : "", c.text != nullptr);
    EXPECT_TRUE(splash->GetEntries().empty());
    EXPECT_TRUE(HandedOver());
    EXPECT_TRUE(splash->IsEnded());
    splash->Update(1.0f);
    EXPECT_TRUE(splash->MouseDown({0, 0}, 0));
    EXPECT_EQ(g_Transitions.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Lists, SplashDamagedList,
                         ::testing::Values(DamagedList{"Missing", nullptr},
                                           DamagedList{"NoScreen", "<!-- no screen -->"},
                                           DamagedList{"Malformed", "<Screen filename=\"a.jpg\""},
                                           DamagedList{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplashTest, OneScreenShowsAtOnceAndHandsOverAfterItsTime) {
    auto splash = Make(R"(<Screen filename="a.jpg" timeToShow="2" skip="false"/>)");
    ASSERT_EQ(splash->GetEntries().size(), 1u);
    const auto node = splash->GetEntries()[0].node;
    EXPECT_EQ(node->GetParent(), splash);
    EXPECT_FLOAT_EQ(node->GetOpacity(), 1.0f);
    EXPECT_FALSE(splash->IsReady());
    EXPECT_TRUE(g_Transitions.empty());

    const float ready = TimeUntil(*splash, [&] { return splash->IsReady(); });
    EXPECT_NEAR(ready, 0.5f, kSlack);
    const float over = TimeUntil(*splash, [&] { return !g_Transitions.empty(); });
    EXPECT_NEAR(ready + over, 2.5f, 2 * kSlack);
    EXPECT_TRUE(HandedOver());
    // The last screen is not faded out: it stays under the transition.
    EXPECT_FLOAT_EQ(node->GetOpacity(), 1.0f);
    // Nothing more happens, and no second hand-over.
    for (int i = 0; i < 100; ++i) splash->Update(kStep);
    EXPECT_TRUE(splash->MouseDown({5, 5}, 0));
    EXPECT_EQ(g_Transitions.size(), 1u);
    EXPECT_FLOAT_EQ(node->GetOpacity(), 1.0f);
}

// A hold time that is not a number froze the game on its screen: it holds 0 s as a missing one
// does, a negative one too, and one beyond a minute holds a minute.
TEST_F(SplashTest, HoldTimesOutOfRangeAreBounded) {
    struct Case {
        const char* value;
        float handOver;
    };
    for (const Case c : {Case{"nan", 0.5f}, Case{"-4", 0.5f}, Case{"1e30", 60.5f}}) {
        g_Transitions.clear();
        auto splash = Make(std::string(R"(<Screen filename="a.jpg" timeToShow=")") + c.value + R"("/>)");
        EXPECT_NEAR(TimeUntil(
                        *splash, [] { return !g_Transitions.empty(); }, 100.0f),
                    c.handOver, 2 * kSlack)
            << c.value;
    }
}

TEST_F(SplashTest, LaterScreensCrossFadeAndTimeCountsFromTheReadyMoment) {
    auto splash = Make(R"(
      <A filename="a.jpg" timeToShow="1" skip="true"/>
      <B filename="b.jpg" timeToShow="0" skip="true"/>
      <C filename="c.jpg" timeToShow="1" skip="false"/>
    )");
    ASSERT_EQ(splash->GetEntries().size(), 3u);
    const auto a = splash->GetEntries()[0].node;
    const auto b = splash->GetEntries()[1].node;
    const auto c = splash->GetEntries()[2].node;
    EXPECT_FLOAT_EQ(b->GetOpacity(), 0.0f);
    TimeUntil(*splash, [&] { return splash->GetIndex() == 1; });
    // Half-way through the cross-fade both pictures are at half opacity.
    TimeUntil(*splash, [&] { return a->GetOpacity() <= 0.5f; });
    EXPECT_NEAR(b->GetOpacity(), 0.5f, 2 * kStep);
    // A time of 0: the screen leaves in the very frame in which it became ready.
    TimeUntil(*splash, [&] { return splash->IsReady() || splash->GetIndex() == 2; });
    EXPECT_EQ(splash->GetIndex(), 2);
    EXPECT_FALSE(splash->IsReady());
    EXPECT_FLOAT_EQ(a->GetOpacity(), 0.0f);
    const float ready = TimeUntil(*splash, [&] { return splash->IsReady(); });
    EXPECT_NEAR(ready, 0.5f, kSlack);
    EXPECT_NEAR(c->GetOpacity(), 1.0f, 1e-4);
    EXPECT_NEAR(b->GetOpacity(), 0.0f, 1e-4);
    const float over = TimeUntil(*splash, [&] { return !g_Transitions.empty(); });
    EXPECT_NEAR(over, 1.0f, kSlack);
    EXPECT_TRUE(HandedOver());
}

TEST_F(SplashTest, APictureIsReleasedOnceItsScreenHasFadedOutUnlessShownAgain) {
    auto splash = Make(R"(
      <A filename="one.jpg" timeToShow="0.1" skip="false"/>
      <B filename="two.jpg" timeToShow="0.1" skip="false"/>
      <C filename="one.jpg" timeToShow="0.1" skip="false"/>
      <D filename="three.jpg" timeToShow="1" skip="false"/>
    )");
    const int loaded = Core::GetTextureCount();
    auto shown = [&](int index) {
        TimeUntil(*splash, [&] { return splash->GetIndex() == index && splash->IsReady(); });
        return loaded - Core::GetTextureCount();
    };
    EXPECT_EQ(shown(0), 0);
    EXPECT_EQ(shown(1), 0);  // "one.jpg" comes back on the third screen
    EXPECT_EQ(shown(2), 1);  // "two.jpg" is gone
    EXPECT_EQ(shown(3), 2);  // both screens of "one.jpg" are over
    // The last picture stays under the hand-over.
    TimeUntil(*splash, [&] { return !g_Transitions.empty(); });
    EXPECT_EQ(loaded - Core::GetTextureCount(), 2);
    EXPECT_FLOAT_EQ(splash->GetEntries()[3].node->GetOpacity(), 1.0f);

    // It goes when the hand-over takes the layer off the screen and comes back with the layer
    // (only it: the pictures released before stay released).
    auto layer = std::make_shared<Core::CLayer>("splash_layer", "splash_group", 10);
    layer->AttachNode(splash);
    const SplashEntry& last = splash->GetEntries()[3];
    layer->OnHide();
    EXPECT_EQ(loaded - Core::GetTextureCount(), 3);
    EXPECT_EQ(last.picture, "");
    layer->OnShow();
    EXPECT_EQ(loaded - Core::GetTextureCount(), 2);
    EXPECT_EQ(last.picture, "data/splash/three.jpg");
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(splash->GetEntries()[i].picture, "") << i;
    ASSERT_NE(last.node->GetGeometry(), nullptr);
    EXPECT_EQ(last.node->GetGeometry()->GetHitTestType(), Core::HTT::None);
}

TEST_F(SplashTest, ClicksAreConsumedAndSkipOnlyAReadyScreenThatAllowsIt) {
    auto splash = Make(R"(
      <S filename="a.jpg" timeToShow="5" skip="true"/>
      <S filename="b.jpg" timeToShow="5" skip="True"/>
      <S filename="c.jpg" timeToShow="5" skip="yes"/>
      <S filename="d.jpg" timeToShow="5" skip="true"/>
    )");
    // While the first screen appears, a click does nothing but is still consumed.
    EXPECT_TRUE(splash->MouseDown({10, 10}, 0));
    EXPECT_EQ(splash->GetIndex(), 0);
    TimeUntil(*splash, [&] { return splash->IsReady(); });
    EXPECT_TRUE(splash->MouseDown({10, 10}, 2));
    EXPECT_EQ(splash->GetIndex(), 1);
    // "True" and "yes" do not allow it.
    for (int screen : {1, 2}) {
        TimeUntil(*splash, [&] { return splash->IsReady(); });
        EXPECT_TRUE(splash->MouseDown({10, 10}, 0));
        EXPECT_EQ(splash->GetIndex(), screen);
        TimeUntil(*splash, [&] { return splash->GetIndex() == screen + 1; });
    }
    TimeUntil(*splash, [&] { return splash->IsReady(); });
    EXPECT_TRUE(splash->MouseDown({10, 10}, 0));
    EXPECT_TRUE(HandedOver());
    EXPECT_TRUE(splash->MouseDown({10, 10}, 0));
    EXPECT_EQ(g_Transitions.size(), 1u);
}

TEST_F(SplashTest, LabelsAreReadFromTheScreen) {
    auto splash = Make(R"(
      <Screen filename="a.jpg" skip="true">
        <Texts>
          <T id="NoPoint"><position x="100" y="50"/><scale x="2" y="0.5"/><color r="300" g="10" b="0"/>
            <align v="middle" h="right"/><frame width="200.7" height="80.2"/></T>
          <T><align v="bottom"/></T>
        </Texts>
      </Screen>
    )");
    ASSERT_EQ(splash->GetEntries().size(), 1u);
    const SplashEntry& entry = splash->GetEntries()[0];
    EXPECT_EQ(entry.timeToShow, 0.0f);  // missing: 0
    EXPECT_TRUE(entry.skip);
    EXPECT_EQ(entry.node->GetGeometry() ? entry.node->GetGeometry()->GetHitTestType() : Core::HTT::None,
              Core::HTT::None);
    ASSERT_EQ(entry.node->GetChildren().size(), 2u);
    auto first = std::dynamic_pointer_cast<Core::CText>(entry.node->GetChildren()[0]);
    auto second = std::dynamic_pointer_cast<Core::CText>(entry.node->GetChildren()[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetText(), L"NoPoint");  // an id without a point is shown as it is
    EXPECT_EQ(first->GetPosition(), glm::vec2(100.0f, 50.0f));
    EXPECT_EQ(first->GetScale(), glm::vec2(2.0f, 0.5f));
    EXPECT_EQ(first->GetGeometry()->GetColor(), Core::MakeColor(44, 10, 0, 255));  // 300 kept as one byte
    EXPECT_EQ(first->GetHorizontalAlign(), Core::AlignRight);
    EXPECT_EQ(first->GetVerticalAlign(), Core::AlignCenter);  // "middle" keeps the centre
    EXPECT_EQ(first->GetWidth(), 200);
    EXPECT_EQ(first->GetHeight(), 80);
    EXPECT_EQ(second->GetText(), L"");
    EXPECT_EQ(second->GetHorizontalAlign(), Core::AlignCenter);
    EXPECT_EQ(second->GetVerticalAlign(), Core::AlignBottom);
    EXPECT_EQ(second->GetWidth(), 0);  // no frame: one line
    EXPECT_EQ(second->GetScale(), glm::vec2(1.0f, 1.0f));
}

}  // namespace

}  // namespace splashlayerobject
