// Layers drawn through a kept picture (Core::LayerPicture): an interface of translucent,
// scaled, coloured and additive draws over a screen that scrolls below it. The window shows
// what the interface drawn straight on it shows (within the rounding of the picture's 8-bit
// premultiplied colours), every frame equals its whole redraw (the window's and the
// picture's), the picture is drawn again only where the interface changed, and it goes on the
// window in a few texel-for-pixel draws over the places the interface covers.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "GpuFixture.h"
#include "core/LayerPicture.h"
#include "core/PartialRedraw.h"
#include "core/Texture.h"
#include "platform/gpu/Gpu.h"

namespace {

class LayerPictureTest : public GpuTest {
protected:
    static constexpr int kW = 320, kH = 240;

    void SetUp() override {
        ASSERT_TRUE(OpenTestDevice(kW, kH));
        m_Sheet = MakeVariedSheet();
        ASSERT_NE(m_Sheet, nullptr);
    }
    void TearDown() override {
        m_Layers.Release();
        GpuTest::TearDown();
    }

    static glm::mat4 Pixels() {
        return glm::ortho(0.0f, float(kW), float(kH), 0.0f, -100.0f, 100.0f) *
               glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f));
    }
    static void Draw(const std::vector<Core::BatchVertex>& v) {
        Core::DrawPrimitives(v.data(), unsigned(v.size()), nullptr, 0, Core::PrimTriangleList);
    }

    // The screen below the interface: a gradient of coloured vertices `scroll` pixels along,
    // so that every pixel of it changes as it scrolls.
    static void Screen(int scroll) {
        Core::SetTexture(nullptr);
        Core::SetBlendMode(Core::BlendAlpha);
        const float x0 = -float(scroll), x1 = float(2 * kW - scroll);
        Draw({{x0, 0, 0, 0xff204060u, 0, 0},
              {x1, 0, 0, 0xffa0c020u, 1, 0},
              {x1, kH, 0, 0xff60ff80u, 1, 1},
              {x0, 0, 0, 0xff204060u, 0, 0},
              {x1, kH, 0, 0xff60ff80u, 1, 1},
              {x0, kH, 0, 0xff802010u, 0, 1}});
    }
    // The interface: a translucent bar along the top and one down the left edge (crossing in
    // the corner), a row of sprites scaled from the sheet
    // at places off whole pixels (some translucent) and, in the same draw, a badge in the far
    // corner, a counter whose place follows `count` (its colour added to its texels), and an
    // additive glow. `between` runs between the sprites and the counter.
    void Interface(int count, const std::function<void()>& between = {}) {
        Core::SetTexture(nullptr);
        Core::SetBlendMode(Core::BlendAlpha);
        Draw(Quad(0, 0, kW, 16, 0xa0c0c0c0u));
        Draw(Quad(0, 0, 14, kH, 0x80a06040u));
        Core::SetTexture(m_Sheet);
        std::vector<Core::BatchVertex> v;
        for (int x = 0; x < 10; ++x) {
            const float x0 = 4.3f + float(x) * 12.07f;
            const auto q = Quad(x0, 18.6f, x0 + 11.36f, 29.96f, x % 3 ? 0xffffffffu : 0x90ffffffu);
            v.insert(v.end(), q.begin(), q.end());
        }
        const auto badge = Quad(286.2f, 206.7f, 302.4f, 222.9f, 0xffffffffu);
        v.insert(v.end(), badge.begin(), badge.end());
        Draw(v);
        if (between) between();
        Core::SetBlendMode(Core::BlendAddColor);
        const float at = 60.5f + 9.0f * float(count);
        Draw(Quad(at, 34.3f, at + 14.2f, 48.5f, 0xc0302010u));
        Core::SetTexture(nullptr);
        Core::SetBlendMode(Core::BlendAdd);
        Draw(Quad(120.3f, 4.6f, 150.9f, 26.2f, 0x80ff8040u));
        Core::SetBlendMode(Core::BlendAlpha);
    }
    // One frame: the screen, then the interface through the picture; shown.
    void Frame(int scroll, int count, const std::function<void()>& between = {}) {
        ASSERT_TRUE(Core::BeginRender(nullptr));
        Core::SetProjectionTransform(Pixels());
        Core::SetViewTransform(glm::mat4(1.0f));
        Core::ClearRender(10, 20, 30, 255);
        Screen(scroll);
        m_Layers.Draw([&] { Interface(count, between); });
        Core::EndRender();
        Core::PresentFrame();
    }
    // The same frame with the interface drawn straight on the window, every draw made at once.
    std::vector<std::uint8_t> Straight(int scroll, int count, const std::function<void()>& between = {}) {
        const bool partial = Core::IsPartialRedrawOn();
        Core::SetPartialRedraw(false);
        EXPECT_TRUE(Core::BeginRender(nullptr));
        Core::SetProjectionTransform(Pixels());
        Core::SetViewTransform(glm::mat4(1.0f));
        Core::ClearRender(10, 20, 30, 255);
        Screen(scroll);
        Interface(count, between);
        Core::EndRender();
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kW, kH, rgba));
        Core::SetPartialRedraw(partial);
        return rgba;
    }
    static std::vector<std::uint8_t> Shown() {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kW, kH, rgba));
        return rgba;
    }
    // The largest difference of a colour channel between two pictures of the window.
    static int MostApart(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        EXPECT_EQ(a.size(), b.size());
        int most = 0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (i % 4 != 3) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
        return most;
    }

    // How far the window as shown lies from the same frame drawn straight (read in that order:
    // the straight frame is drawn over the shown one).
    int ApartFromStraight(int scroll, int count, const std::function<void()>& between = {}) {
        const std::vector<std::uint8_t> shown = Shown();
        return MostApart(shown, Straight(scroll, count, between));
    }

    Texture* m_Sheet = nullptr;
    Core::LayerPicture m_Layers;
};

