// Nodes drawn on the real OpenGL layer (under Xvfb in the test run) and read back from the
// frame: a PNG through a node, rotation, opacity reaching the screen, the draw threshold,
// and the Texture hit test that reads the picture's alpha.
//
// The picture is 4 x 4 pixels in quadrants: top-left red (alpha 255), top-right green
// (alpha 200), bottom-left blue (alpha 255), bottom-right white with alpha 0.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "core/Atlas.h"
#include "core/Node.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"
#include "platform/GpuFixture.h"

namespace noderender {
namespace {

using Core::CNode;
using Core::HTT;
using NodePtr = std::shared_ptr<CNode>;
using Rgb = std::vector<int>;

class NodeRenderTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        picture_ = Core::LoadTextureFile(std::string(STONEROW_TEST_DATA) + "/images/quadrants_4x4.png");
        ASSERT_NE(picture_, nullptr);
        picture_->filter = 0;  // point sampling: scaled pixels stay sharp
        slot_.texture = picture_;
    }

    // A node showing the picture at a position and scale.
    NodePtr Sprite(glm::vec2 position, float scale, HTT htt = HTT::None) {
        NodePtr n = Core::CreateNode();
        Core::BuildQuadFromTexture(n->GetGeometry(), &slot_);
        n->GetGeometry()->set_htt(htt);
        n->SetPosition(position);
        n->SetScale({scale, scale});
        return n;
    }

    // Clears to black, draws the tree, returns nothing; pixels are read afterwards.
    static void Draw(const NodePtr& root) {
        ASSERT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(0, 0, 0, 255);
        root->Render();
        Core::EndRender();
    }

    static Rgb Pixel(int x, int y) {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::ReadRenderPixels(x, y, 1, 1, rgba));
        if (rgba.size() < 3) return {};
        return {rgba[0], rgba[1], rgba[2]};
    }

    Texture* picture_ = nullptr;
    Core::TextureSlot slot_;
};

const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255};

TEST_F(NodeRenderTest, PngThroughANodeLandsOnTheRightPixels) {
    NodePtr root = Core::CreateNode();
    root->SetPosition({4, 0});  // the parent's move applies to the child
    root->attach_node(Sprite({6, 20}, 2.0f));
    Draw(root);
    // The picture covers x 10..17, y 20..27, each texel 2 x 2 pixels.
    EXPECT_EQ(Pixel(10, 20), kRed);
    EXPECT_EQ(Pixel(13, 23), kRed);
    EXPECT_EQ(Pixel(10, 27), kBlue);
    EXPECT_EQ(Pixel(13, 25), kBlue);
    const Rgb green = Pixel(16, 21);  // green at alpha 200 over black
    EXPECT_EQ(green[0], 0);
    EXPECT_NEAR(green[1], 200, 1);
    EXPECT_EQ(Pixel(16, 25), kBlack);  // alpha 0: nothing drawn
    EXPECT_EQ(Pixel(9, 20), kBlack);
    EXPECT_EQ(Pixel(18, 21), kBlack);
    EXPECT_EQ(Pixel(10, 19), kBlack);
    EXPECT_EQ(Pixel(10, 28), kBlack);
}

TEST_F(NodeRenderTest, RotationTurnsThePictureAboutItsPivot) {
    // Pivot at the picture's top-left corner, turned 90 degrees, scaled 2: local x runs
    // down the screen and local y runs left, so the picture covers x 42..49, y 10..17.
    NodePtr n = Sprite({50, 10}, 2.0f);
    n->SetRotation(90.0f);
    Draw(n);
    EXPECT_EQ(Pixel(48, 12), kRed);         // local top-left
    EXPECT_EQ(Pixel(44, 12), kBlue);        // local bottom-left
    EXPECT_NEAR(Pixel(48, 16)[1], 200, 1);  // local top-right: green
    EXPECT_EQ(Pixel(44, 16), kBlack);       // local bottom-right: transparent
    EXPECT_EQ(Pixel(51, 12), kBlack);
}

