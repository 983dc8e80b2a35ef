// The dialog layer object and its queue: priorities and the exchange sort, completion
// messages by id, seen and unknown ids, phrase delays, skip refusals, the staged side quest,
// music ducking, closing back to the parent group, and the mends (nothing happens once a
// dialog is over, a fresh viewer per dialog, empty dialogs refused, a missing skip button
// and bad offsets or preload entries reported).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "app/Globals.h"
#include "core/LayerTestSupport.h"
#include "core/WideString.h"
#include "story/DialogTestSupport.h"
#include "story/StoryFactories.h"
#include "story/dialogs/DialogsLayerObject.h"
#include "story/dialogs/PhraseCursor.h"
#include "ui/Button.h"

namespace {

using dialogtest::Phrase;

class DialogsLayerTest : public dialogtest::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        dialogtest::ResetLayers();
        Core::RegisterControlFactories();
        RegisterStoryControlFactories();
        dir_ = TestPaths::MakeTempFolder("dialogs");
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        object.reset();
        dialogtest::ResetLayers();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        DialogFixture::TearDown();
    }

    // Loads the dialogs layer (with or without the skip button), the board it opens over and
    // the village layers; the board is on screen with a probe that hears every posted message.
    void Load(bool skipButton = true, const std::string& offsets = "") {
        const std::string list =
            "<Layers>"
            "<Layer name=\"board_layer\" group=\"match3\" renderOrder=\"10\"/>"
            "<Layer name=\"dialogs_layer\" group=\"dialogs_group\" renderOrder=\"500\"><Objects>"
            "<DialogsLayerObject name=\"dialogs_object\">" +
            offsets + "</DialogsLayerObject>" + (skipButton ? "<Button name=\"SkipBtn\"/>" : "") +
            "</Objects></Layer>"
            "<Layer name=\"village_ui\" group=\"village\" renderOrder=\"20\"/>"
            "<Layer name=\"village_tribute\" group=\"village_dialogs_tribute\" renderOrder=\"30\"/>"
            "</Layers>";
        const auto path = dir_ / "layers.xml";
        std::ofstream(path) << list;
        ASSERT_TRUE(Core::LoadLayers(path.string())) << Log();
        push_layer("board_layer");
        g_CurrentGroup = "match3";
        board = std::make_shared<layertest::Probe>("board_probe");
        Core::GetLayer("board_layer")->AttachNode(board);
        villageUi = std::make_shared<layertest::Probe>("ui_probe");
        Core::GetLayer("village_ui")->AttachNode(villageUi);
        tribute = std::make_shared<layertest::Probe>("tribute_probe");
        Core::GetLayer("village_tribute")->AttachNode(tribute);
        own = std::make_shared<layertest::Probe>("own_probe");
        Core::GetLayer("dialogs_layer")->AttachNode(own);
        object = Core::GetLayer("dialogs_layer")->GetChildAs<DialogsLayerObject>("dialogs_object");
        ASSERT_NE(object, nullptr) << Log();
        skip = Core::GetLayer("dialogs_layer")->GetChildAs<Core::CButton>("SkipBtn");
        object->ReceiveMessage({"SetParentGroup", "match3"});
    }
    void Send(const std::string& command, const std::string& text = "") { object->ReceiveMessage({command, text}); }
    void Step(float seconds, float dt = 0.01f) {
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i) object->Update(dt);
    }
    // Clicks until the dialog on screen ends (each click after the viewer settled).
    void ClickThrough() {
        for (int i = 0; i < 50 && !object->IsOver() && object->GetViewer(); ++i) {
            Step(0.6f);
            object->MouseDown({5, 5}, 1);
        }
    }
    int PhraseIndex() const { return object->GetViewer()->GetCursor().Active().GetPhraseIndex(); }
    std::vector<std::string> Heard() const {
        std::vector<std::string> out;
        for (const std::string& m : board->messages)
            if (m.rfind("QueueDialog", 0) != 0) out.push_back(m);
        return out;
    }
    std::vector<std::string> QueueIds() const {
        std::vector<std::string> ids;
        for (const auto& e : object->GetQueue()) ids.push_back(e.id);
        return ids;
    }

    std::filesystem::path dir_;
    std::shared_ptr<DialogsLayerObject> object;
    std::shared_ptr<Core::CButton> skip;
    std::shared_ptr<layertest::Probe> board, villageUi, tribute, own;
};

