// The render device on the real OpenGL layer: batch rules, messages, blend modes read back
// from the frame, pixel placement, viewport and render targets.
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <stb/stb_image_write.h>

#include "GpuFixture.h"
#include "core/PartialRedraw.h"
#include "core/Texture.h"
#include "platform/gpu/DriverDraws.h"
#include "platform/gpu/Gpu.h"

namespace {

using ::testing::HasSubstr;

std::vector<Core::BatchVertex> Zeros(unsigned count) {
    return std::vector<Core::BatchVertex>(count, Core::BatchVertex{0, 0, 0, 0xffffffffu, 0, 0});
}

// Vertices that are all different (a list of them holds no quad whose corners repeat).
std::vector<Core::BatchVertex> Distinct(unsigned count, std::uint32_t color = 0xffffffffu) {
    std::vector<Core::BatchVertex> v(count, Core::BatchVertex{0, 0, 0, color, 0, 0});
    for (unsigned i = 0; i < count; ++i) v[i].x = float(i);
    return v;
}

TEST_F(GpuTest, BatchOverflowDrawsTheFirstPartThenStartsANewBatch) {
    ASSERT_TRUE(Core::BeginRender(nullptr));
    const auto before = Core::GetDrawCallCount();
    const auto first = Distinct(3000), second = Distinct(1500);
    Core::DrawPrimitives(first.data(), 3000, nullptr, 0, Core::PrimTriangleList);
    EXPECT_EQ(Core::GetBatchedVertexCount(), 3000u);
    EXPECT_EQ(Core::GetDrawCallCount(), before);
    Core::DrawPrimitives(second.data(), 1500, nullptr, 0, Core::PrimTriangleList);
    EXPECT_EQ(Core::GetDrawCallCount(), before + 1);
    EXPECT_EQ(Core::GetBatchedVertexCount(), 1500u);
    Core::EndRender();
    EXPECT_EQ(Core::GetDrawCallCount(), before + 2);
    EXPECT_EQ(Core::GetBatchedVertexCount(), 0u);
}

TEST_F(GpuTest, IndicesAreRaisedByTheVerticesAlreadyBatched) {
    ASSERT_TRUE(Core::BeginRender(nullptr));
    const auto quad = Zeros(4), tri = Zeros(3);
    const std::uint16_t quadIndices[] = {0, 1, 2, 0, 2, 3};
    const std::uint16_t triIndices[] = {0, 1, 2};
    Core::DrawPrimitives(quad.data(), 4, quadIndices, 6, Core::PrimIndexedTriangleList);
    Core::DrawPrimitives(tri.data(), 3, triIndices, 3, Core::PrimIndexedTriangleList);
    ASSERT_EQ(Core::GetBatchedIndexCount(), 9u);
    const std::uint16_t* stored = Core::GetBatchedIndices();
    EXPECT_EQ(stored[6], 4);
    EXPECT_EQ(stored[7], 5);
    EXPECT_EQ(stored[8], 6);
    Core::EndRender();
}

TEST_F(GpuTest, FlushesOnKindTextureAndBlendChangesOnly) {
    Texture* texture = Core::CreateTexture(2, 2);
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(Core::BeginRender(nullptr));
    const auto before = Core::GetDrawCallCount();
    DrawQuad(0, 0, 8, 8, 0xffffffffu);
    DrawQuad(8, 8, 16, 16, 0xffffffffu);
    // An indexed quad joins the triangle lists.
    const auto quad = Zeros(4);
    const std::uint16_t quadIndices[] = {0, 1, 2, 0, 2, 3};
    Core::DrawPrimitives(quad.data(), 4, quadIndices, 6, Core::PrimIndexedTriangleList);
    Core::SetBlendMode(Core::GetBlendMode());  // same mode: costs nothing
    Core::SetTexture(nullptr);                 // same texture: costs nothing
    EXPECT_EQ(Core::GetDrawCallCount(), before);
    EXPECT_EQ(Core::GetBatchedVertexCount(), 12u);  // the lists' quads as four corners each
    Core::SetTexture(texture);
    EXPECT_EQ(Core::GetDrawCallCount(), before + 1);
    DrawQuad(0, 0, 8, 8, 0xffffffffu);
    Core::SetTexture(texture);  // again: costs nothing
    EXPECT_EQ(Core::GetDrawCallCount(), before + 1);
    texture->filter = 0;  // the same texture with another filter is a change
    Core::SetTexture(texture);
    EXPECT_EQ(Core::GetDrawCallCount(), before + 2);
    DrawQuad(0, 0, 8, 8, 0xffffffffu);
    Core::SetBlendMode(Core::BlendAdd);
    EXPECT_EQ(Core::GetDrawCallCount(), before + 3);
    DrawQuad(0, 0, 8, 8, 0xffffffffu);
    const auto fan = Zeros(4);
    Core::DrawPrimitives(fan.data(), 4, nullptr, 0, Core::PrimTriangleFan);
    EXPECT_EQ(Core::GetDrawCallCount(), before + 4);
    Core::EndRender();
    EXPECT_EQ(Core::GetDrawCallCount(), before + 5);
}

TEST_F(GpuTest, ABatchWithoutAWholePrimitiveDrawsNothing) {
    struct Case {
        Core::PrimitiveKind kind;
        unsigned vertices;
    };
    const Case cases[] = {{Core::PrimTriangleList, 2},
                          {Core::PrimTriangleFan, 2},
                          {Core::PrimTriangleStrip, 1},
                          {Core::PrimLineList, 1},
                          {Core::PrimLineStrip, 1}};
    ASSERT_TRUE(Core::BeginRender(nullptr));
    const auto before = Core::GetDrawCallCount();
    for (const Case& c : cases) {
        const auto v = Zeros(c.vertices);
        Core::DrawPrimitives(v.data(), c.vertices, nullptr, 0, c.kind);
        Core::FlushBatch();
        EXPECT_EQ(Core::GetBatchedVertexCount(), 0u);
    }
    Core::EndRender();
    EXPECT_EQ(Core::GetDrawCallCount(), before);
}

TEST_F(GpuTest, RefusesACallLargerThanTheBuffers) {
    ASSERT_TRUE(Core::BeginRender(nullptr));
    const auto small = Zeros(3);
    Core::DrawPrimitives(small.data(), 3, nullptr, 0, Core::PrimTriangleList);
    const auto big = Zeros(4001);
    testing::internal::CaptureStdout();
    Core::DrawPrimitives(big.data(), 4001, nullptr, 0, Core::PrimTriangleList);
    const std::vector<std::uint16_t> indices(6001, 0);
    Core::DrawPrimitives(small.data(), 3, indices.data(), 6001, Core::PrimIndexedTriangleList);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("Too many vertices or indices in one draw (4001, 0)"));
    EXPECT_THAT(out, HasSubstr("Too many vertices or indices in one draw (3, 6001)"));
    EXPECT_EQ(Core::GetBatchedVertexCount(), 3u);  // the earlier batch is untouched
    EXPECT_EQ(Core::GetBatchedIndexCount(), 3u);
    Core::EndRender();
}

