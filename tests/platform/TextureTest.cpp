// Textures on the real OpenGL layer: creation rules, upload order and clipping, PNG files,
// destruction in place.
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <GL/glcorearb.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "GpuFixture.h"
#include "HugePages.h"
#include "TempFolder.h"
#include "core/PartialRedraw.h"
#include "core/Texture.h"
#include "core/TextureOpen.h"
#include "platform/gpu/Gpu.h"
#include "platform/os/Memory.h"

namespace {

using TextureTest = GpuTest;

std::vector<std::uint8_t> LockedPixel(Texture* texture, int x, int y) {
    Core::LockTexture(texture, true);
    const std::uint8_t* p = texture->lockBits + y * texture->lockPitch + x * 4;
    std::vector<std::uint8_t> bytes(p, p + 4);
    Core::UnlockTexture(texture);
    return bytes;
}

TEST_F(TextureTest, CreationRulesAndMessages) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(Core::CreateTexture(0, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Core::CreateTexture(0, 16), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[fault] Can't create texture (0x16)\n");

    Texture* texture = Core::CreateTexture(3, 5);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->name, "Manual texture");
    EXPECT_EQ(texture->levelWidth, 3);
    EXPECT_EQ(texture->levelHeight, 5);
    EXPECT_EQ(texture->filter, 1);
    EXPECT_EQ(texture->addressMode, 0);
    EXPECT_FALSE(texture->renderTarget);
    EXPECT_EQ(LockedPixel(texture, 2, 4), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST_F(TextureTest, UploadIsReadBackInBlueGreenRedAlphaOrder) {
    Texture* texture = Core::CreateTexture(2, 2);
    ASSERT_NE(texture, nullptr);
    const std::uint8_t rgba[4] = {10, 20, 30, 40};
    Core::UploadTexturePixels(texture, 1, 1, 1, 1, rgba);
    EXPECT_EQ(LockedPixel(texture, 1, 1), (std::vector<std::uint8_t>{30, 20, 10, 40}));
    EXPECT_EQ(texture->lockPitch, 8);

    // What a writable lock changes is what the device draws.
    Core::LockTexture(texture, false);
    std::uint8_t* p = texture->lockBits;  // pixel (0, 0): opaque green
    p[0] = 0, p[1] = 255, p[2] = 0, p[3] = 255;
    Core::UnlockTexture(texture);
    texture->filter = 0;
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::ClearRender(0, 0, 0, 255);
    Core::SetTexture(texture);
    Core::SetBlendMode(Core::BlendCopy);
    DrawQuad(0, 0, kSize, kSize, 0xffffffffu);  // texel (0, 0) covers the top-left quarter
    Core::EndRender();
    // (The window's frame keeps no alpha.)
    EXPECT_EQ(Pixel(5, 5), (std::vector<std::uint8_t>{0, 255, 0, 255}));
    const auto p11 = Pixel(40, 40);
    EXPECT_EQ(std::vector<std::uint8_t>(p11.begin(), p11.begin() + 3), (std::vector<std::uint8_t>{10, 20, 30}));
}

// A rectangle's alphas, rows packed, from a texture only the device holds: read from the
// device, only the rectangle, and again once the plane is kept; a rectangle reaching out of
// the texture reads nothing.
TEST_F(TextureTest, AlphasOfAnyRectangleOfATextureOnlyTheDeviceHolds) {
    constexpr int W = 7, H = 5;
    Texture* texture = Core::CreateTexture(W, H);
    ASSERT_NE(texture, nullptr);
    std::vector<std::uint8_t> rgba(std::size_t(W * H * 4));
    auto alphaAt = [](int x, int y) { return std::uint8_t(1 + x + 10 * y); };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            std::uint8_t* p = &rgba[std::size_t((y * W + x) * 4)];
            p[0] = std::uint8_t(40 * x), p[1] = std::uint8_t(50 * y), p[2] = 7, p[3] = alphaAt(x, y);
        }
    Core::UploadTexturePixels(texture, 0, 0, W, H, rgba.data());
    ASSERT_TRUE(texture->gpu->pixels.empty());
    struct Rect {
        int x, y, w, h;
    };
    const Rect rects[] = {{0, 0, W, H}, {2, 1, 3, 2}, {4, 0, 3, H}, {0, 4, W, 1},
                          {6, 4, 1, 1}, {1, 3, 5, 2}, {0, 1, 1, 4}};
    for (const char* stage : {"read back", "kept plane"}) {
        if (std::string(stage) == "kept plane") {
            Core::MakeAlphaPlane(texture);
            ASSERT_EQ(texture->gpu->alpha.size(), std::size_t(W * H));
        } else {
            ASSERT_TRUE(texture->gpu->alpha.empty());
        }
        for (const Rect& r : rects) {
            std::vector<std::uint8_t> alpha{9, 9, 9};
            ASSERT_TRUE(Core::ReadTextureAlphas(texture, r.x, r.y, r.w, r.h, alpha)) << stage;
            ASSERT_EQ(alpha.size(), std::size_t(r.w * r.h)) << stage << " " << r.x << "," << r.y;
            for (int row = 0; row < r.h; ++row)
                for (int column = 0; column < r.w; ++column)
                    EXPECT_EQ(alpha[std::size_t(row * r.w + column)], alphaAt(r.x + column, r.y + row))
                        << stage << ": rectangle " << r.x << "," << r.y << " " << r.w << "x" << r.h << " at " << column
                        << "," << row;
        }
        std::vector<std::uint8_t> alpha{9};
        EXPECT_FALSE(Core::ReadTextureAlphas(texture, 5, 0, 3, 1, alpha)) << stage;
        EXPECT_TRUE(alpha.empty()) << stage;
    }
    Core::DestroyTexture(texture);
}

TEST_F(TextureTest, UploadOverhangingTheTextureIsClippedAndAPartReadsItsRowLength) {
    Texture* texture = Core::CreateTexture(4, 4);
    ASSERT_NE(texture, nullptr);
    // A 3 by 3 source whose pixel (column, row) has red = 10 * row + column + 1.
    auto source = [] {
        std::vector<std::uint8_t> s;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                s.insert(s.end(), {std::uint8_t(10 * row + column + 1), 0, 0, 255});
        return s;
    }();
    Core::UploadTexturePixels(texture, 2, 2, 3, 3, source.data());    // right and bottom
    Core::UploadTexturePixels(texture, -2, -2, 3, 3, source.data());  // left and top
    Core::UploadTexturePixels(texture, 9, 0, 3, 3, source.data());    // wholly outside
    // A 2 by 2 part of the source (from its pixel (1, 1)), its rows 3 pixels apart.
    Core::UploadTexturePixels(texture, 0, 1, 2, 2, source.data() + (3 + 1) * 4, 3);
    const int expected[4][4] = {{23, 0, 0, 0}, {12, 13, 0, 0}, {22, 23, 1, 2}, {0, 0, 11, 12}};
    Core::LockTexture(texture, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(texture->lockBits[y * texture->lockPitch + x * 4 + 2], expected[y][x]) << x << "," << y;
    Core::UnlockTexture(texture);
}

class TextureFileTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        folder_ = TestPaths::MakeTempFolder("texture").string();
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        for (const std::string& f : files_) std::remove(f.c_str());
        rmdir(folder_.c_str());
        GpuTest::TearDown();
    }
    // The signature and the header chunk of a PNG of that size, without any pixel data.
    static std::string PngHeader(std::uint32_t width, std::uint32_t height) {
        std::string bytes("\x89PNG\r\n\x1a\n", 8);
        auto u32 = [&bytes](std::uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(char((v >> shift) & 0xFF));
        };
        u32(13);
        bytes += "IHDR";
        u32(width);
        u32(height);
        bytes += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
        u32(0);                                           // CRC (not checked)
        return bytes;
    }
    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::string Path(const std::string& name) {
        files_.push_back(folder_ + "/" + name);
        return files_.back();
    }
    std::string folder_;
    std::vector<std::string> files_;
};

TEST_F(TextureFileTest, LoadsAPngNamedAfterItsPath) {
    std::vector<std::uint8_t> image(100 * 50 * 4, 0);
    const std::uint8_t corner[4] = {200, 100, 50, 25};  // at (99, 49)
    std::copy(corner, corner + 4, image.begin() + (49 * 100 + 99) * 4);
    const std::string path = Path("Image.png");
    ASSERT_NE(stbi_write_png(path.c_str(), 100, 50, 4, image.data(), 100 * 4), 0);

    Texture* texture = Core::LoadTextureFile(path);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->name, path);
    EXPECT_EQ(texture->width, 100);
    EXPECT_EQ(texture->height, 50);
    EXPECT_EQ(LockedPixel(texture, 99, 49), (std::vector<std::uint8_t>{50, 100, 200, 25}));
}

