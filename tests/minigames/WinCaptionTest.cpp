// The win caption's font page: a large picture the caption first needs when a puzzle ends. It
// is made on workers from the moment a puzzle opens (not in the frame of the win, and not when
// the caption is built with the puzzles' layer at the start: its pixels would be held through
// the title), the caption is laid out once it is there, and it goes back to being unmade when
// the puzzle's screen goes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../core/FontTestSupport.h"
#include "core/Font.h"
#include "core/FontList.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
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

TEST_F(WinCaptionTest, TheCaptionsFontPageIsMadeAheadWhileThePuzzleIsPlayedAndGoesWithIt) {
    fonttest::WriteBitmapFont(dir_, "caption", fonttest::SolidAsciiFont());
    std::ofstream(dir_ + "/caption_fonts.xml") << "<fileset basedir=\".\"><BitmapFonts>"
                                               << "<font name=\"BmLinuxBiolinumG\" file=\"caption.xml\" preload=\"1\"/>"
                                               << "</BitmapFonts></fileset>";
    Core::InstallFontBackend();
    load_fonts(dir_ + "/caption_fonts.xml");
    const std::shared_ptr<Core::Font> font = get_font("BmLinuxBiolinumG");
    ASSERT_TRUE(font && font->GetTexture() && font->GetTexture()->texture);
    Texture* page = font->GetTexture()->texture;
    const std::string pageFile = page->name;
    ASSERT_TRUE(Gpu::IsDeferred(page->gpu));
    ASSERT_FALSE(Gpu::IsStarted(page->gpu));

    auto caption = std::make_shared<CWinAnim>();
    caption->Build();
    EXPECT_FALSE(Gpu::IsStarted(page->gpu)) << "building the caption decodes the page before any puzzle opens";
    caption->GetLabel()->SetText(L"AB");
    caption->MakePageAhead();
    EXPECT_TRUE(Gpu::IsBeingMade(page->gpu));
    EXPECT_TRUE(Gpu::IsDeferred(page->gpu)) << "the opening made the page on the main thread";

    // The frames of the puzzle store it (by the storing worker); the next update lays the
    // hidden caption out.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Core::IsTextureMade(page) && std::chrono::steady_clock::now() < until) {
        caption->Update(0.016f);
        Core::StoreTexturesMadeAhead(6.0);
    }
    ASSERT_TRUE(Core::IsTextureMade(page)) << "the page was not stored ahead";
    EXPECT_TRUE(caption->GetLabel()->IsLayoutWaiting()) << "laid out before its page was there";
    caption->Update(0.016f);
    EXPECT_FALSE(caption->GetLabel()->IsLayoutWaiting()) << "the caption is laid out ahead of the win";
    EXPECT_EQ(font->GetTexture()->texture, page);
    Gpu::TakeTextureWork();

    // The win reads nothing more of the page.
    caption->Play();
    caption->Update(0.1f);
    EXPECT_EQ(caption->GetLabel()->GetGlyphs().size(), 2u);
    const Gpu::TextureWork win = Gpu::TakeTextureWork();
    EXPECT_EQ(win.readBackMs, 0.0);
    EXPECT_EQ(win.stored, 0);

    // Shown, it stays; once the screen hid it, the page goes back to being unmade.
    caption->ReleasePage();
    EXPECT_EQ(font->GetTexture()->texture, page) << "the page went while the caption showed it";
    caption->ClearActions();
    caption->GetCaption()->SetOpacity(0.0f);
    caption->ReleasePage();
    Texture* unmade = font->GetTexture()->texture;
    ASSERT_NE(unmade, nullptr);
    EXPECT_NE(unmade, page);
    EXPECT_TRUE(Gpu::IsDeferred(unmade->gpu));
    EXPECT_EQ(unmade->name, pageFile);
    // It is made again for the next puzzle.
    caption->MakePageAhead();
    EXPECT_TRUE(Gpu::IsBeingMade(unmade->gpu));
}

}  // namespace
