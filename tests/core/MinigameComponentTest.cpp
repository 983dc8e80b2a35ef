// The minigame sprite component: construction without a picture, atlas pivots, rotation
// units, hit-test truncation and the small setters.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FaultWatch.h"
#include "TempFolder.h"
#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/MinigameComponent.h"
#include "core/Node.h"
#include "ui/Text.h"

namespace minigamecomponent {
namespace {

// A 10 x 10 square child that hits by geometry.
std::shared_ptr<Core::CNode> MakeSquare() {
    auto node = Core::CreateNode();
    Core::Geometry* g = node->GetGeometry();
    // Each vertex is a position followed by a texture coordinate; the six indices make two
    // triangles that share the diagonal from (0,0) to (10,10).
    g->va() = {{{0, 0}, {0, 0}}, {{10, 0}, {1, 0}}, {{10, 10}, {1, 1}}, {{0, 10}, {0, 1}}};
    g->ia() = {0, 1, 2, 0, 2, 3};
    // A fresh geometry has hit type None, which is never hit, so without this line the square
    // would not answer a hit test.
    g->set_htt(Core::HTT::Geometry);
    return node;
}

// Replaces the whole-number HitTest that HitTestPoint ends in, so the test sees the converted
// coordinates themselves. The start value -99 is no expected result: a call that never arrives
// here fails the checks.
class RecordingComponent : public CMinigameComponent {
public:
    bool HitTest(int x, int y) override {
        lastX = x;
        lastY = y;
        return true;
    }
    int lastX = -99, lastY = -99;
};

// Writes an atlas file with one plain and one rotated 63 x 41 frame into a fresh folder.
std::string WriteAtlas() {
    const std::string path = (TestPaths::MakeTempFolder("component") / "pieces_atlas.xml").string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before a test passes its path to load_atlas.
    std::ofstream(path) << "<TextureAtlas imagePath=\"pieces.png\" width=\"256\" height=\"256\">\n"
                           "  <sprite n=\"gem\" x=\"0\" y=\"0\" w=\"63\" h=\"41\"/>\n"
                           "  <sprite n=\"gem_r\" x=\"64\" y=\"0\" w=\"63\" h=\"41\" r=\"y\"/>\n"
                           "</TextureAtlas>\n";
    return path;
}

}  // namespace

TEST(MinigameComponent, WithoutPictureIsHitOnlyThroughChildren) {
    auto component = std::make_shared<CMinigameComponent>();
    EXPECT_EQ(component->GetGeometry(), nullptr);
    // The same point misses here and hits after the attach, so the hit can only come from the
    // child.
    EXPECT_FALSE(component->HitTestPoint({5, 5}));
    component->attach_node(MakeSquare());
    EXPECT_TRUE(component->HitTestPoint({5, 5}));
    EXPECT_FALSE(component->HitTestPoint({15, 5}));
}

TEST(MinigameComponent, HitTestPointTruncatesTowardZero) {
    auto component = std::make_shared<RecordingComponent>();
    // Truncation and rounding down differ only below zero: -0.5 becomes 0 rather than -1, and -3.7
    // below becomes -3 rather than -4.
    component->HitTestPoint({10.9f, -0.5f});
    EXPECT_EQ(component->lastX, 10);
    EXPECT_EQ(component->lastY, 0);
    component->HitTestPoint({-3.7f, 2.2f});
    EXPECT_EQ(component->lastX, -3);
    EXPECT_EQ(component->lastY, 2);
}

TEST(MinigameComponent, AtlasFramePivotIsTheCentreOfThePackedFrame) {
    const std::string path = WriteAtlas();
    load_atlas(path);
    auto plain = std::make_shared<CMinigameComponent>();
    plain->SetAtlasImage(path, "gem", Core::HTT::GeometryMask);
    // The frame has odd sides so that the halving shows: 63 / 2 and 41 / 2 in whole numbers give
    // 31 and 20, not 31.5 and 20.5.
    EXPECT_EQ(plain->GetPivot(), glm::vec2(31.0f, 20.0f));
    ASSERT_NE(plain->GetGeometry(), nullptr);
    EXPECT_EQ(plain->GetGeometry()->GetHitTestType(), Core::HTT::GeometryMask);

    auto rotated = std::make_shared<CMinigameComponent>();
    rotated->SetAtlasImage(path, "gem_r", Core::HTT::Texture);
    // For a rotated frame the two halves change places, because the picture is shown turned back:
    // 41 / 2 = 20 comes first, then 63 / 2 = 31.
    EXPECT_EQ(rotated->GetPivot(), glm::vec2(20.0f, 31.0f));

    auto pivoted = std::make_shared<CMinigameComponent>();
    // A pivot given by the caller is taken as it is and the centre (31, 20) is not used.
    pivoted->SetAtlasImageWithPivot(path, "gem", {5, 6}, Core::HTT::None);
    EXPECT_EQ(pivoted->GetPivot(), glm::vec2(5.0f, 6.0f));
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(MinigameComponent, MissingAtlasOrFrameLeavesTheComponentWithoutPicture) {
    const ExpectFault expectedFaults({"Can't find atlas : art/none_atlas.xml", "Atlas part <no_such_frame> is not in"});
    const std::string path = WriteAtlas();
    load_atlas(path);
    auto component = std::make_shared<CMinigameComponent>();
    // Only the first call is captured, so the exact comparison covers the missing atlas alone and
    // not the message for the missing frame.
    testing::internal::CaptureStdout();
    component->SetAtlasImage("art/none_atlas.xml", "gem", Core::HTT::Texture);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[fault] Can't find atlas : art/none_atlas.xml \n");
    component->SetAtlasImage(path, "no_such_frame", Core::HTT::Texture);
    EXPECT_EQ(component->GetGeometry(), nullptr);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(MinigameComponent, RotationIsStoredInDegreesWhateverTheSetter) {
    CMinigameComponent component;
    component.SetRotationRadians(static_cast<float>(M_PI / 2));
    EXPECT_FLOAT_EQ(component.GetRotationDegrees(), 90.0f);
    // The qualified call reads the value through the base class, which shows that 90 is what the
    // node itself holds and not a conversion made by the component.
    EXPECT_FLOAT_EQ(component.Core::CNode::GetRotation(), 90.0f);
    EXPECT_NEAR(component.GetRotationRadians(), M_PI / 2, 1e-6);
    component.SetRotationDegrees(-45.0f);
    EXPECT_NEAR(component.GetRotationRadians(), -M_PI / 4, 1e-6);
    // Generic code turns a component through a node pointer in the node's unit, degrees.
    Core::CNode& node = component;
    // If the component kept radians of its own, this call would leave them stale or be read in the
    // wrong unit; 30 must come back unchanged from both sides.
    node.SetRotation(30.0f);
    EXPECT_FLOAT_EQ(component.GetRotationDegrees(), 30.0f);
    EXPECT_FLOAT_EQ(node.GetRotation(), 30.0f);
}

TEST(MinigameComponent, SingleAxisSettersKeepTheOtherCoordinate) {
    CMinigameComponent component;
    component.SetPosition({1, 2});
    component.SetX(5);
    EXPECT_EQ(component.GetPosition(), glm::vec2(5.0f, 2.0f));
    component.SetY(-7);
    EXPECT_EQ(component.GetPosition(), glm::vec2(5.0f, -7.0f));
    component.SetVisible(false);
    EXPECT_FALSE(component.IsVisible());
    component.Update(0.5f);  // no label: nothing happens
    EXPECT_EQ(component.GetText(), nullptr);
}

TEST(MinigameComponent, SetTextAttachesANewLabelEachCall) {
    auto component = std::make_shared<CMinigameComponent>();
    component->SetText(L"12", "no_such_font");
    ASSERT_NE(component->GetText(), nullptr);
    const auto first = component->GetText();
    ASSERT_EQ(component->GetChildren().size(), 1u);
    // The label pointer is cast to the node base first, so both sides compare as addresses of the
    // same type.
    EXPECT_EQ(component->GetChildren()[0].get(), static_cast<Core::CNode*>(first.get()));

    component->SetText(L"13", "no_such_font");
    EXPECT_NE(component->GetText(), first);
    EXPECT_EQ(component->GetChildren().size(), 2u) << "the earlier label stays a child";
}

}  // namespace minigamecomponent