// A loaded image keeps only its opaque mask on the CPU side until the hit test asks for an
// alpha, then its alpha plane too, until it is locked for writing; a read-only lock reads the
// device's pixels back for its own duration; the hit test's alpha reads agree whichever copy
// answers them, also for pixels uploaded before and after the plane was made.
TEST_F(TextureFileTest, ANeverLockedImageKeepsOnlyItsMaskAndTheAlphaPlaneOnceAsked) {
    std::vector<std::uint8_t> image(40 * 30 * 4);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = std::uint8_t(i * 7 + i / 4);
    const std::string path = Path("alpha.png");
    ASSERT_NE(stbi_write_png(path.c_str(), 40, 30, 4, image.data(), 40 * 4), 0);
    Texture* texture = Core::LoadTextureFile(path);
    ASSERT_NE(texture, nullptr);
    auto alphaAt = [&](int x, int y) { return int(image[std::size_t(y * 40 + x) * 4 + 3]); };
    auto expectAlphas = [&](const char* stage) {
        for (auto [x, y] : {std::pair{0, 0}, std::pair{39, 0}, std::pair{17, 22}, std::pair{39, 29}})
            EXPECT_EQ(Core::GetTextureAlpha(texture, x, y), alphaAt(x, y)) << stage << " " << x << "," << y;
        EXPECT_EQ(Core::GetTextureAlpha(texture, 40, 0), 0) << stage;
    };
    EXPECT_TRUE(texture->gpu->pixels.empty());
    EXPECT_EQ(texture->gpu->opaqueMask.size(), 40u * 30u / 8u);
    EXPECT_TRUE(texture->gpu->alpha.empty());
    // Uploaded before any plane is made: the plane read back from the device holds it.
    const std::uint8_t before[4] = {1, 2, 3, 77};
    Core::UploadTexturePixels(texture, 0, 0, 1, 1, before);
    image[3] = 77;
    EXPECT_TRUE(texture->gpu->alpha.empty());
    expectAlphas("alpha plane");
    EXPECT_EQ(texture->gpu->alpha.size(), 40u * 30u);

    // Read-only: the device's pixels for the time of the lock, then nothing kept.
    EXPECT_EQ(LockedPixel(texture, 17, 22),
              (std::vector<std::uint8_t>{image[(22 * 40 + 17) * 4 + 2], image[(22 * 40 + 17) * 4 + 1],
                                         image[(22 * 40 + 17) * 4], image[(22 * 40 + 17) * 4 + 3]}));
    EXPECT_TRUE(texture->gpu->pixels.empty());

    // An upload into a never-locked texture reaches the device and the alpha plane.
    const std::uint8_t pixel[4] = {1, 2, 3, 250};
    Core::UploadTexturePixels(texture, 39, 29, 1, 1, pixel);
    image[(29 * 40 + 39) * 4 + 3] = 250;
    expectAlphas("after an upload");
    EXPECT_EQ(LockedPixel(texture, 39, 29), (std::vector<std::uint8_t>{3, 2, 1, 250}));

    // Writable: the full copy is kept from then on and answers the alpha reads.
    Core::LockTexture(texture, false);
    texture->lockBits[3] = 9;
    Core::UnlockTexture(texture);
    image[3] = 9;
    EXPECT_EQ(texture->gpu->pixels.size(), 40u * 30u * 4u);
    EXPECT_TRUE(texture->gpu->alpha.empty());
    EXPECT_TRUE(texture->gpu->opaqueMask.empty());
    expectAlphas("full copy");
}

