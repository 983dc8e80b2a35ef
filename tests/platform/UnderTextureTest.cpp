// A premultiplied draw composed over a texture beneath it (Core::SetUnderTexture), as the
// board's picture is over the level's: the pixels of drawing that texture texel for pixel
// first and the draw over it (the one rounding of the composed colour against the blender's
// two: a few pixels a step apart); and the window's frame, kept and redrawn only
// where frames differ, redraws where only the texture beneath moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/PartialRedraw.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"
#include "platform/GpuFixture.h"
#include "platform/gpu/Gpu.h"

namespace {

// R, G, B, A texels drawn from a seed; premultiplied (no channel above the alpha), with
// alphas from 0 to 255, or opaque.
std::vector<std::uint8_t> Texels(int width, int height, std::uint32_t seed, bool opaque) {
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        seed = seed * 1103515245u + 12345u;
        const int alpha = opaque ? 255 : int(seed >> 24);
        for (int c = 0; c < 3; ++c) {
            seed = seed * 1103515245u + 12345u;
            rgba[i + std::size_t(c)] = std::uint8_t((seed >> 16) % std::uint32_t(alpha + 1));
        }
        rgba[i + 3] = std::uint8_t(alpha);
    }
    return rgba;
}

class UnderTexture : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        // Beneath: opaque, larger than the window; over it: see-through, a window and more.
        beneath_ = Core::CreateTexture(kBeneath, kBeneath);
        over_ = Core::CreateTexture(kOver, kOver);
        ASSERT_NE(beneath_, nullptr);
        ASSERT_NE(over_, nullptr);
        beneath_->filter = over_->filter = 0;
        Core::UploadTexturePixels(beneath_, 0, 0, kBeneath, kBeneath, Texels(kBeneath, kBeneath, 7, true).data());
        Core::UploadTexturePixels(over_, 0, 0, kOver, kOver, Texels(kOver, kOver, 99, false).data());
    }

    // A texture texel for pixel with its texel (0, 0) on window pixel `at` (the fixture's
    // unit x holds pixel x's left edge).
    static void Put(Texture* texture, glm::ivec2 at, int blend) {
        Core::SetTexture(texture);
        Core::SetBlendMode(blend);
        const float x = float(at.x), y = float(at.y);
        DrawQuad(x, y, x + float(texture->width), y + float(texture->height), 0xffffffffu);
        Core::SetBlendMode(Core::BlendAlpha);
        Core::SetTexture(nullptr);
    }

    // The frame: the texture beneath at `beneath`, the see-through one over it at `over`;
    // composed in one draw or drawn one after the other.
    void Frame(glm::ivec2 beneath, glm::ivec2 over, bool composed) {
        ASSERT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(10, 20, 30, 255);
        if (composed) {
            Core::SetUnderTexture(beneath_, beneath);
        } else {
            Put(beneath_, beneath, Core::BlendCopy);
        }
        Put(over_, over, Core::BlendPremultiplied);
        Core::SetUnderTexture(nullptr, {0, 0});
        Core::EndRender();
    }

    static std::vector<std::uint8_t> Window() {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kSize, kSize, rgba));
        return rgba;
    }

    static constexpr int kBeneath = 80;
    static constexpr int kOver = 72;
    Texture* beneath_ = nullptr;
    Texture* over_ = nullptr;
};

TEST_F(UnderTexture, AComposedDrawShowsTheTextureBeneathAndTheDrawOverIt) {
    Core::SetPartialRedraw(false);
    struct Case {
        glm::ivec2 beneath, over;
    };
    for (const Case& c : {Case{{-3, -5}, {-4, -2}}, Case{{-16, 0}, {0, -8}}, Case{{0, -10}, {-7, -1}}}) {
        Frame(c.beneath, c.over, false);
        const auto apart = Window();
        Frame(c.beneath, c.over, true);
        const auto composed = Window();
        ASSERT_EQ(apart.size(), composed.size());
        int differing = 0, most = 0;
        for (std::size_t i = 0; i < apart.size(); i += 4) {
            int step = 0;
            for (std::size_t k = i; k < i + 3; ++k) step = std::max(step, std::abs(int(apart[k]) - int(composed[k])));
            differing += step > 0;
            most = std::max(most, step);
        }
        EXPECT_LE(most, 1) << "beneath at " << c.beneath.x << ", " << c.beneath.y;
        EXPECT_LT(differing, kSize * kSize / 100) << "beneath at " << c.beneath.x << ", " << c.beneath.y;
        // Not the texture beneath alone.
        ASSERT_TRUE(Core::BeginRender(nullptr));
        Put(beneath_, c.beneath, Core::BlendCopy);
        Core::EndRender();
        EXPECT_NE(Window(), composed);
    }
    Core::SetPartialRedraw(true);
}

TEST_F(UnderTexture, AKeptFrameRedrawsWhereOnlyTheTextureBeneathMoved) {
    ASSERT_TRUE(Core::IsPartialRedrawOn());
    // The first frame is swapped, the next one drawn and shown whole.
    for (int i = 0; i < 2; ++i) {
        Frame({-3, -5}, {-4, -2}, true);
        Core::PresentFrame();
    }
    Frame({-3, -5}, {-4, -2}, true);
    Core::PresentFrame();
    EXPECT_EQ(Core::GetLastShownPixels(), 0);

    Frame({-4, -5}, {-4, -2}, true);
    Core::PresentFrame();
    EXPECT_EQ(Core::GetLastShownPixels(), kSize * kSize);
    std::vector<std::uint8_t> parts, whole;
    int w = 0, h = 0;
    ASSERT_TRUE(Gpu::RedrawShownFrameWhole(parts, whole, w, h));
    EXPECT_TRUE(parts == whole) << "the frame drawn in parts differs from the whole one";
}

}  // namespace
