// A picture's copy at the window's scale on the real OpenGL layer (under Xvfb in the test
// run): drawn at its place it shows the pixels of the picture drawn itself, wherever the
// picture's corner falls between pixels, its see-through texels blended as the picture's; the
// device samples it at texel centres; a whole number of pixels away it shows the same pixels
// moved; a column of it held across shows that column's pixels on every one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "core/RenderDevice.h"
#include "core/Texture.h"
#include "core/WindowCopy.h"
#include "platform/GpuFixture.h"
#include "platform/gpu/Gpu.h"

namespace {

constexpr int kWindow = 96;
constexpr int kPictureWidth = 40, kPictureHeight = 30;
// The picture's size on the layout: 1.5 times its texels.
const glm::vec2 kSize{kPictureWidth * 1.5f, kPictureHeight * 1.5f};

class WindowCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenTestDevice(kWindow, kWindow));
        // Neighbouring texels far apart, and alphas from clear to opaque, so that a filtered
        // read or a blend that differs shows.
        picture_ = Core::CreateTexture(kPictureWidth, kPictureHeight);
        ASSERT_NE(picture_, nullptr);
        Core::LockTexture(picture_, false);
        std::uint32_t seed = 777;
        for (int y = 0; y < kPictureHeight; ++y) {
            for (int x = 0; x < kPictureWidth; ++x) {
                std::uint8_t* p = picture_->lockBits + y * picture_->lockPitch + x * 4;
                for (int c = 0; c < 4; ++c) {
                    seed = seed * 1103515245u + 12345u;
                    p[c] = static_cast<std::uint8_t>(seed >> 16);
                }
                if (x < 10) p[3] = 255;
                if (y < 4) p[3] = 0;
            }
        }
        Core::UnlockTexture(picture_);
    }
    void TearDown() override { Core::ShutdownRenderDevice(); }

    // Layout units to window pixels as the game's frame has them (the half-unit shift
    // included): pixel = scale x (unit - 0.5).
    static void UseWindowScale(float scale) {
        const float side = float(kWindow) / scale;
        Core::SetProjectionTransform(glm::ortho(0.0f, side, side, 0.0f, -100.0f, 100.0f) *
                                     glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f)));
    }

    // The window's frame drawn over grey, R, G, B, A rows from the top.
    static std::vector<std::uint8_t> Frame(const std::function<void()>& draw) {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(40, 90, 140, 255);
        draw();
        Core::EndRender();
        EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kWindow, kWindow, rgba));
        Core::PresentFrame();
        return rgba;
    }

    // The picture itself at `corner` (layout units), 1.5 times its size, blended.
    void DrawPicture(glm::vec2 corner) const {
        constexpr std::uint32_t kWhite = 0xffffffffu;
        const glm::vec2 far = corner + kSize;
        Core::SetTexture(picture_);
        Core::SetBlendMode(Core::BlendAlpha);
        Core::DrawQuad({corner.x, corner.y, 0.0f, kWhite, 0.0f, 0.0f}, {far.x, corner.y, 0.0f, kWhite, 1.0f, 0.0f},
                       {far.x, far.y, 0.0f, kWhite, 1.0f, 1.0f}, {corner.x, far.y, 0.0f, kWhite, 0.0f, 1.0f});
        Core::SetTexture(nullptr);
    }

    static int Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                         glm::ivec2 shift = {0, 0}) {
        int count = 0;
        for (int y = 0; y < kWindow; ++y)
            for (int x = 0; x < kWindow; ++x) {
                const int sx = x + shift.x, sy = y + shift.y;
                if (sx < 0 || sy < 0 || sx >= kWindow || sy >= kWindow) continue;
                for (int c = 0; c < 3; ++c)
                    if (a[std::size_t((y * kWindow + x) * 4 + c)] != b[std::size_t((sy * kWindow + sx) * 4 + c)]) {
                        ++count;
                        break;
                    }
            }
        return count;
    }

    Texture* picture_ = nullptr;
};

