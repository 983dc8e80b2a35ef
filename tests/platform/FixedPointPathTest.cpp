// The software rasteriser shades a tile in 8-bit fixed point when every draw in it is a
// rectangle whose program only samples a texture stored B, G, R, A, into a frame buffer stored
// so. The device stores its textures and render targets in that order, and lets only the draws
// whose pixels come out the same on that path take it: every kind of draw, drawn alone in a
// tile of rectangles, shows the pixels a fresh copy of this program draws with the path off,
// and those of the plain programs (the sampling shortcuts off).
#include <gtest/gtest.h>

#include <GL/glcorearb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "core/PartialRedraw.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"
#include "core/TextureOpen.h"
#include "platform/GpuFixture.h"
#include "platform/gpu/Gpu.h"

namespace {

// R, G, B, A texels drawn from a seed, colours apart from grey; alphas from 0 to 255 (a few
// of them 0), or opaque.
std::vector<std::uint8_t> SeededTexels(int width, int height, std::uint32_t seed, bool opaque) {
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        for (int c = 0; c < 4; ++c) {
            seed = seed * 1103515245u + 12345u;
            rgba[i + std::size_t(c)] = std::uint8_t(seed >> 16);
        }
        if (opaque) rgba[i + 3] = 255;
        else if (i % 28 == 0) rgba[i + 3] = 0;
    }
    return rgba;
}

std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> png;
    stbi_write_png_to_func(
        [](void* out, void* data, int size) {
            auto* bytes = static_cast<std::uint8_t*>(data);
            static_cast<std::vector<std::uint8_t>*>(out)->insert(static_cast<std::vector<std::uint8_t>*>(out)->end(),
                                                                  bytes, bytes + size);
        },
        &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

// The order the driver keeps a device texture's texels in, as it offers to read them back:
// GL_BGRA or GL_RGBA.
GLint StoredOrder(const Texture* texture) {
    GLint previous = 0, order = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->gpu->id, 0);
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &order);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return order;
}

// Every way a texture gets its storage: zeroed, from R, G, B, A pixels at once, from a file
// (made on first use, stored here or, large, by the storing worker), widened by an upload
// after it was stored narrow, and as a render target.
TEST_F(GpuTest, TexturesAndRenderTargetsAreStoredInBlueGreenRedAlphaOrder) {
    // The order is the driver's choice: the software rasteriser's is the one this is for.
    if (Gpu::RendererName().find("llvmpipe") == std::string::npos) GTEST_SKIP() << Gpu::RendererName();
    const auto small = SeededTexels(16, 16, 3, false), large = SeededTexels(600, 600, 5, false);
    const auto smallPng = EncodePng(16, 16, small), largePng = EncodePng(600, 600, large);
    const std::vector<std::uint8_t> white(16 * 16 * 4, 255);
    const auto whitePng = EncodePng(16, 16, white);
    const std::string folder = ::testing::TempDir();
    const std::string smallFile = folder + "stored_order_small.png", largeFile = folder + "stored_order_large.png";
    for (const auto& [file, png] : {std::pair{smallFile, &smallPng}, std::pair{largeFile, &largePng}})
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    Texture* zeroed = Core::CreateTexture(16, 16);
    Texture* decoded = Core::CreateTextureFromImage(smallPng.data(), int(smallPng.size()));
    Texture* openedSmall = Core::OpenTextureFile(smallFile);
    Texture* openedLarge = Core::OpenTextureFile(largeFile);
    Texture* widened = Core::CreateTextureFromImage(whitePng.data(), int(whitePng.size()));
    Texture* target = Core::CreateRenderTarget(32, 32);
    ASSERT_TRUE(zeroed && decoded && openedSmall && openedLarge && widened && target);
    Core::MakeTexturesNow({openedSmall, openedLarge});
    ASSERT_TRUE(Core::IsTextureMade(openedSmall) && Core::IsTextureMade(openedLarge));
    ASSERT_EQ(widened->gpu->channels, 1);
    Core::UploadTexturePixels(widened, 0, 0, 16, 16, small.data());
    ASSERT_EQ(widened->gpu->channels, 4);
    const std::pair<const char*, Texture*> textures[] = {{"zeroed", zeroed},           {"decoded", decoded},
                                                         {"opened", openedSmall},     {"opened, large", openedLarge},
                                                         {"widened", widened},        {"render target", target}};
    for (const auto& [name, texture] : textures) EXPECT_EQ(StoredOrder(texture), GL_BGRA) << name;
    // Its pixels read back as they were given.
    Core::LockTexture(openedSmall, true);
    const auto* bgra = static_cast<const std::uint8_t*>(openedSmall->lockBits);
    bool same = true;
    for (std::size_t i = 0; i < small.size(); i += 4)
        same = same && bgra[i] == small[i + 2] && bgra[i + 1] == small[i + 1] && bgra[i + 2] == small[i] &&
               bgra[i + 3] == small[i + 3];
    Core::UnlockTexture(openedSmall);
    EXPECT_TRUE(same);
    for (Texture* t : {zeroed, decoded, openedSmall, openedLarge, widened}) Core::DestroyTexture(t);
    Core::DestroyRenderTarget(target);
    std::remove(smallFile.c_str());
    std::remove(largeFile.c_str());
}