// Indices that reach past the call's vertices would make the driver read outside the
// buffer; such a call is refused with one message and the batch stays as it was.
TEST_F(GpuTest, RefusesIndicesPastTheCallsVertices) {
    struct Case {
        unsigned vertices;
        std::vector<std::uint16_t> indices;
        const char* message;
    };
    const Case cases[] = {
        {4, {0, 1, 4}, "Index 4 past the 4 vertices of a draw\n"},
        {4, {0, 2, 3, 0, 65535, 1}, "Index 65535 past the 4 vertices of a draw\n"},
        {0, {0, 0, 0}, "Index 0 past the 0 vertices of a draw\n"},
        {4, {}, "Failed processing indexed vertices\n"},
    };
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::ClearRender(0, 0, 0, 255);
    const auto before = Core::GetDrawCallCount();
    DrawQuad(0, 0, 8, 8, 0xffffffffu);
    // Red quads over the right half, refused one by one.
    const std::vector<Core::BatchVertex> red = {{32, 0, 0, 0xffff0000u, 0, 0},
                                                {64, 0, 0, 0xffff0000u, 0, 0},
                                                {64, 64, 0, 0xffff0000u, 0, 0},
                                                {32, 64, 0, 0xffff0000u, 0, 0}};
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        Core::DrawPrimitives(red.data(), c.vertices, c.indices.empty() ? nullptr : c.indices.data(),
                             unsigned(c.indices.size()), Core::PrimIndexedTriangleList);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(Core::GetBatchedVertexCount(), 4u);
        EXPECT_EQ(Core::GetBatchedIndexCount(), 6u);
    }
    Core::EndRender();
    EXPECT_EQ(Core::GetDrawCallCount(), before + 1);
    EXPECT_EQ(Pixel(4, 4), (std::vector<std::uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(Pixel(48, 32), (std::vector<std::uint8_t>{0, 0, 0, 255}));
}

// Each call adds whole triangles only: two stray indices of one call never shift the
// triangles of the call batched after it.
TEST_F(GpuTest, AStrayIndexNeverShiftsTheNextCallsTriangles) {
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::ClearRender(0, 0, 0, 255);
    const auto quad = Quad(0, 0, 16, 16, 0xff00ff00u);
    const std::uint16_t stray[] = {0, 1, 2, 3, 4};
    Core::DrawPrimitives(quad.data(), 6, stray, 5, Core::PrimIndexedTriangleList);
    const std::vector<Core::BatchVertex> red = {{32, 32, 0, 0xffff0000u, 0, 0},
                                                {64, 32, 0, 0xffff0000u, 0, 0},
                                                {64, 64, 0, 0xffff0000u, 0, 0},
                                                {32, 64, 0, 0xffff0000u, 0, 0}};
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    Core::DrawPrimitives(red.data(), 4, indices, 6, Core::PrimIndexedTriangleList);
    Core::EndRender();
    EXPECT_EQ(Pixel(12, 3), (std::vector<std::uint8_t>{0, 255, 0, 255}));  // first triangle
    EXPECT_EQ(Pixel(3, 12), (std::vector<std::uint8_t>{0, 0, 0, 255}));    // never completed
    EXPECT_EQ(Pixel(36, 60), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(60, 36), (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

// A triangle list's quads (corners a b c, then a c d) are stored as four corners and six
// indices; other triangles as they come. The pixels are those of the triangles as given.
TEST_F(GpuTest, AListsQuadsAreStoredAsFourCornersAndDrawTheSame) {
    const auto quad = Quad(0, 0, 16, 16, 0xffff0000u);
    const auto other = Quad(32, 0, 48, 16, 0xff00ff00u);
    auto notAQuad = Quad(0, 32, 16, 48, 0xff0000ffu);
    notAQuad[4] = notAQuad[1];  // the second triangle a b d: not the quad's pattern
    std::vector<Core::BatchVertex> mixed = Quad(32, 32, 48, 48, 0xffffffffu);
    const std::vector<Core::BatchVertex> triangle(mixed.begin(), mixed.begin() + 3);
    mixed.insert(mixed.begin(), triangle.begin(), triangle.end());  // a lone triangle, then a quad
    struct Case {
        const std::vector<Core::BatchVertex>* list;
        unsigned stored;
        std::vector<std::uint16_t> indices;  // raised by the 4 vertices of `quad` batched first
    };
    const Case cases[] = {
        {&other, 4, {4, 5, 6, 4, 6, 7}}, {&notAQuad, 6, {4, 5, 6, 7, 8, 9}}, {&mixed, 7, {4, 5, 6, 7, 8, 9, 7, 9, 10}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(0, 0, 0, 255);
        Core::DrawPrimitives(quad.data(), 6, nullptr, 0, Core::PrimTriangleList);
        Core::DrawPrimitives(c.list->data(), unsigned(c.list->size()), nullptr, 0, Core::PrimTriangleList);
        EXPECT_EQ(Core::GetBatchedVertexCount(), 4 + c.stored);
        const std::uint16_t* stored = Core::GetBatchedIndices();
        EXPECT_EQ(std::vector<std::uint16_t>(stored, stored + 6), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
        EXPECT_EQ(std::vector<std::uint16_t>(stored + 6, stored + Core::GetBatchedIndexCount()), c.indices);
        Core::EndRender();
    }
    // What was drawn last: the red quad and the white one after the lone triangle.
    EXPECT_EQ(Pixel(3, 12), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(12, 3), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(35, 44), (std::vector<std::uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(Pixel(44, 35), (std::vector<std::uint8_t>{255, 255, 255, 255}));
}

// On the software rasteriser a batch is drawn in short draws that let it set up a quad wholly
// inside the viewport as one rectangle, and every other triangle on its own. Quads at odd
// places and scales, mirrored, turned and tinted, many wholly inside and some across each
// edge of the window and of a render target, give the same bytes as one whole draw; so do
// quads that put their texels one to one on whole pixels, each set up as a rectangle wherever
// it lies.
TEST_F(GpuTest, QuadRunsDrawTheSamePixelsAsAWholeBatch) {
    Core::SetPartialRedraw(false);  // every frame drawn whole, not kept from the one before
    Texture* texture = Core::CreateTexture(16, 16);
    ASSERT_NE(texture, nullptr);
    std::vector<std::uint8_t> texels(16 * 16 * 4);
    for (int i = 0; i < 16 * 16; ++i) {
        const int x = i % 16, y = i / 16;
        const std::uint8_t v[4] = {std::uint8_t(x * 16), std::uint8_t(y * 16), std::uint8_t((x * y) & 255),
                                   std::uint8_t(x == 0 || y == 15       ? 0
                                                : (x * 37 + y * 11) % 2 ? 255
                                                                        : 120)};
        std::copy(v, v + 4, texels.begin() + i * 4);
    }
    Core::UploadTexturePixels(texture, 0, 0, 16, 16, texels.data());
    Texture* target = Core::CreateRenderTarget(kSize, kSize);
    ASSERT_NE(target, nullptr);
    // A quad's corners a b c d (as sprites are built: a b c, then a c d) with its texture
    // coordinates turned a quarter when `turned`, mirrored in u when `mirrored`.
    auto quad = [](float x0, float y0, float x1, float y1, std::uint32_t argb, bool mirrored, bool turned) {
        float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
        if (mirrored) std::swap(u[0], u[1]), std::swap(u[2], u[3]);
        if (turned) std::swap(u, v);
        const float x[4] = {x0, x1, x1, x0}, y[4] = {y0, y0, y1, y1};
        std::vector<Core::BatchVertex> list;
        for (int k : {0, 1, 2, 0, 2, 3}) list.push_back({x[k], y[k], 0, argb, u[k], v[k]});
        return list;
    };
    std::vector<Core::BatchVertex> scene;
    for (int i = 0; i < 60; ++i) {
        const float size = 3.3f + float(i % 7) * 2.9f;
        const float x = float((i * 23) % 70) - 6.0f + float(i % 5) * 0.21f;  // some across an edge
        const float y = float((i * 41) % 70) - 6.0f + float(i % 3) * 0.37f;
        const std::uint32_t argb = i % 4 == 0 ? 0xffffffffu : i % 4 == 1 ? 0xc0ff8040u : 0xff40c0ffu;
        const auto q = quad(x, y, x + size * (i % 2 ? 1.0f : 1.6f), y + size, argb, i % 3 == 1, i % 5 == 2);
        scene.insert(scene.end(), q.begin(), q.end());
    }
    // A lone triangle among the quads.
    scene.insert(scene.begin() + 60,
                 {{10, 10, 0, 0xffffffffu, 0, 0}, {40, 12, 0, 0xffffffffu, 1, 0}, {20, 50, 0, 0xffffffffu, 0, 1}});
    // Texel for pixel on whole pixels, across each edge and inside.
    std::vector<Core::BatchVertex> placed;
    for (int i = 0; i < 12; ++i) {
        const float x = float((i * 29) % 80) - 10.0f, y = float((i * 47) % 80) - 10.0f;
        const auto q = quad(x, y, x + 16.0f, y + 16.0f, 0xffffffffu, i % 3 == 1, false);
        placed.insert(placed.end(), q.begin(), q.end());
    }
    auto draw = [&](Texture* destination, bool runs) {
        Gpu::SetQuadRuns(runs);
        const auto draws = Gpu::DriverDrawCount();
        EXPECT_TRUE(Core::BeginRender(destination));
        Core::ClearRender(30, 60, 90, 255);
        Core::SetTexture(texture);
        for (int mode : {Core::BlendAlpha, Core::BlendAddColor}) {
            Core::SetBlendMode(mode);
            Core::DrawPrimitives(scene.data(), unsigned(scene.size()), nullptr, 0, Core::PrimTriangleList);
        }
        Core::SetBlendMode(Core::BlendAlpha);
        const auto nearest = Gpu::NearestDraws();
        Core::DrawPrimitives(placed.data(), unsigned(placed.size()), nullptr, 0, Core::PrimTriangleList);
        Core::EndRender();
        std::vector<std::uint8_t> pixels;
        EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kSize, kSize, pixels));  // draws a held frame
        EXPECT_EQ(Gpu::NearestDraws(), nearest + 1);
        // One draw a batch, or short ones of at most sixteen quads (363 indices a batch).
        if (runs)
            EXPECT_GE(Gpu::DriverDrawCount() - draws, 2u * 4u + 1u);
        else
            EXPECT_EQ(Gpu::DriverDrawCount() - draws, 3u);
        return pixels;
    };
    for (Texture* destination : {static_cast<Texture*>(nullptr), target}) {
        const auto whole = draw(destination, false);
        const auto runs = draw(destination, true);
        ASSERT_EQ(whole.size(), runs.size());
        int differ = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) differ += whole[i] != runs[i];
        EXPECT_EQ(differ, 0) << (destination ? "target" : "window");
    }
    Core::SetTexture(nullptr);
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::EndRender();
    Core::DestroyRenderTarget(target);
}

// Quad runs pay only for rectangles: a long batch of turned quads (particles spinning) is one
// driver draw on the software path, as on the plain one, with the same pixels as without runs;
// a batch of rectangles still goes in short runs.
TEST_F(GpuTest, QuadRunsAreTakenOnlyWhereTheQuadsAreRectangles) {
    Core::SetPartialRedraw(false);  // every draw made at once, counted as it is made
    if (!Gpu::QuadRuns()) GTEST_SKIP() << "quad runs are the software rasteriser's";
    auto quads = [](float turn) {
        std::vector<Core::BatchVertex> v;
        for (int i = 0; i < 200; ++i) {
            const float cx = float(4 + (i * 7) % 56), cy = float(4 + (i * 13) % 56), r = 3.0f;
            const float angle = turn > 0.0f ? turn + 0.1f * float(i % 3) : 0.0f;
            const float c = std::cos(angle), s = std::sin(angle);
            auto at = [&](float x, float y) {
                return Core::BatchVertex{cx + c * x - s * y, cy + s * x + c * y, 0, 0xc0ffd070u, 0, 0};
            };
            for (const auto& p : {at(-r, -r), at(r, -r), at(r, r), at(-r, -r), at(r, r), at(-r, r)}) v.push_back(p);
        }
        return v;
    };
    struct Case {
        const char* name;
        float turn;
        bool runs;  // drawn in short runs
    };
    for (const Case& c : {Case{"turned", 0.5f, false}, Case{"rectangles", 0.0f, true}}) {
        SCOPED_TRACE(c.name);
        const auto v = quads(c.turn);
        std::vector<std::uint8_t> pixels[2];
        for (const bool runs : {false, true}) {
            Gpu::SetQuadRuns(runs);
            const auto draws = Gpu::DriverDrawCount();
            ASSERT_TRUE(Core::BeginRender(nullptr));
            Core::ClearRender(0, 0, 0, 255);
            Core::SetTexture(nullptr);
            Core::DrawPrimitives(v.data(), unsigned(v.size()), nullptr, 0, Core::PrimTriangleList);
            Core::EndRender();
            EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kSize, kSize, pixels[runs]));
            if (runs && c.runs)
                EXPECT_GT(Gpu::DriverDrawCount() - draws, 1u);
            else
                EXPECT_EQ(Gpu::DriverDrawCount() - draws, 1u);
        }
        EXPECT_TRUE(pixels[0] == pixels[1]);
    }
    Gpu::SetQuadRuns(true);
}

// Draws that can be made cheaper without changing a pixel are: an opaque texture under opaque
// white vertices is copied with blending off, and a quad whose every pixel samples its texture
// at a texel's centre samples the nearest texel. Each case is drawn over the same background
// with the shortcuts and without them: the pixels are the same, and a case takes a shortcut
// exactly when it may (a wrong nearest sample or a wrong copy would change its pixels).
TEST_F(GpuTest, SamplingShortcutsDrawTheSamePixelsAndOnlyWhereTheyMay) {
    Core::SetPartialRedraw(false);  // every draw made at once, counted as it is made
    constexpr int kTexels = 16;
    // Texels that all differ, opaque, or with one see-through texel.
    auto picture = [](bool holed) {
        std::vector<std::uint8_t> rgba(kTexels * kTexels * 4);
        for (int i = 0; i < kTexels * kTexels; ++i) {
            const int x = i % kTexels, y = i / kTexels;
            const std::uint8_t v[4] = {std::uint8_t(x * 15 + 7), std::uint8_t(y * 13 + 40),
                                       std::uint8_t((x * 7 + y * 29) & 255), std::uint8_t(holed && i == 37 ? 0 : 255)};
            std::copy(v, v + 4, rgba.begin() + i * 4);
        }
        std::vector<std::uint8_t> png;
        stbi_write_png_to_func(
            [](void* out, void* data, int size) {
                auto* bytes = static_cast<std::uint8_t*>(data);
                static_cast<std::vector<std::uint8_t>*>(out)->insert(
                    static_cast<std::vector<std::uint8_t>*>(out)->end(), bytes, bytes + size);
            },
            &png, kTexels, kTexels, 4, rgba.data(), kTexels * 4);
        return Core::CreateTextureFromImage(png.data(), int(png.size()));
    };
    Texture* opaque = picture(false);
    Texture* holed = picture(true);
    ASSERT_TRUE(opaque && holed);
    constexpr std::uint32_t kWhite = 0xffffffffu;
    const float column = 5.5f / kTexels;  // a texel column's centre
    struct Case {
        const char* name;
        Texture* texture;
        float x0, y0, x1, y1, u0, v0, u1, v1;
        std::uint32_t argb;
        int mode;
        bool copied, nearest;
    };
    const Case cases[] = {
        {"one texel a pixel", opaque, 8, 8, 24, 24, 0, 0, 1, 1, kWhite, Core::BlendAlpha, true, true},
        {"mirrored", opaque, 30, 8, 46, 24, 1, 1, 0, 0, kWhite, Core::BlendAlpha, true, true},
        {"copied", opaque, 8, 30, 24, 46, 0, 0, 1, 1, kWhite, Core::BlendCopy, true, true},
        {"a column held at its centre", opaque, 8, 8, 50, 24, column, 0, column, 1, kWhite, Core::BlendAlpha, true,
         true},
        {"half a pixel off", opaque, 8.5f, 8, 24.5f, 24, 0, 0, 1, 1, kWhite, Core::BlendAlpha, true, false},
        {"scaled", opaque, 8, 8, 40, 40, 0, 0, 1, 1, kWhite, Core::BlendAlpha, true, false},
        {"a column stretched edge to edge", opaque, 8, 8, 50, 24, 5.0f / kTexels, 0, 6.0f / kTexels, 1, kWhite,
         Core::BlendAlpha, true, false},
        {"a see-through texel", holed, 8, 8, 24, 24, 0, 0, 1, 1, kWhite, Core::BlendAlpha, false, true},
        {"coloured", opaque, 8, 8, 24, 24, 0, 0, 1, 1, 0xff80ff40u, Core::BlendAlpha, false, true},
        {"white, not opaque", opaque, 8, 8, 24, 24, 0, 0, 1, 1, 0x80ffffffu, Core::BlendAlpha, false, true},
        {"colour added", opaque, 8, 8, 24, 24, 0, 0, 1, 1, kWhite, Core::BlendAddColor, false, true},
    };
    for (const Case& c : cases) {
        const float x[4] = {c.x0, c.x1, c.x1, c.x0}, y[4] = {c.y0, c.y0, c.y1, c.y1};
        const float u[4] = {c.u0, c.u1, c.u1, c.u0}, v[4] = {c.v0, c.v0, c.v1, c.v1};
        std::vector<Core::BatchVertex> quad;
        for (int k : {0, 1, 2, 0, 2, 3}) quad.push_back({x[k], y[k], 0, c.argb, u[k], v[k]});
        std::vector<std::uint8_t> pixels[2];
        for (bool shortcuts : {true, false}) {
            Gpu::SetSamplingShortcuts(shortcuts);
            const auto copied = Gpu::CopiedDraws(), nearest = Gpu::NearestDraws();
            ASSERT_TRUE(Core::BeginRender(nullptr));
            Core::SetBlendMode(Core::BlendAlpha);
            Core::ClearRender(90, 60, 30, 255);
            Core::SetTexture(c.texture);
            Core::SetBlendMode(c.mode);
            Core::DrawPrimitives(quad.data(), unsigned(quad.size()), nullptr, 0, Core::PrimTriangleList);
            Core::EndRender();
            ASSERT_TRUE(Core::ReadRenderPixels(0, 0, kSize, kSize, pixels[shortcuts ? 0 : 1]));
            if (shortcuts) {
                EXPECT_EQ(Gpu::CopiedDraws() > copied, c.copied) << c.name;
                EXPECT_EQ(Gpu::NearestDraws() > nearest, c.nearest) << c.name;
            } else {
                EXPECT_EQ(Gpu::CopiedDraws(), copied) << c.name;
                EXPECT_EQ(Gpu::NearestDraws(), nearest) << c.name;
            }
        }
        EXPECT_TRUE(pixels[0] == pixels[1]) << c.name << ": the shortcut changed the pixels";
        Core::SetTexture(nullptr);
    }
    Gpu::SetSamplingShortcuts(true);
}

// A render target is found opaque only when every pixel of it is: then its draws in blend
// mode 1 or 4 are written with blending off (the same pixels as blended), and it covers what
// lies below on the window; one pixel of less alpha and it is not. Drawn into again, it is
// no longer taken as opaque.
TEST_F(GpuTest, ARenderTargetFoundOpaqueIsWrittenWithBlendingOff) {
    Core::SetPartialRedraw(false);  // every draw made at once, counted as it is made
    Texture* target = Core::CreateRenderTarget(16, 16);
    ASSERT_NE(target, nullptr);
    struct Case {
        const char* name;
        std::uint32_t corner;  // ARGB of the target's pixel (3, 5); the rest opaque
        bool opaque;
    };
    const Case cases[] = {
        {"all opaque", 0xff204080u, true},
        {"a pixel half see-through", 0x80204080u, false},
        {"a pixel of the least alpha", 0x01204080u, false},
    };
    constexpr std::uint32_t kWhite = 0xffffffffu;
    for (const Case& c : cases) {
        ASSERT_TRUE(Core::BeginRender(target));
        Core::SetProjectionTransform(glm::ortho(0.0f, 16.0f, 16.0f, 0.0f, -100.0f, 100.0f) *
                                     glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f)));
        Core::ClearRender(30, 60, 90, 255);
        Core::SetBlendMode(Core::BlendCopy);
        DrawQuad(3, 5, 4, 6, c.corner);
        Core::SetBlendMode(Core::BlendAlpha);
        Core::EndRender();
        EXPECT_EQ(Core::FindRenderTargetOpaque(target), c.opaque) << c.name;
        // The target texel for pixel on the window, over another colour, in blend mode 1.
        const auto copied = Gpu::CopiedDraws();
        ASSERT_TRUE(Core::BeginRender(nullptr));
        UsePixelProjection();
        Core::ClearRender(200, 10, 10, 255);
        Core::SetTexture(target);
        std::vector<Core::BatchVertex> quad;
        const float x[4] = {8, 24, 24, 8}, y[4] = {8, 8, 24, 24}, u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
        for (int k : {0, 1, 2, 0, 2, 3}) quad.push_back({x[k], y[k], 0, kWhite, u[k], v[k]});
        Core::DrawPrimitives(quad.data(), unsigned(quad.size()), nullptr, 0, Core::PrimTriangleList);
        Core::SetTexture(nullptr);
        Core::EndRender();
        EXPECT_EQ(Gpu::CopiedDraws() > copied, c.opaque) << c.name;
        // Blended or copied, each pixel is its texel over the window's colour.
        const auto inside = Pixel(8 + 7, 8 + 2), corner = Pixel(8 + 3, 8 + 5);
        EXPECT_EQ(int(inside[0]), 30) << c.name;
        EXPECT_EQ(int(inside[1]), 60) << c.name;
        EXPECT_EQ(int(inside[2]), 90) << c.name;
        const int alpha = int(c.corner >> 24), red = int((c.corner >> 16) & 255);
        EXPECT_NEAR(int(corner[0]), (red * alpha + 200 * (255 - alpha)) / 255, 2) << c.name;
    }
    // Cleared opaque it is found opaque; cleared or drawn into again (even opaque), it is not
    // taken as opaque until it is looked at again.
    for (bool clear : {true, false}) {
        ASSERT_TRUE(Core::BeginRender(target));
        Core::ClearRender(30, 60, 90, 255);
        Core::EndRender();
        ASSERT_TRUE(Core::FindRenderTargetOpaque(target));
        ASSERT_TRUE(Core::BeginRender(target));
        if (clear)
            Core::ClearRender(30, 60, 90, 255);
        else
            DrawQuad(0, 0, 4, 4, 0xff000000u);
        Core::EndRender();
        EXPECT_FALSE(target->gpu->opaque) << (clear ? "cleared" : "drawn into");
    }
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::EndRender();
    Core::DestroyRenderTarget(target);
}

// Batches are appended behind each other in the device's buffers, which are orphaned only
// when a batch no longer fits; every batch still lands on its own pixels.
TEST_F(GpuTest, BatchesAreAppendedAndTheBuffersOrphanedOnlyWhenFull) {
    const std::uint32_t colours[] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu};
    // Every batch reaches the device as it is flushed.
    Core::SetPartialRedraw(false);
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::ClearRender(0, 0, 0, 255);
    Core::FlushBatch();
    const unsigned orphans = Gpu::BufferOrphanCount();
    // Four batches of 1198 vertices (degenerate padding and one quad, stored as its four
    // corners), split by blend changes: three fit behind each other, the fourth starts the
    // vertex buffer over (their 4800 indices still fit).
    for (int i = 0; i < 4; ++i) {
        Core::SetBlendMode(i % 2 ? Core::BlendCopy : Core::BlendAlpha);
        std::vector<Core::BatchVertex> batch = Distinct(1194, 0);
        const float x = float(i % 2) * 32, y = float(i / 2) * 32;
        const auto quad = Quad(x, y, x + 32, y + 32, colours[i]);
        batch.insert(batch.end(), quad.begin(), quad.end());
        Core::DrawPrimitives(batch.data(), unsigned(batch.size()), nullptr, 0, Core::PrimTriangleList);
        Core::FlushBatch();
        EXPECT_EQ(Gpu::BufferOrphanCount() - orphans, i < 3 ? 0u : 1u) << "batch " << i;
    }
    Core::EndRender();
    EXPECT_EQ(Pixel(16, 16), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(48, 16), (std::vector<std::uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(16, 48), (std::vector<std::uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(Pixel(48, 48), (std::vector<std::uint8_t>{255, 255, 255, 255}));
}

// A texture written while quads that show it are still batched: those quads show the old
// pixels, as when every quad was drawn on its own.
TEST_F(GpuTest, WritingTheBoundTextureDrawsWhatWasBatchedFirst) {
    const std::uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
    for (const bool throughLock : {false, true}) {
        Texture* texture = Core::CreateTexture(1, 1);
        ASSERT_NE(texture, nullptr);
        Core::UploadTexturePixels(texture, 0, 0, 1, 1, red);
        ASSERT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(0, 0, 0, 255);
        Core::SetTexture(texture);
        DrawQuad(0, 0, 32, 64, 0xffffffffu);
        if (throughLock) {
            Core::LockTexture(texture, false);
            ASSERT_NE(texture->lockBits, nullptr);
            texture->lockBits[0] = 0;  // B, G, R, A
            texture->lockBits[1] = 255;
            texture->lockBits[2] = 0;
            Core::UnlockTexture(texture);
        } else {
            Core::UploadTexturePixels(texture, 0, 0, 1, 1, green);
        }
        DrawQuad(32, 0, 64, 64, 0xffffffffu);
        Core::EndRender();
        EXPECT_EQ(Pixel(16, 32), (std::vector<std::uint8_t>{255, 0, 0, 255})) << throughLock;
        EXPECT_EQ(Pixel(48, 32), (std::vector<std::uint8_t>{0, 255, 0, 255})) << throughLock;
        Core::SetTexture(nullptr);
        Core::DestroyTexture(texture);
    }
}

TEST_F(GpuTest, SceneRulesAndTheirMessages) {
    const auto v = Zeros(3);
    testing::internal::CaptureStdout();
    Core::DrawPrimitives(v.data(), 3, nullptr, 0, Core::PrimTriangleList);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Start before rendering\n");
    EXPECT_EQ(Core::GetBatchedVertexCount(), 0u);

    ASSERT_TRUE(Core::BeginRender(nullptr));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Core::BeginRender(nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Already rendering\n");
    // The first scene stays open.
    testing::internal::CaptureStdout();
    Core::DrawPrimitives(v.data(), 3, nullptr, 0, Core::PrimTriangleList);
    Core::DrawPrimitives(v.data(), 3, nullptr, 0, Core::PrimIndexedTriangleList);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed processing indexed vertices\n");
    EXPECT_EQ(Core::GetBatchedVertexCount(), 3u);  // refused: only the first call is batched
    Core::EndRender();

    // A texture that is not a render target is refused as a target.
    Texture* texture = Core::CreateTexture(4, 4);
    EXPECT_FALSE(Core::BeginRender(texture));
}

TEST_F(GpuTest, PresentInsideASceneDoesNothing) {
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::ClearRender(0, 0, 255, 255);
    Core::EndRender();
    Core::PresentFrame();
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::ClearRender(255, 0, 0, 255);
    Core::PresentFrame();  // still in the scene: no swap, the frame stays as drawn
    EXPECT_EQ(Pixel(5, 5), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    Core::EndRender();
}

TEST(RenderDeviceInit, ZeroSizeFailsBeforeAnyWindow) {
    for (auto [w, h] : {std::pair{0, 768}, std::pair{1366, 0}}) {
        Core::RenderDeviceParams params;
        params.title = "test";
        params.width = w;
        params.height = h;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Core::InitRenderDevice(params));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Invalid size\n");
        EXPECT_EQ(Core::GetRenderWindow(), nullptr);
        Core::ShutdownRenderDevice();
    }
}

TEST(RenderDeviceInit, WideScreenMeansARatioAbove1Point4) {
    struct Case {
        int w, h;
        bool wide;
    };
    for (const Case c : {Case{1366, 768, true}, Case{1024, 768, false}, Case{1400, 1000, false}}) {
        Core::RenderDeviceParams params;
        params.title = "test";
        params.width = c.w;
        params.height = c.h;
        params.vsync = false;
        ASSERT_TRUE(Core::InitRenderDevice(params));
        EXPECT_EQ(Core::IsWideScreen(), c.wide) << c.w << "x" << c.h;
        Core::ShutdownRenderDevice();
    }
}

// A sprite on whole pixels covers exactly those pixels.
TEST_F(GpuTest, WholePixelQuadLandsOnWholePixels) {
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::ClearRender(0, 0, 0, 255);
    DrawQuad(10, 10, 20, 20, 0xffffffffu);
    Core::EndRender();
    std::vector<std::uint8_t> row;
    ASSERT_TRUE(Core::ReadRenderPixels(0, 15, kSize, 1, row));
    for (int x = 0; x < kSize; ++x) EXPECT_EQ(row[x * 4], (x >= 10 && x < 20) ? 255 : 0) << "x " << x;
    std::vector<std::uint8_t> column;
    ASSERT_TRUE(Core::ReadRenderPixels(15, 0, 1, kSize, column));
    for (int y = 0; y < kSize; ++y) EXPECT_EQ(column[y * 4], (y >= 10 && y < 20) ? 255 : 0) << "y " << y;
}

// Each blend mode: a texel (64, 128, 32, 128) with diffuse colour (128, 255, 64, 255)
// drawn over (100, 150, 200, 64).
TEST_F(GpuTest, BlendModesGiveTheTablesPixels) {
    const float dst[4] = {100, 150, 200, 64};
    const float tex[4] = {64, 128, 32, 128};
    const float dif[4] = {128, 255, 64, 255};
    float mod[4], add[4];
    for (int i = 0; i < 4; ++i) {
        mod[i] = tex[i] * dif[i] / 255.0f;
        add[i] = std::min(tex[i] + dif[i], 255.0f);
    }
    add[3] = mod[3];  // the alpha operation stays modulate
    const float sa = mod[3] / 255.0f;
    struct Case {
        int mode;
        float expect[4];
    };
    const Case cases[] = {
        // 0: colour = texture + diffuse; source alpha / inverse; alpha one / inverse.
        {0,
         {add[0] * sa + dst[0] * (1 - sa), add[1] * sa + dst[1] * (1 - sa), add[2] * sa + dst[2] * (1 - sa),
          mod[3] + dst[3] * (1 - sa)}},
        {1,
         {mod[0] * sa + dst[0] * (1 - sa), mod[1] * sa + dst[1] * (1 - sa), mod[2] * sa + dst[2] * (1 - sa),
          mod[3] + dst[3] * (1 - sa)}},
        // 2: destination colour / zero; alpha one / one.
        {2, {mod[0] * dst[0] / 255, mod[1] * dst[1] / 255, mod[2] * dst[2] / 255, mod[3] + dst[3]}},
        // 3: source alpha / one for colour and alpha alike.
        {3, {mod[0] * sa + dst[0], mod[1] * sa + dst[1], mod[2] * sa + dst[2], mod[3] * sa + dst[3]}},
        // 4: copy.
        {4, {mod[0], mod[1], mod[2], mod[3]}},
    };
    Texture* texture = Core::CreateTexture(2, 2);
    ASSERT_NE(texture, nullptr);
    const std::uint8_t texel[4] = {64, 128, 32, 128};
    std::uint8_t pixels[16];
    for (int i = 0; i < 16; ++i) pixels[i] = texel[i % 4];
    Core::UploadTexturePixels(texture, 0, 0, 2, 2, pixels);
    const std::uint32_t diffuse = 0xff80ff40u;  // A 255, R 128, G 255, B 64
    // The window's frame has no alpha channel; a render target has one.
    Texture* target = Core::CreateRenderTarget(kSize, kSize);
    ASSERT_NE(target, nullptr);
    for (Texture* destination : {static_cast<Texture*>(nullptr), target}) {
        const int channels = destination ? 4 : 3;
        for (const Case& c : cases) {
            ASSERT_TRUE(Core::BeginRender(destination));
            UsePixelProjection();
            Core::SetBlendMode(Core::BlendAlpha);
            Core::ClearRender(100, 150, 200, 64);
            Core::SetTexture(texture);
            Core::SetBlendMode(c.mode);
            DrawQuad(0, 0, kSize, kSize, diffuse);
            Core::EndRender();
            const auto p = Pixel(32, 32);
            for (int i = 0; i < channels; ++i)
                EXPECT_NEAR(p[i], std::min(c.expect[i], 255.0f), 2.0)
                    << (destination ? "target" : "window") << " mode " << c.mode << " channel " << i;
            Core::SetTexture(nullptr);
        }
    }
}

// A batch whose every vertex is opaque white is drawn by a program that passes no colour,
// any other by the colour program. Quads drawn in turn by the two keep their places (the
// view changes between some of them, not between others), colour operations and colours on
// the window and on a render target; white that is not opaque is drawn with its alpha.
TEST_F(GpuTest, WhiteAndColouredBatchesDrawInTurnWithTheirOwnStates) {
    const float dst[4] = {100, 150, 200, 64};
    const float tex[4] = {64, 128, 32, 200};
    struct Case {
        std::uint32_t argb;
        int mode;
        float view;  // the view's shift to the right
    };
    const Case cases[] = {{0xffffffffu, 1, 0},  {0xff808040u, 1, 0},  {0xffffffffu, 0, 20},
                          {0xff808040u, 0, 20}, {0x80ffffffu, 1, 20}, {0xffffffffu, 1, 0}};
    Texture* texture = Core::CreateTexture(2, 2);
    ASSERT_NE(texture, nullptr);
    std::uint8_t pixels[16];
    for (int i = 0; i < 16; ++i) pixels[i] = std::uint8_t(tex[i % 4]);
    Core::UploadTexturePixels(texture, 0, 0, 2, 2, pixels);
    Texture* target = Core::CreateRenderTarget(kSize, kSize);
    ASSERT_NE(target, nullptr);
    constexpr float kWidth = 10.0f;  // case i covers x from 10 i to 10 i + 10
    for (Texture* destination : {static_cast<Texture*>(nullptr), target}) {
        ASSERT_TRUE(Core::BeginRender(destination));
        UsePixelProjection();
        Core::SetBlendMode(Core::BlendAlpha);
        Core::ClearRender(100, 150, 200, 64);
        Core::SetTexture(texture);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            Core::SetViewTransform(glm::translate(glm::mat4(1.0f), glm::vec3(cases[i].view, 0.0f, 0.0f)));
            Core::SetBlendMode(cases[i].mode);
            const float x = kWidth * float(i) - cases[i].view;
            DrawQuad(x, 0, x + kWidth, kSize, cases[i].argb);
            Core::FlushBatch();  // each case a batch of its own
        }
        Core::EndRender();
        Core::SetViewTransform(glm::mat4(1.0f));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const std::uint32_t c = cases[i].argb;
            const float dif[4] = {float((c >> 16) & 255), float((c >> 8) & 255), float(c & 255), float(c >> 24)};
            const float alpha = tex[3] * dif[3] / 255.0f, sa = alpha / 255.0f;
            float expect[4];
            for (int k = 0; k < 3; ++k) {
                const float source = cases[i].mode == 0 ? std::min(tex[k] + dif[k], 255.0f) : tex[k] * dif[k] / 255.0f;
                expect[k] = source * sa + dst[k] * (1 - sa);
            }
            expect[3] = alpha + dst[3] * (1 - sa);
            const auto p = Pixel(int(kWidth * float(i) + kWidth / 2), 32);
            const int channels = destination ? 4 : 3;  // the window's frame has no alpha channel
            for (int k = 0; k < channels; ++k)
                EXPECT_NEAR(p[k], expect[k], 1.5)
                    << (destination ? "target" : "window") << " case " << i << " channel " << k;
        }
    }
    Core::SetTexture(nullptr);
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::EndRender();
    Core::DestroyRenderTarget(target);
}

TEST_F(GpuTest, FullyTransparentPixelsAreDiscardedEvenWhenCopying) {
    Texture* texture = Core::CreateTexture(1, 1);
    ASSERT_NE(texture, nullptr);
    const std::uint8_t clear[4] = {255, 255, 255, 0};
    Core::UploadTexturePixels(texture, 0, 0, 1, 1, clear);
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::ClearRender(10, 20, 30, 255);
    Core::SetTexture(texture);
    Core::SetBlendMode(Core::BlendCopy);
    DrawQuad(0, 0, kSize, kSize, 0xffffffffu);
    Core::EndRender();
    EXPECT_EQ(Pixel(32, 32), (std::vector<std::uint8_t>{10, 20, 30, 255}));
}

TEST_F(GpuTest, ViewportIsAFractionOfTheWindow) {
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::ClearRender(0, 0, 0, 255);
    Core::SetViewport(0.5f, 0.25f, 0.5f, 0.5f);  // pixels x 32..63, y 16..47
    DrawQuad(0, 0, kSize, kSize, 0xffffffffu);
    Core::EndRender();
    EXPECT_EQ(Pixel(31, 30)[0], 0);
    EXPECT_EQ(Pixel(32, 16)[0], 255);
    EXPECT_EQ(Pixel(63, 47)[0], 255);
    EXPECT_EQ(Pixel(40, 48)[0], 0);
    EXPECT_EQ(Pixel(40, 15)[0], 0);
}

// The window's viewport (a letterbox) survives a pass into a render target, which is drawn
// whole; a new swap chain shows the whole window until the viewport is set again.
TEST_F(GpuTest, TheWindowKeepsItsViewportAcrossARenderTarget) {
    Texture* target = Core::CreateRenderTarget(16, 16);
    ASSERT_NE(target, nullptr);
    Core::SetViewport(0.0f, 0.25f, 1.0f, 0.5f);  // rows 16..47
    ASSERT_TRUE(Core::BeginRender(target));
    Core::ClearRender(0, 0, 0, 255);
    Core::SetProjectionTransform(glm::ortho(0.0f, 16.0f, 16.0f, 0.0f, -100.0f, 100.0f));
    DrawQuad(0, 0, 16, 16, 0xffff0000u);
    Core::EndRender();
    Core::LockTexture(target, true);
    ASSERT_NE(target->lockBits, nullptr);
    EXPECT_EQ((target->lockBits + 15 * target->lockPitch)[15 * 4 + 2], 255) << "the target was not drawn whole";
    Core::UnlockTexture(target);

    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::ClearRender(0, 0, 0, 255);
    UsePixelProjection();
    DrawQuad(0, 0, kSize, kSize, 0xffffffffu);
    Core::EndRender();
    EXPECT_EQ(Pixel(32, 15)[0], 0);
    EXPECT_EQ(Pixel(32, 16)[0], 255);
    EXPECT_EQ(Pixel(32, 47)[0], 255);
    EXPECT_EQ(Pixel(32, 48)[0], 0);

    Core::RecreateSwapChain();
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::ClearRender(0, 0, 0, 255);
    DrawQuad(0, 0, kSize, kSize, 0xffffffffu);
    Core::EndRender();
    EXPECT_EQ(Pixel(32, 0)[0], 255);
    EXPECT_EQ(Pixel(32, 63)[0], 255);
    Core::DestroyRenderTarget(target);
}

// A scene of another kind drawn in between (RenderInto, the drawing states made ahead for a
// screen with targets) takes up the scene that was open again: on its target, with its
// projection and view, what it had batched drawn, and draws after it land where they would
// have. With no scene open none is left open, and RenderInto binds the last target again.
TEST_F(GpuTest, ASceneInBetweenTakesUpTheOpenSceneAgain) {
    Texture* last = Core::CreateRenderTarget(16, 16);
    Texture* other = Core::CreateRenderTarget(8, 8);
    ASSERT_NE(last, nullptr);
    ASSERT_NE(other, nullptr);
    // What the scene in between sets and draws.
    const auto inner = [] {
        Core::SetProjectionTransform(glm::mat4(2.0f));
        Core::SetViewTransform(glm::mat4(3.0f));
        DrawQuad(0, 0, 4, 4, 0xff0000ffu);
    };
    struct Between {
        const char* name;
        std::function<void()> draw;
        bool bindsLastTarget;
    };
    const Between kinds[] = {
        {"RenderInto", [&] { EXPECT_TRUE(Core::RenderInto(other, inner)); }, true},
        {"MakeDrawingStatesAhead", [&] { Core::MakeDrawingStatesAhead(inner, true); }, false},
    };
    enum class Open { None, Window, Target };
    const glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(8.0f, 0.0f, 0.0f));
    for (const Between& kind : kinds)
        for (const Open open : {Open::None, Open::Window, Open::Target}) {
            SCOPED_TRACE(std::string(kind.name) + (open == Open::None     ? ", no scene open"
                                                   : open == Open::Window ? ", the window's scene open"
                                                                          : ", a target's scene open"));
            // The last target bound, closed; or a scene open with a red quad batched.
            ASSERT_TRUE(Core::BeginRender(last));
            if (open != Open::Target) Core::EndRender();
            if (open == Open::Window) {
                ASSERT_TRUE(Core::BeginRender(nullptr));
                Core::ClearRender(0, 0, 0, 255);
            }
            UsePixelProjection();
            Core::SetViewTransform(view);
            const glm::mat4 projection = Core::GetProjectionTransform();
            if (open != Open::None) {
                Core::SetTexture(nullptr);
                DrawQuad(0, 0, 8, 8, 0xffff0000u);
            }
            kind.draw();
            EXPECT_EQ(Core::IsSceneOpen(), open != Open::None);
            if (open != Open::None || kind.bindsLastTarget) {
                EXPECT_EQ(Core::GetRenderTarget(), open == Open::Window ? nullptr : last);
            }
            EXPECT_TRUE(Core::GetProjectionTransform() == projection);
            EXPECT_TRUE(Core::GetViewTransform() == view);
            if (open == Open::None) continue;
            Core::SetTexture(nullptr);
            DrawQuad(16, 0, 24, 8, 0xff00ff00u);
            Core::EndRender();
            if (open == Open::Window) {
                // Both quads, shifted by the view, on the window.
                EXPECT_EQ(Pixel(12, 4), (std::vector<std::uint8_t>{255, 0, 0, 255}));
                EXPECT_EQ(Pixel(28, 4), (std::vector<std::uint8_t>{0, 255, 0, 255}));
                EXPECT_EQ(Pixel(4, 4), (std::vector<std::uint8_t>{0, 0, 0, 255}));
            }
        }
    Core::SetViewTransform(glm::mat4(1.0f));
    Core::DestroyRenderTarget(other);
    Core::DestroyRenderTarget(last);
}

TEST_F(GpuTest, RenderTargetKeepsRowsFromTheTop) {
    Texture* target = Core::CreateRenderTarget(16, 16);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->renderTarget);
    ASSERT_TRUE(Core::BeginRender(target));
    Core::ClearRender(0, 0, 0, 255);
    Core::SetProjectionTransform(glm::ortho(0.0f, 16.0f, 16.0f, 0.0f, -100.0f, 100.0f) *
                                 glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f)));
    DrawQuad(0, 0, 16, 4, 0xffff0000u);  // the top four rows red
    Core::EndRender();
    Core::LockTexture(target, true);
    ASSERT_NE(target->lockBits, nullptr);
    const std::uint8_t* top = target->lockBits + 3 * target->lockPitch;
    const std::uint8_t* below = target->lockBits + 4 * target->lockPitch;
    EXPECT_EQ(top[2], 255);  // red (B, G, R, A order)
    EXPECT_EQ(below[2], 0);
    Core::UnlockTexture(target);
    // Back to the window.
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::EndRender();
    Core::DestroyRenderTarget(target);
    EXPECT_EQ(target->gpu, nullptr);
}

