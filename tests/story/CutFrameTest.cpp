// A cut scene's frame: reading every attribute with its default (dontfade by presence, scales
// rounded half up, action kinds, subtitles with their voices and preloads, "Cut_2"'s fires),
// the reports of missing attributes, and playing: subtitle times for long and short show
// times, music and ambients, "showpers", moves after their delay with the fires at once, and
// the states.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ResourceXml.h"
#include "media/TextDatabase.h"
#include "story/CutSceneTestSupport.h"
#include "story/cutscenes/CutFrame.h"
#include "ui/Text.h"

namespace {

// The fixture keeps one parsed document at a time: each Read replaces the text and nodes of the
// one before, so a frame must have taken what it needs by the time ReadFromXml returns.
class CutFrameTest : public cuttest::CutSceneFixture {
protected:
    // A frame read from one element written in the test.
    std::shared_ptr<CCutFrame> Read(const std::string& element) {
        // The parser works in place and its nodes point into this buffer, so it needs a writable
        // copy that outlives the parsing; the string's own storage will not do.
        text_.assign(element.begin(), element.end());
        // The parser finds the end of the text by its terminating zero, which assign does not
        // copy.
        text_.push_back('\0');
        Core::ParseXml(doc_, text_.data());
        auto frame = std::make_shared<CCutFrame>();
        frame->ReadFromXml(doc_.first_node(), "Data//CutScenes//Test");
        return frame;
    }
    // The village's probe, hearing "AddPersToVillage".
    std::shared_ptr<layertest::Probe> Village() {
        // The layer has to exist before GetLayer can return it for the probe to be attached.
        LoadLayers("<Layer name=\"village_layer\" group=\"village\" renderOrder=\"20\"/>");
        auto probe = std::make_shared<layertest::Probe>("village");
        Core::GetLayer("village_layer")->AttachNode(probe);
        return probe;
    }

    // Declared before doc_ and so destroyed after it, because the document's nodes point into this
    // text.
    std::vector<char> text_;
    rapidxml::xml_document<> doc_;
};

TEST_F(CutFrameTest, ReadsEveryAttributeWithItsDefault) {
    // A showTime that is no number reads as 0, while a missing one gives 10. An empty name is
    // accepted silently; only a missing one is reported.
    const struct {
        const char* element;
        const char* name;
        float showTime;
        const char* showpers;
        bool dontfade;
        const char* music;
        int ambients;
    } cases[] = {
        {"<F name=\"Road\" showTime=\"7.5\"/>", "Road", 7.5f, "", false, "", 0},
        {"<F name=\"A\" showTime=\"3\" showpers=\"d p w\" dontfade=\"0\" music=\"-\" ambients=\"-1\"/>", "A", 3.0f,
         "d p w", true, "-", -1},
        {"<F name=\"\" showTime=\"x\" dontfade=\"\" music=\"Track_1\" ambients=\"1\"/>", "", 0.0f, "", true, "Track_1",
         1},
        {"<F showTime=\"2\"/>", "", 2.0f, "", false, "", 0},
        {"<F name=\"B\"/>", "B", 10.0f, "", false, "", 0},
    };
    for (const auto& c : cases) {
        auto frame = Read(c.element);
        EXPECT_EQ(frame->GetName(), c.name) << c.element;
        EXPECT_FLOAT_EQ(frame->GetShowTime(), c.showTime) << c.element;
        EXPECT_EQ(frame->GetShowPers(), c.showpers) << c.element;
        EXPECT_EQ(frame->IsDontFade(), c.dontfade) << c.element;
        EXPECT_EQ(frame->GetMusic(), c.music) << c.element;
        EXPECT_EQ(frame->GetAmbients(), c.ambients) << c.element;
        EXPECT_EQ(frame->GetState(), CCutFrame::kRead);
        EXPECT_FALSE(frame->IsVisible());
        EXPECT_TRUE(frame->GetVoice().empty());
        EXPECT_FALSE(frame->GetSubtitleLabel()->IsVisible());
    }
    // The last two lack a required attribute: reported with the scene's path.
    EXPECT_NE(Log().find("Data//CutScenes//Test: a frame without \"name\""), std::string::npos);
    EXPECT_NE(log.find("Data//CutScenes//Test: a frame without \"showTime\""), std::string::npos);
}

TEST_F(CutFrameTest, ImagesArePlacedAndScaledInWholeUnitsAndIncompleteOnesSkipped) {
    auto frame = Read(
        "<F name=\"A\" showTime=\"5\"><images>"
        "<i name=\"art/none.png\" x=\"100.4\" y=\"20.5\"/>"
        "<i name=\"art/none.jpg\" x=\"0\" y=\"0\" scalex=\"0.5\" scaley=\"0.5\"/>"
        "<i name=\"art/none.png\" x=\"0\" y=\"0\" scalex=\"2.5\"/>"
        "<i name=\"art/none.png\" x=\"0\" y=\"0\" scalex=\"1.4\" scaley=\"1.5\"/>"
        "<i name=\"art/none.png\" y=\"0\"/>"
        "<i x=\"0\" y=\"0\"/>"
        "<i name=\"NoSuchSurface\" x=\"-3.5\" y=\"0\"/>"
        "</images></F>");
    const auto& images = frame->GetImagesNode()->GetChildren();
    // Seven elements give five images: those without x or without a name are dropped, while the
    // one with an unknown surface is reported and still kept.
    ASSERT_EQ(images.size(), 5u);
    // Half is added and the sum truncated toward zero: 20.5 becomes 21, 100.4 becomes 100, and
    // -3.5 becomes -3.
    const glm::vec2 positions[] = {{100, 21}, {0, 0}, {0, 0}, {0, 0}, {-3, 0}};
    // Scales round the same way: 0.5 gives 1, 2.5 gives 3, 1.4 gives 1 and 1.5 gives 2. A missing
    // scale counts as 1.
    const glm::vec2 scales[] = {{1, 1}, {1, 1}, {3, 1}, {1, 2}, {1, 1}};
    for (size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i]->GetPosition(), positions[i]) << i;
        EXPECT_EQ(images[i]->GetScale(), scales[i]) << i;
    }
    const std::string out = Log();
    EXPECT_NE(out.find("Data//CutScenes//Test: an image without \"x\""), std::string::npos);
    EXPECT_NE(out.find("Data//CutScenes//Test: an image without \"name\""), std::string::npos);
    EXPECT_NE(out.find("[fault] Can't find surface NoSuchSurface"), std::string::npos);
}