TEST_F(TextureFileTest, MissingAndUndecodableFiles) {
    const std::string png = Path("missing.png");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Core::LoadTextureFile(png), nullptr);
    EXPECT_EQ(Core::LoadTextureFile(Path("font.ttf")), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[fault] Can't create texture (\"" + png + "\") file does not exist.\n");

    // Garbage, a header claiming a size beyond what a texture may hold, a device: each is
    // refused before anything is decoded, with a message naming the file.
    const std::string junk = Path("junk.png");
    WriteBytes(junk, "not an image");
    const std::string huge = Path("huge.png");
    WriteBytes(huge, PngHeader(16384, 16384));
    const std::string wide = Path("wide.png");
    WriteBytes(wide, PngHeader(Core::kMaxImageSide + 1, 1));
    // A picture data chunk whose length claims 2 GB of a 61-byte file.
    const std::string lying = Path("lying.png");
    WriteBytes(lying, PngHeader(4, 4) + std::string("\x7e\x00\x00\x1cIDAT", 8) + std::string(20, 'x'));
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {junk, "[fault] Can't create texture (\"" + junk + "\") : not an image\n"},
        {huge, "[fault] Can't create texture (\"" + huge + "\") : 16384 x 16384 is larger than 8192 x 8192\n"},
        {wide, "[fault] Can't create texture (\"" + wide + "\") : 8193 x 1 is larger than 8192 x 8192\n"},
        {lying, "[fault] Can't create texture (\"" + lying +
                    "\") : chunk IDAT claims 2113929244 bytes, more than the file holds\n"},
        {"/dev/zero", "[fault] Refused file /dev/zero : not a regular file\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(Core::LoadTextureFile(c.path), nullptr) << c.path;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    }
}

TEST_F(TextureTest, DestroyedTextureStaysAsAnEmptyRecordForItsHolders) {
    Texture* texture = Core::CreateTexture(8, 8);
    ASSERT_NE(texture, nullptr);
    Core::TextureSlot slot{texture};
    const int listed = Core::GetTextureListSize();
    Core::DestroyTexture(texture);
    EXPECT_EQ(Core::GetTextureListSize(), listed - 1);
    EXPECT_EQ(slot.texture, texture);
    EXPECT_EQ(slot.texture->gpu, nullptr);
    EXPECT_EQ(slot.texture->width, 0);
    EXPECT_EQ(slot.texture->name, "");
    Core::DestroyTexture(texture);  // no longer listed: nothing happens
    EXPECT_EQ(Core::GetTextureListSize(), listed - 1);
    Core::LockTexture(texture, false);
    EXPECT_EQ(texture->lockBits, nullptr);
    Core::UploadTexturePixels(texture, 0, 0, 1, 1, nullptr);
}

}  // namespace

// A texture opened from a file is there at once with its sizes and its place in the list,
// but its pixels are made at its first use: a hit test, a lock or a frame that draws it.
// An opaque image keeps no alpha plane (its alphas read 255) until an upload needs one.
TEST_F(TextureFileTest, AnOpenedImageIsMadeAtItsFirstUse) {
    std::vector<std::uint8_t> translucent(6 * 4 * 4), opaque(6 * 4 * 4);
    for (std::size_t i = 0; i < translucent.size(); i += 4) {
        translucent[i] = 255, translucent[i + 3] = std::uint8_t(10 + i);  // red, alpha per pixel
        opaque[i + 1] = 255, opaque[i + 3] = 255;                         // opaque green
    }
    const std::string translucentPath = Path("translucent.png"), opaquePath = Path("opaque.png");
    ASSERT_NE(stbi_write_png(translucentPath.c_str(), 6, 4, 4, translucent.data(), 6 * 4), 0);
    ASSERT_NE(stbi_write_png(opaquePath.c_str(), 6, 4, 4, opaque.data(), 6 * 4), 0);

    const int listed = Core::GetTextureListSize();
    Texture* hit = Core::OpenTextureFile(translucentPath);
    Texture* drawn = Core::OpenTextureFile(opaquePath);
    ASSERT_NE(hit, nullptr);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(Core::GetTextureListSize(), listed + 2);
    for (Texture* t : {hit, drawn}) {
        EXPECT_EQ(t->width, 6);
        EXPECT_EQ(t->levelWidth, 6);
        EXPECT_EQ(t->height, 4);
        EXPECT_EQ(t->levelHeight, 4);
        EXPECT_TRUE(Gpu::IsDeferred(t->gpu));
    }
    EXPECT_EQ(hit->name, translucentPath);

    EXPECT_EQ(Core::GetTextureAlpha(hit, 5, 3), 10 + (3 * 6 + 5) * 4);
    EXPECT_FALSE(Gpu::IsDeferred(hit->gpu));
    EXPECT_TRUE(Gpu::IsDeferred(drawn->gpu));

    // Drawn in a frame: made before the frame's draws reach the device (when the frame is
    // shown or read back).
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::ClearRender(0, 0, 0, 255);
    Core::SetTexture(drawn);
    DrawQuad(0, 0, 16, 16, 0xffffffffu);
    Core::EndRender();
    EXPECT_EQ(Pixel(8, 8), (std::vector<std::uint8_t>{0, 255, 0, 255}));
    EXPECT_FALSE(Gpu::IsDeferred(drawn->gpu));
    EXPECT_TRUE(drawn->gpu->opaque);
    EXPECT_TRUE(drawn->gpu->alpha.empty());
    EXPECT_EQ(Core::GetTextureAlpha(drawn, 2, 2), 255);
    const std::uint8_t pixel[4] = {1, 2, 3, 40};
    Core::UploadTexturePixels(drawn, 2, 2, 1, 1, pixel);
    EXPECT_EQ(Core::GetTextureAlpha(drawn, 2, 2), 40);
    EXPECT_EQ(Core::GetTextureAlpha(drawn, 3, 2), 255);
}

// The driver's code for a screen's drawing states made ahead: its draws reach the driver, but
// no pixel of the window changes and the frames around it keep their partial redraw (a frame
// like the one before shows nothing). The draws' textures are made first, or, when not asked
// for, made ahead with their draws left out.
TEST_F(TextureFileTest, DrawingStatesMadeAheadReachTheDriverAndChangeNoPixel) {
    std::vector<std::uint8_t> red(8 * 8 * 4);
    for (std::size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
    const std::string path = Path("red.png");
    ASSERT_NE(stbi_write_png(path.c_str(), 8, 8, 4, red.data(), 8 * 4), 0);
    auto frame = [] {
        ASSERT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(10, 20, 30, 255);
        Core::SetTexture(nullptr);
        DrawQuad(0, 0, 64, 20, 0xff808080u);
        Core::EndRender();
    };
    auto window = [] {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kSize, kSize, rgba));
        return rgba;
    };
    for (const bool makeTextures : {true, false}) {
        SCOPED_TRACE(makeTextures ? "textures made" : "textures made ahead");
        Texture* picture = Core::OpenTextureFile(path);
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(Gpu::IsDeferred(picture->gpu));
        for (int i = 0; i < 3; ++i) {
            frame();
            Core::PresentFrame();
        }
        const std::vector<std::uint8_t> shown = window();
        const std::uint64_t draws = Gpu::DriverDrawCount();
        Core::MakeWindowDrawingStatesAhead(
            [&] {
                Core::ClearRender(255, 0, 0, 255);
                Core::SetTexture(nullptr);
                Core::SetBlendMode(Core::BlendAdd);
                DrawQuad(0, 0, 64, 64, 0xffffffffu);
                Core::SetBlendMode(Core::BlendAlpha);
                Core::SetTexture(picture);
                DrawQuad(0, 0, 64, 64, 0x80ffffffu);
                Core::SetTexture(nullptr);
            },
            makeTextures);
        EXPECT_EQ(Gpu::DriverDrawCount(), draws + (makeTextures ? 2 : 1));
        if (makeTextures) {
            EXPECT_TRUE(Core::IsTextureMade(picture));
        } else {
            EXPECT_TRUE(Core::IsTextureBeingMade(picture));
        }
        EXPECT_EQ(window(), shown);
        frame();
        EXPECT_EQ(window(), shown);
        Core::PresentFrame();
        if (Core::IsPartialRedrawOn()) {
            EXPECT_EQ(Core::GetLastShownPixels(), 0);
        }
        Core::DestroyTexture(picture);
    }
}