// A draw whose vertices all lie beyond one edge of the viewport adds nothing to the batch;
// one that reaches into the viewport, or whose vertices lie beyond different edges, is kept.
// The sides are checked after the projection and view transforms, in the current target.
TEST_F(GpuTest, DrawsWhollyOutsideTheViewportAddNoVertices) {
    struct Case {
        const char* name;
        std::vector<Core::BatchVertex> vertices;
        glm::vec2 viewShift;  // view transform: a translation
        bool intoTarget;      // drawn into a 16 by 16 render target (pixel projection)
        unsigned added;       // vertices stored: a quad as its four corners
    };
    auto tri = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) {
        return std::vector<Core::BatchVertex>{
            {a.x, a.y, 0, 0xffffffffu, 0, 0}, {b.x, b.y, 0, 0xffffffffu, 0, 0}, {c.x, c.y, 0, 0xffffffffu, 0, 0}};
    };
    const Case cases[] = {
        {"left", Quad(-20, 10, -4, 20, 0xffffffffu), {0, 0}, false, 0},
        {"right", Quad(68, 10, 90, 20, 0xffffffffu), {0, 0}, false, 0},
        {"above", Quad(10, -30, 20, -4, 0xffffffffu), {0, 0}, false, 0},
        {"below", Quad(10, 68, 20, 80, 0xffffffffu), {0, 0}, false, 0},
        {"far off above and left", Quad(-900, -900, -800, -800, 0xffffffffu), {0, 0}, false, 0},
        {"straddling the left edge", Quad(-10, 10, 5, 20, 0xffffffffu), {0, 0}, false, 4},
        {"straddling the bottom edge", Quad(10, 60, 20, 90, 0xffffffffu), {0, 0}, false, 4},
        {"within the edge's two-pixel margin", Quad(-20, 10, -1.25f, 20, 0xffffffffu), {0, 0}, false, 4},
        {"covering the view with every vertex outside", Quad(-10, -10, 80, 80, 0xffffffffu), {0, 0}, false, 4},
        {"a corner crossed by vertices beyond three edges", tri({-50, -50}, {-50, 200}, {200, -50}), {0, 0}, false, 3},
        {"moved into view by the view transform", Quad(-90, 10, -70, 20, 0xffffffffu), {100, 0}, false, 4},
        {"moved out of view by the view transform", Quad(10, 10, 20, 20, 0xffffffffu), {100, 0}, false, 0},
        {"inside the window but beyond the target", Quad(24, 2, 40, 10, 0xffffffffu), {0, 0}, true, 0},
        {"inside the target", Quad(2, 2, 10, 10, 0xffffffffu), {0, 0}, true, 4},
        {"below the target, its rows stored from the top", Quad(2, 24, 10, 40, 0xffffffffu), {0, 0}, true, 0},
    };
    Texture* target = Core::CreateRenderTarget(16, 16);
    ASSERT_NE(target, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Core::BeginRender(c.intoTarget ? target : nullptr));
        if (c.intoTarget) Core::SetProjectionTransform(glm::ortho(0.0f, 16.0f, 16.0f, 0.0f, -100.0f, 100.0f));
        Core::SetViewTransform(glm::translate(glm::mat4(1.0f), glm::vec3(c.viewShift, 0.0f)));
        const auto before = Core::GetBatchedVertexCount();
        Core::DrawPrimitives(c.vertices.data(), unsigned(c.vertices.size()), nullptr, 0, Core::PrimTriangleList);
        EXPECT_EQ(Core::GetBatchedVertexCount() - before, c.added);
        Core::EndRender();
        Core::SetViewTransform(glm::mat4(1.0f));
        UsePixelProjection();
    }
    // Indexed draws and lines are culled the same way.
    ASSERT_TRUE(Core::BeginRender(nullptr));
    const auto quad = Quad(70, 10, 80, 20, 0xffffffffu);
    const std::uint16_t indices[] = {0, 1, 2, 3, 4, 5};
    Core::DrawPrimitives(quad.data(), 6, indices, 6, Core::PrimIndexedTriangleList);
    Core::DrawPrimitives(quad.data(), 6, nullptr, 0, Core::PrimLineList);
    EXPECT_EQ(Core::GetBatchedVertexCount(), 0u);
    Core::EndRender();
    Core::DestroyRenderTarget(target);
}