// One draw over a ground drawn texel for pixel: its texture, blend mode, where its quad lies
// and which texels it samples, its vertices' colour and filter, the frame buffer it goes to,
// and whether it is made by the program the fixed-point path can take.
struct DrawCase {
    const char* name;
    bool opaque;
    int blend;
    float x0, y0, x1, y1, u0, v0, u1, v1;
    std::uint32_t argb;
    int filter;  // 0 point, 1 linear
    bool target;
    bool texel;
};

constexpr std::uint32_t kOpaqueWhite = 0xffffffffu;
constexpr int kCaseTexels = 24;

const DrawCase kCases[] = {
    {"opaque, one texel a pixel", true, Core::BlendAlpha, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 1, false, true},
    {"opaque, copied, mirrored", true, Core::BlendCopy, 8, 8, 32, 32, 1, 1, 0, 0, kOpaqueWhite, 1, false, true},
    {"see-through, blended", false, Core::BlendAlpha, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 1, false, true},
    {"see-through, added", false, Core::BlendAdd, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 1, false, true},
    {"see-through, premultiplied", false, Core::BlendPremultiplied, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 1, false, true},
    {"see-through, point filter", false, Core::BlendAlpha, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 0, false, true},
    {"see-through, copied", false, Core::BlendCopy, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 1, false, false},
    {"see-through, multiplied", false, Core::BlendMultiply, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 1, false, false},
    {"see-through, colour added", false, Core::BlendAddColor, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 1, false, false},
    {"coloured", false, Core::BlendAlpha, 8, 8, 32, 32, 0, 0, 1, 1, 0xc0ff8040u, 1, false, false},
    {"opaque, filtered, scaled", true, Core::BlendAlpha, 5, 5, 58, 51, 0, 0, 1, 1, kOpaqueWhite, 1, false, false},
    {"opaque, point, scaled", true, Core::BlendAlpha, 5, 5, 58, 51, 0, 0, 1, 1, kOpaqueWhite, 0, false, false},
    {"see-through, filtered, scaled", false, Core::BlendAlpha, 5, 5, 58, 51, 0, 0, 1, 1, kOpaqueWhite, 1, false, false},
    {"opaque, half a pixel off", true, Core::BlendAlpha, 8.5f, 8, 32.5f, 32, 0, 0, 1, 1, kOpaqueWhite, 1, false, false},
    {"target: opaque, one texel a pixel", true, Core::BlendAlpha, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 1, true, true},
    {"target: see-through, added", false, Core::BlendAdd, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 1, true, true},
    {"target: see-through, blended, mirrored", false, Core::BlendAlpha, 8, 8, 32, 32, 1, 1, 0, 0, kOpaqueWhite, 1, true, true},
    {"target: see-through, copied", false, Core::BlendCopy, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 1, true, false},
    {"target: opaque, filtered, scaled", true, Core::BlendAlpha, 5, 5, 58, 51, 0, 0, 1, 1, kOpaqueWhite, 1, true, false},
};

class FixedPointPath : public GpuTest {
protected:
    static Texture* Picture(int width, int height, std::uint32_t seed, bool opaque) {
        const auto png = EncodePng(width, height, SeededTexels(width, height, seed, opaque));
        return Core::CreateTextureFromImage(png.data(), int(png.size()));
    }

