// The drawing path the device takes when it opens. STONEROW_DRAW_PATH forces the plain path a
// graphics card with a synchronised swap gets (every draw made at once: no partial redraw, no
// retained render target, one driver draw a batch, no sampling shortcut) or the software
// rasteriser's (retained targets, quad runs on llvmpipe, the texel program); the same scene
// shows the same pixels on both.
#include <cstdlib>
#include <string>
#include <vector>

#include "GpuFixture.h"
#include "core/PartialRedraw.h"
#include "core/Texture.h"
#include "platform/gpu/Gpu.h"

namespace {

class DrawPath : public GpuTest {
protected:
    void SetUp() override {}
    void TearDown() override {
        Core::ShutdownRenderDevice();
        unsetenv("STONEROW_DRAW_PATH");
    }

    static bool OpenOn(const char* path) {
        setenv("STONEROW_DRAW_PATH", path, 1);
        if (!OpenTestDevice(kSize, kSize)) return false;
        UsePixelProjection();
        return true;
    }

    // Forty rectangles of an opaque texture, texel for pixel on whole pixels (what the texel
    // program and quad runs are made for), in one batch; a retained render target asked for. The
    // window's pixels, read back.
    struct Drawn {
        std::uint64_t driverDraws = 0;
        std::uint64_t texelDraws = 0;
        std::size_t keptTargets = 0;
        std::vector<std::uint8_t> pixels;
    };

    static Drawn DrawTheScene() {
        Drawn drawn;
        std::vector<std::uint8_t> bgra(8 * 8 * 4);
        for (std::size_t i = 0; i < bgra.size(); ++i) bgra[i] = (i % 4 == 3) ? 255 : std::uint8_t(i * 29);
        Texture* texture = Core::CreateTexture(8, 8);
        Texture* target = Core::CreateRenderTarget(16, 16);
        EXPECT_TRUE(texture && target);
        if (!texture || !target) return drawn;
        Core::UploadTexturePixels(texture, 0, 0, 8, 8, bgra.data());
        Core::KeepRenderTargetFrames(target);
        drawn.keptTargets = Gpu::KeptTargets().size();
        std::vector<Core::BatchVertex> quads;
        for (int i = 0; i < 40; ++i) {
            const float x = float(2 + (i % 6) * 9), y = float(2 + (i / 6) * 8);
            const auto q = Quad(x, y, x + 8.0f, y + 8.0f, 0xffffffffu);
            quads.insert(quads.end(), q.begin(), q.end());
        }
        const std::uint64_t draws = Gpu::DriverDrawCount(), texels = Gpu::TexelDraws();
        EXPECT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(40, 80, 120, 255);
        Core::SetTexture(texture);
        Core::DrawPrimitives(quads.data(), unsigned(quads.size()), nullptr, 0, Core::PrimTriangleList);
        Core::EndRender();
        EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kSize, kSize, drawn.pixels));
        drawn.driverDraws = Gpu::DriverDrawCount() - draws;
        drawn.texelDraws = Gpu::TexelDraws() - texels;
        Core::SetTexture(nullptr);
        Core::DestroyRenderTarget(target);
        Core::DestroyTexture(texture);
        return drawn;
    }
};

TEST_F(DrawPath, ThePlainPathDrawsEveryBatchStraightAndKeepsNothing) {
    ASSERT_TRUE(OpenOn("plain"));
    EXPECT_EQ(Gpu::GetDrawPath(), Gpu::DrawPath::Plain);
    EXPECT_FALSE(Core::IsSoftwareDrawPath());
    EXPECT_FALSE(Core::IsPartialRedrawOn());
    // Asking for them changes nothing on this path.
    Core::SetPartialRedraw(true);
    Gpu::SetQuadRuns(true);
    Gpu::SetSamplingShortcuts(true);
    EXPECT_FALSE(Core::IsPartialRedrawOn());
    const Drawn drawn = DrawTheScene();
    EXPECT_EQ(drawn.keptTargets, 0u) << "a render target is retained";
    EXPECT_EQ(drawn.driverDraws, 1u) << "the batch is not one driver draw";
    EXPECT_EQ(drawn.texelDraws, 0u) << "the texel program drew";
}

TEST_F(DrawPath, TheSoftwarePathRetainsTargetsAndTakesItsShortcuts) {
    ASSERT_TRUE(OpenOn("software"));
    EXPECT_EQ(Gpu::GetDrawPath(), Gpu::DrawPath::Software);
    EXPECT_TRUE(Core::IsSoftwareDrawPath());
    const Drawn drawn = DrawTheScene();
    EXPECT_EQ(drawn.keptTargets, 1u);
    EXPECT_EQ(drawn.texelDraws, 1u);
    if (Gpu::RendererName().find("llvmpipe") != std::string::npos) {
        EXPECT_EQ(drawn.driverDraws, 3u) << "forty rectangles in quad runs of sixteen";
    }
}

TEST_F(DrawPath, BothPathsShowTheSamePixels) {
    ASSERT_TRUE(OpenOn("software"));
    const Drawn software = DrawTheScene();
    Core::ShutdownRenderDevice();
    ASSERT_TRUE(OpenOn("plain"));
    const Drawn plain = DrawTheScene();
    ASSERT_EQ(software.pixels.size(), std::size_t(kSize * kSize * 4));
    EXPECT_TRUE(software.pixels == plain.pixels);
}

}  // namespace