// Culling changes no pixel: sprites and lines at every quarter-pixel step from five pixels
// outside to one pixel inside each edge of a 32 by 32 viewport (the window's middle), drawn
// with culling, colour the viewport exactly as the same scene drawn one viewport larger on
// every side, where nothing of it is culled, colours the same pixels.
TEST_F(GpuTest, CulledDrawsChangeNoPixel) {
    std::vector<std::vector<Core::BatchVertex>> sprites;
    std::vector<std::vector<Core::BatchVertex>> lines;
    std::uint32_t colour = 0xff102030u;
    auto next = [&] { return colour = 0xff000000u | ((colour + 0x051321u) & 0xffffffu); };
    for (int step = 0; step <= 24; ++step) {
        const float d = -5.0f + 0.25f * float(step) + 0.0625f;  // how far the sprite reaches in
        const float along = float(step) * 1.25f;
        sprites.push_back(Quad(d - 3.0f, along, d, along + 2.0f, next()));           // left edge
        sprites.push_back(Quad(32.0f - d, along, 35.0f - d, along + 2.0f, next()));  // right
        sprites.push_back(Quad(along, d - 3.0f, along + 2.0f, d, next()));           // top
        sprites.push_back(Quad(along, 32.0f - d, along + 2.0f, 35.0f - d, next()));  // bottom
        lines.push_back({{d - 1.0f, along, 0, next(), 0, 0}, {d - 1.0f, along + 1.0f, 0, colour, 0, 0}});
        lines.push_back({{along, 32.0f - d, 0, next(), 0, 0}, {along + 1.0f, 32.0f - d, 0, colour, 0, 0}});
    }
    // Every vertex outside, beyond three different edges, yet across the top left corner.
    sprites.push_back(
        {{-40, -40, 0, 0xff00ff00u, 0, 0}, {-40, 50, 0, 0xff00ff00u, 0, 0}, {50, -40, 0, 0xff00ff00u, 0, 0}});
    auto drawScene = [&] {
        unsigned added = 0;
        for (const auto& v : sprites) {
            const unsigned before = Core::GetBatchedVertexCount();
            Core::DrawPrimitives(v.data(), unsigned(v.size()), nullptr, 0, Core::PrimTriangleList);
            added += Core::GetBatchedVertexCount() - before;
            Core::FlushBatch();
        }
        for (const auto& v : lines) {
            const unsigned before = Core::GetBatchedVertexCount();
            Core::DrawPrimitives(v.data(), unsigned(v.size()), nullptr, 0, Core::PrimLineList);
            added += Core::GetBatchedVertexCount() - before;
            Core::FlushBatch();
        }
        return added;
    };
    const auto pixelsShift = glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f));
    auto middle = [] {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::ReadRenderPixels(16, 16, 32, 32, rgba));
        return rgba;
    };

    // The viewport is the window's middle: units 0..32 fill it.
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::ClearRender(0, 0, 0, 255);
    Core::SetViewport(0.25f, 0.25f, 0.5f, 0.5f);
    Core::SetProjectionTransform(glm::ortho(0.0f, 32.0f, 32.0f, 0.0f, -100.0f, 100.0f) * pixelsShift);
    const unsigned culledScene = drawScene();
    Core::EndRender();
    const std::vector<std::uint8_t> culled = middle();

    // The whole window: units -16..48, so the same units land on the same pixels.
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::ClearRender(0, 0, 0, 255);
    Core::SetViewport(0.0f, 0.0f, 1.0f, 1.0f);
    Core::SetProjectionTransform(glm::ortho(-16.0f, 48.0f, 48.0f, -16.0f, -100.0f, 100.0f) * pixelsShift);
    const unsigned wholeScene = drawScene();
    Core::EndRender();
    const std::vector<std::uint8_t> whole = middle();

    // Each sprite stored as its four corners.
    EXPECT_EQ(wholeScene, 4u * 25 * 4 + 2u * 25 * 2 + 3);
    // At least the sprites that stay two and a half pixels or more outside are culled.
    EXPECT_LE(culledScene, wholeScene - 4u * 10 * 4);
    EXPECT_EQ(culled, whole);
    // The straddling sprites and the corner triangle are there.
    EXPECT_EQ(Pixel(16, 16), (std::vector<std::uint8_t>{0, 255, 0, 255}));
    EXPECT_NE(Pixel(16, 16 + 30), (std::vector<std::uint8_t>{0, 0, 0, 255}));
    EXPECT_NE(Pixel(47, 16 + 30), (std::vector<std::uint8_t>{0, 0, 0, 255}));
}

