// The win caption's font page: a large picture the caption first needs when a puzzle ends. It
// is made on workers from the moment a puzzle opens (not in the frame of the win, and not when
// the caption is built with the puzzles' layer at the start: its pixels would be held through
// the title), the caption is laid out at the first update that finds it there, however early
// it came, and it goes back to being unmade when the puzzle's screen goes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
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

// How the puzzle's frames meet the page: the caption updated in every frame while the page is
// made (its text set after it was built), or the page made before the caption's first update,
// as a fast worker makes it between the opening's pass and the next (the caption as Build
// left it: its text set before its font).
struct PageCase {
    const char* what;
    const wchar_t* text;  // set after Build; null keeps Build's own
    bool updatedWhileMade;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.what; }

class WinCaptionPageTest : public WinCaptionTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(WinCaptionPageTest, TheCaptionsFontPageIsMadeAheadWhileThePuzzleIsPlayedAndGoesWithIt) {
    const PageCase& c = GetParam();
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
    if (c.text) caption->GetLabel()->SetText(c.text);
    const std::shared_ptr<Core::CText> label = caption->GetLabel();
    std::size_t glyphs = 0;
    for (wchar_t ch : label->GetText()) glyphs += ch != L' ';
    ASSERT_GT(glyphs, 0u);
    caption->MakePageAhead();
    EXPECT_TRUE(Gpu::IsBeingMade(page->gpu));
    EXPECT_TRUE(Gpu::IsDeferred(page->gpu)) << "the opening made the page on the main thread";

    // The frames of the puzzle store it (by the storing worker); the next update lays the
    // hidden caption out.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Core::IsTextureMade(page) && std::chrono::steady_clock::now() < until) {
        if (c.updatedWhileMade) caption->Update(0.016f);
        Core::StoreTexturesMadeAhead(6.0);
    }
    ASSERT_TRUE(Core::IsTextureMade(page)) << c.what << ": the page was not stored ahead";
    EXPECT_TRUE(label->IsLayoutWaiting() || label->IsLayoutDirty()) << c.what << ": laid out before its page was there";
    caption->Update(0.016f);
    EXPECT_FALSE(label->IsLayoutWaiting()) << c.what << ": the caption is not laid out ahead of the win";
    EXPECT_FALSE(label->IsLayoutDirty()) << c.what << ": the caption is not laid out ahead of the win";
    EXPECT_EQ(font->GetTexture()->texture, page);
    Gpu::TakeTextureWork();

    // The win reads nothing more of the page.
    caption->Play();
    caption->Update(0.1f);
    EXPECT_EQ(label->GetGlyphs().size(), glyphs) << c.what;
    const Gpu::TextureWork win = Gpu::TakeTextureWork();
    EXPECT_EQ(win.readBackMs, 0.0) << c.what << ": the page read back at the win";
    EXPECT_EQ(win.stored, 0) << c.what;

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

INSTANTIATE_TEST_SUITE_P(Pages, WinCaptionPageTest,
                         ::testing::Values(PageCase{"updated while the page is made", L"AB", true},
                                           PageCase{"the page made before the first update", nullptr, false}),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                             return info.param.updatedWhileMade ? std::string("UpdatedWhileMade")
                                                                : std::string("MadeBeforeTheFirstUpdate");
                         });

}  // namespace
