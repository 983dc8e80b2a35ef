// The ribbon mesh: the grid and its quads, the strip's place along straight and curved paths
// at the start, middle and end of a flight, the alpha timeline, the end of a ribbon, and the
// additive drawing read back from a window.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "core/Interpolation.h"
#include "core/RenderDevice.h"
#include "core/Spline.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "match3/strategies/RibbonMesh.h"
#include "platform/GpuFixture.h"

namespace ribbonmesh {
namespace {

constexpr float kPi = 3.14159265f;

// A curve of our own: a half circle of radius r around c, from angle 0 to pi.
class HalfCircle : public Vec2Strategy {
public:
    HalfCircle(glm::vec2 centre, float radius) : c_(centre), r_(radius) {}
    bool Evaluate(glm::vec2& value, const float& t) override {
        value = c_ + r_ * glm::vec2(std::cos(t * kPi), std::sin(t * kPi));
        return true;
    }

private:
    glm::vec2 c_;
    float r_;
};

// A ribbon of `segments` points on the line (100, 100) -> (300, 100), width 30, tail 0.8.
std::unique_ptr<CDeformLoft> StraightRibbon(int segments = 20, float duration = 1.0f) {
    auto ribbon = std::make_unique<CDeformLoft>();
    ribbon->Init(segments, duration, "", {0.0f, 0.0f}, {1.0f, 1.0f});
    ribbon->SetPathStrategy(DoLineVec({100.0f, 100.0f}, {300.0f, 100.0f}));
    ribbon->width = 30.0f;
    ribbon->tail = 0.8f;
    return ribbon;
}

TEST(DistortionMeshTest, TheGridIsAUnitSquareCentredOnTheOriginWithSpreadTextureCoordinates) {
    Distortion_Mesh mesh(3, 2, 0.25f, 0.0f, 0.75f, 0.5f);
    ASSERT_EQ(mesh.GetColumns(), 3);
    ASSERT_EQ(mesh.GetRows(), 2);
    const auto& corner = mesh.Point(0, 0);
    EXPECT_FLOAT_EQ(corner.x, -0.5f);
    EXPECT_FLOAT_EQ(corner.y, -0.5f);
    EXPECT_FLOAT_EQ(corner.u, 0.25f);
    EXPECT_FLOAT_EQ(corner.v, 0.0f);
    const auto& middle = mesh.Point(1, 1);
    EXPECT_FLOAT_EQ(middle.x, 0.0f);
    EXPECT_FLOAT_EQ(middle.y, 0.5f);
    EXPECT_FLOAT_EQ(middle.u, 0.5f);
    EXPECT_FLOAT_EQ(middle.v, 0.5f);
    EXPECT_FLOAT_EQ(mesh.Point(2, 0).u, 0.75f);
}

TEST(DistortionMeshTest, ASingleColumnOrRowGridHasNoNaN) {
    CDeformLoft ribbon;  // the 1 x 1 grid a ribbon has before Init
    EXPECT_FALSE(std::isnan(ribbon.Point(0, 0).u));
    EXPECT_FALSE(std::isnan(ribbon.Point(0, 0).x));
}

TEST(DeformLoftTest, InitMakesTwoRowsOfPointsAtTheOriginAcrossTheRectangle) {
    CDeformLoft ribbon;
    ribbon.Init(20, 1.5f, "", {0.0f, 0.0f}, {1.0f, 1.0f});
    EXPECT_EQ(ribbon.GetSegmentCount(), 20);
    EXPECT_FLOAT_EQ(ribbon.GetDuration(), 1.5f);
    ASSERT_EQ(ribbon.GetColumns(), 20);
    ASSERT_EQ(ribbon.GetRows(), 2);
    for (int j = 0; j < 20; ++j) {
        EXPECT_EQ(ribbon.Point(j, 0).x, 0.0f);
        EXPECT_EQ(ribbon.Point(j, 1).y, 0.0f);
        EXPECT_FLOAT_EQ(ribbon.Point(j, 1).u, float(j) / 19.0f);
    }
    EXPECT_FLOAT_EQ(ribbon.Point(0, 1).v, 1.0f);
    EXPECT_FLOAT_EQ(ribbon.width, 40.0f);
    EXPECT_FLOAT_EQ(ribbon.tail, 0.1f);
}

TEST(DeformLoftTest, TheStripRangeTravelsFromTheStartIntoTheEnd) {
    struct Case {
        float p, lo, hi;
    };
    CDeformLoft ribbon;
    ribbon.tail = 0.8f;
    for (const Case& c : {Case{0.0f, 0.0f, 0.0f}, Case{0.25f, 0.0f, 0.45f}, Case{0.5f, 0.1f, 0.9f},
                          Case{0.75f, 0.55f, 1.0f}, Case{1.0f, 1.0f, 1.0f}}) {
        const glm::vec2 range = ribbon.StripRange(c.p);
        EXPECT_NEAR(range.x, c.lo, 1e-5f) << "p " << c.p;
        EXPECT_NEAR(range.y, c.hi, 1e-5f) << "p " << c.p;
    }
}

TEST(DeformLoftTest, AtTheStartTheWholeStripCollapsesOntoTheCurvesStart) {
    auto ribbon = StraightRibbon();
    ribbon->Update(0.0f);
    for (int j = 0; j < 20; ++j) {
        EXPECT_FLOAT_EQ(ribbon->Point(j, 0).x, 100.0f);
        EXPECT_FLOAT_EQ(ribbon->Point(j, 0).y, 85.0f);
        EXPECT_FLOAT_EQ(ribbon->Point(j, 1).x, 100.0f);
        EXPECT_FLOAT_EQ(ribbon->Point(j, 1).y, 115.0f);
    }
}

TEST(DeformLoftTest, InTheMiddleTheStripSpansTheTailAndStopsOneStepShortOfTheHead) {
    auto ribbon = StraightRibbon();
    ribbon->Update(0.5f);  // head 0.9, lo 0.1
    for (int j = 0; j < 20; ++j) {
        const float q = 0.1f + 0.8f * float(j) / 20.0f;
        EXPECT_NEAR(ribbon->Point(j, 0).x, 100.0f + 200.0f * q, 1e-3f) << j;
        EXPECT_NEAR(ribbon->Point(j, 0).y, 85.0f, 1e-3f) << j;
        EXPECT_NEAR(ribbon->Point(j, 1).y, 115.0f, 1e-3f) << j;
    }
    EXPECT_LT(ribbon->Point(19, 0).x, 100.0f + 200.0f * 0.9f);
}

TEST(DeformLoftTest, AtTheEndTheStripShrinksIntoTheEndAndKeepsItsSide) {
    auto ribbon = StraightRibbon();
    ribbon->Update(0.999f);  // lo above 0.99: every point looks behind itself
    for (int j = 0; j < 20; ++j) {
        EXPECT_NEAR(ribbon->Point(j, 0).x, 300.0f, 0.5f) << j;
        EXPECT_NEAR(ribbon->Point(j, 0).y, 85.0f, 1e-3f) << j;
        EXPECT_NEAR(ribbon->Point(j, 1).y, 115.0f, 1e-3f) << j;
    }
}

TEST(DeformLoftTest, OnACurvedPathTheSidesStandAcrossTheCurve) {
    CDeformLoft ribbon;
    ribbon.Init(20, 1.0f, "", {0.0f, 0.0f}, {1.0f, 1.0f});
    const glm::vec2 centre(400.0f, 300.0f);
    ribbon.SetPathStrategy(std::make_shared<HalfCircle>(centre, 200.0f));
    ribbon.width = 30.0f;
    ribbon.tail = 0.8f;
    for (float elapsed : {0.3f, 0.5f, 0.998f}) {
        ribbon.Update(elapsed - ribbon.GetElapsed());
        for (int j = 0; j < 20; ++j) {
            const auto& a = ribbon.Point(j, 0);
            const auto& b = ribbon.Point(j, 1);
            // The two sides lie one half width outside and inside the circle, the outer one
            // on the same row all along (the flip near the end keeps it there).
            EXPECT_NEAR(glm::length(glm::vec2(a.x, a.y) - centre), 215.0f, 0.2f) << elapsed << " " << j;
            EXPECT_NEAR(glm::length(glm::vec2(b.x, b.y) - centre), 185.0f, 0.2f) << elapsed << " " << j;
        }
    }
}

TEST(DeformLoftTest, AStillCurveGivesAStripOfZeroWidth) {
    CDeformLoft ribbon;
    ribbon.Init(20, 1.0f, "", {0.0f, 0.0f}, {1.0f, 1.0f});
    // A chip that flies to where it already is.
    ribbon.SetPathStrategy(
        MakeFlyPathStrategy({50.0f, 60.0f}, {50.0f, 60.0f}, {{0.0f, 0.0f}, {0.5f, 0.3f}, {1.0f, 0.0f}}));
    for (float elapsed : {0.0f, 0.5f, 0.999f}) {
        ribbon.Update(elapsed - ribbon.GetElapsed());
        for (int j = 0; j < 20; ++j)
            for (int row = 0; row < 2; ++row) {
                EXPECT_EQ(ribbon.Point(j, row).x, 50.0f);
                EXPECT_EQ(ribbon.Point(j, row).y, 60.0f);
            }
    }
}

TEST(DeformLoftTest, AlphaIsOpaqueUntilThreeQuartersOfASecondAndGoneAtNinetyFiveHundredths) {
    struct Case {
        float duration, elapsed;
        int alpha;
        bool finished;
    };
    // A long ribbon fades before its end; a short one finishes before it fades.
    for (const Case& c : {Case{2.0f, 0.5f, 255, false}, Case{2.0f, 0.75f, 255, false}, Case{2.0f, 0.85f, 127, false},
                          Case{2.0f, 0.95f, 0, false}, Case{2.0f, 1.5f, 0, false}, Case{2.0f, 2.0f, 0, true},
                          Case{0.5f, 0.4f, 255, false}, Case{0.5f, 0.5f, 255, true}, Case{1.0f, 0.9f, 63, false},
                          Case{1.0f, 1.0f, 0, true}}) {
        auto ribbon = StraightRibbon(20, c.duration);
        ribbon->Update(c.elapsed);
        EXPECT_EQ(int(ribbon->color[3]), c.alpha) << c.duration << " s at " << c.elapsed;
        EXPECT_EQ(ribbon->IsFinished(), c.finished) << c.duration << " s at " << c.elapsed;
        if (c.finished) {
            EXPECT_EQ(ribbon->GetElapsed(), 0.0f);
        }
    }
}

TEST(DeformLoftTest, TheOpacityFactorScalesTheAlphaAsAFraction) {
    struct Case {
        float opacity, elapsed;
        int alpha;
    };
    for (const Case& c : {Case{0.5f, 0.2f, 127}, Case{0.5f, 0.85f, 63}, Case{0.0f, 0.2f, 0}, Case{1.0f, 0.85f, 127}}) {
        auto ribbon = StraightRibbon();
        ribbon->Update(c.elapsed);
        ribbon->SetOpacity(c.opacity);  // rebuilds at once, without moving on
        EXPECT_EQ(int(ribbon->color[3]), c.alpha) << c.opacity << " at " << c.elapsed;
        EXPECT_FLOAT_EQ(ribbon->GetElapsed(), c.elapsed);
    }
}

TEST(DeformLoftTest, ARibbonWithoutDurationFinishesAtOnceWithoutNaN) {
    auto ribbon = StraightRibbon(20, 0.0f);
    ribbon->Update(0.0f);
    EXPECT_TRUE(ribbon->IsFinished());
    for (int j = 0; j < 20; ++j) EXPECT_FALSE(std::isnan(ribbon->Point(j, 0).x));
}

// Drawn for real: the quads reach the device as indexed quads that join one batch, and the
// ribbon adds its colour to what lies beneath.
class RibbonDrawTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        const std::vector<std::uint8_t> white(4 * 4 * 4, 255);
        white_ = Core::CreateTexture(4, 4);
        ASSERT_NE(white_, nullptr);
        Core::UploadTexturePixels(white_, 0, 0, 4, 4, white.data());
        Core::GetTextureByPath("test/ribbon_white.png", false)->texture = white_;
    }
    void TearDown() override {
        Core::GetTextureByPath("test/ribbon_white.png", false)->texture = nullptr;
        GpuTest::TearDown();
    }

