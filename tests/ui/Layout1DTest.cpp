// The one-dimensional list layout: where its elements go and which of them show, the scroll
// and its fades, its commands with their log lines and effect, input and commands held back
// while it scrolls, and inserting and removing elements.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ButtonTestSupport.h"
#include "TempFolder.h"
#include "UiTestSupport.h"
#include "core/Geometry.h"
#include "media/Emitter.h"
#include "media/ParticleSystem.h"
#include "script/ScriptTestSupport.h"
#include "ui/Button.h"
#include "ui/ControlFactory.h"
#include "ui/Layout1D.h"

namespace {

using Core::CLayout1D;

// An element: a w x h quad from its origin, recording what reaches it.
class Item : public uitest::Recorder {
public:
    Item(const std::string& name, float w, float h) : Recorder(name, true) {
        GetGeometry()->va() = {{{0, 0}, {0, 0}}, {{w, 0}, {1, 0}}, {{w, h}, {1, 1}}, {{0, h}, {0, 1}}};
        GetGeometry()->SetDirty(true);
    }
    void ReceiveMessage(const Message& m) override {
        commands.push_back(m.command);
        CControl::ReceiveMessage(m);
    }
    std::vector<std::string> commands;
};
using ItemPtr = std::shared_ptr<Item>;

// Gives the element the upgrades list's button, in its normal state or disabled.
void GiveUpgradeButton(const ItemPtr& item, bool normal) {
    uitest::ButtonImages::Get();
    uitest::Xml xml(normal ? R"(<Button name="UpgradeBtn"><states normal="bt_normal"/></Button>)"
                           : R"(<Button name="UpgradeBtn"/>)");
    item->attach_node(std::make_shared<Core::CButton>("UpgradeBtn", xml.root()));
}

class Layout1DTest : public ::testing::Test {
protected:
    // A list with n elements of 100 x 40 (a row) added without fading, space 10.
    std::vector<ItemPtr> Fill(CLayout1D& list, int n, float size = 100.0f) {
        std::vector<ItemPtr> items;
        for (int i = 0; i < n; ++i) {
            auto item = std::make_shared<Item>("e" + std::to_string(i), size, size);
            list.AddElement(item, true);
            items.push_back(item);
        }
        return items;
    }
    static std::vector<float> Positions(const CLayout1D& list) {
        std::vector<float> p;
        for (const auto& e : list.GetElements()) p.push_back(e.position);
        return p;
    }
    static std::vector<float> Opacities(const std::vector<ItemPtr>& items) {
        std::vector<float> o;
        for (const auto& i : items) o.push_back(i->GetOpacity());
        return o;
    }
    static void Settle(CLayout1D& list) {
        while (list.IsScrolling()) list.Update(0.1f);
    }