TEST_F(WindowCopyTest, AtItsPlaceTheCopyShowsThePixelsOfThePictureItselfSampledAtTexelCentres) {
    struct Case {
        float scale;
        glm::vec2 corner;  // layout units
    };
    for (const Case& c : {Case{0.75f, {8.0f, 12.0f}}, Case{0.75f, {8.3f, 11.55f}}, Case{0.7111f, {10.9f, 7.2f}},
                          Case{0.7111f, {3.45f, 20.7f}}, Case{0.5f, {17.25f, 5.6f}}}) {
        UseWindowScale(c.scale);
        Core::WindowCopy copy;
        const auto itself = Frame([&] {
            DrawPicture(c.corner);
            copy = Core::MakeWindowCopy(picture_, c.corner, kSize, {0.0f, 0.0f}, {1.0f, 1.0f});
        });
        ASSERT_NE(copy.texture, nullptr) << c.scale;
        // The pixels whose centres the quad covers, one texel each.
        const glm::ivec4 covered = Core::CoveredPixels(c.corner, c.corner + kSize);
        EXPECT_EQ(copy.at, glm::ivec2(covered.x, covered.y));
        EXPECT_EQ(copy.texture->width, covered.z - covered.x);
        EXPECT_EQ(copy.texture->height, covered.w - covered.y);
        const auto copied = Frame([&] { Core::DrawWindowCopy(copy, copy.at, {{covered, -1}}, Core::BlendAlpha); });
        EXPECT_TRUE(copy.texture->gpu->sampledNearest)
            << "scale " << c.scale << " at " << c.corner.x << ", " << c.corner.y;
        EXPECT_EQ(Differing(copied, itself), 0) << "scale " << c.scale << " at " << c.corner.x << ", " << c.corner.y;
        // The grey beside it stays.
        EXPECT_EQ(copied[std::size_t(((covered.y + 5) * kWindow + covered.x - 1) * 4)], 40);
        Core::ReleaseWindowCopy(copy);
        EXPECT_EQ(copy.texture, nullptr);
    }
}

TEST_F(WindowCopyTest, MovedByWholePixelsOrAColumnHeldItShowsThoseOfItsPixels) {
    UseWindowScale(0.7111f);
    const glm::vec2 corner{10.9f, 7.2f};
    const Core::WindowCopy copy = Core::MakeWindowCopy(picture_, corner, kSize, {0.0f, 0.0f}, {1.0f, 1.0f});
    ASSERT_NE(copy.texture, nullptr);
    const glm::ivec4 placed{copy.at.x, copy.at.y, copy.at.x + copy.texture->width, copy.at.y + copy.texture->height};
    const auto still = Frame([&] { Core::DrawWindowCopy(copy, copy.at, {{placed, -1}}, Core::BlendAlpha); });
    for (const glm::ivec2& shift : {glm::ivec2(5, 0), glm::ivec2(-3, 7), glm::ivec2(11, -4)}) {
        const glm::ivec2 at = copy.at + shift;
        const auto moved = Frame([&] {
            Core::DrawWindowCopy(copy, at, {{placed + glm::ivec4(shift, shift), -1}}, Core::BlendAlpha);
        });
        EXPECT_TRUE(copy.texture->gpu->sampledNearest);
        EXPECT_EQ(Differing(still, moved, shift), 0) << shift.x << ", " << shift.y;
    }
    // Column 12 held across a rectangle of 20 by 10 pixels: each row shows column 12's pixel.
    const int column = 12;
    const glm::ivec4 band{copy.at.x + 2, copy.at.y + 6, copy.at.x + 22, copy.at.y + 16};
    const auto held = Frame([&] { Core::DrawWindowCopy(copy, copy.at, {{band, column}}, Core::BlendAlpha); });
    EXPECT_TRUE(copy.texture->gpu->sampledNearest);
    int wrong = 0;
    for (int y = band.y; y < band.w; ++y)
        for (int x = band.x; x < band.z; ++x)
            for (int c = 0; c < 3; ++c)
                wrong += held[std::size_t((y * kWindow + x) * 4 + c)] !=
                         still[std::size_t((y * kWindow + copy.at.x + column) * 4 + c)];
    EXPECT_EQ(wrong, 0);
    // Nothing outside the rectangle.
    EXPECT_EQ(held[std::size_t((band.y * kWindow + band.x - 1) * 4)], 40);
    EXPECT_EQ(held[std::size_t(((band.y - 1) * kWindow + band.x) * 4)], 40);
    Core::WindowCopy made = copy;
    Core::ReleaseWindowCopy(made);
}

}  // namespace