// The benchmarks' switch: with the driver's draws skipped the device batches and counts as
// ever but the window's pixels stay as they were, cleared or drawn on or not; switched back,
// frames draw again, also where partial redraw would compare a frame with the skipped one.
TEST_F(GpuTest, WithTheDriversDrawsSkippedTheFrameIsBatchedButNothingDrawn) {
    auto frame = [](std::uint8_t grey, std::uint32_t quad) {
        EXPECT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(grey, grey, grey, 255);
        DrawQuad(8, 8, 24, 24, quad);
        Core::SetBlendMode(Core::BlendAdd);
        DrawQuad(30, 30, 40, 40, quad);
        Core::SetBlendMode(Core::BlendAlpha);
        Core::EndRender();
    };
    const std::vector<std::uint8_t> grey10{10, 10, 10, 255}, grey200{200, 200, 200, 255};
    const std::vector<std::uint8_t> red{255, 0, 0, 255}, green{0, 255, 0, 255};
    for (bool partial : {false, true}) {
        SCOPED_TRACE(partial ? "partial redraw" : "every frame drawn whole");
        Core::SetPartialRedraw(partial);
        frame(10, 0xffff0000u);
        EXPECT_EQ(Pixel(2, 2), grey10);
        const auto before = Core::GetDrawCallCount();
        Gpu::SetDriverDrawsSkipped(true);
        frame(200, 0xff00ff00u);
        EXPECT_EQ(Core::GetDrawCallCount(), before + 2);
        EXPECT_EQ(Pixel(2, 2), grey10);
        EXPECT_EQ(Pixel(16, 16), red);
        Gpu::SetDriverDrawsSkipped(false);
        frame(200, 0xff00ff00u);
        EXPECT_EQ(Pixel(2, 2), grey200);
        EXPECT_EQ(Pixel(16, 16), green);
    }
}

}  // namespace

