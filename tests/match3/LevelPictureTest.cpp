// The level's picture node on the real OpenGL layer (under Xvfb in the test run), the window
// at three quarters of the layout's scale: at rest it is drawn from its copy at the window's
// scale, with the pixels of the picture drawn itself wherever its place falls on whole
// pixels, and it moves on whole pixels; moved by a fraction of a pixel it shows the same
// pixels. Scaled or faded it is drawn itself. The copy follows the window's scale and goes
// with the node.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "core/Node.h"
#include "core/PartialRedraw.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"
#include "match3/strategies/LevelPicture.h"
#include "platform/GpuFixture.h"
#include "platform/gpu/Gpu.h"

namespace {

constexpr int kWindow = 64;
constexpr int kPictureWidth = 60, kPictureHeight = 60;
constexpr float kPictureScale = 1.5f;

class LevelPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // On a loaded machine a device now and then opens without the X server's copy of part
        // of the back buffer (its frame then not kept): it is opened again.
        for (int tries = 0; tries < 3; ++tries) {
            ASSERT_TRUE(OpenTestDevice(kWindow, kWindow));
            if (Core::IsPartialRedrawOn()) break;
            Core::ShutdownRenderDevice();
        }
        ASSERT_TRUE(Core::IsPartialRedrawOn()) << "the window's frame is not kept here";
        UseWindowScale(0.75f);
        // Neighbouring texels far apart, so that a filtered read between them shows.
        picture_ = Core::CreateTexture(kPictureWidth, kPictureHeight);
        ASSERT_NE(picture_, nullptr);
        Core::LockTexture(picture_, false);
        std::uint32_t seed = 12345;
        for (int y = 0; y < kPictureHeight; ++y) {
            for (int x = 0; x < kPictureWidth; ++x) {
                std::uint8_t* p = picture_->lockBits + y * picture_->lockPitch + x * 4;
                for (int c = 0; c < 3; ++c) {
                    seed = seed * 1103515245u + 12345u;
                    p[c] = static_cast<std::uint8_t>(seed >> 16);
                }
                p[3] = 255;
            }
        }
        Core::UnlockTexture(picture_);
        slot_.texture = picture_;
    }
    void TearDown() override { Core::ShutdownRenderDevice(); }

    // Layout units to window pixels as the game's frame has them, the half-unit shift
    // included: pixel = scale x (unit - 0.5).
    static void UseWindowScale(float scale) {
        scale_ = scale;
        const float side = float(kWindow) / scale;
        Core::SetProjectionTransform(glm::ortho(0.0f, side, side, 0.0f, -100.0f, 100.0f) *
                                     glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f)));
    }

    // The picture at 1.5 times its size under a parent at `place` (layout units), as the
    // level's strategy hangs it.
    template <class Node>
    std::shared_ptr<Core::CNode> Picture(glm::vec2 place, std::shared_ptr<Node>* picture = nullptr) {
        auto parent = Core::CreateNode();
        auto node = std::make_shared<Node>();
        node->SetGeometry(new Core::Geometry());
        Core::BuildQuadFromTexture(node->GetGeometry(), &slot_);
        node->SetScale({kPictureScale, kPictureScale});
        parent->attach_node(node);
        parent->SetPosition(place);
        if (picture) *picture = node;
        return parent;
    }

    // The window's frame with `root` drawn over grey, R, G, B, A rows from the top.
    static std::vector<std::uint8_t> Frame(const std::shared_ptr<Core::CNode>& root) {
        return Frame([&] { root->Render(); });
    }
    static std::vector<std::uint8_t> Frame(const std::function<void()>& draw) {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(40, 40, 40, 255);
        draw();
        Core::EndRender();
        EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kWindow, kWindow, rgba));
        Core::PresentFrame();
        return rgba;
    }

    // Window pixels whose colour differs between two frames, the second read `shift` pixels
    // on; inside the rectangle `at` (x, y, width, height) of the first.
    static int Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, glm::ivec4 at,
                         glm::ivec2 shift = {0, 0}, int tolerance = 0) {
        int count = 0;
        for (int y = at.y; y < at.y + at.w; ++y)
            for (int x = at.x; x < at.x + at.z; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int pa = (y * kWindow + x) * 4 + c;
                    const int pb = ((y + shift.y) * kWindow + x + shift.x) * 4 + c;
                    if (std::abs(int(a[pa]) - int(b[pb])) > tolerance) {
                        ++count;
                        break;
                    }
                }
        return count;
    }

    static float scale_;
    Texture* picture_ = nullptr;
    Core::TextureSlot slot_;
};

