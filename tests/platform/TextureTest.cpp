// Textures on the real OpenGL layer: creation rules, upload order and clipping, PNG files,
// destruction in place.
#include <cstdio>
#include <string>
#include <utility>
#include <unistd.h>

#include <stb/stb_image_write.h>

#include "GpuFixture.h"
#include "core/Texture.h"
#include "platform/gpu/Gpu.h"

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
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't create texture (0x16)\n");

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
    EXPECT_EQ(std::vector<std::uint8_t>(p11.begin(), p11.begin() + 3),
              (std::vector<std::uint8_t>{10, 20, 30}));
}

TEST_F(TextureTest, UploadOverhangingTheTextureIsClipped) {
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
    Core::UploadTexturePixels(texture, 2, 2, 3, 3, source.data());   // right and bottom
    Core::UploadTexturePixels(texture, -2, -2, 3, 3, source.data()); // left and top
    Core::UploadTexturePixels(texture, 9, 0, 3, 3, source.data());   // wholly outside
    const int expected[4][4] = {{23, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 2}, {0, 0, 11, 12}};
    Core::LockTexture(texture, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(texture->lockBits[y * texture->lockPitch + x * 4 + 2], expected[y][x])
                << x << "," << y;
    Core::UnlockTexture(texture);
}

class TextureFileTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        char pattern[] = "/tmp/stonerow-texture-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        for (const std::string& f : files_) std::remove(f.c_str());
        rmdir(folder_.c_str());
        GpuTest::TearDown();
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

// A loaded image keeps only its alpha plane on the CPU side until it is locked for writing;
// a read-only lock reads the device's pixels back for its own duration; the hit test's
// alpha reads agree whichever copy answers them.
TEST_F(TextureFileTest, ANeverLockedImageKeepsOnlyItsAlphaPlane) {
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
    EXPECT_EQ(texture->gpu->alpha.size(), 40u * 30u);
    expectAlphas("alpha plane");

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
    expectAlphas("full copy");
}

TEST_F(TextureFileTest, MissingAndUndecodableFiles) {
    const std::string png = Path("missing.png");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Core::LoadTextureFile(png), nullptr);
    EXPECT_EQ(Core::LoadTextureFile(Path("font.ttf")), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Can't create texture (\"" + png + "\") file does not exist.\n");

    const std::string junk = Path("junk.png");
    std::FILE* f = std::fopen(junk.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not an image", f);
    std::fclose(f);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Core::LoadTextureFile(junk), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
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