// Drawing states made ahead for a screen that also draws into render targets: the draws into
// a plain and a kept target and onto the window reach the driver with no pixel to touch (the
// window and the plain target keep theirs, the frames around keep their partial redraw; the
// kept target's next frame is drawn whole, and equals that frame drawn whole), and the frames
// that then draw the same (the kept target whole and again in a box, its clear included, an
// additive draw into it, the target on the window) meet no drawing state the pass did not make.
TEST_F(TextureFileTest, DrawingStatesMadeAheadIntoTargetsChangeNoPixelAndAreThoseTheFramesUse) {
    Gpu::SetDrawingStatesCounted(true);  // from the first draw of the device
    Texture* plain = Core::CreateRenderTarget(16, 16);
    Texture* kept = Core::CreateRenderTarget(32, 32);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(kept, nullptr);
    Core::KeepRenderTargetFrames(kept);
    auto targetPixels = [](Texture* target) {
        std::vector<std::uint8_t> rgba;
        Core::RenderInto(target,
                         [&] { EXPECT_TRUE(Core::ReadRenderPixels(0, 0, target->width, target->height, rgba)); });
        return rgba;
    };
    auto window = [] {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kSize, kSize, rgba));
        return rgba;
    };
    Core::RenderInto(plain, [] { Core::ClearRender(0, 0, 255, 255); });
    // The kept target's frame (the spot moved or not) and the target on the window.
    auto scene = [&](bool moved) {
        Core::RenderInto(kept, [&] {
            Core::ClearRender(0, 0, 0, 0);
            Core::SetTexture(nullptr);
            DrawQuad(32, 32, 60, 60, 0xffffffffu);
            Core::SetBlendMode(Core::BlendAdd);
            DrawQuad(moved ? 8 : 4, 4, moved ? 24 : 20, 20, 0x80ff8040u);
            Core::SetBlendMode(Core::BlendAlpha);
        });
        Core::SetTexture(kept);
        Core::SetBlendMode(Core::BlendPremultiplied);
        DrawQuad(0, 0, 32, 32, 0xffffffffu);
        Core::SetBlendMode(Core::BlendAlpha);
        Core::SetTexture(nullptr);
    };
    auto frame = [&](bool withScene, bool moved, float band = 40.0f) {
        ASSERT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(10, 20, 30, 255);
        Core::SetTexture(nullptr);
        DrawQuad(0, band, 64, 60, 0xff808080u);
        if (withScene) scene(moved);
        Core::EndRender();
        Core::PresentFrame();
    };
    // The window's frames before (the first swapped, the next drawn whole), one of them drawn
    // again in a box.
    for (const float band : {40.0f, 40.0f, 30.0f, 40.0f, 40.0f}) frame(false, false, band);
    const std::vector<std::uint8_t> shown = window();
    const std::vector<std::uint8_t> plainBefore = targetPixels(plain);
    const std::size_t before = Gpu::DrawingStatesUsed();
    Core::MakeDrawingStatesAhead(
        [&] {
            scene(false);
            Core::RenderInto(plain, [] {
                Core::ClearRender(255, 0, 0, 255);
                Core::SetTexture(nullptr);
                DrawQuad(0, 0, 64, 64, 0xff00ff00u);
            });
        },
        true);
    const std::size_t made = Gpu::DrawingStatesUsed();
    EXPECT_GT(made, before);
    Gpu::SetDriverCallTiming(1e9);  // keeps only the calls that meet a state for the first time
    EXPECT_EQ(window(), shown);
    EXPECT_EQ(targetPixels(plain), plainBefore);
    frame(false, false);
    if (Core::IsPartialRedrawOn()) {
        EXPECT_EQ(Core::GetLastShownPixels(), 0);
    }
    frame(true, false);
    EXPECT_EQ(Gpu::LastTargetRedrawnPixels(kept->gpu), 32 * 32);
    std::vector<std::uint8_t> partial, whole;
    ASSERT_TRUE(Gpu::RedrawTargetFrameWhole(kept->gpu, partial, whole));
    EXPECT_TRUE(partial == whole) << "the kept target's frame differs from that frame drawn whole";
    frame(true, true);
    EXPECT_GT(Gpu::LastTargetRedrawnPixels(kept->gpu), 0);
    EXPECT_LT(Gpu::LastTargetRedrawnPixels(kept->gpu), 32 * 32);
    EXPECT_EQ(Gpu::DrawingStatesUsed(), made);
    for (const Gpu::DriverCall& call : Gpu::TakeSlowDriverCalls())
        ADD_FAILURE() << "a frame met a drawing state the pass did not make: " << Gpu::DescribeDriverState(call.state);
    Gpu::SetDriverCallTiming(0.0);
    Gpu::SetDrawingStatesCounted(false);
    Core::DestroyRenderTarget(plain);
    Core::DestroyRenderTarget(kept);
}

// The drawing states are counted only while asked for or while the driver's calls are timed:
// a draw then adds its state once, however often it is drawn, and a timed call that meets it
// first is marked so; with neither, a draw that reaches the driver adds nothing.
TEST_F(TextureFileTest, DrawingStatesAreCountedOnlyWhileCountingOrTimingIsOn) {
    Texture* target = Core::CreateRenderTarget(16, 16);
    ASSERT_NE(target, nullptr);
    struct Case {
        const char* name;
        bool counted;
        double timingMs;
        int blend;  // a state of each case's own
    };
    const Case cases[] = {
        {"neither", false, 0.0, Core::BlendMultiply},
        {"counted", true, 0.0, Core::BlendAdd},
        {"timed", false, 1e9, Core::BlendPremultiplied},
        {"counted and timed", true, 1e9, Core::BlendAlpha},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool counts = c.counted || c.timingMs > 0.0;
        Gpu::SetDrawingStatesCounted(c.counted);
        Gpu::SetDriverCallTiming(c.timingMs);
        const std::size_t states = Gpu::DrawingStatesUsed();
        const std::uint64_t draws = Gpu::DriverDrawCount();
        for (int i = 0; i < 2; ++i)
            Core::RenderInto(target, [&] {
                Core::SetTexture(nullptr);
                Core::SetBlendMode(c.blend);
                DrawQuad(0, 0, 16, 16, 0x80ff8040u);
                Core::SetBlendMode(Core::BlendAlpha);
            });
        EXPECT_GE(Gpu::DriverDrawCount(), draws + 2) << "the draws did not reach the driver";
        EXPECT_EQ(Gpu::DrawingStatesUsed(), states + (counts ? 1 : 0));
        const std::vector<Gpu::DriverCall> calls = Gpu::TakeSlowDriverCalls();
        if (c.timingMs > 0.0) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_TRUE(calls[0].first);
            EXPECT_EQ(calls[0].state >> 2 & 15, std::uint32_t(c.blend)) << Gpu::DescribeDriverState(calls[0].state);
        } else {
            EXPECT_TRUE(calls.empty());
        }
    }
    Gpu::SetDrawingStatesCounted(false);
    Gpu::SetDriverCallTiming(0.0);
    Core::DestroyRenderTarget(target);
}