    scripttest::LogCapture log;
};

TEST_F(Layout1DTest, ElementsGoToTheirTargetsAndWhatSticksOutFades) {
    struct Case {
        const char* what;
        int first;
        float maxSize;
        bool centred;
        std::vector<float> targets;
        std::vector<float> opacity;  // 0: hidden and disabled
    };
    const Case cases[] = {
        {"the fourth sticks out past the end", 0, 330, false, {50, 160, 270, 380}, {1, 1, 1, 0}},
        {"first id 1: the first sticks out before the start", 1, 330, false, {-60, 50, 160, 270}, {0, 1, 1, 1}},
        {"half out past the end: partly faded", 0, 300, false, {50, 160, 270, 380}, {1, 1, 0.6f, 0}},
        {"no far limit", 0, 0, false, {50, 160, 270, 380}, {1, 1, 1, 1}},
        {"a negative id arranges from 0", -1, 0, false, {50, 160, 270, 380}, {1, 1, 1, 1}},
        {"an id past the end moves all out", 9, 0, false, {-390, -280, -170, -60}, {0, 0, 0, 0}},
        {"centred on the origin, all opaque", 0, 100, true, {-165, -55, 55, 165}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLayout1D list;
        list.SetSpace(10);
        list.SetMaxSize(c.maxSize);
        list.SetCentred(c.centred);
        list.SetScrollTime(0.5f);
        auto items = Fill(list, 4);
        list.SetFirstElementId(c.first);
        Settle(list);
        EXPECT_EQ(Positions(list), c.targets);
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_NEAR(items[i]->GetOpacity(), c.opacity[i], 1e-6) << i;
            EXPECT_EQ(items[i]->IsVisible(), c.opacity[i] > 0) << i;
            EXPECT_EQ(items[i]->GetEnable(), c.opacity[i] > 0) << i;
            EXPECT_EQ(items[i]->GetPosition(), glm::vec2(c.targets[i], 0)) << i;
        }
    }
}

TEST_F(Layout1DTest, AColumnPlacesAlongYFromItsOriginAndHiddenElementsComeBack) {
    CLayout1D list;
    list.SetAxis({0, 1});
    list.SetOrigin({5, 7});
    list.SetSpace(10);
    list.SetMaxSize(330);
    list.SetScrollTime(0);
    auto items = Fill(list, 4);
    EXPECT_EQ(items[1]->GetPosition(), glm::vec2(5, 7 + 160));
    EXPECT_FALSE(items[3]->IsVisible());
    list.SetFirstElementId(1);
    list.Update(0);
    EXPECT_FALSE(items[0]->IsVisible());
    EXPECT_TRUE(items[3]->IsVisible());
    EXPECT_TRUE(items[3]->GetEnable());
    EXPECT_EQ(items[3]->GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(list.TotalLength(), 430);
}

TEST_F(Layout1DTest, AScrollEasesInAndEndsOnItsTargetsAt99PerCent) {
    CLayout1D list;
    list.SetSpace(10);
    list.SetScrollTime(0.5f);
    auto items = Fill(list, 3);
    Settle(list);
    list.SetFirstElementId(1);  // targets -60, 50, 160 from 50, 160, 270
    list.Update(0.165f);        // t = 0.33: a third of the way
    EXPECT_NEAR(list.GetElements()[1].position, 160 - 0.33f * 110, 1e-3);
    EXPECT_TRUE(list.IsScrolling());
    list.Update(0.165f);
    EXPECT_TRUE(list.IsScrolling());
    list.Update(0.165f);  // 0.495 s: t reaches 0.99 and becomes 1
    EXPECT_FALSE(list.IsScrolling());
    EXPECT_EQ(Positions(list), (std::vector<float>{-60, 50, 160}));
}

TEST_F(Layout1DTest, AScrollTimeOfZeroEndsTheScrollAtOnce) {
    for (float time : {0.0f, -1.0f}) {
        CLayout1D list;
        list.SetScrollTime(time);
        auto items = Fill(list, 2);
        EXPECT_FALSE(list.IsScrolling());
        EXPECT_EQ(Positions(list), (std::vector<float>{50, 150}));
        for (const auto& i : items) EXPECT_TRUE(std::isfinite(i->GetPosition().x));
    }
}

TEST_F(Layout1DTest, AddedElementsFadeInAndRemovedOnesFadeOutAndHide) {
    CLayout1D list;
    list.SetScrollTime(1.0f);
    list.SetHideFaded(true);
    auto first = std::make_shared<Item>("a", 100, 40);
    list.AddElement(first, false);
    EXPECT_EQ(first->GetOpacity(), 0.0f);
    EXPECT_EQ(list.GetElements()[0].size, 100.0f);
    list.Update(0.25f);
    EXPECT_FLOAT_EQ(first->GetOpacity(), 0.25f);
    Settle(list);
    EXPECT_EQ(first->GetOpacity(), 1.0f);
    EXPECT_TRUE(list.GetFadingIn().empty());

    auto second = std::make_shared<Item>("b", 100, 40);
    list.AddElement(second, false);
    list.RemoveElement(first, false);
    EXPECT_EQ(list.GetElementCount(), 1);
    list.Update(0.5f);
    EXPECT_FLOAT_EQ(first->GetOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(second->GetOpacity(), 0.5f);
    EXPECT_TRUE(first->IsVisible());
    list.Update(0.5f);
    EXPECT_EQ(first->GetOpacity(), 0.0f);
    EXPECT_FALSE(first->IsVisible());
    EXPECT_EQ(second->GetOpacity(), 1.0f);
    EXPECT_TRUE(list.GetFadingOut().empty());

    // Without hide faded a faded node stays visible at opacity 0.
    CLayout1D keep;
    keep.SetScrollTime(0.1f);
    auto node = std::make_shared<Item>("c", 10, 10);
    keep.AddElement(node, true);
    Settle(keep);
    keep.RemoveElement(node, false);
    Settle(keep);
    EXPECT_EQ(node->GetOpacity(), 0.0f);
    EXPECT_TRUE(node->IsVisible());
}

// An element added with a fade beyond the window (the upgrades strip scrolled away from its
// end when a card is unlocked) waits hidden, and a scroll that brings it in shows it whole
// and lets it take clicks; one added inside the window fades in as before.
TEST_F(Layout1DTest, AnElementFadingInBeyondTheWindowShowsWhenAScrollBringsItIn) {
    CLayout1D list;
    list.SetSpace(10);
    list.SetMaxSize(210);  // two elements of 100
    list.SetScrollTime(0.2f);
    auto items = Fill(list, 3);
    Settle(list);
    auto late = std::make_shared<Item>("late", 100, 100);
    list.AddElement(late, false);
    Settle(list);
    EXPECT_FALSE(late->IsVisible());
    EXPECT_FALSE(late->GetEnable());
    EXPECT_EQ(late->GetOpacity(), 0.0f);

    list.SetFirstElementId(2);
    Settle(list);
    EXPECT_EQ(Positions(list), (std::vector<float>{-170, -60, 50, 160}));
    EXPECT_TRUE(late->IsVisible());
    EXPECT_TRUE(late->GetEnable());
    EXPECT_EQ(late->GetOpacity(), 1.0f);
    EXPECT_FALSE(items[1]->IsVisible());

    auto inside = std::make_shared<Item>("inside", 100, 100);
    list.RemoveElement(items[0], true);
    list.SetFirstElementId(2);
    Settle(list);
    list.AddElement(inside, false);
    list.Update(0.1f);
    EXPECT_TRUE(inside->IsVisible());
    EXPECT_FLOAT_EQ(inside->GetOpacity(), 0.5f);
}

TEST_F(Layout1DTest, InsertingInFrontAndRemovingKeepTheWindowConsistent) {
    CLayout1D list;
    list.SetSpace(10);
    list.SetScrollTime(0.2f);
    auto items = Fill(list, 2);
    Settle(list);
    auto front = std::make_shared<Item>("front", 60, 60);
    list.InsertElementFront(front, false);
    ASSERT_EQ(list.GetElementCount(), 3);
    EXPECT_EQ(list.GetElements()[0].node, front);
    EXPECT_EQ(list.GetElements()[0].position, 50.0f - 60.0f);  // one size before the old first
    EXPECT_EQ(list.GetFadingIn().front(), front);
    EXPECT_EQ(front->GetOpacity(), 0.0f);  // updated at once
    EXPECT_EQ(list.GetFirstElementId(), 0);
    Settle(list);
    EXPECT_EQ(Positions(list), (std::vector<float>{30, 120, 230}));

    CLayout1D empty;
    auto only = std::make_shared<Item>("only", 60, 60);
    empty.InsertElementFront(only, true);
    EXPECT_EQ(empty.GetElements()[0].position, 0.0f);
    EXPECT_TRUE(empty.GetFadingIn().empty());

    // Removing drops every record of the node, lowers a first id past the end, and scrolls.
    list.SetFirstElementId(2);
    Settle(list);
    list.AddElement(items[0], true);  // a second record of the same node
    list.RemoveElement(items[0], true);
    EXPECT_EQ(list.GetElementCount(), 2);
    EXPECT_EQ(list.GetFirstElementId(), 1);
    EXPECT_TRUE(list.GetFadingOut().empty());
    EXPECT_TRUE(list.IsScrolling());
    Settle(list);
    EXPECT_EQ(Positions(list), (std::vector<float>{-40, 50}));
    list.RemoveElement(front, true);
    list.RemoveElement(items[1], true);
    EXPECT_EQ(list.GetFirstElementId(), -1);
    Settle(list);
    // A node still fading in when it is removed stops fading in.
    auto late = std::make_shared<Item>("late", 10, 10);
    list.AddElement(late, false);
    list.RemoveElement(late, false);
    EXPECT_TRUE(list.GetFadingIn().empty());
    EXPECT_EQ(list.GetFadingOut(), std::vector<std::shared_ptr<Core::CNode>>{late});
}

TEST_F(Layout1DTest, SortShowsTheFirstElementWithANormalButtonAndRefreshesAll) {
    struct Case {
        int normalAt;
        int expected;
    };
    for (const Case& c : {Case{4, 2}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.normalAt);
        CLayout1D list;
        auto items = Fill(list, 6);
        for (int i = 0; i < 6; ++i) {
            if (i == 2) continue;  // no button: passed over
            GiveUpgradeButton(items[static_cast<size_t>(i)], i >= c.normalAt);
        }
        log.lines.clear();
        list.ReceiveMessage({"sort", ""});
        EXPECT_EQ(list.GetFirstElementId(), c.expected);
        EXPECT_TRUE(list.IsScrolling());
        EXPECT_EQ(log.lines, std::vector<std::string>{"UpgradeList SetFirstElementId " + std::to_string(c.expected) +
                                                      " (size = 6)"});
        // Refresh reached every element; "sort" itself was not passed on (a scroll runs).
        for (const auto& item : items) EXPECT_EQ(item->commands, std::vector<std::string>{"Refresh"});
    }
    // No normal button: nothing moves, nothing is logged, the elements are refreshed and,
    // with no scroll running, also get "sort".
    CLayout1D list;
    list.SetScrollTime(0);
    auto items = Fill(list, 2);
    GiveUpgradeButton(items[0], false);
    log.lines.clear();
    list.ReceiveMessage({"sort", ""});
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(items[1]->commands, (std::vector<std::string>{"Refresh", "sort"}));
}

TEST_F(Layout1DTest, PointToNewUpgradeShowsTheNewestInAFullWindowAndSparklesOnIt) {
    // The effect is read from "effects/NewUpdates.ptc" under the working folder.
    const auto old = std::filesystem::current_path();
    const std::filesystem::path dir = TestPaths::MakeTempFolder("list");
    std::filesystem::create_directories(dir / "effects");
    std::ofstream(dir / "effects" / "NewUpdates.ptc")
        << "<Effects><Emitter name=\"NewUpdates\"><Particles burst=\"1\"/></Emitter></Effects>";
    std::filesystem::current_path(dir);
    Core::InitParticleSystem();
    struct Restore {
        std::filesystem::path old, dir;
        ~Restore() {
            Core::ShutdownParticleSystem();
            std::filesystem::current_path(old);
            std::filesystem::remove_all(dir);
        }
    } restore{old, dir};

    // Elements of 100 with 10 between: a window of 320 holds three whole, one of 250 two.
    struct Case {
        float window;
        int count, first, expected;
    };
    const std::vector<Case> cases = {
        {0.0f, 3, 0, 0},    // no window: everything shows
        {320.0f, 3, 0, 0},  // the newest shows already: the window stays
        {320.0f, 6, 3, 3},  // likewise, scrolled
        {320.0f, 6, 0, 3},  // beyond the window: it ends on the newest, filled
        {250.0f, 5, 1, 3},
    };
    for (const Case& c : cases) {
        CLayout1D list;
        list.SetMaxSize(c.window);
        list.SetSpace(10);
        list.SetScrollTime(0);
        auto items = Fill(list, c.count);
        list.SetFirstElementId(c.first);
        Settle(list);
        log.lines.clear();
        list.ReceiveMessage({"PointToNewUpgrade", ""});
        EXPECT_EQ(list.GetFirstElementId(), c.expected) << c.window << " " << c.count << " " << c.first;
        EXPECT_EQ(log.lines, std::vector<std::string>{"UpgradeList SetFirstElementId " + std::to_string(c.expected) +
                                                      " (size = " + std::to_string(c.count) + ") (PointToNewUpgrade)"});
        Settle(list);
        EXPECT_GT(items.back()->GetOpacity(), 0.99f);
    }
    CLayout1D list;
    auto items = Fill(list, 3);
    for (const auto& item : items) GiveUpgradeButton(item, true);
    log.lines.clear();
    list.ReceiveMessage({"PointToNewUpgrade", ""});
    for (const auto& item : items) EXPECT_EQ(item->commands, std::vector<std::string>{"Refresh"});
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& children = items[i]->GetChildAs<Core::CButton>("UpgradeBtn")->GetChildren();
        if (i + 1 < items.size()) {
            EXPECT_TRUE(children.empty());
            continue;
        }
        ASSERT_EQ(children.size(), 1u);
        auto effect = std::dynamic_pointer_cast<CEmitter>(children[0]);
        ASSERT_NE(effect, nullptr);
        ASSERT_NE(effect->GetEmitter(), nullptr);
        EXPECT_FALSE(effect->IsLooped());
    }
    // An empty list and a last element without the button get no effect.
    CLayout1D empty;
    log.lines.clear();
    empty.ReceiveMessage({"PointToNewUpgrade", ""});
    EXPECT_EQ(log.lines, std::vector<std::string>{"UpgradeList SetFirstElementId 0 (size = 0) (PointToNewUpgrade)"});
    auto bare = Fill(empty, 1);
    empty.ReceiveMessage({"PointToNewUpgrade", ""});
    EXPECT_TRUE(bare[0]->GetChildren().empty());
}

TEST_F(Layout1DTest, LockAllExceptAndUnlockAllAndShow) {
    CLayout1D list;
    list.SetScrollTime(0);
    list.SetMaxSize(300);
    list.SetSpace(10);
    auto items = Fill(list, 4);
    list.ReceiveMessage({"LockAllExcept", "2"});
    EXPECT_EQ(
        (std::vector<bool>{items[0]->GetEnable(), items[1]->GetEnable(), items[2]->GetEnable(), items[3]->GetEnable()}),
        (std::vector<bool>{false, false, true, false}));
    list.ReceiveMessage({"UnlockAll", ""});
    for (const auto& i : items) EXPECT_TRUE(i->GetEnable());
    // "show" re-applies the window (the third sticks out, the fourth is past it) and does not
    // show the list itself; passed on, it shows every element, but the fourth stays at opacity
    // 0. "hide" is not handled by the list.
    items[3]->SetOpacity(1);
    items[3]->SetVisible(true);
    list.SetVisible(false);
    list.ReceiveMessage({"show", ""});
    EXPECT_FALSE(list.IsVisible());
    EXPECT_EQ(items[0]->commands.back(), "show");
    EXPECT_EQ(Opacities(items), (std::vector<float>{1, 1, 0.6f, 0}));
    list.SetVisible(true);
    list.ReceiveMessage({"hide", ""});
    EXPECT_TRUE(list.IsVisible());
    EXPECT_EQ(items[0]->commands.back(), "hide");  // passed on: no scroll runs
}

TEST_F(Layout1DTest, WhileScrollingNothingReachesTheChildrenOrTheElements) {
    CLayout1D list;
    list.SetScrollTime(1.0f);
    auto child = std::make_shared<uitest::Recorder>("child", true);
    list.attach_node(child);
    auto items = Fill(list, 1);
    ASSERT_TRUE(list.IsScrolling());
    EXPECT_FALSE(list.MouseDown({1, 1}, 1));
    EXPECT_FALSE(list.MouseMove({1, 1}));
    list.ReceiveMessage({"Ping", ""});
    EXPECT_EQ(child->downs, 0);
    EXPECT_EQ(child->moves, 0);
    EXPECT_TRUE(items[0]->commands.empty());
    const int childUpdates = child->updates;
    list.Update(0.1f);
    EXPECT_EQ(child->updates, childUpdates + 1);
    EXPECT_EQ(items[0]->updates, 0);

    Settle(list);
    EXPECT_TRUE(list.MouseDown({1, 1}, 1));
    EXPECT_FALSE(list.MouseMove({1, 1}));  // the child took it; the list still answers false
    EXPECT_EQ(child->moves, 1);
    list.ReceiveMessage({"Ping", ""});
    EXPECT_EQ(items[0]->commands, std::vector<std::string>{"Ping"});
    // SetFirstElementId offers the children a move to (0, 0) first.
    list.SetFirstElementId(0);
    EXPECT_EQ(child->moves, 2);
    Settle(list);
    // An element that is also a child is updated twice in a frame without a scroll.
    list.attach_node(items[0]);
    const int before = items[0]->updates;
    list.Update(0.1f);
    EXPECT_EQ(items[0]->updates, before + 2);
}

TEST_F(Layout1DTest, TheFactoryReadsThePropertiesAndBuildsObjectsAsPlainChildren) {
    Core::RegisterControlFactories();
    struct Case {
        const char* xml;
        glm::vec2 axis;
        float maxSize, space, scrollTime;
    };
    const Case cases[] = {
        {R"(<List1D name="l"/>)", {1, 0}, 0, 0, 1000},
        {R"(<List1D name="l"><properties/></List1D>)", {0, 1}, 0, 0, 1000},
        {R"(<List1D name="l"><properties direction="1" maxSize="440.5" space="12" scrollTime="0.4"/></List1D>)",
         {1, 0},
         440.5f,
         12,
         0.4f},
        {R"(<List1D name="l"><properties direction="0"/></List1D>)", {0, 1}, 0, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        uitest::Xml xml(c.xml);
        auto list = std::dynamic_pointer_cast<CLayout1D>(Core::CreateControl("List1D", xml.root()));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetAxis(), c.axis);
        EXPECT_FLOAT_EQ(list->GetMaxSize(), c.maxSize);
        EXPECT_FLOAT_EQ(list->GetSpace(), c.space);
        EXPECT_FLOAT_EQ(list->GetScrollTime(), c.scrollTime);
    }
    uitest::Xml xml(R"(<List1D name="l"><Objects><EmptyNode name="frame"/></Objects></List1D>)");
    auto list = std::dynamic_pointer_cast<CLayout1D>(Core::CreateControl("List1D", xml.root()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(uitest::ChildNames(list), std::vector<std::string>{"frame"});
    EXPECT_EQ(list->GetElementCount(), 0);
}

}  // namespace