TEST_F(CutFrameTest, ActionsKeepTheirKindRoundingOnlyPositions) {
    auto frame = Read(
        "<F name=\"A\" showTime=\"5\"><actions>"
        "<a type=\"position\" Ax=\"100.4\" Ay=\"-2.5\" Bx=\"-480\" By=\"0.5\" delay=\"0.5\" time=\"8\"/>"
        "<a type=\"scale\" Ax=\"1\" Ay=\"1\" Bx=\"1.25\" By=\"1.75\" time=\"6\"/>"
        "<a type=\"spin\"/>"
        "<a Ax=\"3\"/>"
        "</actions></F>");
    const auto& actions = frame->GetActions();
    // Unlike incomplete images, an action with an unknown type or none at all stays in the list.
    ASSERT_EQ(actions.size(), 4u);
    // Position ends are rounded like image positions: -2.5 plus a half is -2, and -480 plus a half
    // is -479.5, cut to -479.
    EXPECT_EQ(actions[0].from, glm::vec2(100, -2));
    EXPECT_EQ(actions[0].to, glm::vec2(-479, 1));
    EXPECT_FLOAT_EQ(actions[0].delay, 0.5f);
    EXPECT_FLOAT_EQ(actions[0].time, 8.0f);
    // Scale ends keep their fractions; rounding them would turn this zoom into (1, 2).
    EXPECT_EQ(actions[1].to, glm::vec2(1.25f, 1.75f));
    EXPECT_EQ(actions[2].type, "spin");
    // Missing coordinates default to 1, not 0, while a missing time or delay is 0.
    EXPECT_EQ(actions[2].from, glm::vec2(1, 1));
    EXPECT_EQ(actions[2].to, glm::vec2(1, 1));
    EXPECT_FLOAT_EQ(actions[2].time, 0.0f);
    EXPECT_FLOAT_EQ(actions[2].delay, 0.0f);
    EXPECT_EQ(actions[3].type, "");
    EXPECT_NE(Log().find("Data//CutScenes//Test: an action without \"type\""), std::string::npos);
}

