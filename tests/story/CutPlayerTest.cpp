// The cut-scene player: the two-frame timeline with its fades, clicks (early, in the first
// second, after a frame is done), a dontfade frame, "End_1"'s closing text, an unnamed frame's
// haze, "Cut_0"'s messages with a missing file, both hand-overs with the intro state,
// "CloseCutScene", and the mends (scenes that cannot play hand over at once, one hand-over per
// scene, the credits control's absence reported once, the transition before "OpenDialog").

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/MinigameComponent.h"
#include "media/TextDatabase.h"
#include "story/CutSceneTestSupport.h"
#include "story/cutscenes/CutFrame.h"
#include "story/cutscenes/CutPlayer.h"
#include "ui/Text.h"

namespace {

// Runs a cut-scene player built from layer markup through whole scenes in fixed steps and checks
// what it leaves behind. Load builds the layers, Scene writes a file, Show sends the message that
// makes the player read it, and Step moves the player and the sound double's clock together.
// Results are read from the frames' states, the overlay and haze opacities, the recorded sound
// calls, g_Transitions and the messages that probe layers collect. A file has to be written before
// Show, because a missing one is reported and handed over without waiting.
class CutPlayerTest : public cuttest::CutSceneFixture {
protected:
    // Run it inside ASSERT_NO_FATAL_FAILURE: a failed ASSERT leaves only this helper, and the test
    // would go on with a null player. With credits false the credits layer and its object are both
    // left out.
    void Load(bool credits = true) {
        LoadLayers(
            "<Layer name=\"village_layer\" group=\"village\" renderOrder=\"20\"/>"
            "<Layer name=\"dialogs_layer\" group=\"dialogs_group\" renderOrder=\"500\"/>" +
            std::string(credits ? "<Layer name=\"credits_layer\" group=\"credits_group\" renderOrder=\"10\"/>" : "") +
            "<Layer name=\"cut_layer\" group=\"cut_group\" renderOrder=\"600\"><Objects>"
            "<CutPlayer name=\"cut_player\"/></Objects></Layer>");
        village = std::make_shared<layertest::Probe>("village");
        Core::GetLayer("village_layer")->AttachNode(village);
        dialogs = AddProbe("dialogs_layer");
        if (credits) {
            creditsObject = std::make_shared<layertest::Probe>("credits_object");
            Core::GetLayer("credits_layer")->AttachNode(creditsObject);
        }
        player = Core::GetLayer("cut_layer")->GetChildAs<CCutPlayer>("cut_player");
        ASSERT_NE(player, nullptr) << Log();
        // Set by hand because the layers are loaded without any transition into the scene; the
        // hand-overs are expected to start from this group.
        g_CurrentGroup = "cut_group";
    }
    void Show(const std::string& name) { player->ReceiveMessage({"ShowCutScene", name}); }
    // The player takes a click even when it ignores it, so whether the click counted shows only in
    // the frame's state.
    void Click() { EXPECT_TRUE(player->MouseDown({100, 100}, 1)); }
    int State(size_t frame) const { return player->GetFrames().at(frame)->GetState(); }
    float Overlay() const { return player->GetOverlay()->GetOpacity(); }
    // Writes each transition as "from>to", " pop" if the old group is popped, and the duration cut
    // to four characters: 0.01 becomes "0.010000" and then "0.01".
    std::vector<std::string> Transitions() const {
        std::vector<std::string> out;
        for (const auto& t : g_Transitions)
            out.push_back(t->from + ">" + t->to + (t->popFrom ? " pop" : "") + " " +
                          std::to_string(t->duration).substr(0, 4));
        return out;
    }
    // The argument lands inside the second frame's opening tag, so a test can add an attribute to
    // that frame alone.
    static std::string TwoFrames(const std::string& secondAttributes = "") {
        return "<F name=\"One\" showTime=\"6\"><subs><s name=\"A\" delay=\"0.5\"/></subs></F>"
               "<F name=\"Two\" showTime=\"4\" " +
               secondAttributes + "><subs><s name=\"B\" delay=\"0.5\"/></subs></F>";
    }