    // Draws every case into a fresh frame (the window's, or a new kept render target's) and
    // reads it; `texel` gets whether each was made by the texel program. Without the sampling
    // shortcuts every draw is made by the plain programs.
    static std::vector<std::vector<std::uint8_t>> DrawCases(std::vector<bool>& texel, bool shortcuts = true) {
        Core::SetPartialRedraw(false);
        Gpu::SetSamplingShortcuts(shortcuts);
        Texture* ground = Picture(kSize - 4, kSize - 4, 11, true);
        Texture* opaque = Picture(kCaseTexels, kCaseTexels, 12, true);
        Texture* seeThrough = Picture(kCaseTexels, kCaseTexels, 13, false);
        std::vector<std::vector<std::uint8_t>> pixels;
        EXPECT_TRUE(ground && opaque && seeThrough && opaque->gpu->opaque && !seeThrough->gpu->opaque);
        if (!ground || !opaque || !seeThrough) return pixels;
        for (const DrawCase& c : kCases) {
            Texture* target = c.target ? Core::CreateRenderTarget(kSize, kSize) : nullptr;
            if (target) Core::KeepRenderTargetFrames(target);
            Texture* texture = c.opaque ? opaque : seeThrough;
            texture->filter = c.filter;
            const auto before = Gpu::TexelDraws();
            EXPECT_TRUE(Core::BeginRender(target));
            Core::ClearRender(90, 60, 30, 255);
            // The ground (a hair short of white: the colour program draws it) a pixel or more
            // inside the frame, so that its quad is a rectangle too.
            Core::SetTexture(ground);
            Core::SetBlendMode(Core::BlendCopy);
            DrawQuad(2, 2, kSize - 2, kSize - 2, 0xfffffffeu);
            Core::SetTexture(texture);
            Core::SetBlendMode(c.blend);
            const float x[4] = {c.x0, c.x1, c.x1, c.x0}, y[4] = {c.y0, c.y0, c.y1, c.y1};
            const float u[4] = {c.u0, c.u1, c.u1, c.u0}, v[4] = {c.v0, c.v0, c.v1, c.v1};
            std::vector<Core::BatchVertex> quad;
            for (int k : {0, 1, 2, 0, 2, 3}) quad.push_back({x[k], y[k], 0, c.argb, u[k], v[k]});
            Core::DrawPrimitives(quad.data(), unsigned(quad.size()), nullptr, 0, Core::PrimTriangleList);
            Core::EndRender();
            pixels.emplace_back();
            EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kSize, kSize, pixels.back())) << c.name;
            texel.push_back(Gpu::TexelDraws() > before);
            Core::SetTexture(nullptr);
            Core::SetBlendMode(Core::BlendAlpha);
            if (target) {
                EXPECT_TRUE(Core::BeginRender(nullptr));
                Core::EndRender();
                Core::DestroyRenderTarget(target);
            }
        }
        for (Texture* t : {ground, opaque, seeThrough}) Core::DestroyTexture(t);
        Gpu::SetSamplingShortcuts(true);
        return pixels;
    }
};

TEST_F(FixedPointPath, EveryDrawShowsThePixelsOfTheGeneralPath) {
    // A fresh copy of this program draws the cases with the driver's fixed-point path off (the
    // driver reads that when it loads).
    const std::string file = ::testing::TempDir() + "general_path_pixels";
    std::remove(file.c_str());
    setenv("LP_PERF", "no_rast_linear", 1);
    setenv("STONEROW_GENERAL_PATH_PIXELS", file.c_str(), 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::vector<bool> texel;
            const auto pixels = DrawCases(texel);
            std::ofstream out(std::getenv("STONEROW_GENERAL_PATH_PIXELS"), std::ios::binary);
            for (const auto& p : pixels) out.write(reinterpret_cast<const char*>(p.data()), std::streamsize(p.size()));
            std::_Exit(out && pixels.size() == std::size(kCases) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv("LP_PERF");
    unsetenv("STONEROW_GENERAL_PATH_PIXELS");
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> general{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(file.c_str());
    std::vector<bool> texel, none;
    const auto pixels = DrawCases(texel);
    const auto plain = DrawCases(none, false);
    ASSERT_EQ(pixels.size(), std::size(kCases));
    ASSERT_EQ(plain.size(), std::size(kCases));
    const std::size_t frame = std::size_t(kSize) * kSize * 4;
    ASSERT_EQ(general.size(), frame * std::size(kCases));
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const DrawCase& c = kCases[i];
        EXPECT_EQ(texel[i], c.texel) << c.name;
        EXPECT_FALSE(none[i]) << c.name;
        int differ = 0, most = 0;
        for (std::size_t k = 0; k < frame; ++k) {
            const int d = std::abs(int(pixels[i][k]) - int(general[i * frame + k]));
            differ += d != 0;
            most = std::max(most, d);
        }
        EXPECT_EQ(differ, 0) << c.name << ": up to " << most << " apart from the general path";
        EXPECT_TRUE(pixels[i] == plain[i]) << c.name << ": not the plain programs' pixels";
    }
}

}  // namespace
