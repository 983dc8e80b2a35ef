#pragma once
// Opens the render device on a small window (under Xvfb in the test run) with a projection
// of one unit per pixel, the way the frame sets it up (half-unit shift included).

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "core/RenderDevice.h"
#include "core/Texture.h"

// Opens the render device on a test window of that size, without vsync.
inline bool OpenTestDevice(int width, int height) {
    Core::RenderDeviceParams params;
    params.title = "test";
    params.width = width;
    params.height = height;
    params.vsync = false;
    return Core::InitRenderDevice(params);
}

class GpuTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override {
        ASSERT_TRUE(OpenTestDevice(kSize, kSize));
        UsePixelProjection();
    }
    void TearDown() override { Core::ShutdownRenderDevice(); }

    static void UsePixelProjection() {
        Core::SetProjectionTransform(glm::ortho(0.0f, float(kSize), float(kSize), 0.0f, -100.0f, 100.0f) *
                                     glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f)));
    }

    // Two triangles covering (x0, y0)-(x1, y1), texture 0..1.
    static std::vector<Core::BatchVertex> Quad(float x0, float y0, float x1, float y1, std::uint32_t argb) {
        return {{x0, y0, 0, argb, 0, 0}, {x1, y0, 0, argb, 1, 0}, {x1, y1, 0, argb, 1, 1},
                {x0, y0, 0, argb, 0, 0}, {x1, y1, 0, argb, 1, 1}, {x0, y1, 0, argb, 0, 1}};
    }
    static void DrawQuad(float x0, float y0, float x1, float y1, std::uint32_t argb) {
        const auto v = Quad(x0, y0, x1, y1, argb);
        Core::DrawPrimitives(v.data(), unsigned(v.size()), nullptr, 0, Core::PrimTriangleList);
    }

    // An 8 by 8 sheet of varied colours, some texels clear and some translucent, for sprites
    // scaled and filtered from it.
    static Texture* MakeVariedSheet() {
        Texture* sheet = Core::CreateTexture(8, 8);
        if (!sheet) return nullptr;
        std::uint8_t bgra[8 * 8 * 4];
        for (int i = 0; i < 64; ++i) {
            bgra[i * 4 + 0] = std::uint8_t(i * 37);
            bgra[i * 4 + 1] = std::uint8_t(255 - i * 11);
            bgra[i * 4 + 2] = std::uint8_t(i * 4);
            bgra[i * 4 + 3] = (i % 9 == 4) ? 0 : (i % 5 == 0 ? 120 : 255);
        }
        Core::UploadTexturePixels(sheet, 0, 0, 8, 8, bgra);
        return sheet;
    }

    // R, G, B, A of one window pixel.
    static std::vector<std::uint8_t> Pixel(int x, int y) {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::ReadRenderPixels(x, y, 1, 1, rgba));
        return rgba;
    }
};