TEST_F(CutFrameTest, SubtitlesTakeTheirTextsAndVoicesAndArePreloaded) {
    auto frame = Read(
        "<F name=\"A\" showTime=\"5\"><subs>"
        "<s name=\"One\" delay=\"1\"/><s name=\"\" delay=\"2\"/><s name=\"Two\"/>"
        "</subs></F>");
    const auto& subs = frame->GetSubtitles();
    ASSERT_EQ(subs.size(), 3u);
    EXPECT_EQ(subs[0].text, Core::GetTextById(L"CUTSCENES.One"));
    EXPECT_EQ(subs[0].voice, "VO/CUTSCENES.One");
    EXPECT_TRUE(subs[1].text.empty());
    // An empty name leaves the text empty, yet the voice is still built from the bare prefix and
    // preloaded with the others.
    EXPECT_EQ(subs[1].voice, "VO/CUTSCENES.");
    EXPECT_FLOAT_EQ(subs[2].delay, 0.0f);
    EXPECT_EQ(frame->GetVoice(), "VO/CUTSCENES.Two");  // the last subtitle's
    EXPECT_EQ(sound.Of("preload"), (std::vector<std::string>{"VO/CUTSCENES.One", "VO/CUTSCENES.", "VO/CUTSCENES.Two"}));
    EXPECT_NE(Log().find("Data//CutScenes//Test: a subtitle without \"delay\""), std::string::npos);
}

TEST_F(CutFrameTest, TheFrameCut2GetsTwoFiresAboveItsImages) {
    auto frame = Read("<F name=\"Cut_2\" showTime=\"5\"/>");
    const auto& fires = frame->GetEffectNodes();
    ASSERT_EQ(fires.size(), 2u);
    EXPECT_EQ(fires[0]->GetPosition(), glm::vec2(387, 535));
    EXPECT_EQ(fires[1]->GetPosition(), glm::vec2(360, 670));
    const auto& children = frame->GetChildren();
    // The images node comes first among the children and the fires follow it, which is the order
    // that puts them above the images.
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], frame->GetImagesNode());
    EXPECT_EQ(children[1], fires[0]);
    EXPECT_EQ(children[2], fires[1]);
    // The name is compared with its case, so "cut_2" gets no fires.
    EXPECT_TRUE(Read("<F name=\"cut_2\" showTime=\"5\"/>")->GetEffectNodes().empty());
}

TEST_F(CutFrameTest, SubtitlesShowAtTheRunningSumOfTheirDelaysWhileTheFrameRuns) {
    // Delays of 1, 2.5 and 0.5 add up to 1, 3.5 and 4 seconds. The frame is done one second before
    // its show time: at 5 for 6 seconds, and at 3 for 4 seconds, so there B, due at 3.5, is never
    // heard.
    const struct {
        float showTime;
        std::vector<std::string> voices;
        std::vector<float> times;
        float done;
    } cases[] = {
        {6.0f, {"VO/CUTSCENES.A", "VO/CUTSCENES.B", "VO/CUTSCENES.C"}, {1.0f, 3.5f, 4.0f}, 5.0f},
        {4.0f, {"VO/CUTSCENES.A"}, {1.0f}, 3.0f},
    };
    for (const auto& c : cases) {
        // Both cases share the sound recorder, so its calls and clock start afresh; the times
        // below are read from that clock.
        sound.calls.clear();
        sound.now = 0.0f;
        auto frame = Read("<F name=\"F\" showTime=\"" + std::to_string(c.showTime) +
                          "\"><subs><s name=\"A\" delay=\"1.0\"/><s name=\"B\" delay=\"2.5\"/>"
                          "<s name=\"C\" delay=\"0.5\"/></subs></F>");
        frame->Start();
        EXPECT_TRUE(frame->IsVisible());
        EXPECT_EQ(frame->GetState(), CCutFrame::kPlaying);
        EXPECT_FALSE(frame->GetSubtitleLabel()->IsVisible());
        float doneAt = -1.0f;
        // 700 steps of 0.01 make 7 seconds, past the longer show time, so anything shown too late
        // would be caught.
        for (int i = 0; i < 700; ++i) {
            Step(*frame, 0.01f);
            // Keeps only the first moment the state is seen as done, since the loop goes on
            // stepping after it.
            if (doneAt < 0 && frame->GetState() == CCutFrame::kDone) doneAt = sound.now;
        }
        EXPECT_EQ(sound.Of("voice"), c.voices) << c.showTime;
        // The comparison above does not stop the test, so the loop is bounded by both lists.
        for (size_t i = 0; i < c.voices.size() && i < c.times.size(); ++i)
            EXPECT_NEAR(sound.TimeOf("voice " + c.voices[i]), c.times[i], 0.05f) << c.voices[i];
        EXPECT_NEAR(doneAt, c.done, 0.03f) << c.showTime;
        // The label keeps the last text shown.
        EXPECT_TRUE(frame->GetSubtitleLabel()->IsVisible());
        // The last voice heard gives the letter: three voices lead to C, one voice to A.
        const std::wstring last(1, static_cast<wchar_t>(L'A' + c.voices.size() - 1));
        EXPECT_EQ(frame->GetSubtitleLabel()->GetText(), Core::GetTextById(L"CUTSCENES." + last));
    }
}