    // A ribbon across the window at y = 32, its middle over x = 32 once at half time.
    static std::unique_ptr<CDeformLoft> AcrossTheWindow() {
        auto ribbon = std::make_unique<CDeformLoft>();
        ribbon->Init(20, 1.0f, "test/ribbon_white.png", {0.0f, 0.0f}, {1.0f, 1.0f});
        ribbon->SetPathStrategy(DoLineVec({-40.0f, 32.0f}, {104.0f, 32.0f}));
        ribbon->width = 30.0f;
        ribbon->tail = 0.8f;
        ribbon->color[0] = 100;
        ribbon->color[1] = 50;
        ribbon->color[2] = 200;
        ribbon->Update(0.5f);
        return ribbon;
    }

    Texture* white_ = nullptr;
};

TEST_F(RibbonDrawTest, EveryGridCellIsOneIndexedQuadOfTheBatch) {
    ASSERT_TRUE(Core::BeginRender(nullptr));
    // The whole ribbon in view, x -40..104 to 0..57.6 (the device culls the quads outside).
    Core::SetViewTransform(glm::scale(glm::mat4(1.0f), glm::vec3(0.4f, 0.4f, 1.0f)) *
                           glm::translate(glm::mat4(1.0f), glm::vec3(40.0f, 0.0f, 0.0f)));
    auto ribbon = AcrossTheWindow();
    const std::uint64_t callsBefore = Core::GetDrawCallCount();
    ribbon->Render();
    EXPECT_EQ(Core::GetBlendMode(), 3);
    EXPECT_EQ(Core::GetCurrentTexture(), white_);
    ASSERT_EQ(Core::GetBatchedVertexCount(), 19u * 4u);
    ASSERT_EQ(Core::GetBatchedIndexCount(), 19u * 6u);
    const std::uint16_t* indices = Core::GetBatchedIndices();
    for (unsigned quad = 0; quad < 19; ++quad) {
        const std::uint16_t b = std::uint16_t(quad * 4);
        const std::vector<std::uint16_t> expected = {b, std::uint16_t(b + 1), std::uint16_t(b + 2),
                                                     b, std::uint16_t(b + 2), std::uint16_t(b + 3)};
        EXPECT_EQ(std::vector<std::uint16_t>(indices + quad * 6, indices + quad * 6 + 6), expected) << quad;
    }
    EXPECT_EQ(Core::GetDrawCallCount(), callsBefore);  // nothing flushed between the quads
    Core::EndRender();
    EXPECT_EQ(Core::GetDrawCallCount(), callsBefore + 1);
    Core::SetViewTransform(glm::mat4(1.0f));
}

TEST_F(RibbonDrawTest, TheRibbonIsDrawnAdditivelyScaledByItsAlpha) {
    struct Case {
        float opacity;
        int red, green, blue;
    };
    // Beneath: (40, 40, 40). Full alpha adds the colour; half opacity adds 127/255 of it.
    for (const Case& c : {Case{1.0f, 140, 90, 240}, Case{0.5f, 90, 65, 140}}) {
        ASSERT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(40, 40, 40, 255);
        auto ribbon = AcrossTheWindow();
        ribbon->SetOpacity(c.opacity);
        ribbon->Render();
        Core::FlushBatch();
        const auto centre = Pixel(32, 32);
        const auto outside = Pixel(32, 4);
        Core::EndRender();
        EXPECT_NEAR(centre[0], c.red, 2) << c.opacity;
        EXPECT_NEAR(centre[1], c.green, 2) << c.opacity;
        EXPECT_NEAR(centre[2], c.blue, 2) << c.opacity;
        EXPECT_EQ(outside[0], 40) << "beside the strip";
        EXPECT_EQ(outside[2], 40) << "beside the strip";
    }
}

}  // namespace

}  // namespace ribbonmesh
