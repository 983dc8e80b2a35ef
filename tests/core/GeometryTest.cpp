// Geometry without a render device: transform, colours and alpha, hit tests, quads from
// textures and atlas parts, cropping, and mesh animation files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "FaultWatch.h"
#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/MeshAnimation.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"

namespace {

using Core::BatchVertex;
using Core::Geometry;
using Core::HTT;
using Core::Vertex;

// Batch colours are packed as A8R8G8B8, so the shift leaves the alpha byte alone: 0x7FFFFFFF gives
// 127.
uint32_t Alpha(const BatchVertex& v) { return v.color >> 24; }
// Masks alpha away, so a test can check the colour bytes whatever opacity the transform was given.
uint32_t Rgb(const BatchVertex& v) { return v.color & 0x00FFFFFFu; }

// Four vertices forming the square (0,0)-(size,size), uv 0..1, as an indexed quad.
void MakeSquare(Geometry& g, float size) {
    // The corners run around the square, so corner 2 is the far one at (size, size) with uv (1,
    // 1). Tests read that vertex to see scale and offset together. The two triangles below share
    // the diagonal from corner 0 to corner 2.
    g.va() = {{{0, 0}, {0, 0}}, {{size, 0}, {1, 0}}, {{size, size}, {1, 1}}, {{0, size}, {0, 1}}};
    g.ia() = {0, 1, 2, 0, 2, 3};
    g.SetPrimitiveType(Core::PrimIndexedTriangleList);
}

TEST(GeometryTransform, FreshGeometryDefaults) {
    Geometry g;
    glm::vec2 mn, mx;
    // Starts as the opposite of the expected value, so the check further down also proves that
    // GetUvRect writes the flag.
    bool rotated = true;
    g.GetUvRect(mn, mx, rotated);
    EXPECT_EQ(g.GetPrimitiveType(), 3);
    EXPECT_EQ(g.GetBlendMode(), 1);
    EXPECT_EQ(g.GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(mn, glm::vec2(0, 0));
    EXPECT_EQ(mx, glm::vec2(1, 1));
    EXPECT_FALSE(rotated);
    EXPECT_EQ(g.GetHitTestType(), HTT::None);
    EXPECT_TRUE(g.IsDirty());
}

TEST(GeometryTransform, PositionsUvAndColourLayout) {
    Geometry g;
    MakeSquare(g, 10);
    g.SetColor(Core::MakeColor(0x11, 0x22, 0x33, 0x00));  // its alpha byte plays no part
    g.SetUvRect({0.25f, 0.5f}, {0.75f, 1.0f}, false);
    // Scale applies first, then the move: corner (10, 10) becomes (20, 30) and then (120, 80). The
    // unequal scales 2 and 3 would expose swapped axes.
    const glm::mat4 world =
        glm::translate(glm::mat4(1.0f), glm::vec3(100, 50, 0)) * glm::scale(glm::mat4(1.0f), glm::vec3(2, 3, 1));
    g.Transform(world, 1.0f);
    EXPECT_FALSE(g.IsDirty());
    const auto& b = g.GetBatchVertices();
    ASSERT_EQ(b.size(), 4u);
    EXPECT_FLOAT_EQ(b[2].x, 120.0f);
    EXPECT_FLOAT_EQ(b[2].y, 80.0f);
    EXPECT_EQ(b[2].z, 0.0f);
    // The uv rectangle is interpolated by the local uv: corner 1 has (1, 0), so u = 0.25 + 1 * 0.5
    // = 0.75 and v stays at the minimum 0.5.
    EXPECT_FLOAT_EQ(b[1].u, 0.75f);
    EXPECT_FLOAT_EQ(b[1].v, 0.5f);
    EXPECT_FLOAT_EQ(b[3].u, 0.25f);
    EXPECT_FLOAT_EQ(b[3].v, 1.0f);
    // The colour was set with alpha 0x00, yet the batch holds 0xFF: the alpha byte comes from the
    // opacity 1.0 passed to Transform.
    EXPECT_EQ(b[0].color, 0xFF112233u);  // A8R8G8B8
}

// Every batch vertex is the matrix's product with (x, y, 0, 1) bit for bit, whatever the
// mesh: a list quad (its two repeated corners copied), a list that only looks like one, an
// indexed quad and a picture turned in its atlas; the corners a draw stores are the same.
TEST(GeometryTransform, EveryVertexIsTheMatrixProductBitForBit) {
    // The odd factors and the tilted rotation axis make products that round, so a shortcut that
    // computes the same point in another order is likely to differ in the last bits.
    glm::mat4 world = glm::translate(glm::mat4(1.0f), glm::vec3(100.3f, 50.7f, 2.0f));
    world = glm::rotate(world, 0.37f, glm::vec3(0.2f, 0.1f, 1.0f));
    world = glm::scale(world, glm::vec3(0.81f, 1.37f, 1.0f));
    const std::vector<Vertex> quad = {{{0, 0}, {0, 0}}, {{7.3f, 0}, {1, 0}},    {{7.3f, 5.1f}, {1, 1}},
                                      {{0, 0}, {0, 0}}, {{7.3f, 5.1f}, {1, 1}}, {{0, 5.1f}, {0, 1}}};
    // In the quad pattern vertices 3 and 4 repeat vertices 0 and 2. Here only a uv breaks the
    // pattern, so comparing positions alone would wrongly give vertex 4 the uv (1, 1) of vertex 2.
    std::vector<Vertex> lookalike = quad;
    lookalike[4].uv = {0.5f, 1.0f};  // the second triangle's c differs: not the quad pattern
    struct Case {
        std::vector<Vertex> vertices;
        int kind;
        bool rotated;
    };
    const Case cases[] = {{quad, Core::PrimTriangleList, false},
                          {lookalike, Core::PrimTriangleList, false},
                          {{quad[0], quad[1], quad[2], quad[5]}, Core::PrimIndexedTriangleList, false},
                          {quad, Core::PrimTriangleList, true}};
    for (const Case& c : cases) {
        Geometry g;
        g.va() = c.vertices;
        // Only the indexed case gets indices. Its batch still has one entry per vertex (4), not
        // one per index (6), which the size check below relies on.
        if (c.kind == Core::PrimIndexedTriangleList) g.ia() = {0, 1, 2, 0, 2, 3};
        g.SetPrimitiveType(c.kind);
        g.SetUvRect({0.125f, 0.3f}, {0.625f, 0.9f}, c.rotated);
        g.Transform(world, 0.5f);
        const auto& b = g.GetBatchVertices();
        ASSERT_EQ(b.size(), c.vertices.size());
        for (std::size_t i = 0; i < b.size(); ++i) {
            const Vertex& in = c.vertices[i];
            const glm::vec4 p = world * glm::vec4(in.position.x, in.position.y, 0.0f, 1.0f);
            // A picture turned in its atlas reads its local uv swapped: v runs along the
            // rectangle's u and u along its v.
            const float su = c.rotated ? in.uv.y : in.uv.x, sv = c.rotated ? in.uv.x : in.uv.y;
            // The batch z is expected to be 0 although the matrix moves z by 2 and tilts the
            // plane; only x and y come from the product. Opacity 0.5 gives 127.5, cut to 0x7F over
            // the default white. The v span stays written as 0.9f - 0.3f because a rounded 0.6f
            // could differ in its last bit.
            const BatchVertex expect{p.x, p.y, 0.0f, 0x7FFFFFFFu, 0.125f + 0.5f * su, 0.3f + (0.9f - 0.3f) * sv};
            // Compares bytes instead of using a float tolerance, so even -0 and 0 count as
            // different.
            EXPECT_EQ(std::memcmp(&b[i], &expect, sizeof(BatchVertex)), 0) << "vertex " << i << " of kind " << c.kind;
        }
    }
}

TEST(GeometryTransform, QuadColoursPerRunOfFour) {
    Geometry g;
    // Six vertices make one full run of four and a partial run of two, so the second list colour
    // has to apply to an incomplete run as well.
    g.va().resize(6);
    g.SetColor(Core::MakeColor(1, 2, 3));
    g.SetQuadColors({Core::MakeColor(10, 20, 30), Core::MakeColor(40, 50, 60)});
    g.Transform(glm::mat4(1.0f), 1.0f);
    const auto& b = g.GetBatchVertices();
    // Vertex i takes list entry i / 4: vertices 0 to 3 get (10, 20, 30), which is 0x0A141E, and
    // vertices 4 and 5 get (40, 50, 60), which is 0x28323C.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Rgb(b[i]), 0x0A141Eu) << i;
    for (int i = 4; i < 6; ++i) EXPECT_EQ(Rgb(b[i]), 0x28323Cu) << i;

    // With one entry left, vertex 4 belongs to run 1, which the list no longer covers.
    g.SetQuadColors({Core::MakeColor(10, 20, 30)});
    g.Transform(glm::mat4(1.0f), 1.0f);
    EXPECT_EQ(Rgb(g.GetBatchVertices()[3]), 0x0A141Eu);
    EXPECT_EQ(Rgb(g.GetBatchVertices()[4]), 0x010203u);  // past the list: geometry colour

    g.SetColor(Core::MakeColor(7, 8, 9));  // setting the colour empties the list
    EXPECT_TRUE(g.GetQuadColors().empty());
}

TEST(GeometryTransform, OpacityBecomesAlphaByteClamped) {
    struct Case {
        float opacity;
        uint32_t alpha;
    };
    // The byte is opacity * 255 cut, not rounded: 0.25 gives 63.75 and so 63. Values outside 0..1
    // are clamped first. NaN compares false with everything, so a plain pair of comparisons could
    // let it through to the integer conversion; it has to end as 0.
    const Case cases[] = {{0.5f, 127}, {1.0f, 255}, {0.0f, 0}, {0.25f, 63}, {1.5f, 255}, {-0.2f, 0}, {NAN, 0}};
    for (const Case& c : cases) {
        Geometry g;
        MakeSquare(g, 1);
        g.SetColor(Core::MakeColor(9, 8, 7));
        g.Transform(glm::mat4(1.0f), c.opacity);
        EXPECT_EQ(Alpha(g.GetBatchVertices()[0]), c.alpha) << "transform " << c.opacity;

        // Fills the batch with an alpha that no case expects, so the checks below pass only if
        // SetAlpha really rewrites the vertices.
        g.Transform(glm::mat4(1.0f), 0.9f);
        // Transform has just cleared the flag. It is raised again to show that SetAlpha, which
        // patches the batch in place, does not clear it as a transform would.
        g.SetDirty(true);
        g.SetAlpha(c.opacity);
        for (const BatchVertex& v : g.GetBatchVertices()) {
            EXPECT_EQ(Alpha(v), c.alpha) << "SetAlpha " << c.opacity;
            EXPECT_EQ(Rgb(v), 0x090807u);
        }
        EXPECT_TRUE(g.IsDirty());  // SetAlpha leaves the dirty flag alone
    }
}

TEST(GeometryTransform, BoundsWidenAndEmptyLeavesUnchanged) {
    Geometry g;
    // The empty rectangle is inverted, minimum above maximum, so the first real point replaces
    // both ends when the bounds widen.
    Core::BoundsRect r = Core::BoundsRect::Empty();
    g.GetBounds(r);
    EXPECT_GT(r.minX, r.maxX);  // nothing transformed yet

    MakeSquare(g, 10);
    // The square 0..10 moves to x -30..-20 and y 5..15. An x range wholly below zero matters: a
    // rectangle that started from zeros would keep maxX at 0.
    g.Transform(glm::translate(glm::mat4(1.0f), glm::vec3(-30, 5, 0)), 1.0f);
    g.GetBounds(r);
    EXPECT_EQ(r.minX, -30.0f);
    EXPECT_EQ(r.maxX, -20.0f);
    EXPECT_EQ(r.minY, 5.0f);
    EXPECT_EQ(r.maxY, 15.0f);
}

TEST(GeometryTransform, CopyFromTakesMeshKeepsLook) {
    // The slot holds no picture; the test only compares its address, so CopyFrom has to carry over
    // the pointer itself.
    Core::TextureSlot slot;
    Geometry a;
    MakeSquare(a, 4);
    a.set_texture(&slot);
    // The mesh, its indices, the texture and the primitive type are copied, while blend mode,
    // colour and hit test type stay with the target. Type and blend mode are both set away from
    // their defaults here so that a copied value can be told from a kept one.
    a.SetPrimitiveType(Core::PrimTriangleFan);
    a.SetBlendMode(3);

    Geometry b;
    b.SetColor(Core::MakeColor(1, 1, 1));
    b.set_htt(HTT::Geometry);
    b.CopyFrom(a);
    EXPECT_EQ(b.va().size(), 4u);
    EXPECT_EQ(b.ia().size(), 6u);
    EXPECT_EQ(b.texture(), &slot);
    EXPECT_EQ(b.GetPrimitiveType(), Core::PrimTriangleFan);
    EXPECT_EQ(b.GetBlendMode(), 1);
    EXPECT_EQ(b.GetColor(), Core::MakeColor(1, 1, 1));
    EXPECT_EQ(b.GetHitTestType(), HTT::Geometry);
}

TEST(GeometryTransform, CropKeepsPictureScale) {
    Geometry g;
    MakeSquare(g, 100);
    g.SetDirty(false);
    // The arguments are the fractions of width and height to keep. Position and uv shrink by the
    // same factor, 100 to 76 and 1 to 0.76, so the picture is cut off at the edge instead of being
    // squeezed.
    g.Crop(0.76f, 1.0f);
    EXPECT_TRUE(g.IsDirty());
    EXPECT_FLOAT_EQ(g.va()[2].position.x, 76.0f);
    EXPECT_FLOAT_EQ(g.va()[2].uv.x, 0.76f);
    EXPECT_FLOAT_EQ(g.va()[2].position.y, 100.0f);
    EXPECT_FLOAT_EQ(g.va()[2].uv.y, 1.0f);
    // Texels per local unit are unchanged.
    EXPECT_FLOAT_EQ(g.va()[2].uv.x / g.va()[2].position.x, 1.0f / 100.0f);
}

// ---------------------------------------------------------------- hit tests

TEST(GeometryHitTest, ByPrimitiveKind) {
    struct Case {
        int kind;
        std::vector<Vertex> va;
        std::vector<uint16_t> ia;
        glm::vec2 p;
        bool hit;
        const char* what;
    };
    const std::vector<Vertex> square = {{{0, 0}, {0, 0}}, {{10, 0}, {1, 0}}, {{10, 10}, {1, 1}}, {{0, 10}, {0, 1}}};
    // The same square as two separate triangles split along the diagonal from (0, 0) to (10, 10).
    // Point (8, 2) lies in the first, (2, 8) in the second, so a hit at (2, 8) proves that the
    // second one is examined.
    const std::vector<Vertex> list6 = {{{0, 0}, {}}, {{10, 0}, {}},  {{10, 10}, {}},
                                       {{0, 0}, {}}, {{10, 10}, {}}, {{0, 10}, {}}};
    // The misses are as deliberate as the hits. With indices 0, 1, 2 only the upper right half
    // exists, so (2, 8) misses. Index 9 exceeds the four vertices, so its triangle must be skipped
    // without reading a vertex. Point (8, 2) does lie inside the single list triangle, but a list
    // that short is not tested at all.
    const Case cases[] = {
        {3, square, {0, 1, 2, 0, 2, 3}, {5, 5}, true, "indexed inside"},
        {3, square, {0, 1, 2, 0, 2, 3}, {0, 0}, true, "indexed corner (ends included)"},
        {3, square, {0, 1, 2, 0, 2, 3}, {10.5f, 5}, false, "indexed outside"},
        {3, square, {0, 1, 2}, {2, 8}, false, "indexed: only the triangles the indices name"},
        {3, square, {0, 1, 9}, {5, 1}, false, "indexed: index past the vertices is skipped"},
        {2, list6, {}, {2, 8}, true, "list second triangle"},
        {2, {list6.begin(), list6.begin() + 3}, {}, {8, 2}, false, "a single triangle never hits"},
        {4, square, {}, {5, 5}, true, "strip"},
        {5, square, {}, {1, 9}, true, "fan"},
        {0, square, {}, {5, 5}, false, "line list never hits"},
        {1, square, {}, {5, 5}, false, "line strip never hits"},
    };
    for (const Case& c : cases) {
        Geometry g;
        g.va() = c.va;
        g.ia() = c.ia;
        g.SetPrimitiveType(c.kind);
        // A fresh geometry has hit test type None, so each case has to choose the geometric test
        // explicitly.
        g.set_htt(HTT::Geometry);
        EXPECT_EQ(g.HitTest(c.p), c.hit) << c.what;
    }
}

// The texture type depends on the alpha found under the point. Without a texture that alpha reads
// as 0, so even a point in the middle of the square misses.
TEST(GeometryHitTest, TextureTypeWithoutTextureNeverHits) {
    Geometry g;
    MakeSquare(g, 10);
    g.set_htt(HTT::Texture);
    EXPECT_FALSE(g.HitTest({5, 5}));
    EXPECT_EQ(g.GetTextureAlpha(0.5f, 0.5f), 0);
    // The same point hits once the type is GeometryMask, which shows that the earlier miss came
    // from the absent texture and not from the mesh.
    g.set_htt(HTT::GeometryMask);
    EXPECT_TRUE(g.HitTest({5, 5}));
}

// ---------------------------------------------------------------- quads from textures and parts

TEST(GeometryQuads, WholeTextureUsesLevelSize) {
    Texture tex;
    tex.width = 100;
    tex.height = 50;
    // The picture is 100 x 50 but its stored level is 128 x 64. The quad takes its size from the
    // picture and its uv from the ratio, 100 / 128 = 0.78125, so the unused border of the level is
    // not drawn.
    tex.levelWidth = 128;
    tex.levelHeight = 64;
    Core::TextureSlot slot{&tex};
    Geometry g;
    // Set to values the builder has no reason to produce, so that the read further down shows
    // whether it touched the rectangle.
    g.SetUvRect({0.1f, 0.1f}, {0.2f, 0.2f}, true);
    g.SetDirty(false);
    Core::BuildQuadFromTexture(&g, &slot);
    EXPECT_EQ(g.texture(), &slot);
    EXPECT_EQ(g.GetPrimitiveType(), 3);
    EXPECT_TRUE(g.IsDirty());
    ASSERT_EQ(g.va().size(), 4u);
    EXPECT_EQ(g.ia(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(g.va()[2].position, glm::vec2(100, 50));
    EXPECT_FLOAT_EQ(g.va()[2].uv.x, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(g.va()[2].uv.y, 50.0f / 64.0f);
    glm::vec2 mn, mx;
    bool rotated = false;
    g.GetUvRect(mn, mx, rotated);
    EXPECT_TRUE(rotated);  // the UV rectangle is the caller's business

    // A slot can exist without a texture. The builder must then leave the geometry as it was, even
    // without storing the slot.
    Core::TextureSlot empty;
    Geometry untouched;
    Core::BuildQuadFromTexture(&untouched, &empty);
    EXPECT_TRUE(untouched.va().empty());
    EXPECT_EQ(untouched.texture(), nullptr);
}

// Chains texture, slot, atlas and part by pointers between members of one fixture, so they stay
// valid for the whole test. Each test then adjusts only the part or the atlas binding before it
// builds a quad.
class AtlasPartQuad : public ::testing::Test {
protected:
    void SetUp() override {
        tex.width = tex.levelWidth = 512;
        tex.height = tex.levelHeight = 256;
        slot.texture = &tex;
        atlas.texture = &slot;
        atlas.width = 512;
        atlas.height = 256;
        part.atlas = &atlas;
        // The part covers x 64..104 and y 32..52 of the 512 x 256 atlas; the expected coordinates
        // in the tests are these edges divided by the atlas size.
        part.x = 64;
        part.y = 32;
        part.w = 40;
        part.h = 20;
    }
    // The texture coordinate a local uv lands on after the transform.
    glm::vec2 Mapped(Geometry& g, size_t vertex) {
        // The identity matrix and full opacity leave nothing but the uv mapping to observe. Every
        // call transforms again, so the result reflects the geometry's current uv rectangle.
        g.Transform(glm::mat4(1.0f), 1.0f);
        const BatchVertex& b = g.GetBatchVertices()[vertex];
        return {b.u, b.v};
    }
    Texture tex;
    Core::TextureSlot slot;
    Atlas atlas;
    TexturePart part;
};

TEST_F(AtlasPartQuad, TrimmedPartSpansFullSizeAndMapsItsRectangle) {
    // Gives the part a full size of 50 x 26, larger than its stored 40 x 20, with an offset of (3,
    // 5). All four numbers differ from the rectangle, so mixing them up would show.
    part.oX = 3;
    part.oY = 5;
    part.oW = 50;
    part.oH = 26;
    Geometry g;
    // Marker indices: the part builder makes a plain list of six vertices and must not write here,
    // unlike the whole texture builder, which fills in its own six indices.
    g.ia() = {7, 7, 7};
    Core::BuildQuadFromTexturePart(&g, part);
    EXPECT_EQ(g.texture(), &slot);
    EXPECT_EQ(g.GetPrimitiveType(), 2);
    EXPECT_EQ(g.ia(), (std::vector<uint16_t>{7, 7, 7}));  // indices untouched
    ASSERT_EQ(g.va().size(), 6u);
    EXPECT_EQ(g.va()[2].position, glm::vec2(50, 26));  // full size, offsets not applied
    EXPECT_EQ(g.va()[0].position, glm::vec2(0, 0));
    glm::vec2 mn, mx;
    bool rotated = true;
    g.GetUvRect(mn, mx, rotated);
    EXPECT_FALSE(rotated);
    // Exact comparison is fine because both divisors are powers of two: 64 / 512 and 32 / 256 are
    // exactly 0.125, and 104 / 512 and 52 / 256 are exactly 0.203125.
    EXPECT_EQ(Mapped(g, 0), glm::vec2(64.0f / 512, 32.0f / 256));
    EXPECT_EQ(Mapped(g, 2), glm::vec2(104.0f / 512, 52.0f / 256));
    EXPECT_EQ(Mapped(g, 1), glm::vec2(104.0f / 512, 32.0f / 256));
}

TEST_F(AtlasPartQuad, RotatedPartSwapsUAndV) {
    part.rotated = true;
    part.oW = 20;  // full size of a rotated part is the rectangle swapped
    part.oH = 40;
    Geometry g;
    Core::BuildQuadFromTexturePart(&g, part);
    glm::vec2 mn, mx;
    bool rotated = false;
    g.GetUvRect(mn, mx, rotated);
    EXPECT_TRUE(rotated);
    EXPECT_EQ(g.va()[1].uv, glm::vec2(1, 0));
    EXPECT_EQ(g.va()[2].position, glm::vec2(20, 40));
    // Local (1, 0), the quad's top-right corner, shows the part's bottom-right corner;
    // local (0, 0) its top-right corner; local (0, 1) its top-left corner.
    EXPECT_EQ(Mapped(g, 1), glm::vec2(104.0f / 512, 52.0f / 256));
    // Since local v drives u here, u has to run backwards, from 104 at v = 0 down to 64 at v = 1,
    // while local u drives v from 32 to 52. Local (0, 0) therefore lands on (104, 32).
    EXPECT_EQ(Mapped(g, 0), glm::vec2(104.0f / 512, 32.0f / 256));
    // Corner (0, 1) is vertex 5 in the six-vertex list, because vertices 3 and 4 repeat corners 0
    // and 2.
    EXPECT_EQ(Mapped(g, 5), glm::vec2(64.0f / 512, 32.0f / 256));
}

TEST_F(AtlasPartQuad, UnboundAtlasLeavesGeometryAlone) {
    // An atlas whose texture is not bound gives the builder no slot to use, so it has to return
    // before it changes mesh or texture.
    atlas.texture = nullptr;
    Geometry g;
    Core::BuildQuadFromTexturePart(&g, part);
    EXPECT_TRUE(g.va().empty());
    EXPECT_EQ(g.texture(), nullptr);
}

// ---------------------------------------------------------------- mesh animation

std::string MeshPath(const char* name) { return std::string(STONEROW_TEST_DATA) + "/mesh/" + name; }

TEST(MeshTrackLookup, InterpolatesAndClamps) {
    Core::MeshTrack track;
    // A track without keys answers (0, 0) at any time instead of reading a key that is not there.
    EXPECT_EQ(track.PositionAt(0.3f), glm::vec2(0, 0));
    // With a single key there is nothing to interpolate between, so times far before and after it
    // give the same answer.
    track.keys = {{2, 4, 0.5f, 0.25f, 0}};  // x y u v t
    EXPECT_EQ(track.PositionAt(9.0f), glm::vec2(2, 4));
    EXPECT_EQ(track.UvAt(-9.0f), glm::vec2(0.5f, 0.25f));
    track.keys.push_back({4, 8, 1, 1, 1});
    // Halfway between the keys at t 0 and 1 each value is the mean: x = (2 + 4) / 2 = 3, and below
    // u = (0.5 + 1) / 2 = 0.75.
    EXPECT_EQ(track.PositionAt(0.5f), glm::vec2(3, 6));
    EXPECT_EQ(track.UvAt(0.5f), glm::vec2(0.75f, 0.625f));
    EXPECT_EQ(track.PositionAt(0.0f), glm::vec2(2, 4));
    EXPECT_EQ(track.PositionAt(-1.0f), glm::vec2(4, 8));  // before the first key: the last
    EXPECT_EQ(track.PositionAt(2.0f), glm::vec2(4, 8));
    // Two keys at one time leave a span of zero, where the usual fraction would be 0 / 0 and the
    // position NaN.
    track.keys = {{1, 1, 0, 0, 0.5f}, {9, 9, 0, 0, 0.5f}};
    EXPECT_EQ(track.PositionAt(0.5f), glm::vec2(1, 1));  // equal times: the earlier key
}

TEST(MeshAnimationFile, ValidFileBuildsGeometry) {
    Core::MeshAnimation anim;
    ASSERT_TRUE(anim.Load(MeshPath("quad.bin")));
    ASSERT_EQ(anim.GetTriangles().size(), 2u);
    ASSERT_EQ(anim.GetTracks().size(), 4u);
    const auto& keys1 = anim.GetTracks()[1].keys;
    // Lookup between keys depends on ascending times, so the loader has to establish that order
    // whatever order the file uses.
    ASSERT_EQ(keys1.size(), 2u);
    EXPECT_EQ(keys1[0].t, 0.0f);  // stored out of order, sorted on load
    EXPECT_EQ(keys1[0].x, 0.5f);

    Core::TextureSlot slot;
    Geometry g;
    g.set_texture(&slot);
    g.set_htt(HTT::Texture);
    g.SetPrimitiveType(2);
    g.SetDirty(false);
    // Samples at time 0.5, scales x by 10 and y by 100, and maps uv into the rectangle (0.5,
    // 0)-(1, 0.5). Vertex 1 with uv (0.75, 0) gets u = 0.5 + 0.75 * 0.5 = 0.875. Type, mesh and
    // dirty flag are replaced, while texture and hit test type stay as set above.
    anim.BuildGeometry(&g, 0.5f, 10.0f, 100.0f, 0.5f, 0.0f, 1.0f, 0.5f, false);
    EXPECT_EQ(g.GetPrimitiveType(), 3);
    EXPECT_TRUE(g.IsDirty());
    EXPECT_EQ(g.texture(), &slot);
    EXPECT_EQ(g.GetHitTestType(), HTT::Texture);
    EXPECT_EQ(g.ia(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(g.va().size(), 4u);
    EXPECT_EQ(g.va()[2].position, glm::vec2(15.0f, 200.0f));  // (1.5, 2) scaled
    EXPECT_EQ(g.va()[1].position, glm::vec2(7.5f, 0.0f));
    EXPECT_EQ(g.va()[2].uv, glm::vec2(1.0f, 0.5f));    // uv (1, 1) into the rectangle
    EXPECT_EQ(g.va()[1].uv, glm::vec2(0.875f, 0.0f));  // uv (0.75, 0)

    anim.BuildGeometry(&g, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, true);
    EXPECT_EQ(g.va()[1].uv, glm::vec2(0.0f, 0.75f));  // rotated: u and v swap

    // A second load appends.
    ASSERT_TRUE(anim.Load(MeshPath("quad.bin")));
    // Loading does not clear earlier content, so 2 triangles and 4 tracks double. A caller that
    // wants only the new mesh needs a fresh object.
    EXPECT_EQ(anim.GetTriangles().size(), 4u);
    EXPECT_EQ(anim.GetTracks().size(), 8u);
}

TEST(MeshAnimationFile, EmptyFileBuildsEmptyGeometry) {
    Core::MeshAnimation anim;
    EXPECT_TRUE(anim.Load(MeshPath("empty.bin")));
    Geometry g;
    // The old square is there to be removed: building from an animation without tracks has to
    // empty both arrays, not keep the previous mesh.
    MakeSquare(g, 3);
    anim.BuildGeometry(&g, 0.0f, 1, 1, 0, 0, 1, 1, false);
    EXPECT_TRUE(g.va().empty());
    EXPECT_TRUE(g.ia().empty());
}

TEST(MeshAnimationFile, MissingFileIsFalseAndChangesNothing) {
    Core::MeshAnimation anim;
    // A good load first, so that the failed one has content it could damage.
    ASSERT_TRUE(anim.Load(MeshPath("quad.bin")));
    EXPECT_FALSE(anim.Load(MeshPath("no_such_mesh.bin")));
    EXPECT_EQ(anim.GetTracks().size(), 4u);
}

TEST(MeshAnimationFile, DamagedFilesAreRefusedWithAMessage) {
    const ExpectFault expectedFault("Broken mesh file");
    const char* damaged[] = {"truncated.bin", "huge_count.bin", "out_of_range.bin", "negative_vertex.bin"};
    for (const char* name : damaged) {
        Core::MeshAnimation anim;
        // The loader reports to standard output. GoogleTest allows one capture at a time, so each
        // pass ends its capture right after the load, before any check can print.
        testing::internal::CaptureStdout();
        const bool ok = anim.Load(MeshPath(name));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(ok) << name;
        EXPECT_NE(out.find("Broken mesh file"), std::string::npos) << name;
        EXPECT_NE(out.find(name), std::string::npos) << out;
        EXPECT_TRUE(anim.GetTracks().empty()) << name;
        EXPECT_TRUE(anim.GetTriangles().empty()) << name;
        Geometry g;
        // A refused file must leave no half-read triangles behind, so building from it replaces
        // this square with an empty mesh.
        MakeSquare(g, 3);
        anim.BuildGeometry(&g, 0.0f, 1, 1, 0, 0, 1, 1, false);
        EXPECT_TRUE(g.va().empty()) << name;
        EXPECT_TRUE(g.ia().empty()) << name;
    }
}

// A geometry numbers its vertices with 16-bit indices: a file with more vertices (one track
// each, even without keys) is refused rather than drawn with indices that wrap around.
TEST(MeshAnimationFile, MoreVerticesThanIndicesReachAreRefused) {
    const ExpectFault expectedFault("Broken mesh file many.bin : more vertices than 16-bit indices reach");
    // Tests both sides of the limit: the largest count must load and one more must be refused.
    for (uint32_t vertices : {Core::kMaxMeshVertices, Core::kMaxMeshVertices + 1}) {
        // The layout is a 4-byte triangle count, a 4-byte track count at offset 4, then a 4-byte
        // key count for each track. Zeros therefore describe no triangles and empty tracks, and
        // only the track count has to be written in.
        std::vector<uint8_t> bytes(8 + size_t(vertices) * 4, 0);  // no triangles, empty tracks
        std::memcpy(bytes.data() + 4, &vertices, 4);
        Core::MeshAnimation anim;
        testing::internal::CaptureStdout();
        const bool ok = anim.LoadFromMemory(bytes.data(), bytes.size(), "many.bin");
        const std::string out = testing::internal::GetCapturedStdout();
        const bool fits = vertices <= Core::kMaxMeshVertices;
        EXPECT_EQ(ok, fits) << vertices;
        EXPECT_EQ(anim.GetTracks().size(), fits ? size_t(vertices) : 0u);
        // A load that succeeds prints nothing, and a refusal prints exactly one line, so a
        // repeated message would fail as well.
        EXPECT_EQ(out, fits ? "" : "[fault] Broken mesh file many.bin : more vertices than 16-bit indices reach\n");
    }
}

TEST(MeshAnimationFile, EveryCutOfAValidFileIsRefusedSafely) {
    const ExpectFault expectedFault(
        {"Broken mesh file cut : no triangle count", "Broken mesh file cut : triangle count exceeds the file",
         "Broken mesh file cut : no track count", "Broken mesh file cut : track count exceeds the file",
         "Broken mesh file cut : key count exceeds the file", "Broken mesh file cut : track cut short"});
    std::vector<uint8_t> bytes;
    {
        FILE* f = std::fopen(MeshPath("quad.bin").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // Must be an int: stored in a char, a 0xFF byte could not be told from EOF and might end
        // the read early.
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    // Pins the length of the data file. The loop then tries every cut from 0 to 187 bytes and
    // leaves out the full length, which is valid.
    ASSERT_EQ(bytes.size(), 188u);
    for (size_t n = 0; n < bytes.size(); ++n) {
        Core::MeshAnimation anim;
        testing::internal::CaptureStdout();
        // A copy of exactly n bytes, so that any read past the end is caught.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
        // At n = 0 the vector is empty and data() may be null, so the loader has to check the size
        // before it reads the first count.
        EXPECT_FALSE(anim.LoadFromMemory(cut.data(), cut.size(), "cut")) << n;
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(anim.GetTracks().empty()) << n;
    }
}

}  // namespace

TEST(GeometryTransform, ANewColourFlagsTheBatchForRedrawing) {
    Geometry g;
    MakeSquare(g, 10);
    g.Transform(glm::mat4(1.0f), 1.0f);
    // White is already the default, so this call changes nothing and must not raise the flag that
    // Transform has just cleared.
    g.SetColor(0xFFFFFFFFu);
    EXPECT_FALSE(g.IsDirty()) << "the same colour needs no redraw";
    g.SetColor(Core::MakeColor(255, 110, 110));
    ASSERT_TRUE(g.IsDirty());
    g.Transform(glm::mat4(1.0f), 1.0f);
    // 110 is 0x6E, and the opacity 1.0 of the second transform supplies the leading 0xFF.
    EXPECT_EQ(g.GetBatchVertices()[0].color, 0xFFFF6E6Eu);
}