// A deferred texture started ahead runs its source once, on a worker, without being used; its
// first use stores those pixels on this thread. One released before its use waits for the
// worker and drops them.
TEST_F(TextureTest, ADeferredTextureStartedAheadIsMadeOnceFromItsWorkersPixels) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto ran = std::make_shared<std::promise<std::thread::id>>();
    std::future<std::thread::id> ranOn = ran->get_future();
    const Gpu::PixelSource source = [calls, ran] {
        if ((*calls)++ == 0) ran->set_value(std::this_thread::get_id());
        Gpu::SourcePixels made;
        made.width = 2, made.height = 2;
        made.rgba.reset(new std::uint8_t[16], std::default_delete<std::uint8_t[]>());
        for (int i = 0; i < 16; i += 4) {
            const std::uint8_t rgba[4] = {10, 20, std::uint8_t(30 + i), 200};
            std::copy(rgba, rgba + 4, made.rgba.get() + i);
        }
        return made;
    };
    Gpu::Texture* started = Gpu::CreateDeferredTexture(2, 2, source, nullptr);
    ASSERT_NE(started, nullptr);
    Gpu::StartMaking(started);
    Gpu::StartMaking(started);  // already started: nothing more
    Gpu::StartMaking(nullptr);
    ASSERT_EQ(ranOn.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_NE(ranOn.get(), std::this_thread::get_id());
    EXPECT_TRUE(Gpu::IsDeferred(started));
    Gpu::DownloadTexture(started);
    EXPECT_FALSE(Gpu::IsDeferred(started));
    EXPECT_EQ(calls->load(), 1);
    ASSERT_EQ(started->pixels.size(), 16u);
    EXPECT_EQ(std::vector<std::uint8_t>(started->pixels.begin() + 12, started->pixels.end()),
              (std::vector<std::uint8_t>{42, 20, 10, 200}));  // B, G, R, A
    Gpu::StartMaking(started);                                // made: nothing
    EXPECT_EQ(calls->load(), 1);
    Gpu::ReleaseTexture(started);

    Gpu::Texture* dropped = Gpu::CreateDeferredTexture(2, 2, source, nullptr);
    ASSERT_NE(dropped, nullptr);
    Gpu::StartMaking(dropped);
    Gpu::ReleaseTexture(dropped);
    EXPECT_EQ(calls->load(), 2);
}

// Textures made ahead for a screen about to open are stored once their workers are done, a
// frame's budget at a time (none with no budget), each once and with its own pixels; one
// released before it is stored is dropped from the list, and a texture that is not deferred
// is left alone.
TEST_F(TextureTest, TexturesMadeAheadAreStoredWithinAFramesBudget) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto source = [calls](std::uint8_t red) {
        return [calls, red] {
            Gpu::SourcePixels made;
            made.width = 2, made.height = 2;
            made.rgba.reset(new std::uint8_t[16], std::default_delete<std::uint8_t[]>());
            for (int i = 0; i < 16; i += 4) {
                const std::uint8_t rgba[4] = {red, 20, 30, 255};
                std::copy(rgba, rgba + 4, made.rgba.get() + i);
            }
            ++*calls;
            return made;
        };
    };
    Gpu::Texture* first = Gpu::CreateDeferredTexture(2, 2, source(100), nullptr);
    Gpu::Texture* second = Gpu::CreateDeferredTexture(2, 2, source(200), nullptr);
    Gpu::Texture* released = Gpu::CreateDeferredTexture(2, 2, source(50), nullptr);
    Gpu::Texture* plain = Gpu::CreateTexture(2, 2, false);
    ASSERT_TRUE(first && second && released && plain);
    for (Gpu::Texture* t : {first, second, released, plain, first}) Gpu::MakeAhead(t);
    EXPECT_TRUE(Gpu::IsStarted(first));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (calls->load() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Gpu::StoreMadeAhead(0.0), 3) << "no budget, nothing stored";
    EXPECT_TRUE(Gpu::IsDeferred(first));
    Gpu::ReleaseTexture(released);
    int waiting = 2;
    while (waiting > 0 && std::chrono::steady_clock::now() < until) waiting = Gpu::StoreMadeAhead(1000.0);
    EXPECT_EQ(waiting, 0);
    EXPECT_FALSE(Gpu::IsDeferred(first));
    EXPECT_FALSE(Gpu::IsDeferred(second));
    EXPECT_FALSE(Gpu::IsStarted(first));
    EXPECT_EQ(calls->load(), 3) << "each source runs once";
    Gpu::DownloadTexture(first);
    Gpu::DownloadTexture(second);
    ASSERT_EQ(first->pixels.size(), 16u);
    ASSERT_EQ(second->pixels.size(), 16u);
    EXPECT_EQ(first->pixels[2], 100);  // B, G, R, A
    EXPECT_EQ(second->pixels[2], 200);
    for (Gpu::Texture* t : {first, second, plain}) Gpu::ReleaseTexture(t);
}

// The pictures a screen's build opens are noted and made together when the build ends; those
// opened before and after stay unmade until their first use.
TEST_F(TextureFileTest, PicturesOpenedWhileRecordingAreMadeTogether) {
    std::vector<std::uint8_t> rgba(8 * 8 * 4, 90);
    std::vector<Texture*> opened;
    for (const char* name : {"before.png", "during_a.png", "during_b.png", "after.png"}) {
        const std::string path = Path(name);
        ASSERT_NE(stbi_write_png(path.c_str(), 8, 8, 4, rgba.data(), 8 * 4), 0);
        if (opened.size() == 1) Core::StartRecordingOpenedTextures();
        if (opened.size() == 3) Core::MakeRecordedTextures();
        opened.push_back(Core::OpenTextureFile(path));
        ASSERT_NE(opened.back(), nullptr);
    }
    EXPECT_TRUE(Gpu::IsDeferred(opened[0]->gpu));
    EXPECT_FALSE(Gpu::IsDeferred(opened[1]->gpu));
    EXPECT_FALSE(Gpu::IsDeferred(opened[2]->gpu));
    EXPECT_TRUE(Gpu::IsDeferred(opened[3]->gpu));
    EXPECT_EQ(Core::GetTextureAlpha(opened[2], 7, 7), 90);
    // Recording again and destroying one before the end: the other is made.
    const std::string keptPath = Path("kept.png"), gonePath = Path("gone.png");
    for (const std::string& path : {keptPath, gonePath})
        ASSERT_NE(stbi_write_png(path.c_str(), 8, 8, 4, rgba.data(), 8 * 4), 0);
    Core::StartRecordingOpenedTextures();
    Texture* kept = Core::OpenTextureFile(keptPath);
    Texture* gone = Core::OpenTextureFile(gonePath);
    ASSERT_TRUE(kept && gone);
    Core::DestroyTexture(gone);
    Core::MakeRecordedTextures();
    EXPECT_FALSE(Gpu::IsDeferred(kept->gpu));
}