TEST_F(CutFrameTest, AnEmptySubtitleHidesTheLabel) {
    auto frame =
        Read("<F name=\"F\" showTime=\"6\"><subs><s name=\"A\" delay=\"0.5\"/><s name=\"\" delay=\"1\"/></subs></F>");
    frame->Start();
    // The first subtitle is due at 0.5 and the empty one at 1.5, so the two steps of a second end
    // on either side of the second.
    Step(*frame, 1.0f);
    EXPECT_TRUE(frame->GetSubtitleLabel()->IsVisible());
    Step(*frame, 1.0f);
    EXPECT_FALSE(frame->GetSubtitleLabel()->IsVisible());
}

TEST_F(CutFrameTest, StartChangesMusicAndAmbientsAsTheFrameSays) {
    // A "-" fades the music out and starts none; an empty name leaves it alone. Ambients react to
    // 1 and -1, and 2 does nothing.
    const struct {
        const char* attributes;
        std::vector<std::string> calls;
    } cases[] = {
        {"music=\"-\"", {"fadeout 0.5"}},
        {"music=\"Cut_Intro\" ambients=\"1\"",
         {"music Cut_Intro 0.5 1 loop", std::string("ambients ") + CCutFrame::kAmbients}},
        {"ambients=\"-1\"", {"noambients"}},
        {"music=\"\" ambients=\"2\"", {}},
    };
    for (const auto& c : cases) {
        sound.calls.clear();
        Read(std::string("<F name=\"F\" showTime=\"5\" ") + c.attributes + "/>")->Start();
        std::vector<std::string> calls;
        for (const auto& call : sound.calls) calls.push_back(call.call);
        // Compares the full list of calls, so an extra call or another order fails too.
        EXPECT_EQ(calls, c.calls) << c.attributes;
    }
    EXPECT_EQ(std::string(CCutFrame::kAmbients),
              "ambient_wind;ambient_bird chirp;ambient_leaves_rustling;ambient_crow;ambient_bird_swallow");
}

TEST_F(CutFrameTest, ShowpersPutsTheVillagersBackInOrder) {
    // The probe must be in place before Start, which sends the messages at once: no step is made
    // before they are checked.
    auto village = Village();
    Read("<F name=\"F\" showTime=\"5\" showpers=\"d p\"/>")->Start();
    EXPECT_EQ(village->messages, (std::vector<std::string>{"AddPersToVillage:d", "AddPersToVillage:p"}));
}