// Premultiplied 8-bit colours in the picture, then the picture's blend over the screen: a few
// steps of rounding per channel against blending each draw straight onto the window.
constexpr int kRounding = 3;

// The screen scrolls under the interface; the counter moves now and then. The picture is
// drawn whole once, then only where the counter moved (and not at all while only the screen
// scrolls); the window changes only there when the screen stands still. Every frame equals its
// whole redraw, window and picture; the picture's texels lie inside the boxes it goes on the
// window by, which do not overlap (the two bars cross, the badge lies far from them) and
// cover under a third of it, each drawn by the program the software rasteriser shades in
// fixed point.
TEST_F(LayerPictureTest, ShowsTheLayersAsDrawnStraightAndDrawsOnlyWhatChanged) {
    if (!Core::IsPartialRedrawOn()) GTEST_SKIP() << "the display offers no copy of part of the back buffer";
    enum Redrawn { kWhole, kNone, kPart };
    struct Step {
        int scroll, count;
        Redrawn picture;
    };
    const Step steps[] = {{0, 0, kWhole}, {0, 0, kNone},  {3, 0, kNone},  {7, 0, kNone},
                          {7, 1, kPart},  {12, 1, kNone}, {12, 3, kPart}, {19, 3, kNone}};
    const long long all = (long long)kW * kH;
    int scroll = -1;
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "scroll " << step.scroll << ", count " << step.count);
        const auto texel = Gpu::TexelDraws();
        Frame(step.scroll, step.count);
        Texture* picture = m_Layers.GetTexture();
        ASSERT_NE(picture, nullptr);
        const long long redrawn = Core::GetLastTargetRedrawnPixels(picture);
        if (step.picture == kWhole) {
            EXPECT_EQ(redrawn, all);
        }
        if (step.picture == kNone) {
            EXPECT_EQ(redrawn, 0);
        }
        if (step.picture == kPart) {
            EXPECT_TRUE(redrawn > 0 && redrawn < all / 8) << redrawn;
        }
        const auto boxes = Core::GetKeptTargetDrawnBoxes(picture);
        EXPECT_GE(boxes.size(), 3u);
        long long covered = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const auto& b = boxes[i];
            covered += (long long)(b[2] - b[0]) * (b[3] - b[1]);
            for (std::size_t j = 0; j < i; ++j) {
                const auto& o = boxes[j];
                EXPECT_FALSE(b[0] < o[2] && o[0] < b[2] && b[1] < o[3] && o[1] < b[3])
                    << "boxes " << j << " and " << i << " overlap";
            }
        }
        EXPECT_LT(covered, all / 3);
        if (step.scroll != scroll) {
            // The whole window was drawn again: the picture in one texel draw per box.
            EXPECT_EQ(Gpu::TexelDraws() - texel, boxes.size());
        } else if (step.picture == kPart) {
            EXPECT_GT(Core::GetLastShownPixels(), 0);
            EXPECT_LT(Core::GetLastShownPixels(), all / 8);
        }
        scroll = step.scroll;

        std::vector<std::uint8_t> parts, whole, texels, texelsWhole;
        int w = 0, h = 0;
        if (&step != steps) {
            EXPECT_TRUE(Gpu::RedrawShownFrameWhole(parts, whole, w, h));
            EXPECT_TRUE(parts == whole) << "the window differs from its whole redraw";
        }
        EXPECT_TRUE(Gpu::RedrawTargetFrameWhole(picture->gpu, texels, texelsWhole));
        EXPECT_TRUE(texels == texelsWhole) << "the picture differs from its whole redraw";
        ASSERT_EQ(texels.size(), std::size_t(all) * 4);
        int outside = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const std::uint8_t* t = texels.data() + (std::size_t(y) * kW + std::size_t(x)) * 4;
                if (!(t[0] | t[1] | t[2] | t[3])) continue;
                const bool inside = std::any_of(boxes.begin(), boxes.end(), [&](const std::array<int, 4>& b) {
                    return x >= b[0] && x < b[2] && y >= b[1] && y < b[3];
                });
                outside += !inside;
            }
        }
        EXPECT_EQ(outside, 0) << "texels of the picture that no box puts on the window";
        EXPECT_LE(ApartFromStraight(step.scroll, step.count), kRounding);
        // The straight frame left the window's frame; the next one is swapped and drawn whole.
        Frame(step.scroll, step.count);
        Frame(step.scroll, step.count);
    }
}

