// The software rasteriser shades a tile in 8-bit fixed point when every draw in it is a
// rectangle whose program only samples a texture stored B, G, R, A, into a frame buffer stored
// so. The device stores its textures and render targets in that order, and lets only the draws
// whose pixels come out the same on that path take it: every kind of draw, drawn alone in a
// tile of rectangles, shows the pixels a fresh copy of this program draws with the path off,
// and those of the plain programs (the sampling shortcuts off).
#include <gtest/gtest.h>

#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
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
        if (opaque)
            rgba[i + 3] = 255;
        else if (i % 28 == 0)
            rgba[i + 3] = 0;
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
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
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
    const std::pair<const char*, Texture*> textures[] = {{"zeroed", zeroed},      {"decoded", decoded},
                                                         {"opened", openedSmall}, {"opened, large", openedLarge},
                                                         {"widened", widened},    {"render target", target}};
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
    {"see-through, premultiplied", false, Core::BlendPremultiplied, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 1, false,
     true},
    {"see-through, point filter", false, Core::BlendAlpha, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 0, false, true},
    {"see-through, copied", false, Core::BlendCopy, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 1, false, false},
    {"see-through, multiplied", false, Core::BlendMultiply, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 1, false, false},
    {"see-through, colour added", false, Core::BlendAddColor, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 1, false, false},
    {"coloured", false, Core::BlendAlpha, 8, 8, 32, 32, 0, 0, 1, 1, 0xc0ff8040u, 1, false, false},
    {"opaque, filtered, scaled", true, Core::BlendAlpha, 5, 5, 58, 51, 0, 0, 1, 1, kOpaqueWhite, 1, false, false},
    {"opaque, point, scaled", true, Core::BlendAlpha, 5, 5, 58, 51, 0, 0, 1, 1, kOpaqueWhite, 0, false, false},
    {"see-through, filtered, scaled", false, Core::BlendAlpha, 5, 5, 58, 51, 0, 0, 1, 1, kOpaqueWhite, 1, false, false},
    {"opaque, half a pixel off", true, Core::BlendAlpha, 8.5f, 8, 32.5f, 32, 0, 0, 1, 1, kOpaqueWhite, 1, false, false},
    {"target: opaque, one texel a pixel", true, Core::BlendAlpha, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 1, true,
     true},
    {"target: see-through, added", false, Core::BlendAdd, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 1, true, true},
    {"target: see-through, blended, mirrored", false, Core::BlendAlpha, 8, 8, 32, 32, 1, 1, 0, 0, kOpaqueWhite, 1, true,
     true},
    {"target: see-through, copied", false, Core::BlendCopy, 8, 8, 32, 32, 0, 0, 1, 1, kOpaqueWhite, 1, true, false},
    {"target: opaque, filtered, scaled", true, Core::BlendAlpha, 5, 5, 58, 51, 0, 0, 1, 1, kOpaqueWhite, 1, true,
     false},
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

