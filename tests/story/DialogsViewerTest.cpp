// The dialog viewer: voice names by the count of shown phrases, their preloading, slots and
// mirroring, wordless phrases, auto-advance, pauses, skipping, the text's timing on a
// speaker change, hide and show, backgrounds, the rune's float, and the mends (a missing
// pose, a text-less side-quest phrase before any scroll, long runs of text-less phrases).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/WideString.h"
#include "media/TextDatabase.h"
#include "story/DialogTestSupport.h"
#include "story/dialogs/Character.h"
#include "story/dialogs/DialogScrollBase.h"
#include "story/dialogs/DialogVoices.h"
#include "story/dialogs/DialogsViewer.h"
#include "ui/Text.h"

namespace {

using dialogtest::Phrase;

class DialogsViewerTest : public dialogtest::DialogFixture {
protected:
    std::shared_ptr<CDialogsViewer> Open(const std::wstring& id) {
        auto viewer = std::make_shared<CDialogsViewer>();
        viewer->BuildUI();
        EXPECT_TRUE(viewer->LoadDialog(id));
        return viewer;
    }
    static void Step(CDialogsViewer& viewer, float seconds, float dt = 0.01f) {
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i) viewer.UpdateFrame(dt);
    }
    // Steps until the viewer is no longer busy (at most 10 s).
    static void Settle(CDialogsViewer& viewer) {
        for (int i = 0; i < 1000 && viewer.HasActions(); ++i) viewer.UpdateFrame(0.01f);
    }
    // Plays the dialog to its end as the layer would without skipping (a delay is waited out)
    // and answers the voices it started.
    std::vector<std::string> PlayThrough(const std::wstring& id) {
        auto viewer = Open(id);
        for (int i = 0; i < 100 && viewer->NextPhrase(false, false, true); ++i) {
            viewer->pendingDelay = 0.0f;
            Step(*viewer, 0.5f);
            Settle(*viewer);
        }
        return sound.Of("voice");
    }
    static std::string Text(const std::shared_ptr<CDialogScrollBase>& scroll) {
        return scroll && scroll->GetLabel() ? Core::WideToUtf8(scroll->GetLabel()->GetText()) : "<no scroll>";
    }
};