TEST_F(NodeRenderTest, HalfUnderHalfDrawsAlpha63AndTinyOpacityDrawsNothing) {
    NodePtr parent = Core::CreateNode();
    NodePtr child = Sprite({0, 0}, 4.0f);
    parent->SetOpacity(0.5f);
    child->SetOpacity(0.5f);
    parent->attach_node(child);
    Draw(parent);
    ASSERT_FALSE(child->GetGeometry()->GetBatchVertices().empty());
    EXPECT_EQ(child->GetGeometry()->GetBatchVertices()[0].color >> 24, 63u);
    // Red at alpha 63/255 over black.
    const Rgb red = Pixel(2, 2);
    EXPECT_NEAR(red[0], 63, 1);
    EXPECT_EQ(red[1], 0);

    // 0.01 (stored as a float, just below 0.01) in the product: nothing reaches the batch.
    parent->SetOpacity(0.02f);
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::ClearRender(0, 0, 0, 255);
    parent->Render();
    EXPECT_EQ(Core::GetBatchedVertexCount(), 0u);
    Core::EndRender();
    EXPECT_EQ(Pixel(2, 2), kBlack);
}

TEST_F(NodeRenderTest, RotatedAtlasPartIsShownTurnedBack) {
    // The whole picture taken as a part stored rotated in its atlas: the quad shows it
    // turned a quarter counter-clockwise (the atlas's top-right quadrant at the top-left).
    Atlas atlas;
    atlas.texture = &slot_;
    atlas.width = atlas.height = 4;
    TexturePart part;
    part.atlas = &atlas;
    part.w = part.h = part.oW = part.oH = 4;
    part.rotated = true;
    NodePtr n = Core::CreateNode();
    Core::BuildQuadFromTexturePart(n->GetGeometry(), part);
    n->SetPosition({20, 40});
    n->SetScale({2, 2});
    Draw(n);
    EXPECT_NEAR(Pixel(21, 41)[1], 200, 1);  // green
    EXPECT_EQ(Pixel(26, 41), kBlack);       // transparent
    EXPECT_EQ(Pixel(21, 46), kRed);
    EXPECT_EQ(Pixel(26, 46), kBlue);
}

TEST_F(NodeRenderTest, TextureHitTestReadsThePictureAlpha) {
    NodePtr n = Sprite({10, 20}, 2.0f, HTT::Texture);  // covers 10..18, 20..28
    EXPECT_TRUE(n->HitTest(11, 21));                   // red, alpha 255
    EXPECT_TRUE(n->HitTest(16, 21));                   // green, alpha 200
    EXPECT_FALSE(n->HitTest(16, 26));                  // inside the quad, but transparent
    EXPECT_FALSE(n->HitTest(30, 30));

    n->SetOpacity(0.2f);  // Texture needs the own opacity above 0.3
    EXPECT_FALSE(n->HitTest(11, 21));
    n->GetGeometry()->set_htt(HTT::GeometryMask);  // the mask hits at any opacity, any alpha
    EXPECT_TRUE(n->HitTest(11, 21));
    EXPECT_TRUE(n->HitTest(16, 26));
}

TEST_F(NodeRenderTest, TextureAlphaReadStaysInsideThePicture) {
    Core::Geometry g;
    g.set_texture(&slot_);
    ASSERT_EQ(picture_->levelWidth, 4);
    ASSERT_EQ(picture_->levelHeight, 4);
    EXPECT_EQ(g.GetTextureAlpha(0.0f, 0.0f), 255);
    EXPECT_EQ(g.GetTextureAlpha(0.9f, 0.1f), 200);
    // A coordinate of 1 would name column or row 4: the last one is read instead.
    EXPECT_EQ(g.GetTextureAlpha(1.0f, 0.0f), 200);
    EXPECT_EQ(g.GetTextureAlpha(0.0f, 1.0f), 255);
    EXPECT_EQ(g.GetTextureAlpha(1.0f, 1.0f), 0);
    EXPECT_EQ(g.GetTextureAlpha(7.0f, -3.0f), 200);
    // Through the UV rectangle of a rotated part: local (1, 0) shows the bottom-right.
    g.SetUvRect({1.0f, 0.0f}, {0.0f, 1.0f}, true);
    // Local (0.9, 0.1) swaps to (0.1, 0.9): u' = 1 - 0.1, v' = 0.9, the transparent
    // corner (without the swap it would be the red one).
    EXPECT_EQ(g.GetTextureAlpha(0.9f, 0.1f), 0);
    // An emptied slot reads 0.
    Core::TextureSlot empty;
    g.set_texture(&empty);
    EXPECT_EQ(g.GetTextureAlpha(0.1f, 0.1f), 0);
}

}  // namespace

}  // namespace noderender