TEST_F(DialogsLayerTest, PriorityBySideAndAfter) {
    const std::pair<const char*, int> cases[] = {{"Side-quest-2-After", 1}, {"Side-quest-2", 2},
                                                 {"StorySide", 0},          {"Side", 2},
                                                 {"StoryDialogue-1", 0},    {"side-quest-1", 0}};
    for (const auto& [id, priority] : cases) EXPECT_EQ(DialogPriority(id), priority) << id;
}

TEST_F(DialogsLayerTest, QueuedDialogsRunByTheExchangeSortLastEntryFirst) {
    for (const wchar_t* id : {L"Now", L"A", L"B", L"C", L"Side-quest-2", L"Side-quest-3", L"StoryDialogue-4"})
        Add(id, {{L"YSOLDE", std::wstring(id) + L" speaks."}});
    ASSERT_NO_FATAL_FAILURE(Load());
    Send("AddDialog", "Now");  // the only entry and nothing current: starts at once
    EXPECT_EQ(object->GetCurrentDialog(), L"Now");
    EXPECT_TRUE(object->GetQueue().empty());
    for (const char* id : {"A", "B", "C"}) Send("AddDialog", id);
    EXPECT_EQ(QueueIds(), (std::vector<std::string>{"A", "B", "C"}));
    Send("ClearQueue");
    Send("AddDialog", "Side-quest-2");
    Send("AddDialog", "Side-quest-3");
    EXPECT_EQ(QueueIds(), (std::vector<std::string>{"Side-quest-2", "Side-quest-3"}));
    Send("AddDialog", "StoryDialogue-4");
    EXPECT_EQ(QueueIds(), (std::vector<std::string>{"StoryDialogue-4", "Side-quest-3", "Side-quest-2"}));

    std::vector<std::wstring> shown;
    for (int i = 0; i < 4; ++i) {
        ClickThrough();
        Step(0.6f);
        shown.push_back(object->GetCurrentDialog());
    }
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Side-quest-2", L"Side-quest-3", L"StoryDialogue-4", L""}));
}

TEST_F(DialogsLayerTest, CompletionMessagesFollowTheIdAfterTheNextDialogStarted) {
    const struct {
        const char* id;
        std::vector<std::string> everyLayer;
        std::vector<std::string> ui, tribute;
    } cases[] = {
        {"Side-quest-12", {"OnHideDialogue:Side-quest-12", "OnHideSideDialog:11"}, {}, {}},
        {"Side-quest-12-After", {"OnHideDialogue:Side-quest-12-After", "CompleteQuest:11"}, {}, {}},
        {"StoryDialogue-2", {"OnHideDialogue:StoryDialogue-2", "CompleteStory:dname"}, {}, {"ShowTributeAfterDialog:"}},
        {"IntroDialogue", {"OnHideDialogue:IntroDialogue"}, {"ShowUI:"}, {}},
        {"Side-quest-1", {"OnHideDialogue:Side-quest-1", "CompleteStory:dname"}, {}, {}},
        {"Side-quest-1-2", {"OnHideDialogue:Side-quest-1-2", "OnHideSideDialog:0"}, {}, {}},
    };
    for (const auto& c : cases) Add(Core::Utf8ToWide(c.id), {{L"QOREN", L"Done."}});
    Add(L"Next", {{L"QOREN", L"Next one."}});
    ASSERT_NO_FATAL_FAILURE(Load());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        board->messages.clear();
        villageUi->messages.clear();
        tribute->messages.clear();
        g_Setting().User().ShownIds.erase("Next");
        Send("ShowDialog", c.id);
        ASSERT_EQ(object->GetCurrentDialog(), Core::Utf8ToWide(c.id));
        Send("AddDialog", "Next");
        ClickThrough();
        Step(0.6f);
        EXPECT_EQ(Heard(), c.everyLayer);
        EXPECT_EQ(villageUi->messages, c.ui);
        EXPECT_EQ(tribute->messages, c.tribute);
        EXPECT_EQ(object->GetCurrentDialog(), L"Next");  // already on when the messages went out
        ClickThrough();
        Step(0.6f);
    }
}

