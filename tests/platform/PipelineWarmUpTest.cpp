// Pipeline warm-up (Core::WarmUpPipeline): after it, sprites of every kind of picture the
// game's art has, plain and faded, blended, with their colour added or added, scaled on the
// window and into a render target, or placed texel on pixel on the window, meet no drawing
// state the driver has not made; and the warm-up changes no pixel of the window.
#include <cstdint>
#include <string>
#include <vector>

#include "GpuFixture.h"
#include "core/PipelineWarmUp.h"
#include "core/Texture.h"
#include "platform/gpu/Gpu.h"

namespace {

class PipelineWarmUpTest : public GpuTest {};

// A picture of `width` by `height` in one colour, its alpha varied (or opaque).
Texture* Picture(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, bool opaque = false) {
    std::vector<std::uint8_t> rgba(std::size_t(width * height) * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b;
        rgba[i + 3] = opaque ? 255 : std::uint8_t(i * 7);
    }
    return Core::CreateTexture(width, height, rgba.data());
}

TEST_F(PipelineWarmUpTest, SpritesOfEveryKindOfPictureMeetNoNewStateAfterIt) {
    Gpu::SetDrawingStatesCounted(true);  // from the first draw of the device
    struct Kind {
        const char* what;
        Texture* texture;
    };
    const std::vector<Kind> kinds = {
        {"a font's page", Picture(20, 12, 255, 255, 255)},    {"particles", Picture(32, 8, 255, 255, 255)},
        {"a grey picture", Picture(14, 10, 90, 90, 90)},      {"a menu's shade", Picture(16, 16, 40, 40, 40)},
        {"an atlas", Picture(24, 20, 200, 60, 30)},           {"a goal line", Picture(40, 8, 30, 160, 220)},
        {"a background", Picture(30, 18, 120, 90, 60, true)},
    };
    for (const Kind& kind : kinds) ASSERT_NE(kind.texture, nullptr) << kind.what;
    Texture* caption = Core::CreateRenderTarget(48, 48);
    ASSERT_NE(caption, nullptr);
    auto window = [] {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kSize, kSize, rgba));
        return rgba;
    };
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::ClearRender(10, 20, 30, 255);
    Core::EndRender();
    const std::vector<std::uint8_t> before = window();

    Core::WarmUpPipeline();
    EXPECT_EQ(window(), before) << "the warm-up changed the window";
    const std::size_t made = Gpu::DrawingStatesUsed();
    Gpu::SetDriverCallTiming(1e9);  // keeps only the calls that meet a state for the first time

    static constexpr std::uint16_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    auto sprites = [&](bool onWindow) {
        for (const Kind& kind : kinds) {
            Core::SetTexture(kind.texture);
            for (const int blend : {Core::BlendAlpha, Core::BlendAddColor, Core::BlendAdd}) {
                Core::SetBlendMode(blend);
                for (const std::uint32_t color : {0xffffffffu, 0x90ffffffu}) DrawQuad(3.3f, 4.6f, 40.1f, 37.8f, color);
                if (!onWindow || blend == Core::BlendAddColor) continue;
                // Texel on pixel: its corners half a pixel out from the centres it covers.
                const float x0 = 1.5f, y0 = 2.5f;
                const float x1 = x0 + float(kind.texture->width), y1 = y0 + float(kind.texture->height);
                const Core::BatchVertex v[4] = {{x0, y0, 0, 0xffffffffu, 0, 0},
                                                {x1, y0, 0, 0xffffffffu, 1, 0},
                                                {x1, y1, 0, 0xffffffffu, 1, 1},
                                                {x0, y1, 0, 0xffffffffu, 0, 1}};
                Core::DrawPrimitives(v, 4, kQuad, 6, Core::PrimIndexedTriangleList);
            }
        }
        Core::SetTexture(nullptr);
        Core::SetBlendMode(Core::BlendAlpha);
        DrawQuad(5, 5, 20, 20, 0x80000000u);  // a shade
    };
    ASSERT_TRUE(Core::BeginRender(nullptr));
    UsePixelProjection();
    sprites(true);
    Core::RenderInto(caption, [&] {
        Core::ClearRender(0, 0, 0, 0);
        sprites(false);
    });
    Core::EndRender();
    std::vector<std::string> firstMet;
    for (const Gpu::DriverCall& call : Gpu::TakeSlowDriverCalls())
        if (call.first) firstMet.push_back(Gpu::DescribeDriverState(call.state));
    EXPECT_EQ(Gpu::DrawingStatesUsed(), made) << "first met after the warm-up: " << ::testing::PrintToString(firstMet);
    Gpu::SetDriverCallTiming(0.0);
    Gpu::SetDrawingStatesCounted(false);
    Core::DestroyRenderTarget(caption);
    for (const Kind& kind : kinds) Core::DestroyTexture(kind.texture);
}

}  // namespace
