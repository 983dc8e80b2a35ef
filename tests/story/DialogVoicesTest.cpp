// The shipped voice-overs: every dialog played through the viewer speaks exactly the voices
// that the build rendered (audio/VO/voices.list), and each of them is a file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/WideString.h"
#include "story/DialogTestSupport.h"
#include "story/StoryTestSupport.h"
#include "story/dialogs/DialogsViewer.h"

namespace {

class ShippedVoices : public storytest::ShippedDialogTable {
protected:
    void SetUp() override {
        storytest::ShippedDialogTable::SetUp();
        SetDialogSound(&sound);
    }
    void TearDown() override {
        SetDialogSound(nullptr);
        storytest::ShippedDialogTable::TearDown();
    }
    dialogtest::RecordingSound sound;
};

TEST_F(ShippedVoices, TheViewerSpeaksExactlyTheRenderedVoices) {
    testing::internal::CaptureStdout();  // the surfaces and pictures are not loaded here
    for (const auto& [id, entry] : g_GameDatabase().Dialogs) {
        auto viewer = std::make_shared<CDialogsViewer>();
        viewer->BuildUI();
        ASSERT_TRUE(viewer->LoadDialog(id));
        for (int i = 0; i < 100 && viewer->NextPhrase(false, false, true); ++i) {
            viewer->pendingDelay = 0.0f;
            for (int k = 0; k < 1000 && (k < 50 || viewer->HasActions()); ++k) viewer->UpdateFrame(0.01f);
        }
    }
    testing::internal::GetCapturedStdout();
    const auto spoken = sound.Of("voice");
    const std::set<std::string> played(spoken.begin(), spoken.end());

    std::ifstream list("audio/VO/voices.list");
    ASSERT_TRUE(list) << "the build renders audio/VO/voices.list";
    std::set<std::string> rendered;
    for (std::string line; std::getline(list, line);) {
        // The cut scenes' subtitle voices are checked with the scenes.
        if (line.empty() || line.rfind("VO/CUTSCENES.", 0) == 0) continue;
        rendered.insert(line);
        EXPECT_TRUE(std::filesystem::is_regular_file("audio/" + line + ".ogg")) << line;
    }
    EXPECT_EQ(played, rendered);
    EXPECT_TRUE(rendered.count("VO/DIALOGS.Woof"));
    EXPECT_TRUE(rendered.count("VO/DIALOGS.IntroDialogue_7"));  // counted through the tool shed's phrases
}

}  // namespace