// Phrases that all lack text show nothing: the layer closes once, the completion names the
// dialog, and the dialog is not marked seen.
TEST_F(DialogsLayerTest, ADialogWithoutTextClosesOnceAndCompletesUnderItsId) {
    Add(L"IntroDialogue", {{L"YSOLDE", L""}, {L"QOREN", L""}});
    ASSERT_NO_FATAL_FAILURE(Load());
    Send("ShowDialog", "IntroDialogue");
    Step(1.0f);
    EXPECT_EQ(own->messages, std::vector<std::string>{"SetClosed:"});
    EXPECT_EQ(g_Transitions.size(), 1u);
    EXPECT_EQ(Heard(), std::vector<std::string>{"OnHideDialogue:IntroDialogue"});
    EXPECT_EQ(villageUi->messages, std::vector<std::string>{"ShowUI:"});
    EXPECT_FALSE(IsDialogSeen(L"IntroDialogue"));
}

TEST_F(DialogsLayerTest, SeenUnknownAndEmptyDialogsAreSkippedAndTheLayerCloses) {
    Add(L"Seen", {{L"YSOLDE", L"Old news."}});
    Add(L"Queued", {{L"YSOLDE", L"Queued words."}});
    g_GameDatabase().Dialogs[L"Empty"].Id = L"Empty";
    RecordDialogSeen(L"Seen");
    ASSERT_NO_FATAL_FAILURE(Load());
    // An unknown id with a queue starts the last queued entry.
    Send("AddDialog", "Seen");  // only entry: tried at once, seen, the layer closes
    EXPECT_EQ(own->messages, std::vector<std::string>{"SetClosed:"});
    EXPECT_TRUE(sound.Has("unduck"));
    ASSERT_FALSE(g_Transitions.empty());
    EXPECT_EQ(g_Transitions.back()->from, "dialogs_group");
    EXPECT_EQ(g_Transitions.back()->to, "match3");
    EXPECT_TRUE(g_Transitions.back()->popFrom);

    Send("ShowDialog", "Queued");
    Send("AddDialog", "Empty");
    Send("AddDialog", "Queued2");
    Add(L"Queued2", {{L"YSOLDE", L"More."}});
    ClickThrough();
    Step(0.6f);
    // "Queued2" was last: it runs; "Empty" is refused, not recorded, and the layer closes.
    EXPECT_EQ(object->GetCurrentDialog(), L"Queued2");
    ClickThrough();
    Step(0.6f);
    EXPECT_FALSE(IsDialogSeen(L"Empty"));
    EXPECT_EQ(object->GetCurrentDialog(), L"");
    EXPECT_EQ(own->messages.size(), 2u);

    g_Setting().User().ShownIds.erase("Queued");
    Send("AddDialog", "Queued");
    EXPECT_EQ(object->GetCurrentDialog(), L"Queued");
    Send("AddDialog", "Queued2");  // seen by now
    Send("ShowDialog", "Missing");
    EXPECT_EQ(object->GetCurrentDialog(), L"Queued");  // "Queued2" was taken and refused
    EXPECT_TRUE(object->GetQueue().empty());
}

TEST_F(DialogsLayerTest, ShowingRecordsTheIdAtOnceAndDucksTheMusic) {
    Add(L"D", {{L"YSOLDE", L"One."}, {L"YSOLDE", L"Two."}});
    ASSERT_NO_FATAL_FAILURE(Load());
    Send("ShowDialog", "D");
    EXPECT_TRUE(IsDialogSeen(L"D"));
    EXPECT_EQ(std::count(sound.calls.begin(), sound.calls.end(), "duck"), 1);
    EXPECT_FALSE(object->IsClosed());
    EXPECT_TRUE(skip->IsVisible());
    // Unknown commands, the generic ones included, change nothing.
    Send("hide");
    EXPECT_TRUE(object->IsVisible());
}