// The boxes a kept target's frame drew, kept from frame to frame, are those a target that
// drew only that frame finds: after frames that change nothing in it (the same interface
// again, or the same twice asked for), after one whose change stays inside the cells drawn
// before, and after frames that move, add or take away a draw (when the boxes change too).
TEST_F(LayerPictureTest, TheDrawnBoxesOfEachFrameAreThoseFoundAfresh) {
    if (!Core::IsPartialRedrawOn()) GTEST_SKIP() << "the display offers no copy of part of the back buffer";
    using Boxes = std::vector<std::array<int, 4>>;
    // The interface drawn into `target` (kept, of the window's size) as the picture draws it.
    auto drawn = [&](Texture* target, int count, const std::function<void()>& between) {
        EXPECT_TRUE(Core::RenderInto(target, [&] {
            Core::SetProjectionTransform(Pixels());
            Core::SetViewTransform(glm::mat4(1.0f));
            Core::ClearRender(0, 0, 0, 0);
            Interface(count, between);
        }));
        return Core::GetKeptTargetDrawnBoxes(target);
    };
    auto afresh = [&](int count, const std::function<void()>& between) {
        Texture* fresh = Core::CreateRenderTarget(kW, kH);
        EXPECT_NE(fresh, nullptr);
        if (!fresh) return Boxes{};
        Core::KeepRenderTargetFrames(fresh);
        const Boxes boxes = drawn(fresh, count, between);
        Core::DestroyRenderTarget(fresh);
        return boxes;
    };
    // A sprite far from the rest of the interface, and one inside the top bar's cells in
    // another colour (a change of pixels that reaches no other cell).
    const auto apart = [this] {
        Core::SetTexture(m_Sheet);
        Draw(Quad(200.4f, 150.2f, 211.8f, 161.6f, 0xffffffffu));
    };
    const auto inBar = [](std::uint32_t color) {
        return [color] {
            Core::SetTexture(nullptr);
            Draw(Quad(180.0f, 4.0f, 190.0f, 10.0f, color));
        };
    };
    enum Boxed { kFirst, kSame, kOther };
    struct Step {
        const char* what;
        int count;
        std::function<void()> between;
        Boxed boxes;
    };
    const Step steps[] = {
        {"first", 0, {}, kFirst},
        {"unchanged", 0, {}, kSame},
        {"unchanged again", 0, {}, kSame},
        {"counter moved", 3, {}, kOther},
        {"unchanged after the move", 3, {}, kSame},
        {"a sprite added apart", 3, apart, kOther},
        {"unchanged with the sprite", 3, apart, kSame},
        {"the sprite taken away", 3, {}, kOther},
        {"a quad added inside the bar", 3, inBar(0xff2040ffu), kSame},
        {"its colour changed", 3, inBar(0xffff4020u), kSame},
        {"the counter back", 0, inBar(0xffff4020u), kOther},
    };
    Texture* kept = Core::CreateRenderTarget(kW, kH);
    ASSERT_NE(kept, nullptr);
    Core::KeepRenderTargetFrames(kept);
    Boxes before;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const Boxes boxes = drawn(kept, step.count, step.between);
        EXPECT_FALSE(boxes.empty());
        EXPECT_EQ(boxes, afresh(step.count, step.between));
        EXPECT_EQ(Core::GetKeptTargetDrawnBoxes(kept), boxes) << "asked for again with no frame between";
        if (step.boxes == kSame) {
            EXPECT_EQ(boxes, before);
        }
        if (step.boxes == kOther) {
            EXPECT_NE(boxes, before);
        }
        before = boxes;
    }
    Core::DestroyRenderTarget(kept);
}