TEST_F(DialogsViewerTest, VoiceNamesCountEveryShownPhrase) {
    const std::wstring longText = std::wstring(700, L'a') + L". " + std::wstring(700, L'b') + L".";
    Add(L"X", {{L"YSOLDE", L"One."}, {L"QOREN", L"Two."}, {L"YSOLDE", L"Three."}});
    Add(L"Textless", {{L"YSOLDE", L"One."}, {L"QOREN", L"", L"show:right"}, {L"QOREN", L"Two."}});
    Add(L"Delayed", {{L"YSOLDE", L"One."}, {L"YSOLDE", L"Wait.", L"delay:300"}, {L"YSOLDE", L"Two."}});
    Add(L"Paged", {{L"YSOLDE", longText}, {L"YSOLDE", L"After."}});
    Add(L"Outer", {{L"YSOLDE", L"One.", L"nextid:Inner"}, {L"YSOLDE", L"Back."}});
    Add(L"INNER", {{L"BRAM", L"Woof!", L"sound:Woof"}, {L"BRAM", L"Inside."}});
    Add(L"Dots", {{L"YSOLDE", L"One."}, {L"QOREN", L"..."}, {L"QOREN", L"Two."}});
    const struct {
        const wchar_t* id;
        std::vector<std::string> voices;
    } cases[] = {
        {L"X", {"VO/DIALOGS.X", "VO/DIALOGS.X_0", "VO/DIALOGS.X_1"}},
        {L"Textless", {"VO/DIALOGS.Textless", "VO/DIALOGS.Textless_1"}},
        {L"Delayed", {"VO/DIALOGS.Delayed", "VO/DIALOGS.Delayed_1"}},
        {L"Paged", {"VO/DIALOGS.Paged", "VO/DIALOGS.Paged_0", "VO/DIALOGS.Paged_1"}},
        {L"Outer", {"VO/DIALOGS.Outer", "VO/DIALOGS.Woof", "VO/DIALOGS.INNER_1", "VO/DIALOGS.Outer_2"}},
        {L"Dots", {"VO/DIALOGS.Dots", "VO/DIALOGS.Dots_1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Core::WideToUtf8(c.id));
        sound.calls.clear();
        EXPECT_EQ(PlayThrough(c.id), c.voices);
        // The voice builder names the same voices.
        std::vector<std::string> listed;
        for (const DialogVoiceLine& line : ListDialogVoices(c.id))
            listed.push_back("VO/DIALOGS." + Core::WideToUtf8(line.name));
        EXPECT_EQ(listed, c.voices);
    }
}

TEST_F(DialogsViewerTest, PreloadsAllButTheFirstVoiceAndNoIntroVoices) {
    Add(L"X", {{L"YSOLDE", L"One."}, {L"QOREN", L"Two."}, {L"YSOLDE", L"Three."}});
    Add(L"IntroSomething", {{L"YSOLDE", L"One."}, {L"QOREN", L"Two."}});
    auto viewer = Open(L"X");
    EXPECT_EQ(sound.Of("preload"), (std::vector<std::string>{"VO/DIALOGS.X_0", "VO/DIALOGS.X_1"}));
    Open(L"IntroSomething");
    EXPECT_EQ(sound.Of("preload").size(), 2u);
    EXPECT_FALSE(std::make_shared<CDialogsViewer>()->LoadDialog(L"Missing"));
    viewer->UnloadVoices();
    EXPECT_EQ(sound.Of("unload"), (std::vector<std::string>{"VO/DIALOGS.X_0", "VO/DIALOGS.X_1"}));
}

TEST_F(DialogsViewerTest, VoiceStartsAfterAPauseAndEndsTheUnloadOrAdvance) {
    Add(L"X", {{L"YSOLDE", L"One."}, {L"YSOLDE", L"Two."}});
    auto viewer = Open(L"X");
    ASSERT_TRUE(viewer->NextPhrase(true, false, true));
    Step(*viewer, 0.38f);
    EXPECT_TRUE(sound.Of("voice").empty());
    Step(*viewer, 0.04f);
    EXPECT_EQ(sound.Of("voice"), std::vector<std::string>{"VO/DIALOGS.X"});
    EXPECT_EQ(viewer->advanceRequest, 1);
    sound.Finish("VO/DIALOGS.X");
    Step(*viewer, 0.01f);
    EXPECT_TRUE(sound.Has("unload VO/DIALOGS.X"));
    EXPECT_EQ(viewer->advanceRequest, -1);

    // A voice that cannot play reports its end 0.6 s after it should have started.
    sound.voicesFail = true;
    viewer->advanceRequest = 0;
    Settle(*viewer);
    ASSERT_TRUE(viewer->NextPhrase(false, false, true));
    ASSERT_EQ(viewer->GetCursor().Active().GetPhraseIndex(), 1);
    Step(*viewer, 0.95f);
    EXPECT_EQ(viewer->advanceRequest, 0);
    Step(*viewer, 0.1f);
    EXPECT_EQ(viewer->advanceRequest, -1);
}

TEST_F(DialogsViewerTest, WordlessPhraseShowsTheDotsAndAdvancesOnlyWhenThePlayerLetsIt) {
    Add(L"Dots", {{L"QOREN", L"..."}, {L"QOREN", L"Two."}});
    Add(L"SideDots", {{L"QOREN", L"...", L"scroll"}});
    const struct {
        const char* name;
        const wchar_t* id;
        bool autoAdvance;
        float volume;
        bool audio;
        int request;
    } cases[] = {
        {"on", L"Dots", true, 80.0f, true, -1},
        {"auto-advance off", L"Dots", false, 80.0f, true, 0},
        {"voices at 0", L"Dots", true, 0.0f, true, 0},
        {"no audio device", L"Dots", true, 80.0f, false, 0},
        {"side-quest mode", L"SideDots", true, 80.0f, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_Setting().User().AutoAdvanceDialogues = c.autoAdvance;
        g_Setting().User().VoiceVolume = c.volume;
        sound.audio = c.audio;
        sound.calls.clear();
        auto viewer = Open(c.id);
        ASSERT_TRUE(viewer->NextPhrase(true, false, true));
        Step(*viewer, 0.3f);
        ASSERT_NE(viewer->GetScroll(), nullptr);
        EXPECT_FLOAT_EQ(viewer->GetScroll()->GetDots()->GetOpacity(), 1.0f);
        EXPECT_EQ(Text(viewer->GetScroll()), "");
        Step(*viewer, 1.05f);
        EXPECT_EQ(viewer->advanceRequest, 0);
        Step(*viewer, 0.1f);
        EXPECT_EQ(viewer->advanceRequest, c.request);
        EXPECT_TRUE(sound.Of("voice").empty());
    }
}

TEST_F(DialogsViewerTest, SlotsBySideMirroringOnTheLeftAndAKeptPlace) {
    Add(L"Stage", {{L"A", L"a.", L"show:left"},
                   {L"B", L"b.", L"show"},
                   {L"C", L"c."},
                   {L"D", L"d.", L"show:RIGHT"},
                   {L"A", L"a again.", L"show:right"}});
    auto viewer = Open(L"Stage");
    viewer->SetCharacterOffsets({{L"A", {30, 5}}, {L"D", {40, 7}}});
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(viewer->NextPhrase(false, false, true));
        Settle(*viewer);
    }
    const auto& left = viewer->GetLeftSlots();
    const auto& right = viewer->GetRightSlots();
    EXPECT_EQ(left[0]->GetPosition(), glm::vec2(180, 620));
    EXPECT_EQ(left[1]->GetPosition(), glm::vec2(400, 620));
    EXPECT_EQ(right[0]->GetPosition(), glm::vec2(1306, 620));
    EXPECT_EQ(right[1]->GetPosition(), glm::vec2(1086, 620));
    auto a = viewer->GetPortrait(L"A"), b = viewer->GetPortrait(L"B"), c = viewer->GetPortrait(L"C"),
         d = viewer->GetPortrait(L"D");
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(a->GetParent(), std::static_pointer_cast<Core::CNode>(left[0]));  // kept, though "show:right" came
    EXPECT_EQ(b->GetParent(), std::static_pointer_cast<Core::CNode>(left[1]));
    EXPECT_EQ(c->GetParent(), std::static_pointer_cast<Core::CNode>(left[0]));  // every left slot taken
    EXPECT_EQ(d->GetParent(), std::static_pointer_cast<Core::CNode>(right[0]));
    EXPECT_EQ(a->GetPosition(), glm::vec2(-30, 5));
    EXPECT_EQ(d->GetPosition(), glm::vec2(40, 7));
    EXPECT_EQ(a->FindPose("Main")->GetScale(), glm::vec2(-1, 1));
    EXPECT_EQ(d->FindPose("Main")->GetScale(), glm::vec2(1, 1));
    // Drawn: haze, backdrop, scroll holder, then the inner slots under the outer ones.
    const auto& children = viewer->GetChildren();
    ASSERT_GE(children.size(), 7u);
    EXPECT_EQ(children[3], left[1]);
    EXPECT_EQ(children[4], left[0]);
    EXPECT_EQ(children[5], right[1]);
    EXPECT_EQ(children[6], right[0]);
}

TEST_F(DialogsViewerTest, PauseKeepsTheViewerBusyUntilItHasRun) {
    Add(L"P", {{L"YSOLDE", L"One.", L"pause:2000"}, {L"YSOLDE", L"Two."}});
    auto viewer = Open(L"P");
    ASSERT_TRUE(viewer->NextPhrase(true, false, true));
    Step(*viewer, 1.5f);
    ASSERT_TRUE(viewer->NextPhrase(false, false, true));  // refused: still the first phrase
    EXPECT_EQ(viewer->GetCursor().Active().GetPhraseIndex(), 0);
    Step(*viewer, 0.8f);
    EXPECT_FALSE(viewer->HasActions());
    ASSERT_TRUE(viewer->NextPhrase(false, false, true));
    EXPECT_EQ(viewer->GetCursor().Active().GetPhraseIndex(), 1);
}

TEST_F(DialogsViewerTest, SkipPassesPhrasesWithoutTheirTagsUpToSkipOff) {
    Add(L"S", {{L"YSOLDE", L"One."},
               {L"YSOLDE", L"Two.", L"sound:boom"},
               {L"YSOLDE", L"Three.", L"rune"},
               {L"YSOLDE", L"Four.", L"skip:off"},
               {L"YSOLDE", L"Five."}});
    auto viewer = Open(L"S");
    ASSERT_TRUE(viewer->NextPhrase(true, false, true));
    Settle(*viewer);
    ASSERT_TRUE(viewer->NextPhrase(false, true, true));
    EXPECT_EQ(viewer->GetCursor().Active().GetPhraseIndex(), 3);
    EXPECT_FALSE(sound.Has("sound boom"));
    EXPECT_EQ(viewer->GetRunePicture()->GetParent(), nullptr);
    Step(*viewer, 0.5f);
    EXPECT_EQ(Text(viewer->GetScroll()), "Four.");
    Settle(*viewer);
    EXPECT_FALSE(viewer->NextPhrase(false, true, true));  // on to the end
}

TEST_F(DialogsViewerTest, SpeakerChangeFadesTheOldTextAndBringsTheNewPageAfter029Seconds) {
    Add(L"Talk", {{L"YSOLDE", L"First words.", L"show:right"}, {L"QOREN", L"Second words."}});
    auto viewer = Open(L"Talk");
    ASSERT_TRUE(viewer->NextPhrase(true, false, true));
    Settle(*viewer);
    Step(*viewer, 0.3f);
    const auto scroll = viewer->GetScroll();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FLOAT_EQ(scroll->GetOpacity(), 1.0f);
    EXPECT_EQ(scroll->GetPosition(), glm::vec2(200, 650));
    EXPECT_EQ(scroll->GetSpeakerName(), Core::GetText(L"YSOLDE", L"Characters"));

    ASSERT_TRUE(viewer->NextPhrase(false, false, true));
    auto qoren = viewer->GetPortrait(L"QOREN");
    ASSERT_NE(qoren, nullptr);
    Step(*viewer, 0.2f);
    EXPECT_LT(scroll->GetOpacity(), 1.0f);  // the old text fades out
    EXPECT_GT(qoren->GetOpacity(), 0.0f);   // the new speaker fades in
    EXPECT_EQ(Text(scroll), "First words.");
    Step(*viewer, 0.1f);  // 0.3 s: the text commands have run
    EXPECT_EQ(Text(scroll), "Second words.");
    EXPECT_EQ(scroll->GetSpeakerName(), Core::GetText(L"QOREN", L"Characters"));
    Settle(*viewer);
    Step(*viewer, 0.3f);
    EXPECT_FLOAT_EQ(scroll->GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(qoren->GetOpacity(), 1.0f);
}

TEST_F(DialogsViewerTest, HideRemovesThePortraitAndShowPlacesANewOne) {
    Add(L"H", {{L"BRAM", L"Hello.", L"show:left"}, {L"BRAM", L"", L"hide;show:right"}, {L"BRAM", L"Here now."}});
    auto viewer = Open(L"H");
    ASSERT_TRUE(viewer->NextPhrase(true, false, true));
    Settle(*viewer);
    auto old = viewer->GetPortrait(L"BRAM");
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(viewer->NextPhrase(false, false, true));  // the text-less phrase and the next
    auto fresh = viewer->GetPortrait(L"BRAM");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->GetParent(), std::static_pointer_cast<Core::CNode>(viewer->GetRightSlots()[0]));
    EXPECT_EQ(old->GetParent(), std::static_pointer_cast<Core::CNode>(viewer->GetLeftSlots()[0]));
    Step(*viewer, 0.3f);
    EXPECT_EQ(old->GetParent(), nullptr);
    EXPECT_FLOAT_EQ(old->GetOpacity(), 0.0f);
    EXPECT_FLOAT_EQ(fresh->GetOpacity(), 1.0f);
}

TEST_F(DialogsViewerTest, BackgroundsStayOneOverTheOtherAndTheRuneFloats) {
    Add(L"B", {{L"YSOLDE", L"One.", L"background:valley"}, {L"YSOLDE", L"Two.", L"background:shed;rune"}});
    auto viewer = Open(L"B");
    const size_t built = viewer->GetChildren().size();
    ASSERT_TRUE(viewer->NextPhrase(true, false, true));
    Settle(*viewer);
    ASSERT_TRUE(viewer->NextPhrase(false, false, true));
    const auto& children = viewer->GetChildren();
    ASSERT_EQ(children.size(), built + 3);  // two pictures, then the rune
    EXPECT_EQ(children[built + 2], viewer->GetRunePicture());
    EXPECT_EQ(viewer->GetRunePicture()->GetPosition().x, 750.0f);
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 700; ++i) {
        viewer->UpdateFrame(0.01f);
        low = std::min(low, viewer->GetRunePicture()->GetPosition().y);
        high = std::max(high, viewer->GetRunePicture()->GetPosition().y);
    }
    EXPECT_NEAR(low, 280.0f, 0.1f);
    EXPECT_NEAR(high, 320.0f, 0.1f);
    EXPECT_FLOAT_EQ(viewer->GetRunePicture()->GetOpacity(), 1.0f);
}

TEST_F(DialogsViewerTest, MissingPoseKeepsTheVisibleOne) {
    Add(L"Sw", {{L"YSOLDE", L"One."}, {L"YSOLDE", L"Two.", L"switch:Frown"}});
    auto viewer = Open(L"Sw");
    ASSERT_TRUE(viewer->NextPhrase(true, false, true));
    Settle(*viewer);
    ASSERT_TRUE(viewer->NextPhrase(false, false, true));
    const auto main = viewer->GetPortrait(L"YSOLDE")->FindPose("Main");
    EXPECT_FLOAT_EQ(main->GetOpacity(), 1.0f);
    EXPECT_EQ(viewer->GetPortrait(L"YSOLDE")->GetVisiblePose(), main);
}

TEST_F(DialogsViewerTest, TextlessSideQuestPhraseBeforeAnyTextMakesAnEmptyScroll) {
    Add(L"Side-quest-5", {{L"BRAM", L"", L"scroll;show:right"}, {L"BRAM", L"Find it."}});
    auto viewer = Open(L"Side-quest-5");
    ASSERT_TRUE(viewer->NextPhrase(true, false, true));
    ASSERT_NE(viewer->GetScroll(), nullptr);
    EXPECT_TRUE(viewer->IsSideQuestMode());
    EXPECT_EQ(Text(viewer->GetScroll()), "");
    EXPECT_EQ(viewer->GetSideQuestScroll()->GetParent().get(), viewer.get());
    Step(*viewer, 0.5f);
    EXPECT_EQ(sound.Of("voice"), std::vector<std::string>{"VO/DIALOGS.Side-quest-5"});  // it speaks
}

TEST_F(DialogsViewerTest, ALongRunOfTextlessPhrasesIsWalkedWithoutRecursion) {
    std::vector<Phrase> phrases(20000, Phrase{L"BRAM", L"", L""});
    phrases.push_back({L"BRAM", L"At last.", L""});
    Add(L"Run", phrases);
    auto viewer = Open(L"Run");
    ASSERT_TRUE(viewer->NextPhrase(true, false, true));
    EXPECT_EQ(viewer->GetPhraseCounter(), 20001);
    Step(*viewer, 0.45f);
    EXPECT_EQ(Text(viewer->GetScroll()), "At last.");
    EXPECT_EQ(sound.Of("voice"), std::vector<std::string>{"VO/DIALOGS.Run_19999"});
}

}  // namespace