TEST_F(DialogsLayerTest, PhraseDelayRefusesClicksAndSkipThenGoesOnByItself) {
    Add(L"Wait", {{L"QOREN", L"Wait here.", L"delay:2000"}, {L"QOREN", L"Back again."}, {L"QOREN", L"Bye."}});
    ASSERT_NO_FATAL_FAILURE(Load());
    Send("ShowDialog", "Wait");
    EXPECT_TRUE(object->GetViewer()->waiting);
    for (int i = 0; i < 3; ++i) {
        Step(0.5f);
        object->MouseDown({5, 5}, 1);
        Send("SkipBtn");
    }
    EXPECT_EQ(PhraseIndex(), 0);
    Step(0.6f);
    EXPECT_EQ(PhraseIndex(), 1);
    EXPECT_FALSE(object->GetViewer()->waiting);
    // While the viewer's own fades run, the skip button does nothing either.
    Send("SkipBtn");
    EXPECT_EQ(PhraseIndex(), 1);
    Step(0.6f);
    Send("SkipBtn");
    EXPECT_TRUE(object->IsOver());
}

TEST_F(DialogsLayerTest, SkipOffOnTheFirstPhraseHidesTheButton) {
    Add(L"Letter", {{L"YSOLDE", L"Read it.", L"skip:off"}, {L"YSOLDE", L"All of it."}});
    ASSERT_NO_FATAL_FAILURE(Load());
    Send("ShowDialog", "Letter");
    EXPECT_FALSE(skip->IsVisible());
}

TEST_F(DialogsLayerTest, StagedSideQuestSurvivesClearQueue) {
    Add(L"Side-quest-8", {{L"QOREN", L"Rubble!", L"scroll"}});
    Add(L"Side-quest-8-After", {{L"BRAM", L"Cleared.", L"scroll"}});
    ASSERT_NO_FATAL_FAILURE(Load());
    object->AddDialog("Side-quest-8");
    EXPECT_TRUE(sound.Has("sound side-quest-7_rumble_scream"));
    EXPECT_FALSE(skip->IsVisible());
    Send("ClearQueue");
    Step(4.4f);
    EXPECT_EQ(object->GetCurrentDialog(), L"");
    EXPECT_TRUE(object->MouseDown({5, 5}, 1));  // swallowed while staged
    Step(0.2f);
    EXPECT_EQ(object->GetCurrentDialog(), L"Side-quest-8");
    EXPECT_TRUE(skip->IsVisible());
    ClickThrough();
    Step(0.6f);
    object->AddDialog("Side-quest-8-After");
    EXPECT_TRUE(sound.Has("sound bomb"));
    Step(2.9f);
    EXPECT_EQ(object->GetCurrentDialog(), L"");
    Step(0.2f);
    EXPECT_EQ(object->GetCurrentDialog(), L"Side-quest-8-After");
}

TEST_F(DialogsLayerTest, ClicksAfterTheEndDoNotEndTheNextDialogEarly) {
    Add(L"First", {{L"YSOLDE", L"One."}});
    Add(L"Second", {{L"QOREN", L"Two."}, {L"QOREN", L"Three."}});
    ASSERT_NO_FATAL_FAILURE(Load());
    Send("ShowDialog", "First");
    Send("AddDialog", "Second");
    Step(0.6f);
    object->MouseDown({5, 5}, 1);  // the end: fade-out and "SetComplete" in 0.5 s
    ASSERT_TRUE(object->IsOver());
    Step(0.25f);
    object->MouseDown({5, 5}, 1);
    object->MouseDown({5, 5}, 1);
    Send("SkipBtn");
    Step(0.3f);
    ASSERT_EQ(object->GetCurrentDialog(), L"Second");
    Step(1.0f);
    EXPECT_EQ(object->GetCurrentDialog(), L"Second");  // not ended by a stray countdown
    EXPECT_EQ(PhraseIndex(), 0);
    EXPECT_TRUE(object->GetDelayedCommands().empty());
    EXPECT_EQ(board->messages, std::vector<std::string>{"OnHideDialogue:First"});
}

TEST_F(DialogsLayerTest, EveryDialogGetsAFreshViewer) {
    Add(L"One", {{L"YSOLDE", L"One.", L"scroll"}, {L"YSOLDE", L"More."}});
    Add(L"Two", {{L"QOREN", L"Two."}});
    ASSERT_NO_FATAL_FAILURE(Load());
    Send("ShowDialog", "One");
    const auto first = object->GetViewer();
    ASSERT_TRUE(first->IsSideQuestMode());
    Send("ShowDialog", "Two");
    ASSERT_NE(object->GetViewer(), first);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_FALSE(object->GetViewer()->IsSideQuestMode());
    Step(0.5f);
    EXPECT_EQ(sound.Of("voice").back(), "VO/DIALOGS.Two");
}