// A texel draw's span along s, widened so that the rasteriser's 16.16 step comes out exactly
// one texel (its float difference times the width lies within the bounds), still samples at
// every pixel centre the texel it did, for textures of the sizes the game draws texel for
// pixel, spans of one texel to a whole row, from any texel, mirrored or not.
TEST(TexelSpans, AWidenedSpanStepsOneTexelAndEveryPixelKeepsItsTexel) {
    const int widths[] = {24, 608, 1024, 1920, 1940, 2048, 2304, 2400};
    int checked = 0;
    for (int width : widths) {
        for (int first : {0, 1, 7, 192, 333, width / 2 - 1}) {
            for (int texels : {1, 3, 16, 64, 97, 600, 1920, width - first}) {
                if (first < 0 || texels <= 0 || first + texels > width) continue;
                for (bool mirrored : {false, true}) {
                    const float a = float(first) / float(width), b = float(first + texels) / float(width);
                    const float start = mirrored ? b : a, end = mirrored ? a : b;
                    const float widened = Gpu::WidenedTexelSpanEnd(start, end, width);
                    const double span = double(widened) - double(start);
                    ASSERT_EQ(span > 0.0, !mirrored) << width << " " << first << " " << texels;
                    const double growth = double(std::fabs(widened - start)) * width / texels - 1.0;
                    // A span of a few texels has too few floats between its bounds to land in them.
                    if (texels >= 64) {
                        EXPECT_GE(growth, Gpu::kTexelSpanGrowth[0]) << width << " " << first << " " << texels;
                        EXPECT_LE(growth, Gpu::kTexelSpanGrowth[1]) << width << " " << first << " " << texels;
                    }
                    EXPECT_LT(std::fabs(growth) * texels, 0.02) << width << " " << first << " " << texels;
                    for (int i = 0; i < texels; ++i) {
                        const double s = double(start) + span * (i + 0.5) / texels;
                        const int want = mirrored ? first + texels - 1 - i : first + i;
                        ASSERT_EQ(int(std::floor(s * width)), want) << width << " " << first << " " << texels;
                    }
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 300);
}

// Rows of opaque texels drawn texel for pixel from wide textures of odd and even widths, at
// texels off their corner, straight and mirrored, on the window and into a kept render target,
// copied and premultiplied: every pixel is its own texel.
class WideTexelRows : public GpuTest {
protected:
    static constexpr int kWidth = 640, kHeight = 48;
    void SetUp() override {
        ASSERT_TRUE(OpenTestDevice(kWidth, kHeight));
        Core::SetProjectionTransform(glm::ortho(0.0f, float(kWidth), float(kHeight), 0.0f, -100.0f, 100.0f) *
                                     glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f)));
    }
};

TEST_F(WideTexelRows, EveryPixelShowsItsOwnTexel) {
    Core::SetPartialRedraw(false);
    struct Row {
        int width, height, u, v;  // texture size, texel on the quad's corner
        bool mirrored, target;
        int blend;
    };
    const Row rows[] = {
        {1920, 64, 0, 0, false, false, Core::BlendCopy},
        {1920, 64, 333, 5, false, false, Core::BlendPremultiplied},
        {2304, 40, 192, 1, false, true, Core::BlendPremultiplied},
        {2400, 40, 1001, 0, false, false, Core::BlendAlpha},
        {1940, 48, 7, 0, true, false, Core::BlendPremultiplied},
        {608, 48, 0, 2, false, true, Core::BlendAlpha},
    };
    for (const Row& r : rows) {
        const auto rgba = SeededTexels(r.width, r.height, std::uint32_t(r.width + r.u), true);
        const auto png = EncodePng(r.width, r.height, rgba);
        Texture* texture = Core::CreateTextureFromImage(png.data(), int(png.size()));
        ASSERT_TRUE(texture);
        Texture* target = r.target ? Core::CreateRenderTarget(kWidth, kHeight) : nullptr;
        if (target) Core::KeepRenderTargetFrames(target);
        const int w = std::min(kWidth, r.width - r.u), h = std::min(kHeight, r.height - r.v);
        const float u0 = float(r.u) / float(r.width), u1 = float(r.u + w) / float(r.width);
        const float v0 = float(r.v) / float(r.height), v1 = float(r.v + h) / float(r.height);
        const float ua = r.mirrored ? u1 : u0, ub = r.mirrored ? u0 : u1;
        const std::vector<Core::BatchVertex> quad = {{0, 0, 0, kOpaqueWhite, ua, v0},
                                                     {float(w), 0, 0, kOpaqueWhite, ub, v0},
                                                     {float(w), float(h), 0, kOpaqueWhite, ub, v1},
                                                     {0, 0, 0, kOpaqueWhite, ua, v0},
                                                     {float(w), float(h), 0, kOpaqueWhite, ub, v1},
                                                     {0, float(h), 0, kOpaqueWhite, ua, v1}};
        const auto texelDraws = Gpu::TexelDraws();
        ASSERT_TRUE(Core::BeginRender(target));
        Core::ClearRender(0, 0, 0, 255);
        Core::SetTexture(texture);
        Core::SetBlendMode(r.blend);
        Core::DrawPrimitives(quad.data(), unsigned(quad.size()), nullptr, 0, Core::PrimTriangleList);
        Core::EndRender();
        std::vector<std::uint8_t> got;
        ASSERT_TRUE(Core::ReadRenderPixels(0, 0, w, h, got));
        EXPECT_GT(Gpu::TexelDraws(), texelDraws) << r.width;
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int tx = r.u + (r.mirrored ? w - 1 - x : x), ty = r.v + y;
                const std::uint8_t* want = rgba.data() + (std::size_t(ty) * std::size_t(r.width) + std::size_t(tx)) * 4;
                const std::uint8_t* have = got.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
                wrong += want[0] != have[0] || want[1] != have[1] || want[2] != have[2];
            }
        EXPECT_EQ(wrong, 0) << r.width << " wide from texel " << r.u << (r.target ? ", into a target" : "");
        Core::SetTexture(nullptr);
        Core::SetBlendMode(Core::BlendAlpha);
        Core::DestroyTexture(texture);
        if (target) {
            ASSERT_TRUE(Core::BeginRender(nullptr));
            Core::EndRender();
            Core::DestroyRenderTarget(target);
        }
    }
}

}  // namespace