// With partial redraw (Xvfb's GLX offers it, and the test device does not wait for vsync) a
// frame like the one before shows nothing new, and a frame where one quad moved redraws and
// shows only around it; every pixel is the one a whole redraw gives, also where a textured
// draw's texture changed between two otherwise equal frames.
TEST_F(GpuTest, AFrameRedrawsAndShowsOnlyWhatChanged) {
    Texture* texture = Core::CreateTexture(2, 2);
    ASSERT_NE(texture, nullptr);
    const std::uint8_t blue[16] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    Core::UploadTexturePixels(texture, 0, 0, 2, 2, blue);
    auto frame = [&](float movingX) {
        EXPECT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(10, 20, 30, 255);
        Core::SetTexture(nullptr);
        DrawQuad(0, 0, 64, 20, 0xff808080u);
        Core::SetBlendMode(Core::BlendAdd);  // a batch of its own
        DrawQuad(movingX, 30, movingX + 8, 38, 0xc0ff0000u);
        Core::SetBlendMode(Core::BlendAlpha);
        Core::SetTexture(texture);
        DrawQuad(40, 44, 60, 60, 0xffffffffu);
        Core::SetTexture(nullptr);
        Core::EndRender();
    };
    auto window = [] {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kSize, kSize, rgba));
        return rgba;
    };
    auto wholeRedraw = [&](float movingX) {
        Core::SetPartialRedraw(false);
        frame(movingX);
        std::vector<std::uint8_t> rgba = window();
        Core::SetPartialRedraw(true);
        return rgba;
    };

    // The first frame is swapped, the next one drawn and shown whole.
    auto settle = [&](float movingX) {
        for (int i = 0; i < 2; ++i) {
            frame(movingX);
            Core::PresentFrame();
            EXPECT_EQ(Core::GetLastShownPixels(), kSize * kSize);
        }
    };
    settle(4);
    frame(4);
    Core::PresentFrame();
    EXPECT_EQ(Core::GetLastShownPixels(), 0);
    EXPECT_EQ(window(), wholeRedraw(4));

    settle(4);
    frame(12);
    const std::vector<std::uint8_t> moved = window();
    Core::PresentFrame();
    const long long shown = Core::GetLastShownPixels();
    EXPECT_GT(shown, 16 * 8);
    EXPECT_LT(shown, 32 * 16);  // around the old and the new place, margins included
    EXPECT_EQ(moved, wholeRedraw(12));

    settle(12);
    const std::uint8_t green[16] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    Core::UploadTexturePixels(texture, 0, 0, 2, 2, green);
    frame(12);
    EXPECT_EQ(Pixel(50, 52), (std::vector<std::uint8_t>{0, 255, 0, 255}));
    Core::PresentFrame();
    EXPECT_GT(Core::GetLastShownPixels(), 0);
    EXPECT_LT(Core::GetLastShownPixels(), kSize * kSize);
    EXPECT_EQ(window(), wholeRedraw(12));
}

// A change over a large L-shaped area (a wide band along the top and a narrow column down the
// side, as the sky shows around a backdrop's cliffs) is redrawn and shown as its two parts,
// not as the bounding box of both, which here is the whole window; where the parts of a cross
// overlap, their pixels are drawn twice and still are those of a whole redraw.
class WideGpuTest : public GpuTest {
protected:
    static constexpr int kWide = 512;
    void SetUp() override {
        ASSERT_TRUE(OpenTestDevice(kWide, kWide));
        Core::SetProjectionTransform(glm::ortho(0.0f, float(kWide), float(kWide), 0.0f, -100.0f, 100.0f) *
                                     glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f)));
    }
};

TEST_F(WideGpuTest, AnLShapedChangeIsRedrawnInItsPartsNotItsBoundingBox) {
    struct Shape {
        const char* name;
        float band[4];    // the wide part
        float column[4];  // the narrow one, touching or crossing it
        long long most;   // shown pixels at most: the parts with their margins
    };
    const Shape shapes[] = {
        {"band over a column", {0, 0, 512, 64}, {0, 64, 64, 512}, 512 * 70 + 70 * 452},
        {"a cross", {0, 200, 512, 260}, {220, 0, 280, 512}, 2 * 70 * 512},
    };
    auto frame = [](const Shape& shape, int step) {
        EXPECT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(10, 20, 30, 255);
        Core::SetTexture(nullptr);
        const std::uint32_t grey = 0xff000000u | std::uint32_t(40 + step * 50) * 0x010101u;
        DrawQuad(shape.band[0], shape.band[1], shape.band[2], shape.band[3], grey);
        Core::SetBlendMode(Core::BlendAdd);  // a draw of its own, changing with the band
        DrawQuad(shape.column[0], shape.column[1], shape.column[2], shape.column[3],
                 0x80200000u + std::uint32_t(step) * 0x3000u);
        Core::SetBlendMode(Core::BlendAlpha);
        DrawQuad(300, 300, 400, 400, 0xff00ff00u);  // stands still
        Core::EndRender();
    };
    auto window = [] {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kWide, kWide, rgba));
        return rgba;
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Core::SetPartialRedraw(true);
        for (int i = 0; i < 2; ++i) {  // swapped, then drawn and shown whole
            frame(shape, 0);
            Core::PresentFrame();
        }
        for (int step = 1; step < 3; ++step) {
            frame(shape, step);
            const std::vector<std::uint8_t> parts = window();
            Core::PresentFrame();
            EXPECT_GT(Core::GetLastShownPixels(), 0) << step;
            EXPECT_LE(Core::GetLastShownPixels(), shape.most) << step;
            Core::SetPartialRedraw(false);
            frame(shape, step);
            EXPECT_EQ(parts, window()) << step;
            Core::SetPartialRedraw(true);
            for (int i = 0; i < 2; ++i) {  // the whole redraw swapped: settle again
                frame(shape, step);
                Core::PresentFrame();
            }
        }
    }
}

// The window's buffer at another size than the frame (a size change the device has not heard
// of, as a full screen asked for without a window manager leaves the window): the frame is
// swapped whole, never copied in parts past the buffer, which the X server would refuse with an
// error that ends the program.
TEST_F(GpuTest, AWindowAtAnotherSizeThanTheFrameIsSwappedWhole) {
    SDL_Window* sdlWindow = Core::GetRenderWindow();
    ASSERT_NE(sdlWindow, nullptr);
    auto frame = [&](float movingX) {
        EXPECT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(10, 20, 30, 255);
        Core::SetTexture(nullptr);
        DrawQuad(0, 0, 64, 20, 0xff808080u);
        DrawQuad(movingX, 30, movingX + 8, 38, 0xffff0000u);
        Core::EndRender();
        Core::PresentFrame();
    };
    for (int i = 0; i < 3; ++i) frame(4.0f + float(i));
    ASSERT_LT(Core::GetLastShownPixels(), kSize * kSize);  // shown in parts
    SDL_SetWindowSize(sdlWindow, kSize / 2, kSize / 2);
    SDL_PumpEvents();
    for (int i = 0; i < 4; ++i) {
        frame(40.0f + float(i));
        EXPECT_EQ(Core::GetLastShownPixels(), kSize * kSize) << i;
    }
    SDL_SetWindowSize(sdlWindow, kSize, kSize);
    SDL_PumpEvents();
    for (int i = 0; i < 3; ++i) frame(4.0f + float(i));
    EXPECT_LT(Core::GetLastShownPixels(), kSize * kSize);
}

// Partial redraw compares the frame's draws, culled ones being no draws at all: a sprite that
// comes into view from outside is shown, and one that leaves is taken away, pixel for pixel
// as a whole redraw gives.
TEST_F(GpuTest, ASpriteEnteringOrLeavingTheViewIsRedrawn) {
    auto frame = [&](float x) {
        EXPECT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(0, 0, 0, 255);
        DrawQuad(0, 0, 64, 8, 0xff808080u);
        Core::SetBlendMode(Core::BlendAdd);  // a draw call of its own
        DrawQuad(x, 30, x + 8, 38, 0xffff0000u);
        Core::SetBlendMode(Core::BlendAlpha);
        Core::EndRender();
    };
    auto window = [] {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kSize, kSize, rgba));
        return rgba;
    };
    auto wholeRedraw = [&](float x) {
        Core::SetPartialRedraw(false);
        frame(x);
        std::vector<std::uint8_t> rgba = window();
        Core::SetPartialRedraw(true);
        return rgba;
    };
    const float places[] = {-40, 20, -40};  // outside, in view, outside again
    for (int i = 0; i < 2; ++i) {
        frame(places[0]);
        Core::PresentFrame();
    }
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        frame(places[i]);
        const std::vector<std::uint8_t> shown = window();
        Core::PresentFrame();
        EXPECT_GT(Core::GetLastShownPixels(), 0);
        EXPECT_LT(Core::GetLastShownPixels(), kSize * kSize / 4);
        EXPECT_EQ(shown, wholeRedraw(places[i]));
        for (int settle = 0; settle < 2; ++settle) {  // the whole redraw swapped: settle again
            frame(places[i]);
            Core::PresentFrame();
        }
    }
}

namespace {

// Frames made by `draw(step)` under partial redraw, each checked against the same frame drawn
// whole.
class PartialFrames {
public:
    static constexpr int kWindow = 64;  // the test device's window
    explicit PartialFrames(std::function<void(int)> draw) : m_Draw(std::move(draw)) {}

    static std::vector<std::uint8_t> Window() {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kWindow, kWindow, rgba));
        return rgba;
    }
    // Shows `step` as the frame the window holds: swapped, then drawn and copied whole.
    void Settle(int step) {
        for (int i = 0; i < 2; ++i) {
            Frame(step);
            Core::PresentFrame();
        }
    }
    // Draws and shows `step` after the frame the window holds; the pixels it copied.
    long long Show(int step) {
        Frame(step);
        const std::vector<std::uint8_t> drawn = Window();
        Core::PresentFrame();
        const long long shown = Core::GetLastShownPixels();
        Core::SetPartialRedraw(false);
        Frame(step);
        EXPECT_EQ(drawn, Window()) << "step " << step << " differs from its whole redraw";
        Core::SetPartialRedraw(true);
        Settle(step);
        return shown;
    }

private:
    void Frame(int step) {
        EXPECT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(10, 20, 30, 255);
        m_Draw(step);
        Core::EndRender();
    }
    std::function<void(int)> m_Draw;
};

}  // namespace