// The hit test's alpha plane is read from the device one byte a texel, for wide, grey and
// white pictures alike: reading whole texels into a buffer of their own cost the main thread
// four bytes of fresh memory a texel, each page faulted in (a full-screen panel: tens of ms).
TEST_F(TextureTest, TheAlphaPlaneIsReadOneByteATexel) {
    constexpr int kSide = 1024;
    const std::size_t count = std::size_t(kSide) * kSide;
    struct Case {
        const char* what;
        std::uint8_t red, green;  // blue as green
    };
    for (const Case& c : {Case{"wide", 200, 100}, Case{"grey", 90, 90}, Case{"white", 255, 255}}) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bgra(count * 4);
        for (std::size_t i = 0; i < count; ++i) {
            bgra[i * 4] = c.green, bgra[i * 4 + 1] = c.green, bgra[i * 4 + 2] = c.red;
            bgra[i * 4 + 3] = std::uint8_t(i % 251);
        }
        Gpu::Texture* texture = Gpu::CreateTexture(kSide, kSide, false, bgra.data());
        ASSERT_NE(texture, nullptr);
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        const std::uint8_t* plane = Gpu::AlphaPlane(texture);
        getrusage(RUSAGE_THREAD, &after);
        ASSERT_NE(plane, nullptr);
        for (std::size_t i : {std::size_t(0), std::size_t(kSide + 7), count - 1}) EXPECT_EQ(plane[i], i % 251) << i;
        // The plane's own pages (256 of 4 KB), and those of the sanitizer's bookkeeping: far
        // fewer than the 1,024 of a texel-wide buffer.
        EXPECT_LT(after.ru_minflt - before.ru_minflt, 700) << "page faults";
        Gpu::ReleaseTexture(texture);
    }
}

// Missing and refused files are reported when the texture is opened, as when it is loaded;
// an image whose header reads well but whose pixels do not decode is reported at its first
// use and stays transparent.
TEST_F(TextureFileTest, OpeningReportsBadFilesAtOnceAndUndecodablePixelsAtFirstUse) {
    const std::string missing = Path("missing.png"), notImage = Path("text.png"), headerOnly = Path("header.png");
    WriteBytes(notImage, "not an image at all");
    WriteBytes(headerOnly, PngHeader(8, 8));
    testing::internal::CaptureStdout();
    EXPECT_EQ(Core::OpenTextureFile(missing), nullptr);
    EXPECT_EQ(Core::OpenTextureFile(notImage), nullptr);
    Texture* texture = Core::OpenTextureFile(headerOnly);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[fault] Can't create texture (\"" + missing +
                                                          "\") file does not exist.\n"
                                                          "[fault] Can't create texture (\"" +
                                                          notImage + "\") : not an image\n");
    ASSERT_NE(texture, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Core::GetTextureAlpha(texture, 1, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[fault] Can't create texture (\"" + headerOnly + "\") : the image does not decode\n");
    EXPECT_FALSE(Gpu::IsDeferred(texture->gpu));
}

// White and grey pictures are stored with fewer channels; what is drawn from them, read back
// and locked is the same as from four channels, and the first upload gives them four.
TEST_F(TextureFileTest, WhiteAndGreyPicturesAreStoredNarrowAndDrawTheSame) {
    constexpr int kSide = 16;
    enum Kind { WhiteAlpha, GreyAlpha, OpaqueWhite, Coloured };
    const struct {
        const char* name;
        Kind kind;
        bool deferred;  // opened (pixels scanned on a worker thread) or loaded at once
        int channels;
    } cases[] = {
        {"white.png", WhiteAlpha, true, 1},   {"white-loaded.png", WhiteAlpha, false, 1},
        {"grey.png", GreyAlpha, true, 2},     {"grey-loaded.png", GreyAlpha, false, 2},
        {"opaque.png", OpaqueWhite, true, 1}, {"coloured.png", Coloured, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> rgba(kSide * kSide * 4);
        for (int i = 0; i < kSide * kSide; ++i) {
            std::uint8_t* p = &rgba[std::size_t(i) * 4];
            const auto alpha = std::uint8_t(i % 7 == 0 ? 0 : i % 5 == 0 ? 255 : (i * 37) % 256);
            const auto grey = std::uint8_t((i * 53 + 11) % 256);
            const std::uint8_t v = c.kind == GreyAlpha || c.kind == Coloured ? grey : 255;
            p[0] = p[1] = p[2] = v;
            p[3] = c.kind == OpaqueWhite ? 255 : alpha;
        }
        if (c.kind == Coloured) rgba[kSide * 4 + 1] ^= 1;  // one pixel not grey
        const std::string path = Path(c.name);
        ASSERT_NE(stbi_write_png(path.c_str(), kSide, kSide, 4, rgba.data(), kSide * 4), 0);
        Texture* texture = c.deferred ? Core::OpenTextureFile(path) : Core::LoadTextureFile(path);
        ASSERT_NE(texture, nullptr);
        Gpu::MakeTexture(texture->gpu);
        EXPECT_EQ(texture->gpu->channels, c.channels);
        EXPECT_EQ(texture->gpu->opaque, c.kind == OpaqueWhite);

        // Every blend mode, the colour modulated, stretched (filtered) and at texel size, over
        // a coloured background.
        auto draw = [&] {
            std::vector<std::uint8_t> frame;
            EXPECT_TRUE(Core::BeginRender(nullptr));
            Core::ClearRender(40, 90, 160, 255);
            for (int mode = 0; mode <= 4; ++mode) {
                texture->filter = mode == 4 ? 0 : 1;
                Core::SetTexture(texture);
                Core::SetBlendMode(mode);
                const float x = float(mode % 3) * 21, y = float(mode / 3) * 30;
                DrawQuad(x, y, x + (mode == 4 ? 16.0f : 19.5f), y + 27.25f, mode == 2 ? 0xffffffffu : 0xc0ff8040u);
            }
            Core::EndRender();
            EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kSize, kSize, frame));
            return frame;
        };
        const std::vector<std::uint8_t> narrowFrame = draw();

        // A read-only lock and the hit test see the picture's own pixels.
        Core::LockTexture(texture, true);
        ASSERT_NE(texture->lockBits, nullptr);
        for (int i = 0; i < kSide * kSide; ++i) {
            const std::uint8_t* p = &rgba[std::size_t(i) * 4];
            const std::uint8_t* l = texture->lockBits + std::size_t(i) * 4;
            ASSERT_EQ((std::vector<std::uint8_t>{l[0], l[1], l[2], l[3]}),
                      (std::vector<std::uint8_t>{p[2], p[1], p[0], p[3]}))
                << "pixel " << i;
        }
        Core::UnlockTexture(texture);
        // Drawn and locked, never asked for an alpha: no plane. The hit test's first ask
        // reads the plane back from the narrow or wide storage; it holds every alpha.
        EXPECT_TRUE(texture->gpu->alpha.empty());
        for (int i = 0; i < kSide * kSide; ++i)
            ASSERT_EQ(Core::GetTextureAlpha(texture, i % kSide, i / kSide), rgba[std::size_t(i) * 4 + 3])
                << "pixel " << i;
        EXPECT_EQ(texture->gpu->alpha.size(), c.kind == OpaqueWhite ? 0u : std::size_t(kSide * kSide));

        // An upload of an unchanged pixel gives it four channels; nothing drawn changes.
        Core::UploadTexturePixels(texture, 0, 0, 1, 1, rgba.data());
        EXPECT_EQ(texture->gpu->channels, 4);
        EXPECT_EQ(draw(), narrowFrame);
    }
}