float LevelPictureTest::scale_ = 1.0f;

// The place (layout units) that puts the picture's first texel's centre on window pixel
// `pixel`: its corner half a pixel before.
glm::vec2 AtPixel(glm::vec2 pixel, float scale) { return (pixel - 0.5f) / scale + 0.5f; }

TEST_F(LevelPictureTest, AtRestItIsDrawnFromItsCopyWithThePixelsOfThePictureItself) {
    // 1.5 x 60 by 60 at 0.75: 67.5 by 67.5 window pixels, from pixel (6, 9).
    std::shared_ptr<Match::CLevelPicture> picture;
    auto root = Picture<Match::CLevelPicture>(AtPixel({6.0f, 9.0f}, scale_), &picture);
    const auto copied = Frame(root);
    ASSERT_TRUE(picture->DrewCopy());
    ASSERT_NE(picture->GetCopy(), nullptr);
    EXPECT_EQ(picture->GetCopy()->width, 68);
    EXPECT_EQ(picture->GetCopy()->height, 68);

    const auto itself = Frame(Picture<Core::CNode>(AtPixel({6.0f, 9.0f}, scale_)));
    EXPECT_EQ(Differing(copied, itself, {0, 0, kWindow, kWindow}), 0);
    // Before it the grey is left as it was.
    EXPECT_EQ(copied[(9 * kWindow + 5) * 4], 40);
    EXPECT_EQ(copied[(8 * kWindow + 6) * 4], 40);
    EXPECT_NE(copied[(9 * kWindow + 6) * 4], 40);
}

// At 0.5 the picture is 45 by 45 window pixels and covers every texel of its copy: the copy
// is found opaque and written with blending off. At 0.75 (67.5 by 67.5) the copy's last row
// and column are left out: it is blended as before. Either way its pixels are the picture's.
TEST_F(LevelPictureTest, ACopyThePictureCoversWholeIsWrittenWithBlendingOff) {
    struct Case {
        float scale;
        bool opaque;
    };
    for (const Case& c : {Case{0.5f, true}, Case{0.75f, false}}) {
        UseWindowScale(c.scale);
        std::shared_ptr<Match::CLevelPicture> picture;
        auto root = Picture<Match::CLevelPicture>(AtPixel({6.0f, 9.0f}, scale_), &picture);
        Frame(root);
        ASSERT_TRUE(picture->DrewCopy()) << c.scale;
        EXPECT_EQ(picture->CopyIsOpaque(), c.opaque) << c.scale;
        // Moved, it is drawn again.
        root->SetPosition(AtPixel({8.0f, 7.0f}, scale_));
        const auto copied = Gpu::CopiedDraws();
        const auto moved = Frame(root);
        ASSERT_TRUE(picture->DrewCopy()) << c.scale;
        EXPECT_EQ(Gpu::CopiedDraws() > copied, c.opaque) << c.scale;
        EXPECT_EQ(
            Differing(moved, Frame(Picture<Core::CNode>(AtPixel({8.0f, 7.0f}, scale_))), {0, 0, kWindow, kWindow}), 0)
            << c.scale;
        EXPECT_EQ(moved[(7 * kWindow + 7) * 4], 40) << c.scale;
        EXPECT_NE(moved[(7 * kWindow + 8) * 4], 40) << c.scale;
    }
}