// Changes far apart are redrawn and shown as boxes of their own, not as the rectangle
// around both; changes near each other as one box.
TEST_F(GpuTest, ChangesFarApartAreRedrawnApart) {
    // Blend modes alternate so that every quad is a draw of its own.
    PartialFrames frames([](int step) {
        Core::SetTexture(nullptr);
        DrawQuad(0, 0, 64, 64, 0xff404040u);
        const float shift = float(step);
        Core::SetBlendMode(Core::BlendAdd);
        DrawQuad(4 + shift, 4, 10 + shift, 10, 0xffff0000u);  // top left
        Core::SetBlendMode(Core::BlendAlpha);
        DrawQuad(50 - shift, 50, 56 - shift, 56, 0xff00ff00u);  // bottom right
        Core::SetBlendMode(Core::BlendAdd);
        DrawQuad(50 - shift, 4, 56 - shift, 10, 0xff0000ffu);  // top right
        Core::SetBlendMode(Core::BlendAlpha);
    });
    frames.Settle(0);
    // Each quad's box (old and new place, with the rasteriser margins) is about 12 by 10.
    const long long apart = frames.Show(2);
    EXPECT_GT(apart, 3 * 8 * 6);
    EXPECT_LT(apart, 3 * 16 * 14);
    // Two of the three quads 8 pixels apart: one box around them, the third apart.
    PartialFrames near([](int step) {
        Core::SetTexture(nullptr);
        DrawQuad(0, 0, 64, 64, 0xff404040u);
        const float shift = float(step);
        Core::SetBlendMode(Core::BlendAdd);
        DrawQuad(4 + shift, 4, 10 + shift, 10, 0xffff0000u);
        Core::SetBlendMode(Core::BlendAlpha);
        DrawQuad(4 + shift, 18, 10 + shift, 24, 0xff00ff00u);
        Core::SetBlendMode(Core::BlendAdd);
        DrawQuad(50 - shift, 50, 56 - shift, 56, 0xff0000ffu);
        Core::SetBlendMode(Core::BlendAlpha);
    });
    near.Settle(0);
    const long long joined = near.Show(2);
    EXPECT_GT(joined, 12 * 24 + 8 * 6);
    EXPECT_LT(joined, 16 * 28 + 16 * 14);
}

// A draw that comes and goes between frames (a blinking caret) redraws only where it is and
// where the draws that did change are, even with a whole-window draw between them.
TEST_F(GpuTest, ADrawThatComesAndGoesRedrawsOnlyItsOwnPlace) {
    Texture* texture = Core::CreateTexture(2, 2);
    ASSERT_NE(texture, nullptr);
    const std::uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    Core::UploadTexturePixels(texture, 0, 0, 2, 2, white);
    PartialFrames frames([&](int step) {
        Core::SetTexture(nullptr);
        Core::SetBlendMode(Core::BlendAdd);
        DrawQuad(4 + float(step), 4, 10 + float(step), 10, 0xffff0000u);  // moves every step
        Core::SetBlendMode(Core::BlendAlpha);
        DrawQuad(0, 0, 64, 64, 0x80808080u);  // the same whole-window veil every step
        if (step % 2 == 0) {
            Core::SetTexture(texture);
            DrawQuad(50, 40, 54, 56, 0xff00ff00u);  // the caret, every other step
            Core::SetTexture(nullptr);
        }
        Core::SetBlendMode(Core::BlendAdd);  // never joins the veil
        DrawQuad(20, 50, 30, 60, 0xff0000ffu);
        Core::SetBlendMode(Core::BlendAlpha);
    });
    frames.Settle(0);
    for (int step = 1; step <= 3; ++step) {
        const long long shown = frames.Show(step);
        EXPECT_GT(shown, 8 * 6) << "step " << step;
        EXPECT_LT(shown, 12 * 10 + 10 * 20) << "step " << step;
    }
    Core::DestroyTexture(texture);
}

// A change under a later draw that is the same in both frames and paints opaque (a panel of
// a texture whose 1-texel rim is see-through) is neither redrawn nor shown; a see-through
// panel, or the change drawn over the panel, is.
TEST_F(GpuTest, AChangeUnderAnOpaquePanelIsNotRedrawn) {
    Texture* panel = Core::CreateTexture(8, 8);
    ASSERT_NE(panel, nullptr);
    std::vector<std::uint8_t> texels(8 * 8 * 4, 200);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texels[std::size_t(y * 8 + x) * 4 + 3] = (x == 0 || y == 0 || x == 7 || y == 7) ? 0 : 255;
    Core::UploadTexturePixels(panel, 0, 0, 8, 8, texels.data());
    struct Case {
        const char* name;
        std::uint32_t panelColour;
        bool changeOnTop;
        bool shown;
    };
    const Case cases[] = {
        {"opaque panel over the change", 0xffffffffu, false, false},
        {"see-through panel over the change", 0xfeffffffu, false, true},
        {"the change over the opaque panel", 0xffffffffu, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartialFrames frames([&](int step) {
            Core::SetTexture(nullptr);
            DrawQuad(0, 0, 64, 64, 0xff404040u);
            auto change = [&] {
                Core::SetTexture(nullptr);
                Core::SetBlendMode(Core::BlendAdd);
                // Well inside the panel's opaque texels (window 14..50, one texel and a
                // pixel in: 21..43), margins included.
                DrawQuad(24 + float(step), 26, 30 + float(step), 32, 0xffff0000u);
                Core::SetBlendMode(Core::BlendAlpha);
            };
            if (!c.changeOnTop) change();
            Core::SetTexture(panel);
            DrawQuad(8, 8, 56, 56, c.panelColour);
            Core::SetTexture(nullptr);
            if (c.changeOnTop) change();
        });
        frames.Settle(0);
        const long long shown = frames.Show(2);
        if (c.shown) {
            EXPECT_GT(shown, 6 * 6);
        } else {
            EXPECT_EQ(shown, 0);
        }
    }
    Core::DestroyTexture(panel);
}

// In a batch (one draw call) of which one quad moved, or which got a quad more, only the
// places of the quads that differ are redrawn and shown, not the rectangle around the whole
// batch; also in a frame where another draw came (a blinking caret).
TEST_F(GpuTest, OnlyTheQuadsOfABatchThatDifferAreRedrawn) {
    struct Case {
        const char* name;
        bool grows;  // the changing quad comes at step 1 instead of moving
        bool caret;  // a draw of its own comes at step 1
    };
    const Case cases[] = {
        {"one quad moves", false, false},
        {"a quad comes at the batch's end", true, false},
        {"one quad moves while a caret comes", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartialFrames frames([&](int step) {
            Core::SetTexture(nullptr);
            Core::SetBlendMode(Core::BlendAdd);
            // One batch: still quads in three corners, the changing one last, in the fourth.
            DrawQuad(50, 4, 58, 12, 0xffff0000u);
            DrawQuad(4, 50, 12, 58, 0xff00ff00u);
            DrawQuad(50, 50, 58, 58, 0xff808080u);
            if (!c.grows || step > 0) DrawQuad(4 + float(step), 4, 12 + float(step), 12, 0xff0000ffu);
            Core::SetBlendMode(Core::BlendAlpha);
            if (c.caret && step > 0) DrawQuad(36, 30, 38, 40, 0xffffffffu);
        });
        frames.Settle(0);
        const long long shown = frames.Show(1);
        // Around the quad's old and new place (and the caret's), margins included; the
        // batch's rectangle is 58 by 58.
        EXPECT_GT(shown, 8 * 8);
        EXPECT_LT(shown, 16 * 16 + 8 * 16);
    }
}

// A wide panel whose texture has rounded corners (see-through texels inside the see-through
// rim) hides a change near its top edge, as its opaque middle reaches there; so does the same
// panel drawn in one draw call after another quad (a button after its shadow, the parts of a
// framed panel).
TEST_F(GpuTest, ARoundedPanelAlsoAmongOtherQuadsOfItsDrawHidesAChange) {
    constexpr int kWide = 16, kHigh = 8;
    Texture* panel = Core::CreateTexture(kWide, kHigh);
    ASSERT_NE(panel, nullptr);
    std::vector<std::uint8_t> texels(kWide * kHigh * 4, 200);
    for (int y = 0; y < kHigh; ++y) {
        for (int x = 0; x < kWide; ++x) {
            const bool rim = x == 0 || y == 0 || x == kWide - 1 || y == kHigh - 1;
            const bool corner = (x == 1 || x == kWide - 2) && (y == 1 || y == kHigh - 2);
            texels[std::size_t(y * kWide + x) * 4 + 3] = rim || corner ? 0 : 255;
        }
    }
    Core::UploadTexturePixels(panel, 0, 0, kWide, kHigh, texels.data());
    for (bool afterAnotherQuad : {false, true}) {
        SCOPED_TRACE(afterAnotherQuad ? "after another quad in its draw" : "alone in its draw");
        PartialFrames frames([&](int step) {
            Core::SetTexture(nullptr);
            DrawQuad(0, 0, 64, 64, 0xff404040u);
            Core::SetBlendMode(Core::BlendAdd);
            // Texel rows 2 to 5 of the panel lie on window rows 20 to 44; the change lies in
            // the upper half of that, above texel rows 3 and 4.
            DrawQuad(30 + float(step), 26, 34 + float(step), 28, 0xffff0000u);
            Core::SetBlendMode(Core::BlendAlpha);
            Core::SetTexture(panel);
            if (afterAnotherQuad) DrawQuad(2, 2, 6, 6, 0xffffffffu);
            DrawQuad(0, 8, 64, 56, 0xffffffffu);
            Core::SetTexture(nullptr);
        });
        frames.Settle(0);
        EXPECT_EQ(frames.Show(2), 0);
    }
    Core::DestroyTexture(panel);
}

// The occlusion test reads a texture's opaque mask (made when its pixels are stored, kept up
// by uploads) as it reads the alphas of a full copy: a panel whose top row is see-through and
// whose left column is all but opaque (alpha 254) hides a change moving in across its left
// edge at the same steps, whichever of the three answers. Neither panel without a full copy
// makes an alpha plane for it.
TEST_F(GpuTest, AnOpaqueMaskHidesWhatTheFullCopysAlphasHide) {
    constexpr int kSide = 8;
    std::vector<std::uint8_t> rgba(kSide * kSide * 4, 200);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) rgba[std::size_t(y * kSide + x) * 4 + 3] = y == 0 ? 0 : x == 0 ? 254 : 255;
    std::vector<std::uint8_t> png;
    ASSERT_NE(stbi_write_png_to_func(
                  [](void* out, void* data, int size) {
                      auto* bytes = static_cast<std::uint8_t*>(data);
                      static_cast<std::vector<std::uint8_t>*>(out)->insert(
                          static_cast<std::vector<std::uint8_t>*>(out)->end(), bytes, bytes + size);
                  },
                  &png, kSide, kSide, 4, rgba.data(), kSide * 4),
              0);
    Texture* scanned = Core::CreateTextureFromImage(png.data(), int(png.size()));
    Texture* uploaded = Core::CreateTexture(kSide, kSide);
    Texture* full = Core::CreateTexture(kSide, kSide);
    ASSERT_TRUE(scanned && uploaded && full);
    Core::UploadTexturePixels(uploaded, 0, 0, kSide, kSide, rgba.data());
    Core::LockTexture(full, false);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        std::uint8_t* texel = full->lockBits + i;
        texel[0] = rgba[i + 2], texel[1] = rgba[i + 1], texel[2] = rgba[i], texel[3] = rgba[i + 3];
    }
    Core::UnlockTexture(full);
    ASSERT_FALSE(full->gpu->pixels.empty());
    for (Texture* t : {scanned, uploaded}) {
        ASSERT_TRUE(t->gpu->pixels.empty());
        ASSERT_EQ(t->gpu->opaqueMask.size(), std::size_t(kSide * kSide / 8));
    }

    auto sweep = [&](Texture* panel) {
        // The panel's texels are 6 pixels wide from window column 8: its opaque texels start
        // at column 14 (at 8, were the 254 column taken as opaque), its cover a texel and a
        // pixel further in.
        PartialFrames frames([&](int step) {
            Core::SetTexture(nullptr);
            DrawQuad(0, 0, 64, 64, 0xff404040u);
            Core::SetBlendMode(Core::BlendAdd);
            DrawQuad(8 + 3 * float(step), 30, 12 + 3 * float(step), 34, 0xffff0000u);
            Core::SetBlendMode(Core::BlendAlpha);
            Core::SetTexture(panel);
            DrawQuad(8, 8, 56, 56, 0xffffffffu);
            Core::SetTexture(nullptr);
        });
        frames.Settle(0);
        std::vector<long long> shown;
        for (int step = 1; step <= 8; ++step) shown.push_back(frames.Show(step));
        return shown;
    };
    const std::vector<long long> byFullCopy = sweep(full);
    EXPECT_GT(byFullCopy.front(), 0);
    EXPECT_EQ(byFullCopy.back(), 0);
    EXPECT_EQ(sweep(scanned), byFullCopy);
    EXPECT_EQ(sweep(uploaded), byFullCopy);
    EXPECT_TRUE(scanned->gpu->alpha.empty());
    EXPECT_TRUE(uploaded->gpu->alpha.empty());
    for (Texture* t : {scanned, uploaded, full}) Core::DestroyTexture(t);
}