// Triangles' edges along rows of pixel centres: two bands meeting on such a row, their outer
// edges on such rows too, and a quad's diagonal through pixel centres. Each row goes to the
// band (and each pixel to the triangle) it goes to on the window, though the picture is
// stored upside down: no row is a band's colour in one and the other's in the other.
TEST_F(LayerPictureTest, EdgesAlongRowsOfPixelCentresGiveTheRowsAsOnTheWindow) {
    if (!Core::IsPartialRedrawOn()) GTEST_SKIP() << "the display offers no copy of part of the back buffer";
    auto bands = [] {
        Core::SetTexture(nullptr);
        Draw(Quad(200.0f, 60.5f, 240.0f, 70.5f, 0xff2040c0u));
        Draw(Quad(200.0f, 70.5f, 240.0f, 80.5f, 0xffc04020u));
        Draw({{250.5f, 60.5f, 0, 0xff20c040u, 0, 0},
              {280.5f, 60.5f, 0, 0xff20c040u, 1, 0},
              {280.5f, 90.5f, 0, 0xff20c040u, 1, 1},
              {250.5f, 60.5f, 0, 0xffc0c020u, 0, 0},
              {280.5f, 90.5f, 0, 0xffc0c020u, 1, 1},
              {250.5f, 90.5f, 0, 0xffc0c020u, 0, 1}});
    };
    for (const int scroll : {0, 3}) {
        Frame(scroll, 0, bands);
        Frame(scroll, 0, bands);
        EXPECT_LE(ApartFromStraight(scroll, 0, bands), kRounding) << "scroll " << scroll;
    }
}

// Light added over the translucent bar, where the picture is not yet opaque, then covered by
// a translucent draw: on the window the light saturates before the cover goes over it, while
// the picture holds it apart from the screen below until it goes on the window, far brighter.
// Drawn outside the picture (Core::DrawOutsidePicture), the light and its cover show as drawn
// straight, between the picture of the layers drawn before them and a second picture of those
// drawn after, which lands over them; every frame equals its whole redraw, window and
// pictures, while the screen scrolls and while it stands still.
TEST_F(LayerPictureTest, LightUnderATranslucentCoverIsDrawnOutsideThePicture) {
    if (!Core::IsPartialRedrawOn()) GTEST_SKIP() << "the display offers no copy of part of the back buffer";
    auto light = [] {
        Core::SetTexture(nullptr);
        Core::SetBlendMode(Core::BlendAdd);
        Draw(Quad(40.0f, 2.0f, 80.0f, 14.0f, 0xffe0e0ffu));
        Core::SetBlendMode(Core::BlendAlpha);
        Draw(Quad(50.0f, 8.0f, 90.0f, 20.0f, 0x80402010u));
    };
    auto over = [] { Draw(Quad(70.0f, 10.0f, 85.0f, 30.0f, 0xff10a0f0u)); };
    const auto inside = [&] {
        light();
        over();
    };
    Frame(0, 1, inside);
    EXPECT_GT(ApartFromStraight(0, 1, inside), 3 * kRounding) << "the light does not saturate";
    const auto outside = [&] {
        Core::DrawOutsidePicture(light);
        over();
    };
    bool first = true;
    for (const int scroll : {0, 0, 5, 5, 11}) {
        SCOPED_TRACE(::testing::Message() << "scroll " << scroll);
        Frame(scroll, 1, outside);
        EXPECT_EQ(m_Layers.GetTextures().size(), 2u);
        if (!first) {
            std::vector<std::uint8_t> parts, whole;
            int w = 0, h = 0;
            EXPECT_TRUE(Gpu::RedrawShownFrameWhole(parts, whole, w, h));
            EXPECT_TRUE(parts == whole) << "the window differs from its whole redraw";
            for (Texture* picture : m_Layers.GetTextures()) {
                EXPECT_TRUE(Gpu::RedrawTargetFrameWhole(picture->gpu, parts, whole));
                EXPECT_TRUE(parts == whole) << "a picture differs from its whole redraw";
            }
        }
        first = false;
        EXPECT_LE(ApartFromStraight(scroll, 1, outside), kRounding);
        Frame(scroll, 1, outside);
        Frame(scroll, 1, outside);
    }
}

