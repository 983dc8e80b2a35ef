// Batching seen from the scene: a dense, overlapping field of atlas sprites drawn through
// nodes gives the same pixels whether consecutive draws are joined or each is drawn on its
// own, and one atlas costs one draw call per full batch.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/Node.h"
#include "core/Random.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"
#include "platform/GpuFixture.h"

namespace {

using NodePtr = std::shared_ptr<Core::CNode>;

class SpriteBatchTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        // A 16 x 16 atlas of four 8 x 8 cells, each its own colour ramp with soft alpha.
        std::vector<std::uint8_t> rgba(16 * 16 * 4);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                std::uint8_t* p = rgba.data() + (y * 16 + x) * 4;
                const int cell = (y / 8) * 2 + x / 8;
                p[0] = std::uint8_t(cell == 0 || cell == 3 ? 255 : x * 16);
                p[1] = std::uint8_t(cell == 1 || cell == 3 ? 255 : y * 16);
                p[2] = std::uint8_t(cell == 2 ? 255 : 60);
                p[3] = std::uint8_t(80 + (x % 8) * 20 + (y % 8) * 3);
            }
        atlasTexture_ = Core::CreateTexture(16, 16);
        ASSERT_NE(atlasTexture_, nullptr);
        Core::UploadTexturePixels(atlasTexture_, 0, 0, 16, 16, rgba.data());
        atlasSlot_.texture = atlasTexture_;
        atlas_.texture = &atlasSlot_;
        atlas_.width = atlas_.height = 16;
        for (int cell = 0; cell < 4; ++cell) {
            auto part = std::make_unique<TexturePart>();
            part->atlas = &atlas_;
            part->x = (cell % 2) * 8;
            part->y = (cell / 2) * 8;
            part->w = part->h = part->oW = part->oH = 8;
            part->rotated = cell == 3;
            atlas_.parts.push_back(std::move(part));
        }
        const std::uint8_t white[4] = {255, 255, 255, 255};
        other_ = Core::CreateTexture(1, 1);
        ASSERT_NE(other_, nullptr);
        Core::UploadTexturePixels(other_, 0, 0, 1, 1, white);
        otherSlot_.texture = other_;
    }

    // `count` sprites of the atlas, overlapping over the whole window with varied position,
    // scale, rotation and opacity; every `otherEvery`-th sprite (0: none) shows the other
    // texture with additive blending instead, which breaks the batch on both sides.
    NodePtr Field(int count, int otherEvery) {
        Core::SeedRand(7);
        geometries_.clear();
        NodePtr root = Core::CreateNode();
        for (int i = 0; i < count; ++i) {
            NodePtr n = Core::CreateNode();
            Core::Geometry* g = n->GetGeometry();
            if (otherEvery > 0 && i % otherEvery == otherEvery - 1) {
                Core::BuildQuadFromTexture(g, &otherSlot_);
                g->SetBlendMode(Core::BlendAdd);
                g->SetColor(Core::MakeColor(40, 10, 90));
            } else {
                Core::BuildQuadFromTexturePart(g, *atlas_.parts[std::size_t(i % 4)]);
            }
            n->SetPosition({float(Core::Rand() % 72) - 4.0f, float(Core::Rand() % 72) - 4.0f});
            const float scale = 0.5f + float(Core::Rand() % 30) / 10.0f;
            n->SetScale({scale, scale});
            n->SetRotation(float(Core::Rand() % 360));
            n->SetOpacity(0.3f + float(Core::Rand() % 70) / 100.0f);
            root->attach_node(n);
            geometries_.push_back(g);
        }
        return root;
    }

    // Draws the tree on black and returns the whole frame; `drawCalls` gets the calls made.
    static std::vector<std::uint8_t> Frame(const NodePtr& root, bool batching, std::uint64_t& drawCalls) {
        Core::SetBatching(batching);
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(0, 0, 0, 255);
        const std::uint64_t before = Core::GetDrawCallCount();
        root->Render();
        Core::EndRender();
        drawCalls = Core::GetDrawCallCount() - before;
        EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kSize, kSize, rgba));
        Core::SetBatching(true);
        return rgba;
    }

    // Sprites drawn in the last frame that reach into the window (their transformed
    // vertices' bounds overlap it): the device culls only sprites wholly outside.
    std::uint64_t SpritesReachingIn() const {
        std::uint64_t n = 0;
        for (const Core::Geometry* g : geometries_) {
            Core::BoundsRect r = Core::BoundsRect::Empty();
            g->GetBounds(r);
            n += r.maxX > 0.0f && r.minX < float(kSize) && r.maxY > 0.0f && r.minY < float(kSize);
        }
        return n;
    }

    Atlas atlas_;
    std::vector<Core::Geometry*> geometries_;  // the last field's sprites
    Core::TextureSlot atlasSlot_, otherSlot_;
    Texture* atlasTexture_ = nullptr;
    Texture* other_ = nullptr;
};

TEST_F(SpriteBatchTest, JoinedDrawsGiveTheSamePixelsAsSeparateOnes) {
    struct Case {
        int count;
        int otherEvery;
    };
    for (const Case c : {Case{400, 0}, Case{400, 7}, Case{1200, 3}}) {
        SCOPED_TRACE(testing::Message() << c.count << " sprites, other texture every " << c.otherEvery);
        const NodePtr root = Field(c.count, c.otherEvery);
        std::uint64_t separate = 0, joined = 0;
        const std::vector<std::uint8_t> expected = Frame(root, false, separate);
        const std::vector<std::uint8_t> actual = Frame(root, true, joined);
        // One call per sprite drawn on its own; those wholly outside the window are culled.
        EXPECT_LE(separate, std::uint64_t(c.count));
        EXPECT_GE(separate, SpritesReachingIn());
        EXPECT_GT(SpritesReachingIn(), std::uint64_t(c.count) * 3 / 4);
        EXPECT_LT(joined, separate);
        ASSERT_EQ(actual.size(), expected.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < actual.size(); ++i) differing += actual[i] != expected[i];
        EXPECT_EQ(differing, 0u);
        // The field is really drawn: most pixels are lit.
        std::size_t lit = 0;
        for (std::size_t i = 0; i < actual.size(); i += 4) lit += actual[i] + actual[i + 1] > 40;
        EXPECT_GT(lit, actual.size() / 4 / 2);
    }
}

TEST_F(SpriteBatchTest, AThousandSpritesOfOneAtlasFillOneBatch) {
    // A sprite is stored as four corners and six indices: a batch (4000 vertices, 6000
    // indices) holds 1000. Of 1500 sprites more than 1000 reach into the window: one full
    // batch and the rest; 900 fit in one.
    std::uint64_t calls = 0;
    const NodePtr many = Field(1500, 0);
    Frame(many, true, calls);
    ASSERT_GT(SpritesReachingIn(), 1000u);
    EXPECT_EQ(calls, 2u);
    Frame(Field(900, 0), true, calls);
    EXPECT_EQ(calls, 1u);
}

}  // namespace
