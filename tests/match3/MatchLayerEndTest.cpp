// The match layer object's messages and the end of a level: the table of commands (board
// values, pauses, panels, the timer's effect), a win and a loss handled once per board (the
// sound, the profile's level and its queue, the popup, the save), and "resurrect" letting the
// end come again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Node.h"
#include "core/Random.h"
#include "match3/CellActionTestSupport.h"
#include "match3/MatchFactories.h"
#include "match3/board/BoardMouseState.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/panels/MatchPanels.h"
#include "media/TiledTestSupport.h"
#include "ui/ControlFactory.h"
#include "ui/UiTestSupport.h"

namespace {

// The timer panel: whether its effect runs, and how often it was set almost expired.
class TimerDouble : public layertest::Probe, public ITimerPanel {
public:
    TimerDouble() : Probe("TimerPanel") {}
    // Keeps only the latest value, since the tests ask for the present state. The almost-expired
    // call is counted instead, because there the number of calls matters.
    void SetEffectPaused(bool paused) override { effectPaused = paused; }
    void SetAlmostExpired() override { ++almostExpired; }
    bool effectPaused = false;
    int almostExpired = 0;
};

// Runs the real layer object on a small map, with probes in place of the panels around it. Set-up
// brings the board through its entrance into play and then clears everything recorded, so a test
// sees only its own effects. Tests send a message, or set the board's state to a win or a loss and
// call Update, which is where the end of a level is handled. Results are read from the recorder,
// the probes, the transitions and the settings file.
class MatchLayerEnd : public boardtest::CellActionFixture {
protected:
    void SetUp() override {
        CellActionFixture::SetUp();
        // The base fixture's own board is dropped, because the layer object creates the one under
        // test.
        board.reset();
        // The settings are saved to the test's own folder.
        const char* old = std::getenv("XDG_DATA_HOME");
        // The value is copied because the pointer from getenv may no longer be valid after setenv.
        // An unset variable becomes an empty string here, so the flag below is what tells unset
        // from empty.
        oldDataHome = old ? old : "";
        hadDataHome = old != nullptr;
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        g_Setting().Profiles.clear();
        g_Setting().CurrentUserName = L"Tess";
        g_Setting().LoadFrom((dir_ / "none.bin").string(), (dir_ / "none").string());
        g_Setting().User().Name = L"Tess";
        // Level 1, an empty queue and no win are the known start from which the tests count
        // changes.
        g_Setting().User().GetCurrentLevel() = 1;
        g_Setting().User().Lists[IdList::LevelQueue].clear();
        g_Setting().User().GetLevelWin() = false;

        // These are the two layers that the end of a level leads to: the first after a win, the
        // second after a loss.
        LoadLayers(R"(<Layer name="LevelSatisticPopup" group="LevelSatisticPopup"/>)"
                   R"(<Layer name="OutOfTimePopup" group="OutOfTimePopup"/>)");
        debugProbe = AddProbe("debug_layer");
        auto ui = Core::GetLayer("match3_ui");
        timer = std::make_shared<TimerDouble>();
        ui->AttachNode(timer);
        for (const char* name : {"Resources", "PowerUpPanel", "MiniMap", "Runes"}) {
            panels.push_back(std::make_shared<layertest::Probe>(name));
            ui->AttachNode(panels.back());
        }

        // The factories have to be registered before CreateControl, which looks the type up by its
        // name.
        RegisterMatchControlFactories();
        uitest::Xml xml(R"(<MatchLayerObject name="match3_object"/>)");
        object =
            std::dynamic_pointer_cast<Match::MatchLayerObject>(Core::CreateControl("MatchLayerObject", xml.root()));
        ASSERT_NE(object, nullptr);
        const std::string path = tiledtest::WriteMap(
            "end.tmx",
            tiledtest::Map(4, 4,
                           tiledtest::Tileset(1) +
                               tiledtest::Layer("Main-0", tiledtest::Zlib(std::vector<std::uint32_t>(16, 1)))));
        // Loading the map may print to standard output; the text is captured and thrown away to
        // keep the test log readable.
        testing::internal::CaptureStdout();
        object->ReceiveMessage(Message("init_map", path));
        testing::internal::GetCapturedStdout();
        // The board belongs to the layer object and b is only a plain pointer to it. It must not
        // be used after "uninit_map" or after the object is released.
        b = object->GetBoard().get();
        ASSERT_NE(b, nullptr);
        b->AddStrategy(recorder);
        b->SetOffset(0.0f, 0.0f);
        b->SetScale(1.0f, 1.0f);
        // Cells 0 to 3 in both directions cover the whole 4 by 4 map.
        b->SetViewWindow(0, 0, 3, 3);
        // Gems that never line up.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) Chip(x, y, 3 + (x + 2 * y) % 3)->visible = true;
        // The level's entrance and intro run first and end in play.
        for (int i = 0; i < 200 && (i < 2 || b->GetState() != Match::GBS_Normal); ++i) object->Update(0.05f);
        // The loop makes at least two updates and gives up after 200 of 0.05 s, that is 10 s of
        // play time. A board that has not reached play by then stops the set-up here.
        ASSERT_EQ(b->GetState(), Match::GBS_Normal);
        // The updates may have moved the view, so it is put back for tests that click at fixed
        // positions.
        b->SetOffset(0.0f, 0.0f);
        b->SetViewWindow(0, 0, 3, 3);
        // Loading and the intro leave messages, values and transitions behind; without clearing
        // them the exact comparisons in the tests would fail.
        for (auto& panel : panels) panel->messages.clear();
        recorder->values.clear();
        g_Transitions.clear();
    }
    void TearDown() override {
        // The object goes first, and with it the board, while the fixture it was built on still
        // exists.
        object.reset();
        // A variable that was not set before is removed again rather than left as an empty string.
        if (hadDataHome)
            setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        // The settings are global and outlive the test, so its profile must not reach the next
        // one.
        g_Setting().Profiles.clear();
        g_Setting().CurrentUserName.clear();
        CellActionFixture::TearDown();
    }
    std::shared_ptr<layertest::Probe> Panel(const std::string& name) {
        for (const auto& p : panels)
            if (p->GetName() == name) return p;
        // An unknown name gives null, and the tests use the result unchecked. Only the four names
        // from set-up work; the timer is held separately.
        return nullptr;
    }
    // The "to" groups of the transitions made so far.
    static std::vector<std::string> Popups() {
        std::vector<std::string> groups;
        for (const auto& t : g_Transitions) groups.push_back(t->to);
        return groups;
    }
    // The current profile as the settings file holds it.
    UserSetting Saved() {
        // A fresh reader loads the files from disk, so the checks cannot be satisfied by values
        // that exist only in the global settings.
        Setting reader;
        reader.LoadProfiles((dir_ / "data" / "Stonerow" / "Setting").string(), true);
        // Indexing adds a default profile when the name is absent, so a save that never happened
        // shows up in the caller's comparisons.
        return reader.Profiles[L"Tess"];
    }