TEST_F(CutFrameTest, ImagesMoveAfterTheirDelayWhileTheFiresMoveAtOnce) {
    auto frame = Read(
        "<F name=\"Cut_2\" showTime=\"8\"><actions>"
        "<a type=\"position\" Ax=\"-300\" Ay=\"0\" Bx=\"300\" By=\"0\" delay=\"1\" time=\"6\"/>"
        "</actions></F>");
    // The fire's place as read, taken before Start moves it; the expectations below are offsets
    // from it.
    const glm::vec2 fire0 = frame->GetEffectNodes()[0]->GetPosition();
    frame->Start();
    EXPECT_EQ(frame->GetImagesNode()->GetPosition(), glm::vec2(-299, 0));  // -300 + 0.5, toward zero
    // The fires use offsets of their own: they jump to (-224, 76) at the start and end at (45,
    // 55), a way of 269 in x.
    EXPECT_EQ(frame->GetEffectNodes()[0]->GetPosition(), fire0 + glm::vec2(-224, 76));
    Step(*frame, 0.9f);
    EXPECT_EQ(frame->GetImagesNode()->GetPosition(), glm::vec2(-299, 0));  // still waiting
    EXPECT_GT(frame->GetEffectNodes()[0]->GetPosition().x, fire0.x - 224.0f);
    Step(*frame, 3.1f);  // 4 s in: the images half way (linear), the fires past half (smoothed, 6 s)
    // Three of the six seconds have passed since the delay, so x is midway between -300 and 300;
    // the tolerance covers rounding to whole units.
    EXPECT_NEAR(frame->GetImagesNode()->GetPosition().x, 0.5f, 3.0f);
    // The fires have had four of their six seconds, two thirds of the time, but easing puts them
    // about three quarters along: -224 + 201.75 = -22.25.
    EXPECT_NEAR(frame->GetEffectNodes()[0]->GetPosition().x, fire0.x - 224.0f + 269.0f * 0.75f, 3.0f);
    // This brings the time to 7.2 seconds, just past the images' end at 1 + 6 = 7, so both moves
    // must rest exactly on their end points.
    Step(*frame, 3.2f);
    EXPECT_EQ(frame->GetImagesNode()->GetPosition(), glm::vec2(300, 0));
    EXPECT_EQ(frame->GetEffectNodes()[0]->GetPosition(), fire0 + glm::vec2(45, 55));
}

TEST_F(CutFrameTest, AScaleZoomsTheImagesAfterTheDelayAndTheFiresOverTheShowTime) {
    auto frame = Read(
        "<F name=\"Cut_2\" showTime=\"4\"><actions>"
        "<a type=\"scale\" Ax=\"1\" Ay=\"1\" Bx=\"1.25\" By=\"1.25\" delay=\"1\" time=\"1\"/>"
        "</actions></F>");
    frame->Start();
    // The starting scale is set by Start itself and holds through the delay.
    EXPECT_EQ(frame->GetImagesNode()->GetScale(), glm::vec2(1, 1));
    // The zoom runs from 1 to 2 seconds, so at 2.5 it has ended.
    Step(*frame, 2.5f);
    EXPECT_EQ(frame->GetImagesNode()->GetScale(), glm::vec2(1.25f, 1.25f));
    // The fires' scale runs from ScalePoint(A) to ScalePoint(B), whole numbers: (1, 1) both.
    EXPECT_EQ(frame->GetEffectNodes()[1]->GetScale(), glm::vec2(1, 1));
}

TEST_F(CutFrameTest, TheTimerLeavesALeavingOrFinishedFrameAndSkipFadesTheVoice) {
    auto frame = Read("<F name=\"F\" showTime=\"3\"><subs><s name=\"A\" delay=\"0.2\"/></subs></F>");
    frame->Start();
    // Set by hand while the timer is running. Left alone, the frame would be done after 2 of its 3
    // seconds, so a step of 3 shows that the timer does not overwrite this state.
    frame->SetState(CCutFrame::kLeaving);
    Step(*frame, 3.0f);
    EXPECT_EQ(frame->GetState(), CCutFrame::kLeaving);
    frame->Finish();
    EXPECT_EQ(frame->GetState(), CCutFrame::kFinished);
    EXPECT_FALSE(frame->IsVisible());
    // Finish cuts the voice almost at once, with 0.001, where Skip below fades it over 0.25.
    EXPECT_EQ(sound.Of("stop"), (std::vector<std::string>{"VO/CUTSCENES.A 0.001"}));

    // Drops the stop recorded by Finish, so the lists below hold only what the second run does.
    sound.calls.clear();
    // A finished frame can be started again.
    frame->Start();
    frame->Skip();
    EXPECT_EQ(frame->GetState(), CCutFrame::kDone);
    EXPECT_EQ(sound.Of("stop"), (std::vector<std::string>{"VO/CUTSCENES.A 0.25"}));
    Step(*frame, 0.5f);  // a subtitle due after the skip does not show
    EXPECT_TRUE(sound.Of("voice").empty());
}

}  // namespace