// A draw that opens a scene on another target in the middle of the layers breaks the
// picture's kept frame off: that frame still shows as drawn straight, and from the next one on
// the layers go straight on the window, with no picture.
TEST_F(LayerPictureTest, ADrawIntoAnotherTargetGivesThePictureUp) {
    if (!Core::IsPartialRedrawOn()) GTEST_SKIP() << "the display offers no copy of part of the back buffer";
    Texture* other = Core::CreateRenderTarget(16, 16);
    ASSERT_NE(other, nullptr);
    auto into = [&] {
        Core::RenderInto(other, [] {
            Core::SetTexture(nullptr);
            Core::ClearRender(0, 0, 0, 0);
        });
    };
    Frame(0, 0, into);
    EXPECT_TRUE(m_Layers.IsGivenUp());
    EXPECT_LE(ApartFromStraight(0, 0, into), kRounding);
    Frame(0, 0, into);
    Frame(5, 2, into);
    EXPECT_EQ(m_Layers.GetTexture(), nullptr);
    EXPECT_EQ(ApartFromStraight(5, 2, into), 0);
    Core::DestroyRenderTarget(other);
}

// A picture made for a screen about to show its layers makes, then, the drawing states their
// draws into it use (the driver makes its code for a state at the state's first draw: tens of
// milliseconds): white text of one channel, a grey picture of two, tinted, blended and added,
// first drawn frames later, and the picture's clear of the box they change, meet no state the
// driver has not made.
TEST_F(LayerPictureTest, APreparedPictureHasMadeTheStatesItsLayersDrawIntoIt) {
    if (!Core::IsPartialRedrawOn()) GTEST_SKIP() << "the display offers no copy of part of the back buffer";
    Gpu::SetDrawingStatesCounted(true);  // from the first draw of the device
    auto plain = [](int width, int height, std::uint8_t grey) {
        std::vector<std::uint8_t> rgba(std::size_t(width * height) * 4, grey);
        for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = std::uint8_t(i * 7);
        return Core::CreateTexture(width, height, rgba.data());
    };
    Texture* ink = plain(20, 12, 255);    // a font's page: its alpha alone
    Texture* stone = plain(16, 16, 128);  // grey and alpha
    ASSERT_NE(ink, nullptr);
    ASSERT_NE(stone, nullptr);
    m_Layers.Prepare();
    ASSERT_NE(m_Layers.GetTexture(), nullptr);
    Frame(0, 0);
    Frame(2, 1);
    const std::size_t made = Gpu::DrawingStatesUsed();
    EXPECT_GT(made, 0u);
    auto words = [&] {
        for (Texture* texture : {ink, stone}) {
            Core::SetTexture(texture);
            for (const int blend : {Core::BlendAlpha, Core::BlendAddColor, Core::BlendAdd})
                for (const std::uint32_t color : {0xffffffffu, 0xc0ffe0a0u}) {
                    Core::SetBlendMode(blend);
                    Draw(Quad(30.5f, 60.2f, 62.1f, 68.7f, color));
                }
        }
        Core::SetBlendMode(Core::BlendAlpha);
    };
    Frame(4, 2, words);
    EXPECT_EQ(Gpu::DrawingStatesUsed(), made);
    EXPECT_LE(ApartFromStraight(4, 2, words), kRounding);
    Gpu::SetDrawingStatesCounted(false);
    Core::DestroyTexture(ink);
    Core::DestroyTexture(stone);
}

// Where the window's frame is not kept, the layers go straight on the window.
TEST_F(LayerPictureTest, WithoutAKeptFrameTheLayersGoStraightOnTheWindow) {
    Core::SetPartialRedraw(false);
    Frame(4, 1);
    EXPECT_EQ(m_Layers.GetTexture(), nullptr);
    const auto shown = Shown();
    EXPECT_EQ(MostApart(shown, Straight(4, 1)), 0);
    Core::SetPartialRedraw(true);
}

// A window that offers no copy of part of its back buffer (the offscreen driver's is no X11
// window) shows every frame whole, as above, and the log says so and why: the tests above
// that need the copy skip there.
TEST(WholeFramesDeathTest, AWindowWithoutACopyOfPartOfItsBackBufferShowsFramesWholeAndSaysWhy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            const bool open = OpenTestDevice(64, 64);
            const bool partial = open && Core::IsPartialRedrawOn();
            if (open) Core::ShutdownRenderDevice();
            std::exit(open && !partial ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "Every frame is shown whole: the window is not an X11 window");
}

}  // namespace