    std::shared_ptr<Match::MatchLayerObject> object;
    Match::CMatchBoard* b = nullptr;
    std::shared_ptr<TimerDouble> timer;
    std::vector<std::shared_ptr<layertest::Probe>> panels;
    std::shared_ptr<layertest::Probe> debugProbe;
    std::string oldDataHome;
    // Remembers whether the variable existed at all, which the saved string cannot tell.
    bool hadDataHome = false;
};

TEST_F(MatchLayerEnd, EachCommandReportsItsBoardValueAndTheTimerFollowsTheLayer) {
    struct Case {
        const char* command;
        int value;         // the board value reported, -1 none
        int effectPaused;  // the timer's effect afterwards, -1 as it was
    };
    // The rows run in order on one board. The first two check that the effect stays running, and
    // the second "layer_disabled" stops it again so that the last two can check that it stays
    // stopped.
    const Case cases[] = {{"roll_back_progress", Match::BVT_RollBackProgress, -1},
                          {"CursorChanged", Match::BVT_CursorChanged, -1},
                          {"layer_disabled", Match::BVT_LayerDisabled, 1},
                          {"layer_enabled", -1, 0},
                          {"layer_disabled", Match::BVT_LayerDisabled, 1},
                          {"CheatNullTimer", -1, -1},
                          {"no_such_command", -1, -1}};
    for (const Case& c : cases) {
        recorder->values.clear();
        // Read before the message, for the rows whose command must leave the effect alone.
        const bool before = timer->effectPaused;
        object->ReceiveMessage(Message(c.command, "match3_layer"));
        if (c.value < 0) {
            EXPECT_TRUE(recorder->values.empty()) << c.command;
        } else {
            ASSERT_EQ(recorder->values.size(), 1u) << c.command;
            EXPECT_EQ(recorder->values[0].type, c.value) << c.command;
        }
        EXPECT_EQ(timer->effectPaused, c.effectPaused < 0 ? before : c.effectPaused == 1) << c.command;
    }
    // "CheatNullTimer" reports nothing to the board; its one effect is this single call on the
    // timer panel.
    EXPECT_EQ(timer->almostExpired, 1);
    // Disabling the layer stops the timer's effect but leaves the board in play and without a
    // pause.
    EXPECT_EQ(b->GetState(), Match::GBS_Normal);
    EXPECT_EQ(b->GetPause(), Match::BPT_None);

    // Without a board the board's commands do nothing (and do not fail).
    object->ReceiveMessage(Message("uninit_map", ""));
    for (const char* command : {"roll_back_progress", "CursorChanged", "layer_disabled", "lock_all_before_statistic",
                                "resurrect", "layer_enabled", "CheatNullTimer"})
        object->ReceiveMessage(Message(command, ""));
    // An update without a board must also pass quietly and lead to no popup.
    object->Update(0.1f);
    EXPECT_EQ(object->GetBoard(), nullptr);
    EXPECT_TRUE(g_Transitions.empty());
}

TEST_F(MatchLayerEnd, LockingBeforeTheSummaryStopsPlayAndResurrectingBringsItBack) {
    const Match::CBoardMouseStateBase* before = object->GetMouseState();
    // A power-up is armed so that the later check for 0 shows that the lock really drops it.
    b->SetActivePowerUp(3);

    object->ReceiveMessage(Message("lock_all_before_statistic", ""));
    EXPECT_NE(object->GetMouseState(), before);  // a fresh matching state
    EXPECT_EQ(object->GetMouseState()->GetKind(), Match::CBoardMouseStateBase::MatchingKind);
    EXPECT_EQ(b->GetPause(), Match::BPT_Input);
    EXPECT_EQ(b->GetActivePowerUp(), 0);
    // The runes stay enabled while the other three panels and the timer are disabled.
    EXPECT_TRUE(Panel("Runes")->GetEnable());
    for (const char* name : {"Resources", "PowerUpPanel", "MiniMap"}) EXPECT_FALSE(Panel(name)->GetEnable()) << name;
    EXPECT_FALSE(timer->GetEnable());
    EXPECT_TRUE(timer->effectPaused);
    // Locked, the board no longer takes a selection.
    object->MouseDown({152, 152}, 1);
    object->MouseUp({152, 152}, 1);
    EXPECT_EQ(b->GetSelectedCell(), nullptr);

    b->SetState(Match::GBS_Failed);
    // An update of zero length is enough: the end is handled as soon as an update sees the board's
    // state, without any waiting time.
    object->Update(0.0f);
    EXPECT_EQ(Popups(), std::vector<std::string>{"OutOfTimePopup"});
    EXPECT_FALSE(g_Setting().User().GetLevelWin());

    recorder->values.clear();
    object->ReceiveMessage(Message("resurrect", ""));
    // Clearing this flag is what lets a later win or loss be handled again.
    EXPECT_FALSE(object->IsLevelResultShown());
    EXPECT_EQ(b->GetState(), Match::GBS_Normal);
    EXPECT_EQ(b->GetPause(), Match::BPT_None);
    // The resources strategy takes the price of 200 gold inside the dispatch, so its report
    // reaches the recorder first.
    ASSERT_EQ(recorder->values.size(), 2u);
    EXPECT_EQ(recorder->values[0].type, Match::BVT_ResourcesChanged);
    EXPECT_EQ(recorder->values[0].id, KX::RT_Gold);
    EXPECT_EQ(recorder->values[0].value, -200.0f);
    // This report makes the second value; the lock, the loss and the earlier clicks are not in the
    // list because it was cleared just before.
    EXPECT_EQ(recorder->values[1].type, Match::BVT_Resurrect);
    for (const char* name : {"Resources", "PowerUpPanel", "MiniMap"}) EXPECT_TRUE(Panel(name)->GetEnable()) << name;
    EXPECT_TRUE(timer->GetEnable());
    EXPECT_FALSE(timer->effectPaused);
    // Cell (2, 2) where the camera holds the view now.
    const glm::ivec2 cell = glm::ivec2(b->GetZoomedOffset()) + glm::ivec2(152, 152);
    object->MouseDown(cell, 1);
    object->MouseUp(cell, 1);
    // The same kind of click that was refused under the lock now selects, so the input pause is
    // really gone.
    EXPECT_EQ(b->GetSelectedCell(), b->GetCell(2, 2));
    // Lost again after resurrecting: the end comes a second time.
    b->SetState(Match::GBS_Failed);
    object->Update(0.0f);
    // The transitions add up over the test, so two entries mean one popup for each loss.
    EXPECT_EQ(Popups(), (std::vector<std::string>{"OutOfTimePopup", "OutOfTimePopup"}));
    // Losing twice leaves the profile's level where it was.
    EXPECT_EQ(g_Setting().User().GetCurrentLevel(), 1);
}

TEST_F(MatchLayerEnd, AWinIsHandledOnceAdvancesTheProfileAndIsSaved) {
    UseSounds({"level_complete"});
    // Three entries let the test see that a win removes the front one, 7, and keeps the order of
    // the rest.
    g_Setting().User().Lists[IdList::LevelQueue] = {7, 8, 9};
    g_Setting().LevelInProgress = true;
    // An armed power-up's picture rides on the cursor root.
    auto picture = std::make_shared<Core::CNode>();
    picture->SetName("powerup");
    GetCursorRoot()->attach_node(picture);

    b->SetState(Match::GBS_Win);
    // The board stays in the won state for three updates. Only the first may act; handling each
    // one would raise the level to 4 and empty the queue.
    for (int frame = 0; frame < 3; ++frame) object->Update(0.02f);

    EXPECT_TRUE(object->IsLevelResultShown());
    EXPECT_EQ(Playing("level_complete"), 1);
    EXPECT_EQ(Popups(), std::vector<std::string>{"LevelSatisticPopup"});
    UserSetting& user = g_Setting().User();
    EXPECT_EQ(user.GetCurrentLevel(), 2);
    EXPECT_EQ(user.Lists[IdList::LevelQueue], (std::vector<int16_t>{8, 9}));
    EXPECT_TRUE(user.GetLevelWin());
    // The flag was set before the win, so finding it false shows that the win clears it.
    EXPECT_FALSE(g_Setting().LevelInProgress);
    EXPECT_EQ(GetCursorRoot()->GetChild("powerup"), nullptr);
    // Comparing the whole list also proves that the message was sent once and that nothing else
    // reached the panel.
    EXPECT_EQ(Panel("MiniMap")->messages, std::vector<std::string>{"release_jump_cursor:"});
    EXPECT_EQ(debugProbe->messages, std::vector<std::string>{"UpdateLevelNumber:"});

    // Read back from the files, this shows that the save came after the level, the win flag and
    // the queue had been changed.
    const UserSetting saved = Saved();
    EXPECT_EQ(saved.CurrentLevel, 2);
    EXPECT_TRUE(saved.LevelWin);
    EXPECT_EQ(saved.Lists.at(IdList::LevelQueue), (std::vector<int16_t>{8, 9}));
}

TEST_F(MatchLayerEnd, PastLevelFortyTheEmptyQueueRefillsWithTwoShuffledBlocks) {
    struct Case {
        int level;
        std::vector<int16_t> queue;
        std::size_t after;  // entries afterwards
    };
    // A win at level 40 moves to 41 and refills an empty queue with 20 entries, while one at 39
    // only reaches 40 and leaves it empty. The queue {33} is used up by the win itself and so is
    // refilled too. From {33, 34} one entry remains, so there is no refill.
    const Case cases[] = {{40, {}, 20}, {39, {}, 0}, {40, {33}, 20}, {41, {33, 34}, 1}};
    for (const Case& c : cases) {
        UserSetting& user = g_Setting().User();
        user.GetCurrentLevel() = c.level;
        user.Lists[IdList::LevelQueue] = c.queue;
        // Each case needs its own win, and the layer object ignores a further one until
        // "resurrect" has cleared the shown result.
        object->ReceiveMessage(Message("resurrect", ""));
        b->SetState(Match::GBS_Win);
        object->Update(0.0f);
        const std::vector<int16_t>& queue = user.Lists[IdList::LevelQueue];
        EXPECT_EQ(user.GetCurrentLevel(), c.level + 1);
        ASSERT_EQ(queue.size(), c.after) << c.level;
        if (c.after != 20) continue;
        // The halves are checked apart because the shuffling stays within each block: the first
        // ten entries come from 21 to 30, the last ten from 31 to 40.
        std::vector<int16_t> first(queue.begin(), queue.begin() + 10), second(queue.begin() + 10, queue.end());
        EXPECT_NE(first, (std::vector<int16_t>{21, 22, 23, 24, 25, 26, 27, 28, 29, 30})) << "not shuffled";
        // Sorting destroys the order, so it has to follow the check that the block was shuffled.
        std::sort(first.begin(), first.end());
        std::sort(second.begin(), second.end());
        for (int i = 0; i < 10; ++i) {
            // After sorting, entry i must equal 21 + i, so each number of the block occurs exactly
            // once; the second block is checked in the same way from 31.
            EXPECT_EQ(first[i], 21 + i);
            EXPECT_EQ(second[i], 31 + i);
        }
    }
}

}  // namespace
