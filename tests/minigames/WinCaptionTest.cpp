// The win caption's font page: a large picture the caption first needs when a puzzle ends. It
// is decoded on a worker from the moment a puzzle opens, not in the frame of the win, and not
// when the caption is built with the puzzles' layer at the start (its pixels would be held
// through the title).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../core/FontTestSupport.h"
#include "core/Font.h"
#include "core/FontList.h"
#include "core/Texture.h"
#include "minigames/WinAnim.h"
#include "platform/gpu/Gpu.h"
#include "ui/Text.h"

namespace {

class WinCaptionTest : public fonttest::GpuFontTest {
protected:
    void SetUp() override {
        GpuFontTest::SetUp();
        oldDir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(oldDir_);
        GpuFontTest::TearDown();
    }
    std::filesystem::path oldDir_;
};

TEST_F(WinCaptionTest, TheCaptionsFontPageIsDecodedAheadWhileThePuzzleIsPlayed) {
    fonttest::WriteBitmapFont(dir_, "caption", fonttest::SolidAsciiFont());
    std::ofstream(dir_ + "/caption_fonts.xml") << "<fileset basedir=\".\"><BitmapFonts>"
                                               << "<font name=\"BmLinuxBiolinumG\" file=\"caption.xml\" preload=\"1\"/>"
                                               << "</BitmapFonts></fileset>";
    Core::InstallFontBackend();
    load_fonts(dir_ + "/caption_fonts.xml");
    const std::shared_ptr<Core::Font> font = get_font("BmLinuxBiolinumG");
    ASSERT_TRUE(font && font->GetTexture() && font->GetTexture()->texture);
    Gpu::Texture* page = font->GetTexture()->texture->gpu;
    ASSERT_TRUE(Gpu::IsDeferred(page));
    ASSERT_FALSE(Gpu::IsStarted(page));

    auto caption = std::make_shared<CWinAnim>();
    caption->Build();
    EXPECT_FALSE(Gpu::IsStarted(page)) << "building the caption decodes the page before any puzzle opens";
    EXPECT_TRUE(Gpu::IsDeferred(page));
    caption->PrefetchPage();
    EXPECT_TRUE(Gpu::IsStarted(page)) << "the page waits to be decoded in the frame that first shows the caption";
    EXPECT_TRUE(Gpu::IsDeferred(page)) << "building the caption made the page on the main thread";

    // The win reads the page (the caption's layout): the pixels made ahead are taken.
    caption->ShowWin();
    caption->GetLabel()->SetText(L"AB");
    caption->Update(0.1f);
    EXPECT_EQ(caption->GetLabel()->GetGlyphs().size(), 2u);
    EXPECT_FALSE(Gpu::IsDeferred(page));
    EXPECT_FALSE(Gpu::IsStarted(page));
}

}  // namespace