TEST_F(LevelPictureTest, ItMovesOnWholePixels) {
    std::shared_ptr<Match::CLevelPicture> picture;
    auto root = Picture<Match::CLevelPicture>(AtPixel({6.0f, 9.0f}, scale_), &picture);
    const auto still = Frame(root);
    const glm::ivec4 inside{6, 9, 40, 40};
    struct Case {
        glm::vec2 pixel;   // the picture's place, in window pixels
        glm::ivec2 shown;  // where it is shown
    };
    for (const Case& c : {Case{{6.3f, 9.2f}, {6, 9}}, Case{{5.6f, 8.7f}, {6, 9}}, Case{{7.4f, 11.2f}, {7, 11}},
                          Case{{4.7f, 9.0f}, {5, 9}}}) {
        root->SetPosition(AtPixel(c.pixel, scale_));
        const auto moved = Frame(root);
        ASSERT_TRUE(picture->DrewCopy());
        const glm::ivec2 shift = c.shown - glm::ivec2(6, 9);
        EXPECT_EQ(Differing(still, moved, inside, shift), 0) << "at " << c.pixel.x << ", " << c.pixel.y;
    }
}

// Without a kept frame, at rest, it is drawn itself on the whole pixel its copy would stand on
// (6.3, 9.2 shows at 6, 9).
TEST_F(LevelPictureTest, ScaledFadedOrWithoutAKeptFrameItIsDrawnItself) {
    struct Case {
        const char* what;
        glm::vec2 parentScale;
        float opacity;
        bool kept;
        glm::vec2 shown;  // where a plain node shows the same pixels
    };
    for (const Case& c : {Case{"scaled", {1.25f, 1.25f}, 1.0f, true, {6.3f, 9.2f}},
                          Case{"faded", {1.0f, 1.0f}, 0.5f, true, {6.3f, 9.2f}},
                          Case{"frame not kept", {1.0f, 1.0f}, 1.0f, false, {6.0f, 9.0f}}}) {
        Core::SetPartialRedraw(c.kept);
        std::shared_ptr<Match::CLevelPicture> picture;
        auto root = Picture<Match::CLevelPicture>(AtPixel({6.3f, 9.2f}, scale_), &picture);
        auto plain = Picture<Core::CNode>(AtPixel(c.shown, scale_));
        for (const auto& r : {root, plain}) {
            r->SetScale(c.parentScale);
            r->SetOpacity(c.opacity);
        }
        const auto drawn = Frame(root);
        EXPECT_FALSE(picture->DrewCopy()) << c.what;
        // Made ahead all the same (under the level's intro), where frames are kept.
        EXPECT_EQ(picture->GetCopy() != nullptr, c.kept) << c.what;
        EXPECT_NE(drawn[(20 * kWindow + 20) * 4], 40) << c.what << ": not drawn";
        EXPECT_EQ(Differing(drawn, Frame(plain), {0, 0, kWindow, kWindow}), 0) << c.what;
    }
    Core::SetPartialRedraw(true);
}

TEST_F(LevelPictureTest, TheCopyFollowsTheWindowsScaleAndGoesWithTheNode) {
    std::shared_ptr<Match::CLevelPicture> picture;
    auto root = Picture<Match::CLevelPicture>(AtPixel({6.0f, 9.0f}, scale_), &picture);
    Frame(root);
    Texture* first = picture->GetCopy();
    ASSERT_NE(first, nullptr);
    Frame(root);
    EXPECT_EQ(picture->GetCopy(), first) << "made again at the same scale";

    UseWindowScale(0.5f);
    root->SetPosition(AtPixel({6.0f, 9.0f}, scale_));
    const auto half = Frame(root);
    ASSERT_TRUE(picture->DrewCopy());
    Texture* second = picture->GetCopy();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->width, 45);
    EXPECT_EQ(second->height, 45);
    EXPECT_EQ(first->gpu, nullptr) << "the copy at the old scale was kept";
    EXPECT_EQ(Differing(half, Frame(Picture<Core::CNode>(AtPixel({6.0f, 9.0f}, scale_))), {0, 0, kWindow, kWindow}), 0);

    root.reset();
    picture.reset();
    EXPECT_EQ(second->gpu, nullptr) << "the copy outlived its node";
}

}  // namespace
