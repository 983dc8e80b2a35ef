// The shipped cut scenes: the intro and the outro read without a report, have the frames the
// story needs (the night "Cut_2", a dontfade frame, a frame without a name or words, the
// villagers' return, the closing "End_1"), their stills exist at screen size or wider, every
// subtitle has its text and a rendered voice, and every music and ambient they name exists.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/ResourceXml.h"
#include "core/StringUtils.h"
#include "core/WideString.h"
#include "media/TextDatabase.h"
#include "story/StoryTestSupport.h"
#include "story/cutscenes/CutFrame.h"

#include <stb/stb_image.h>

namespace {

// Reads the two shipped scenes with the same XML reader and frame class as the game and checks
// them against the files they name. Read turns a scene into frames and fails the test if anything
// printed meanwhile names the scene or a failure; StillNames walks the raw XML for the image
// paths. The first test counts the kinds of frame the story needs, the second gathers voices and
// stills over both scenes and looks for each on disk. Paths are relative, so the tests depend on
// running in the folder that holds the data and audio.
class ShippedCutScenes : public storytest::ShippedDialogTable {
protected:
    std::vector<std::shared_ptr<CCutFrame>> Read(const std::string& scene) {
        const std::string path = "Data//CutScenes//" + scene;
        // rapidxml parses in place, so the nodes point into this buffer; it has to live as long as
        // the document is used.
        std::vector<char> buffer;
        rapidxml::xml_document<> doc;
        // Starts before the file is opened, so that reports from opening and from parsing the
        // frames are both caught.
        testing::internal::CaptureStdout();
        std::vector<std::shared_ptr<CCutFrame>> frames;
        if (Core::ReadXmlListFile(buffer, doc, path)) {
            for (auto* e = doc.first_node("Frames")->first_node(); e; e = e->next_sibling()) {
                frames.push_back(std::make_shared<CCutFrame>());
                // The path goes along so that a report can name the scene, which is what the check
                // on the output looks for.
                frames.back()->ReadFromXml(e, path);
            }
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find(path), std::string::npos) << out;
        EXPECT_EQ(out.find("Failed"), std::string::npos) << out;
        return frames;
    }
    // The "name" of every image of both scenes.
    static std::vector<std::string> StillNames() {
        std::vector<std::string> names;
        for (const char* scene : {"Data//CutScenes//Cut_0", "Data//CutScenes//Cut_1"}) {
            std::vector<char> buffer;
            rapidxml::xml_document<> doc;
            // A scene that cannot be read adds no names; the minimum count of stills in the test
            // below guards against passing on an empty list.
            if (!Core::ReadXmlListFile(buffer, doc, scene)) continue;
            for (auto* frame = doc.first_node("Frames")->first_node(); frame; frame = frame->next_sibling())
                if (auto* images = frame->first_node("images"))
                    for (auto* image = images->first_node(); image; image = image->next_sibling())
                        names.push_back(Core::XmlAttr(image, "name"));
        }
        return names;
    }
};

TEST_F(ShippedCutScenes, TheIntroAndTheOutroHaveTheirFrames) {
    const auto intro = Read("Cut_0");
    ASSERT_GE(intro.size(), 5u);
    ASSERT_LE(intro.size(), 6u);
    int dontfade = 0, night = 0, silentUnnamed = 0, music = 0, ambientsOn = 0, ambientsOff = 0;
    for (const auto& f : intro) {
        // Each condition adds 0 or 1, so the totals count matching frames.
        dontfade += f->IsDontFade();
        night += f->GetName() == "Cut_2" && f->GetEffectNodes().size() == 2;
        silentUnnamed += f->GetName().empty() && f->GetSubtitles().empty();
        // "-" is not empty and counts too: with the opening frame's "-", at least one more frame
        // must set music.
        music += !f->GetMusic().empty();
        // The value 1 switches the ambients on and -1 switches them off; other frames leave both
        // counts alone.
        ambientsOn += f->GetAmbients() == 1;
        ambientsOff += f->GetAmbients() == -1;
    }
    EXPECT_EQ(dontfade, 1);
    EXPECT_EQ(night, 1);
    EXPECT_EQ(silentUnnamed, 1);
    EXPECT_GE(music, 2);
    EXPECT_GE(ambientsOn, 1);
    EXPECT_GE(ambientsOff, 1);
    EXPECT_EQ(intro.front()->GetMusic(), "-");  // the silent quarry
    EXPECT_EQ(intro.back()->GetShowPers(), "d p w");

    const auto outro = Read("Cut_1");
    ASSERT_GE(outro.size(), 2u);
    EXPECT_EQ(outro.back()->GetName(), "End_1");
    EXPECT_FALSE(Core::GetTextById(L"CUTSCENES.TheEnd").empty());
    // A text that is not found is expected to come back as its id in capitals, so the check for an
    // empty string would not notice it.
    EXPECT_NE(Core::GetTextById(L"CUTSCENES.TheEnd"), L"CUTSCENES.THEEND");
}

TEST_F(ShippedCutScenes, StillsTextsVoicesAndSoundsAllExist) {
    // A set, because it is compared as a whole with the rendered voices; a voice used twice counts
    // once.
    std::set<std::string> voices;
    for (const char* scene : {"Cut_0", "Cut_1"}) {
        for (const auto& frame : Read(scene)) {
            SCOPED_TRACE(std::string(scene) + " " + frame->GetName());
            for (const CutSubtitle& sub : frame->GetSubtitles()) {
                EXPECT_FALSE(sub.text.empty());
                EXPECT_EQ(sub.text.find(L"CUTSCENES."), std::wstring::npos) << sub.voice;  // a text of its own
                voices.insert(sub.voice);
            }
            const std::string music = frame->GetMusic();
            // Neither an empty name nor "-" is a track, so there is no file to look for.
            if (!music.empty() && music != "-") {
                EXPECT_TRUE(std::filesystem::is_regular_file("audio/" + music + ".ogg")) << music;
            }
        }
    }
    // Drawn at whole scale, every still covers the screen.
    const std::vector<std::string> stills = StillNames();
    EXPECT_GE(stills.size(), 8u);
    for (const std::string& still : stills) {
        int w = 0, h = 0, channels = 0;
        // Reads just the picture's size, without decoding it. It is an ASSERT because the sizes
        // stay 0 when the call fails.
        ASSERT_TRUE(stbi_info(still.c_str(), &w, &h, &channels)) << still;
        EXPECT_GE(w, 1920) << still;
        EXPECT_GE(h, 1080) << still;
    }
    for (const std::string& ambient : Core::SplitString(CCutFrame::kAmbients, ";", -1))
        EXPECT_TRUE(std::filesystem::is_regular_file("audio/" + ambient + ".ogg")) << ambient;

    std::ifstream list("audio/VO/voices.list");
    ASSERT_TRUE(list);
    std::set<std::string> rendered;
    for (std::string line; std::getline(list, line);)
        if (line.rfind("VO/CUTSCENES.", 0) == 0) rendered.insert(line);
    // Equality works both ways: a subtitle without a rendered voice fails, and so does a rendered
    // cut-scene voice that no subtitle uses. Lines of the list with another prefix were skipped
    // above.
    EXPECT_EQ(rendered, voices);
    for (const std::string& voice : voices)
        EXPECT_TRUE(std::filesystem::is_regular_file("audio/" + voice + ".ogg")) << voice;
}

}  // namespace