// The heap is trimmed after a frame only where that gives memory back: a texture of 1 MB or
// more whose storage was made during the start lies in the heap; one made later is mapped on
// its own and goes back at its release, and a trim there would only cost the frame its
// madvise calls.
TEST_F(TextureTest, TheHeapIsTrimmedOnlyAfterALargeTextureStoredAtTheStartGoes) {
    auto picture = [](int side) {
        return [side] {
            Gpu::SourcePixels made;
            made.width = made.height = side;
            const std::size_t bytes = std::size_t(side) * std::size_t(side) * 4;
            made.rgba.reset(new std::uint8_t[bytes], std::default_delete<std::uint8_t[]>());
            for (std::size_t i = 0; i < bytes; ++i) made.rgba.get()[i] = std::uint8_t(i % 4 == 0 ? i / 4 : 255);
            return made;
        };
    };
    struct Case {
        const char* what;
        bool atStart;
        bool onWorker;  // a deferred picture needed at once: stored by the worker
        int side;
        unsigned trims;
    };
    const Case cases[] = {
        {"4 MB stored at the start", true, false, 1024, 1},
        {"4 MB stored by the worker at the start", true, true, 1024, 1},
        {"4 MB stored after the start", false, false, 1024, 0},
        {"4 MB stored by the worker after the start", false, true, 1024, 0},
        {"256 kB stored at the start", true, false, 256, 0},
    };
    for (const Case& c : cases) {
        if (c.atStart) Os::TuneAllocator();
        Gpu::Texture* texture = c.onWorker ? Gpu::CreateDeferredTexture(c.side, c.side, picture(c.side), nullptr)
                                           : Gpu::CreateTexture(c.side, c.side, false);
        ASSERT_NE(texture, nullptr) << c.what;
        if (c.onWorker) Gpu::MakeTexture(texture);
        ASSERT_NE(texture->id, 0u) << c.what;
        if (c.atStart) Os::EndStartupAllocation();
        Core::PresentFrame();
        const unsigned before = Gpu::HeapTrims();
        Gpu::ReleaseTexture(texture);
        Core::PresentFrame();
        Core::PresentFrame();
        EXPECT_EQ(Gpu::HeapTrims() - before, c.trims) << c.what;
    }
}

// The pixels of a texture read back (stored blue-green-red-alpha) that differ from its source.
static std::size_t WrongStoredPixels(const Gpu::Texture& texture, const Gpu::PixelSource& source) {
    const Gpu::SourcePixels expected = source();
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < texture.pixels.size(); i += 4) {
        const std::uint8_t* rgba = expected.rgba.get() + i;
        const std::uint8_t* bgra = texture.pixels.data() + i;
        wrong += bgra[0] != rgba[2] || bgra[1] != rgba[1] || bgra[2] != rgba[0] || bgra[3] != rgba[3];
    }
    return wrong;
}

// A large picture is stored by the worker's own context. Through SDL's offscreen driver (EGL,
// which the test device may land on when the X server does not take the connection) the
// worker cannot share the window's surface with the main thread: the picture must still be
// stored with its pixels, never left without storage (drawn as nothing, hit by nothing).
TEST_F(TextureTest, APictureStoredByTheWorkerKeepsItsPixelsUnderEitherVideoDriver) {
    constexpr int kSide = 512;  // 1 MB: stored by the worker
    const Gpu::PixelSource source = [] {
        Gpu::SourcePixels made;
        made.width = made.height = kSide;
        const std::size_t bytes = std::size_t(kSide) * kSide * 4;
        made.rgba.reset(new std::uint8_t[bytes], std::default_delete<std::uint8_t[]>());
        for (std::size_t i = 0; i < bytes; ++i)
            made.rgba.get()[i] = std::uint8_t(i % 4 == 3 ? 128 + i / 4 % 100 : i % 251);
        return made;
    };
    std::vector<const char*> drivers = {"offscreen"};
    if (std::getenv("DISPLAY")) drivers.push_back("x11");
    Core::ShutdownRenderDevice();
    for (const char* driver : drivers) {
        SCOPED_TRACE(driver);
        setenv("SDL_VIDEODRIVER", driver, 1);
        const bool open = OpenTestDevice(kSize, kSize);
        unsetenv("SDL_VIDEODRIVER");
        ASSERT_TRUE(open);
        Gpu::Texture* texture = Gpu::CreateDeferredTexture(kSide, kSide, source, nullptr);
        ASSERT_NE(texture, nullptr);
        Gpu::MakeTexture(texture);
        EXPECT_NE(texture->id, 0u);
        Gpu::DownloadTexture(texture);
        ASSERT_EQ(texture->pixels.size(), std::size_t(kSide) * kSide * 4);
        EXPECT_EQ(WrongStoredPixels(*texture, source), 0u);
        Gpu::ReleaseTexture(texture);
        Core::ShutdownRenderDevice();
    }
    ASSERT_TRUE(OpenTestDevice(kSize, kSize));
}