TEST_F(DialogsLayerTest, AutoAdvanceAfterTheVoiceEnds) {
    Add(L"Talk", {{L"YSOLDE", L"One."}, {L"YSOLDE", L"Two."}});
    ASSERT_NO_FATAL_FAILURE(Load());
    Send("ShowDialog", "Talk");
    Step(0.6f);  // the voice plays from 0.4 s; the scroll's fade-in ends at 0.54 s
    sound.Finish("VO/DIALOGS.Talk");
    Step(0.05f);
    EXPECT_EQ(PhraseIndex(), 1);
}

// A voice that ends while the phrase is still appearing: the advance waits for the viewer
// instead of being dropped (the dialog then stood until clicked).
TEST_F(DialogsLayerTest, AutoAdvanceWaitsForABusyViewer) {
    Add(L"Talk", {{L"YSOLDE", L"One."}, {L"YSOLDE", L"Two."}});
    ASSERT_NO_FATAL_FAILURE(Load());
    Send("ShowDialog", "Talk");
    Step(0.45f);  // the voice plays from 0.4 s; the scroll's fade-in runs until 0.54 s
    ASSERT_TRUE(object->GetViewer()->HasActions());
    sound.Finish("VO/DIALOGS.Talk");
    Step(0.05f);
    EXPECT_EQ(PhraseIndex(), 0);
    Step(0.2f);
    EXPECT_EQ(PhraseIndex(), 1);
}

TEST_F(DialogsLayerTest, MissingSkipButtonIsReportedOnceAndDialogsStillPlay) {
    Add(L"A", {{L"YSOLDE", L"One."}, {L"YSOLDE", L"Two."}});
    ASSERT_NO_FATAL_FAILURE(Load(false));
    Send("ShowDialog", "A");
    Send("ShowDialog", "A");
    Step(0.6f);
    object->MouseDown({5, 5}, 1);
    EXPECT_EQ(PhraseIndex(), 1);
    const std::string log = Log();
    const std::string line = "dialogs_object: no button \"SkipBtn\" on the layer \"dialogs_layer\"";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line));
}

TEST_F(DialogsLayerTest, OffsetsAreReadAndBadEntriesReported) {
    Load(true,
         "<CharsDxDy><DXDY name=\"YSOLDE\" x=\"12\" y=\"-4\"/><Other name=\"QOREN\" x=\"5\" y=\"6\"/>"
         "<DXDY name=\"BRAM\" x=\"3\"/><DXDY name=\"YSOLDE\" x=\"20\" y=\"1\"/></CharsDxDy>"
         "<BalloonDxDy><DXDY name=\"YSOLDE\" x=\"0\" y=\"-40\"/></BalloonDxDy>");
    const DialogOffsets expected = {{L"YSOLDE", {20, 1}}, {L"QOREN", {5, 6}}};
    EXPECT_EQ(object->GetCharacterOffsets(), expected);
    // Points take the layout's rounding.
    EXPECT_EQ(object->GetBalloonOffsets(), (DialogOffsets{{L"YSOLDE", glm::ivec2(ScalePointI(0, -40))}}));
    EXPECT_NE(Log().find("DialogsLayerObject dialogs_object: an offset in CharsDxDy needs \"name\", \"x\" and \"y\""),
              std::string::npos);
}

TEST_F(DialogsLayerTest, PreloadListLoadsEveryNamedSound) {
    ASSERT_NO_FATAL_FAILURE(Load());
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::filesystem::create_directories("Data");
    std::ofstream("Data/sounds_preload") << "<Sounds><Sound name=\"chime\"/><Sound/><Sound name=\"bomb\"/></Sounds>";
    Send("PreloadSounds");
    EXPECT_EQ(sound.Of("preload"), (std::vector<std::string>{"chime", "bomb"}));
    std::ofstream("Data/sounds_preload") << "<Sounds><Sound name=";
    Send("PreloadSounds");
    std::filesystem::current_path(old);
    const std::string log = Log();
    EXPECT_NE(log.find("Data//sounds_preload: an entry without \"name\" is skipped"), std::string::npos) << log;
    EXPECT_NE(log.find("[fault] Could not read Data//sounds_preload"), std::string::npos) << log;
    EXPECT_EQ(sound.Of("preload").size(), 2u);
}

}  // namespace