    std::shared_ptr<CCutPlayer> player;
    std::shared_ptr<layertest::Probe> village, dialogs, creditsObject;
};

TEST_F(CutPlayerTest, BuildsItsOverlaysTransparent) {
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_EQ(player->GetOverlay()->GetScale(), glm::vec2(30.0f, 17.0f));
    EXPECT_FLOAT_EQ(Overlay(), 0.0f);
    EXPECT_FLOAT_EQ(player->GetHaze()->GetOpacity(), 0.0f);
    EXPECT_EQ(player->GetHaze()->GetPosition(), glm::vec2(900, 960));
    EXPECT_FLOAT_EQ(player->GetEndText()->GetOpacity(), 0.0f);
    EXPECT_EQ(player->GetEndText()->GetText(), Core::GetTextById(L"CUTSCENES.TheEnd"));
    // -1 stands for no frame; the tests also use it to recognise a scene that has ended.
    EXPECT_EQ(player->GetCurrent(), -1);
    EXPECT_EQ(player->GetPrevious(), -1);
    // Generic commands are not the player's.
    player->ReceiveMessage({"hide", ""});
    EXPECT_TRUE(player->IsVisible());
}

// A frame is done one second before its showTime is up, and that last second is the fade to black.
// Frame one (6 s) leaves at 5 and frame two starts at 6; frame two (4 s) is done at 6 + 4 - 1 = 9,
// where the scene ends without a fade.
TEST_F(CutPlayerTest, TwoFramesPlayWithFadesAndHandOverToTheVillage) {
    ASSERT_NO_FATAL_FAILURE(Load());
    Scene("Intro", TwoFrames());
    Show("Intro");
    ASSERT_EQ(player->GetFrames().size(), 2u);
    EXPECT_EQ(player->GetCurrent(), 0);
    EXPECT_EQ(State(0), CCutFrame::kPlaying);
    EXPECT_EQ(State(1), CCutFrame::kRead);
    // When each step of the timeline first happened.
    float clicks0 = -1, leaving0 = -1, start1 = -1, clicks1 = -1, end = -1, handOver = -1;
    float hazeAt1 = -1, overlayAt55 = -1, overlayAt8 = -1;
    bool lastDrawnAtEnd = false;
    // Keeps the first time a condition holds; -1 means not yet. That works because the clock is
    // already above zero when the first check runs.
    auto first = [&](float& at, bool now) {
        if (at < 0 && now) at = sound.now;
    };
    // Runs half a second past the expected end at 9.0, so the hand-over falls inside the loop.
    while (sound.now < 9.5f) {
        Step(*player, 0.01f);
        // Clicks open again in the second frame, so the current index has to tell the two moments
        // apart.
        first(clicks0, player->AreClicksAllowed() && player->GetCurrent() == 0);
        first(leaving0, State(0) == CCutFrame::kLeaving);
        first(start1, player->GetCurrent() == 1);
        first(clicks1, player->AreClicksAllowed() && player->GetCurrent() == 1);
        // Show has already made frame 0 current, so -1 here can only mean the end. The picture is
        // sampled in that same step, before the hand-over can change it.
        if (end < 0 && player->GetCurrent() == -1) {
            end = sound.now;
            lastDrawnAtEnd = player->GetFrames()[1]->IsVisible() && player->GetPrevious() == 1 && Overlay() == 0.0f;
        }
        first(handOver, !g_Transitions.empty());
        if (hazeAt1 < 0 && sound.now >= 1.0f) hazeAt1 = player->GetHaze()->GetOpacity();
        if (overlayAt55 < 0 && sound.now >= 5.5f) overlayAt55 = Overlay();
        if (overlayAt8 < 0 && sound.now >= 8.0f) overlayAt8 = Overlay();
        // Once the second frame has started, the first must be finished and stay so; checked on
        // each step up to 6.5 s.
        if (start1 > 0 && sound.now < 6.5f) {
            EXPECT_EQ(State(0), CCutFrame::kFinished);
        }
    }
    EXPECT_FLOAT_EQ(hazeAt1, 0.6f);
    EXPECT_NEAR(clicks0, 1.0f, 0.06f);
    EXPECT_NEAR(leaving0, 5.0f, 0.06f);
    // The voice is cut, with a 0.25 s fade, in the very step in which the frame starts to leave.
    EXPECT_NEAR(sound.TimeOf("stop VO/CUTSCENES.A 0.25"), leaving0, 0.001f);
    // Halfway through the fade from 5 to 6 s the overlay is about half opaque; the tolerance
    // allows for about eight steps of drift.
    EXPECT_NEAR(overlayAt55, 0.5f, 0.08f);
    EXPECT_NEAR(start1, 6.0f, 0.08f);
    // A subtitle's delay counts from its own frame's start, not the scene's: 6.0 + 0.5 = 6.5 s.
    EXPECT_NEAR(sound.TimeOf("voice VO/CUTSCENES.B"), start1 + 0.5f, 0.03f);
    EXPECT_NEAR(clicks1, 7.0f, 0.1f);
    EXPECT_FLOAT_EQ(overlayAt8, 0.0f);
    EXPECT_NEAR(end, 9.0f, 0.1f);
    EXPECT_TRUE(lastDrawnAtEnd);  // no fade after the last frame
    // Accepts a hand-over from the same step up to four steps after the end, which is why other
    // tests step 0.05 s before looking.
    EXPECT_NEAR(handOver - end, 0.02f, 0.025f);
    EXPECT_EQ(Transitions(), (std::vector<std::string>{"cut_group>village pop 0.01"}));
    EXPECT_EQ(dialogs->messages, (std::vector<std::string>{"OpenDialog:IntroDialogue"}));
    EXPECT_EQ(g_Setting().User().GetIntroState(), 1);
    // Both voices are released, once each and in frame order.
    EXPECT_EQ(sound.Of("unload"), (std::vector<std::string>{"VO/CUTSCENES.A", "VO/CUTSCENES.B"}));
    const auto stops = sound.Of("stop");
    // Searched for rather than compared as a list, since the stop calls also include the first
    // frame's.
    EXPECT_NE(std::find(stops.begin(), stops.end(), "VO/CUTSCENES.B 0.001"), stops.end());
    EXPECT_TRUE(village->messages.empty());
}

// Clicks at 0.5 s (ignored), 2.0 s (ends the frame), during the fade (ignored) and in the second
// frame's first second (ignored). The accepted click brings the second frame forward from 6 s to
// about 2 + 1 = 3 s.
TEST_F(CutPlayerTest, AClickCountsFromTheEndOfTheFadeInUntilTheFrameIsDone) {
    ASSERT_NO_FATAL_FAILURE(Load());
    Scene("Intro", TwoFrames());
    Show("Intro");
    Step(*player, 0.5f);
    Click();  // in the first second: nothing
    EXPECT_TRUE(player->MouseMove({10, 10}));
    // A few more steps, so that an early click stored for later would show up as well.
    Step(*player, 0.1f);
    EXPECT_EQ(State(0), CCutFrame::kPlaying);
    Step(*player, 1.4f);  // 2.0
    Click();
    EXPECT_EQ(State(0), CCutFrame::kDone);
    // The click only marks the frame done; the next update notices that and begins the fade, hence
    // the single step.
    Step(*player, 0.01f);  // seen done: the fade to black starts
    EXPECT_EQ(State(0), CCutFrame::kLeaving);
    Click();  // after it is done: nothing
    EXPECT_EQ(State(0), CCutFrame::kLeaving);
    while (player->GetCurrent() == 0 && sound.now < 4.0f) Step(*player, 0.01f);
    EXPECT_EQ(player->GetCurrent(), 1);
    EXPECT_NEAR(sound.now, 3.0f, 0.06f);
    Click();  // its first second
    EXPECT_EQ(State(1), CCutFrame::kPlaying);
}

TEST_F(CutPlayerTest, ADontFadeFrameStartsInTheUpdateThatSeesTheOneBeforeDone) {
    ASSERT_NO_FATAL_FAILURE(Load());
    // The value "0" still turns the fade off here, so it must not be read as a plain false.
    Scene("Intro", TwoFrames("dontfade=\"0\""));
    Show("Intro");
    while (State(0) == CCutFrame::kPlaying && sound.now < 6.0f) Step(*player, 0.01f);
    EXPECT_NEAR(sound.now, 5.0f, 0.06f);
    // The update that saw the first frame done started the second.
    EXPECT_EQ(player->GetCurrent(), 1);
    // With no fade between them, the first frame goes from playing to finished with no step seen
    // in kLeaving.
    EXPECT_EQ(State(0), CCutFrame::kFinished);
    EXPECT_EQ(State(1), CCutFrame::kPlaying);
    EXPECT_FLOAT_EQ(Overlay(), 0.0f);
    const float started = sound.now;
    // Even without a fade-in, clicks stay shut for the frame's first second. The limit of 8 s
    // keeps the loop from hanging if they never open.
    while (!player->AreClicksAllowed() && sound.now < 8.0f) {
        Step(*player, 0.01f);
        EXPECT_FLOAT_EQ(Overlay(), 0.0f);
    }
    EXPECT_NEAR(sound.now - started, 1.0f, 0.05f);
}

TEST_F(CutPlayerTest, End1ShowsTheClosingTextFromFourSecondsOn) {
    ASSERT_NO_FATAL_FAILURE(Load());
    Scene("Outro", "<F name=\"End_1\" showTime=\"10\"/>");
    Show("Outro");
    Step(*player, 3.95f);
    EXPECT_FLOAT_EQ(player->GetEndText()->GetOpacity(), 0.0f);
    Step(*player, 0.6f);  // 4.55
    EXPECT_NEAR(player->GetEndText()->GetOpacity(), 0.5f, 0.1f);
    Step(*player, 0.6f);  // 5.15
    EXPECT_FLOAT_EQ(player->GetEndText()->GetOpacity(), 1.0f);
    Step(*player, 3.0f);
    EXPECT_FLOAT_EQ(player->GetEndText()->GetOpacity(), 1.0f);
}

TEST_F(CutPlayerTest, AnUnnamedFrameFadesTheHazeOutForTheRestOfTheScene) {
    ASSERT_NO_FATAL_FAILURE(Load());
    Scene("Intro", "<F name=\"\" showTime=\"3\"/><F name=\"Named\" showTime=\"3\"/>");
    Show("Intro");
    Step(*player, 0.6f);
    EXPECT_FLOAT_EQ(player->GetHaze()->GetOpacity(), 0.0f);
    // At 3.6 s the named frame has run about 0.6 s, the time in which the haze reaches 0.6 in a
    // new scene, yet it stays at zero.
    Step(*player, 3.0f);
    EXPECT_EQ(player->GetCurrent(), 1);
    EXPECT_FLOAT_EQ(player->GetHaze()->GetOpacity(), 0.0f);
    Scene("Again", "<F name=\"Named\" showTime=\"3\"/>");
    // Shown while "Intro" is still playing, so a scene can replace a running one without being
    // closed first.
    Show("Again");  // a new scene brings it back
    Step(*player, 0.6f);
    EXPECT_FLOAT_EQ(player->GetHaze()->GetOpacity(), 0.6f);
}

TEST_F(CutPlayerTest, Cut0TakesTheVillagersOutBeforeReadingEvenWhenItsFileIsMissing) {
    ASSERT_NO_FATAL_FAILURE(Load());
    Show("Cut_0");
    // Checked before any step: the messages go out inside Show itself, in the order d, p, w.
    EXPECT_EQ(village->messages, (std::vector<std::string>{"RemovePersFromVillage:d", "RemovePersFromVillage:p",
                                                           "RemovePersFromVillage:w"}));
    EXPECT_NE(Log().find("Failed to open file"), std::string::npos);
    Step(*player, 0.05f);
    EXPECT_EQ(Transitions(), (std::vector<std::string>{"cut_group>village pop 0.01"}));
    EXPECT_EQ(dialogs->messages, (std::vector<std::string>{"OpenDialog:IntroDialogue"}));
    EXPECT_EQ(g_Setting().User().GetIntroState(), 1);
}

// The 3 s frame is done at 3 - 1 = 2 s, so the state is still 0 at 1.9 s and is 2 at 2.1 s.
TEST_F(CutPlayerTest, AfterCut1TheCreditsRollAndTheIntroStateIs2) {
    ASSERT_NO_FATAL_FAILURE(Load());
    Scene("Cut_1", "<F name=\"End_1\" showTime=\"3\"/>");
    Show("Cut_1");
    EXPECT_TRUE(village->messages.empty());
    Step(*player, 1.9f);
    EXPECT_EQ(g_Setting().User().GetIntroState(), 0);
    Step(*player, 0.2f);
    EXPECT_EQ(g_Setting().User().GetIntroState(), 2);
    // The way to the credits takes 0.5 s, unlike the near-instant 0.01 s change to the village.
    EXPECT_EQ(Transitions(), (std::vector<std::string>{"cut_group>credits_group pop 0.50"}));
    EXPECT_EQ(creditsObject->messages, (std::vector<std::string>{"RestartCredits:", "ToUpgradeScreen:"}));
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(CutPlayerTest, TheMissingCreditsControlIsReportedOnce) {
    ASSERT_NO_FATAL_FAILURE(Load(false));
    for (int i = 0; i < 2; ++i) {
        Show("Cut_1");  // no file: handed over at once
        Step(*player, 0.05f);
    }
    // Two transitions prove that the second scene also reached its hand-over; without this, a
    // single report could just mean that it never ran.
    EXPECT_EQ(Transitions().size(), 2u);
    const std::string out = Log();
    const std::string line = "no control credits_object";
    const size_t first = out.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(out.find(line, first + 1), std::string::npos);
}

TEST_F(CutPlayerTest, CloseCutSceneEndsAtOnceAndHandsOverOnce) {
    ASSERT_NO_FATAL_FAILURE(Load());
    Scene("Intro", TwoFrames());
    Show("Intro");
    Step(*player, 2.0f);
    // Cleared so that the first stop found below comes from the closing and not from earlier play.
    sound.calls.clear();
    player->ReceiveMessage({"CloseCutScene", ""});
    EXPECT_EQ(sound.Of("stop").front(), "VO/CUTSCENES.A 0.25");
    EXPECT_EQ(player->GetCurrent(), -1);
    EXPECT_FLOAT_EQ(Overlay(), 0.0f);
    // The scene has ended but the hand-over is still pending; a second close must neither cancel
    // it nor add another.
    player->ReceiveMessage({"CloseCutScene", ""});  // during the wait
    Step(*player, 0.05f);
    player->ReceiveMessage({"CloseCutScene", ""});  // after the end
    Step(*player, 6.0f);                            // the frame's own timer moves nothing on
    EXPECT_EQ(Transitions(), (std::vector<std::string>{"cut_group>village pop 0.01"}));
    EXPECT_EQ(dialogs->messages, (std::vector<std::string>{"OpenDialog:IntroDialogue"}));
    // Frame one would have been done at 5 s; the clock is now past 8 s and the second frame is
    // still untouched.
    EXPECT_EQ(State(1), CCutFrame::kRead);
}

// Closed during the fade between two frames: the next frame's start goes with the scene (it
// once restarted the scene's first frame after the hand-over).
TEST_F(CutPlayerTest, CloseCutSceneDuringAFadeStartsNoFrame) {
    ASSERT_NO_FATAL_FAILURE(Load());
    Scene("Intro", TwoFrames());
    Show("Intro");
    // A thousand steps are 10 s, twice the 5 s it takes to reach the fade, so a frame that never
    // leaves fails the next check instead of hanging.
    for (int i = 0; i < 1000 && State(0) != CCutFrame::kLeaving; ++i) Step(*player, 0.01f);
    ASSERT_EQ(State(0), CCutFrame::kLeaving);
    sound.calls.clear();
    player->ReceiveMessage({"CloseCutScene", ""});
    // Much longer than the one second left of the fade, so a start still pending would have come
    // due.
    Step(*player, 8.0f);
    EXPECT_EQ(player->GetCurrent(), -1);
    EXPECT_NE(State(0), CCutFrame::kPlaying);
    EXPECT_EQ(State(1), CCutFrame::kRead);
    EXPECT_TRUE(sound.Of("voice").empty());
    EXPECT_EQ(Transitions(), (std::vector<std::string>{"cut_group>village pop 0.01"}));
}

TEST_F(CutPlayerTest, AHandOverToTheVillageComesBeforeTheIntroDialog) {
    // The dialogs remember the group on screen when they open: the village, not the scene.
    ASSERT_NO_FATAL_FAILURE(Load());
    std::string groupSeen;
    struct GroupProbe : layertest::Probe {
        using Probe::Probe;
        std::string* seen = nullptr;
        // Notes the group at the moment the message arrives; looking after the step could not tell
        // which of the two came first.
        void ReceiveMessage(const Message& m) override {
            *seen = g_CurrentGroup;
            Probe::ReceiveMessage(m);
        }
    };
    auto probe = std::make_shared<GroupProbe>("group_probe");
    probe->seen = &groupSeen;
    Core::GetLayer("dialogs_layer")->AttachNode(probe);
    // No scene has been shown: closing an idle player that has not yet handed over still starts a
    // hand-over.
    player->ReceiveMessage({"CloseCutScene", ""});
    Step(*player, 0.05f);
    EXPECT_EQ(groupSeen, "village");
}

// Each row reaches the same hand-over by a different failure: no file, broken markup, no "Frames"
// element, no frame inside it, and a name that holds a path. The log is not emptied between rows,
// so a row's report text must differ from what earlier rows print.
TEST_F(CutPlayerTest, ASceneThatCannotPlayHandsOverAtOnce) {
    const struct {
        const char* name;
        const char* content;  // null: no file
        const char* report;
    } cases[] = {
        {"Missing", nullptr, "Failed to open file"},
        {"Broken", "<Frames><F name=", "[fault] Could not read Data//CutScenes//Broken"},
        {"NoFrames", "<Scene/>", "Data//CutScenes//NoFrames has no \"Frames\""},
        {"Empty", "<Frames>  </Frames>", "Data//CutScenes//Empty has no frame"},
        {"../Cut_0", nullptr, "not a plain name"},
    };
    for (const auto& c : cases) {
        // Starts each row afresh; the check below expects exactly one transition, so none may be
        // left from the row before.
        LayerFixture::Reset();
        ASSERT_NO_FATAL_FAILURE(Load());
        // Written directly because Scene wraps its text in "Frames", which would mend the very
        // faults tested here.
        if (c.content) std::ofstream(dir_ / "Data" / "CutScenes" / c.name) << c.content;
        Show(c.name);
        EXPECT_TRUE(player->GetFrames().empty()) << c.name;
        Step(*player, 0.05f);
        EXPECT_EQ(Transitions(), (std::vector<std::string>{"cut_group>village pop 0.01"})) << c.name;
        EXPECT_NE(Log().find(c.report), std::string::npos) << c.name;
        // The player goes on taking the mouse after a scene that never played.
        EXPECT_TRUE(player->MouseDown({1, 1}, 1));
    }
}

// The credits and village layers are absent too; the change of group is still asked for.
TEST_F(CutPlayerTest, WithoutADialogsLayerTheVillageStillFollows) {
    LoadLayers(
        "<Layer name=\"cut_layer\" group=\"cut_group\" renderOrder=\"600\"><Objects>"
        "<CutPlayer name=\"cut_player\"/></Objects></Layer>");
    player = Core::GetLayer("cut_layer")->GetChildAs<CCutPlayer>("cut_player");
    ASSERT_NE(player, nullptr);
    Show("Missing");
    Step(*player, 0.05f);
    EXPECT_EQ(Transitions(), (std::vector<std::string>{"cut_group>village pop 0.01"}));
}

}  // namespace