// The game holds the storing worker (its second GL context) closed over the start's screens:
// a large picture made meanwhile is stored by the main thread, with its pixels, and no
// worker opens; once the hold ends, the next large picture opens the worker, which stores it.
TEST_F(TextureTest, WhileTheStoringWorkerIsHeldTheMainThreadStoresAndNoWorkerOpens) {
    constexpr int kSide = 512;  // 1 MB: stored by the worker when there is one
    const Gpu::PixelSource source = [] {
        Gpu::SourcePixels made;
        made.width = made.height = kSide;
        const std::size_t bytes = std::size_t(kSide) * kSide * 4;
        made.rgba.reset(new std::uint8_t[bytes], std::default_delete<std::uint8_t[]>());
        for (std::size_t i = 0; i < bytes; ++i) made.rgba.get()[i] = std::uint8_t(i % 4 == 3 ? 255 : (i * 7) % 253);
        return made;
    };
    // A fresh device: no worker opened by the tests before.
    Core::ShutdownRenderDevice();
    ASSERT_TRUE(OpenTestDevice(kSize, kSize));
    struct Case {
        const char* what;
        bool held;
        bool workerOpen;
    };
    const Case cases[] = {{"held", true, false}, {"held still", true, false}, {"let go", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gpu::HoldStoringWorker(c.held);
        Gpu::Texture* texture = Gpu::CreateDeferredTexture(kSide, kSide, source, nullptr);
        ASSERT_NE(texture, nullptr);
        Gpu::MakeTexture(texture);
        EXPECT_NE(texture->id, 0u);
        EXPECT_EQ(Gpu::StoringWorkerOpen(), c.workerOpen);
        Gpu::DownloadTexture(texture);
        ASSERT_EQ(texture->pixels.size(), std::size_t(kSide) * kSide * 4);
        EXPECT_EQ(WrongStoredPixels(*texture, source), 0u);
        Gpu::ReleaseTexture(texture);
    }
    Gpu::HoldStoringWorker(false);
}

// A large JPEG is decoded with a working block of its own, which the texture's storage takes
// over later: its pixels are the shared decoder's, with or without subsampled colours; a small
// one is left to the shared decoder.
TEST_F(TextureFileTest, ALargeJpegDecodesToTheSharedDecodersPixelsInAWorkingBlock) {
    struct Case {
        const char* name;
        int width;
        int height;
        int quality;  // above 90 the colours are not subsampled
        bool working;
    };
    const Case cases[] = {
        {"full.jpg", 640, 480, 95, true}, {"subsampled.jpg", 700, 420, 75, true}, {"small.jpg", 200, 100, 95, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> image(std::size_t(c.width) * std::size_t(c.height) * 3);
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = std::uint8_t((i * 37 + i / 1777 * 11 + i % 3 * 80) % 256);
        const std::string path = Path(c.name);
        ASSERT_NE(stbi_write_jpg(path.c_str(), c.width, c.height, 3, image.data(), c.quality), 0);
        Core::DecodedImage decoded = Core::DecodeImageFile(path);
        ASSERT_TRUE(decoded.rgba);
        EXPECT_EQ(decoded.working != nullptr, c.working);
        int width = 0, height = 0, channels = 0;
        std::unique_ptr<stbi_uc, void (*)(void*)> shared(stbi_load(path.c_str(), &width, &height, &channels, 4),
                                                         stbi_image_free);
        ASSERT_TRUE(shared);
        ASSERT_EQ(decoded.width, width);
        ASSERT_EQ(decoded.height, height);
        EXPECT_EQ(std::memcmp(decoded.rgba.get(), shared.get(), std::size_t(width) * std::size_t(height) * 4), 0);
    }
}

// A large JPEG's working block and its decoded pixels are written from end to end: they ask
// for huge pages (one fault a 2 MB stretch instead of 512).
TEST_F(TextureFileTest, ALargeJpegsWorkingBlockAndPixelsAskForHugePages) {
    if (!hugepages::GivenOnRequestOnly()) GTEST_SKIP() << "huge pages are not given on request here";
    constexpr int kWidth = 1280, kHeight = 1024;  // 5 MB of pixels: two whole stretches at least
    std::vector<std::uint8_t> image(std::size_t(kWidth) * kHeight * 3);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = std::uint8_t((i * 29 + i / 4001) % 256);
    const std::string path = Path("large.jpg");
    ASSERT_NE(stbi_write_jpg(path.c_str(), kWidth, kHeight, 3, image.data(), 90), 0);
    Core::DecodedImage decoded = Core::DecodeImageFile(path);
    ASSERT_TRUE(decoded.rgba && decoded.working);
    EXPECT_EQ(hugepages::EligibleAt(hugepages::NextStretch(decoded.working.get())), 1) << "the working block";
    EXPECT_EQ(hugepages::EligibleAt(hugepages::NextStretch(decoded.rgba.get())), 1) << "the pixels";
}

// The decoder's working memory that comes with a picture's pixels goes right before the
// texture's storage is asked for (so that the storage can take its pages), whichever thread
// stores it: the main thread while the storing worker is held, the worker once it is not.
TEST_F(TextureTest, APicturesWorkingMemoryGoesJustBeforeItsStorageIsMade) {
    constexpr int kSide = 512;  // 1 MB: stored by the worker when there is one
    // Where the working memory went, the width of the bound texture's storage (0: none yet),
    // one entry each time.
    std::mutex mutex;
    std::vector<int> widthsWhenFreed;
    const Gpu::PixelSource source = [&] {
        Gpu::SourcePixels made;
        made.width = made.height = kSide;
        const std::size_t bytes = std::size_t(kSide) * kSide * 4;
        made.rgba.reset(new std::uint8_t[bytes], std::default_delete<std::uint8_t[]>());
        for (std::size_t i = 0; i < bytes; ++i) made.rgba.get()[i] = std::uint8_t(i % 4 == 3 ? 255 : (i * 5) % 249);
        made.working = std::shared_ptr<void>(new char[64], [&](void* p) {
            GLint width = -1;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
            {
                std::lock_guard<std::mutex> lock(mutex);
                widthsWhenFreed.push_back(int(width));
            }
            delete[] static_cast<char*>(p);
        });
        return made;
    };
    // A fresh device: no worker opened by the tests before.
    Core::ShutdownRenderDevice();
    ASSERT_TRUE(OpenTestDevice(kSize, kSize));
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "let go");
        Gpu::HoldStoringWorker(held);
        {
            std::lock_guard<std::mutex> lock(mutex);
            widthsWhenFreed.clear();
        }
        Gpu::Texture* texture = Gpu::CreateDeferredTexture(kSide, kSide, source, nullptr);
        ASSERT_NE(texture, nullptr);
        Gpu::MakeTexture(texture);
        EXPECT_EQ(Gpu::StoringWorkerOpen(), !held);
        {
            std::lock_guard<std::mutex> lock(mutex);
            EXPECT_EQ(widthsWhenFreed, std::vector<int>{0});
        }
        Gpu::DownloadTexture(texture);
        ASSERT_EQ(texture->pixels.size(), std::size_t(kSide) * kSide * 4);
        EXPECT_EQ(WrongStoredPixels(*texture, source), 0u);
        Gpu::ReleaseTexture(texture);
    }
    Gpu::HoldStoringWorker(false);
}