// A panel whose rim and middle cross are opaque but whose four fields are see-through (a
// puzzle's grid) hides nothing in its fields: a change below a field is redrawn, and a change
// over one (a pointer) is redrawn over what lies below the panel, not from the panel on, which
// would blend the field over the kept frame once more. Every frame is its whole redraw.
TEST_F(GpuTest, AGridWithOpaqueLinesAndSeeThroughFieldsHidesNothingInItsFields) {
    constexpr int kSide = 16;
    Texture* grid = Core::CreateTexture(kSide, kSide);
    ASSERT_NE(grid, nullptr);
    std::vector<std::uint8_t> texels(kSide * kSide * 4, 200);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool line = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1 || x == kSide / 2 || y == kSide / 2;
            texels[std::size_t(y * kSide + x) * 4 + 3] = line ? 255 : 96;
        }
    }
    Core::UploadTexturePixels(grid, 0, 0, kSide, kSide, texels.data());
    for (bool changeOnTop : {false, true}) {
        SCOPED_TRACE(changeOnTop ? "a change over a field" : "a change below a field");
        PartialFrames frames([&](int step) {
            Core::SetTexture(nullptr);
            DrawQuad(0, 0, 64, 64, 0xff404040u);
            // The grid's texels are 3 pixels wide from window column 8; its upper left field
            // spans window 11 to 32.
            auto change = [&] {
                Core::SetTexture(nullptr);
                Core::SetBlendMode(Core::BlendAdd);
                DrawQuad(14 + float(step), 16, 20 + float(step), 22, 0xffff0000u);
                Core::SetBlendMode(Core::BlendAlpha);
            };
            if (!changeOnTop) change();
            Core::SetTexture(grid);
            DrawQuad(8, 8, 56, 56, 0xffffffffu);
            Core::SetTexture(nullptr);
            if (changeOnTop) change();
        });
        frames.Settle(0);
        EXPECT_GT(frames.Show(3), 6 * 6);
    }
    Core::DestroyTexture(grid);
}

// ---- a picture kept in a render target, put on the window texel for pixel ----------------

namespace {

// A picture drawn into a render target that keeps its frames: a grid of sprites scaled from
// a small sheet and read with linear filtering (some translucent), one sprite that moves,
// and an additive glow reaching past the grid. The target goes on the window in
// BlendPremultiplied at a whole-pixel corner that scrolls, over a backdrop and under a panel.
class KeptPicture : public GpuTest {
protected:
    static constexpr int kW = 160, kH = 120;    // the window
    static constexpr int kTW = 224, kTH = 184;  // the picture: 32 more pixels each way
    static constexpr int kPanel = 16;           // rows of the panel along the window's top
    static constexpr std::uint8_t kBackdrop[3] = {0x40, 0x60, 0x80};

    void SetUp() override {
        ASSERT_TRUE(OpenTestDevice(kW, kH));
        m_Sheet = MakeVariedSheet();
        ASSERT_NE(m_Sheet, nullptr);
        m_Picture = Core::CreateRenderTarget(kTW, kTH);
        ASSERT_NE(m_Picture, nullptr);
        m_Picture->filter = 0;
        Core::KeepRenderTargetFrames(m_Picture);
    }

    static glm::mat4 PixelsOf(int w, int h) {
        return glm::ortho(0.0f, float(w), float(h), 0.0f, -100.0f, 100.0f) *
               glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f));
    }
    static void Draw(const std::vector<Core::BatchVertex>& v) {
        Core::DrawPrimitives(v.data(), unsigned(v.size()), nullptr, 0, Core::PrimTriangleList);
    }
    // The sprites, placed off whole pixels and scaled by 0.71.
    void DrawSprites(int moving) {
        Core::SetTexture(m_Sheet);
        Core::SetBlendMode(Core::BlendAlpha);
        std::vector<Core::BatchVertex> v;
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 17; ++x) {
                const float x0 = 3.3f + float(x) * 12.07f, y0 = 2.6f + float(y) * 12.07f;
                const auto q = Quad(x0, y0, x0 + 11.36f, y0 + 11.36f, (x + y) % 3 ? 0xffffffffu : 0x90ffffffu);
                v.insert(v.end(), q.begin(), q.end());
            }
        }
        Draw(v);
        Draw(Quad(40.4f + 3.3f * float(moving), 60.2f, 62.7f + 3.3f * float(moving), 82.5f, 0xc0ffc0a0u));
        Core::SetTexture(nullptr);
        Core::SetBlendMode(Core::BlendAdd);
        Draw(Quad(180.3f, 20.6f, 221.9f, 50.2f, 0x80ff8040u));
        Core::SetBlendMode(Core::BlendAlpha);
    }
    void Backdrop() {
        Core::SetTexture(nullptr);
        Core::SetBlendMode(Core::BlendAlpha);
        Draw(Quad(0, 0, kW, kH, 0xff000000u | kBackdrop[0] << 16 | kBackdrop[1] << 8 | kBackdrop[2]));
    }
    void Panel() {
        Core::SetTexture(nullptr);
        Core::SetBlendMode(Core::BlendAlpha);
        Draw(Quad(0, 0, kW, kPanel, 0xa0c0c0c0u));
    }
    // One frame: the picture drawn (only where it changed), then put on the window at
    // `corner`; shown.
    void Frame(int moving, glm::ivec2 corner) {
        ASSERT_TRUE(Core::BeginRender(m_Picture));
        Core::SetProjectionTransform(PixelsOf(kTW, kTH));
        Core::SetViewTransform(glm::mat4(1.0f));
        Core::ClearRender(0, 0, 0, 0);
        DrawSprites(moving);
        Core::EndRender();
        ASSERT_TRUE(Core::BeginRender(nullptr));
        Core::SetProjectionTransform(PixelsOf(kW, kH));
        Core::ClearRender(10, 20, 30, 255);
        Backdrop();
        Core::SetTexture(m_Picture);
        Core::SetBlendMode(Core::BlendPremultiplied);
        Draw(Quad(float(corner.x), float(corner.y), float(corner.x + kTW), float(corner.y + kTH), 0xffffffffu));
        Panel();
        Core::EndRender();
        Core::PresentFrame();
    }
    // The same frame with the sprites drawn straight on the window, every draw made at once.
    std::vector<std::uint8_t> DrawnStraight(int moving, glm::ivec2 corner) {
        Core::SetPartialRedraw(false);
        EXPECT_TRUE(Core::BeginRender(nullptr));
        Core::SetProjectionTransform(PixelsOf(kW, kH));
        Core::SetViewTransform(glm::mat4(1.0f));
        Core::ClearRender(10, 20, 30, 255);
        Backdrop();
        Core::SetViewTransform(glm::translate(glm::mat4(1.0f), glm::vec3(float(corner.x), float(corner.y), 0.0f)));
        DrawSprites(moving);
        Core::SetViewTransform(glm::mat4(1.0f));
        Panel();
        Core::EndRender();
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kW, kH, rgba));
        Core::SetPartialRedraw(true);
        return rgba;
    }
    // Checks the last frame against its whole redraws, the window's and the picture's; the
    // window below the panel must show each texel over the backdrop as its premultiplied
    // colour adds to it. The window's pixels.
    std::vector<std::uint8_t> CheckExact(glm::ivec2 corner) {
        std::vector<std::uint8_t> parts, whole, picture, pictureWhole;
        int w = 0, h = 0;
        EXPECT_TRUE(Gpu::RedrawShownFrameWhole(parts, whole, w, h));
        EXPECT_TRUE(parts == whole) << "the window differs from its whole redraw";
        EXPECT_TRUE(Gpu::RedrawTargetFrameWhole(m_Picture->gpu, picture, pictureWhole));
        EXPECT_TRUE(picture == pictureWhole) << "the picture differs from its whole redraw";
        if (parts.size() != std::size_t(kW * kH * 4) || picture.size() != std::size_t(kTW * kTH * 4)) return parts;
        int off = 0;
        for (int y = kPanel; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const std::uint8_t* p = parts.data() + (std::size_t(y) * kW + std::size_t(x)) * 4;
                const std::uint8_t* t =
                    picture.data() + (std::size_t(y - corner.y) * kTW + std::size_t(x - corner.x)) * 4;
                for (int c = 0; c < 3; ++c) {
                    const float expect =
                        std::min(255.0f, float(t[c]) + float(kBackdrop[c]) * (1.0f - float(t[3]) / 255.0f));
                    if (std::fabs(float(p[c]) - expect) > 1.0f) ++off;
                }
            }
        }
        EXPECT_EQ(off, 0) << "window channels that are not their texel over the backdrop";
        return parts;
    }

    Texture* m_Sheet = nullptr;
    Texture* m_Picture = nullptr;
};

}  // namespace

// The picture is drawn whole once; a frame where one sprite moved draws it again only around
// that sprite and shows only that place on the window; scrolled by whole pixels it is not
// drawn again at all. Every frame's window and picture are those of their whole redraws, the
// window shows the picture texel for pixel, and it looks as the sprites drawn straight on the
// window do (within the rounding of the picture's 8-bit premultiplied colours and of texture
// coordinates at another place).
TEST_F(KeptPicture, ScrollsExactlyAndDrawsOnlyWhatChanged) {
    const long long all = (long long)kTW * kTH;
    const glm::ivec2 corner{-32, -32};
    Frame(0, corner);
    EXPECT_EQ(Core::GetLastTargetRedrawnPixels(m_Picture), all);
    Frame(0, corner);
    EXPECT_EQ(Core::GetLastTargetRedrawnPixels(m_Picture), 0);
    Frame(0, corner);
    EXPECT_EQ(Core::GetLastTargetRedrawnPixels(m_Picture), 0);
    EXPECT_EQ(Core::GetLastShownPixels(), 0);
    CheckExact(corner);

    Frame(1, corner);
    EXPECT_GT(Core::GetLastTargetRedrawnPixels(m_Picture), 0);
    EXPECT_LT(Core::GetLastTargetRedrawnPixels(m_Picture), all / 8);
    EXPECT_GT(Core::GetLastShownPixels(), 0);
    EXPECT_LT(Core::GetLastShownPixels(), kW * kH / 8);
    CheckExact(corner);

    struct Step {
        int moving;
        glm::ivec2 corner;
    };
    const Step steps[] = {{1, {-29, -32}}, {1, {-25, -30}}, {2, {-20, -41}}, {2, {-51, -19}}, {3, {-3, -60}}};
    int moving = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message()
                     << "corner " << step.corner.x << ", " << step.corner.y << ", sprite at " << step.moving);
        Frame(step.moving, step.corner);
        const long long redrawn = Core::GetLastTargetRedrawnPixels(m_Picture);
        if (step.moving == moving)
            EXPECT_EQ(redrawn, 0);
        else
            EXPECT_TRUE(redrawn > 0 && redrawn < all / 8) << redrawn;
        moving = step.moving;
        const std::vector<std::uint8_t> shown = CheckExact(step.corner);
        const std::vector<std::uint8_t> straight = DrawnStraight(step.moving, step.corner);
        ASSERT_EQ(shown.size(), straight.size());
        // Texture coordinates round another way here and there at another place in another
        // viewport, and a filter weight then moves a channel by a step or, between two very
        // different texels of the small sheet, by more: a few in a thousand at most.
        std::size_t off = 0;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (i % 4 != 3 && std::abs(int(shown[i]) - int(straight[i])) > 3) ++off;
        EXPECT_LT(off, shown.size() / 250)
            << "channels of the picture on the window unlike the sprites drawn straight on it";
        // The straight frame left the window's frame; the next one is swapped and drawn whole.
        Frame(step.moving, step.corner);
        Frame(step.moving, step.corner);
    }
}
