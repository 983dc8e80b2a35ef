// The six help demonstrations and their demo board, headless in fixed steps of 1/1024 s with a
// seeded generator: CPU-texture pictures and atlases (the two tile frames of different sizes,
// so a tile tells its frame by its width), templates of known widths. Each demonstration is
// sampled at the moments its timeline names (start, mid-gesture, end of the swap, the fades,
// the holds) and across the restart: the start state under the dark cover at T + 0.5 s, the
// cover clear 0.5 s later with the next cycle 0.5 s in. A layer file without a child that a
// demonstration needs is reported once and leaves that demonstration still.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "app/Constants.h"
#include "core/Atlas.h"
#include "core/MinigameComponent.h"
#include "core/ObjectTemplates.h"
#include "core/Random.h"
#include "core/TextureRegistry.h"
#include "core/Tween.h"
#include "frontend/FrontendFactories.h"
#include "frontend/help/HField.h"
#include "frontend/help/HelpAnimation_1.h"
#include "frontend/help/HelpAnimation_2.h"
#include "frontend/help/HelpAnimation_3.h"
#include "frontend/help/HelpAnimation_4.h"
#include "frontend/help/HelpAnimation_5.h"
#include "frontend/help/HelpAnimation_6.h"
#include "media/Emitter.h"
#include "ui/ButtonTestSupport.h"
#include "ui/ControlFactory.h"
#include "ui/UiTestSupport.h"

namespace helpdemos {
namespace {

// Builds each help demonstration from a small XML text, advances it by hand and compares its nodes
// with expected numbers. The fixture first prepares a temporary working folder, in-memory
// textures, two atlases and the templates, because the demonstrations look these up while they are
// created. After that a test makes one demonstration, which sets the shared clock to zero, and
// runs it forward to rising moments; the clock cannot go back. Timelines are checked through lists
// of samples whose expected values come from the easing helpers below. Restarts and broken layer
// files are checked by comparing snapshots of the whole node tree.
constexpr float kStep = 1.0f / 1024.0f;
// A chain link may start up to one pass late; the longest chains have six links.
constexpr float kLag = 6.0f * kStep;
// Tolerance for a value that has come to rest, in pixels for positions. It leaves room for float
// rounding but not for an animation that is still under way.
constexpr float kRest = 1e-3f;

// Half a cosine wave: flat at both ends and steepest in the middle, where its slope is pi / 2.
// Ease(0.25) is about 0.146 and Ease(0.5) is 0.5. The clamp makes a move read before its start or
// after its end give the end values.
float Ease(float u) { return (1.0f - std::cos(3.14159265f * std::clamp(u, 0.0f, 1.0f))) / 2.0f; }
// A smooth move a -> b that starts at t0 and lasts d, read at t.
float Smooth(float a, float b, float t0, float d, float t) { return a + (b - a) * Ease((t - t0) / d); }
// The constant-speed counterpart, used for presses and fades. Linear(0.8, 1.0, 2.15, 0.25, 2.3) is
// 0.15 / 0.25 = 0.6 of the way, so 0.92. `d` must not be zero.
float Linear(float a, float b, float t0, float d, float t) {
    return a + (b - a) * std::clamp((t - t0) / d, 0.0f, 1.0f);
}

// Pictures: 78-unit chips and test pieces, a 624 x 234 strip; atlases: the board's tiles
// ("tile_1_0" 84 wide, "tile_1_1" 80 wide) and chips.
void MakeTexture(const std::string& path, int w, int h) {
    Core::TextureSlot* slot = Core::GetTextureByPath(path, false);
    // A slot that already holds a texture keeps it, so the first size given for a path stays and a
    // later call with another size changes nothing.
    if (!slot->texture) slot->texture = uitest::MakeCpuTexture(w, h);
}

// Writes an atlas description under `root` and loads it. The atlas is loaded by its relative path,
// so `root` has to be the current folder by then. No .png is written: the sheet's texture is
// registered in memory before the atlas is loaded.
void MakeAtlas(const std::filesystem::path& root, const std::string& relative, const std::string& sprites) {
    // TearDown deletes the files but unloads no atlas, so one that an earlier test in the same
    // process loaded is used again as it is.
    if (Core::IsAtlasLoaded(relative)) return;
    const std::filesystem::path xml = root / relative;
    std::filesystem::create_directories(xml.parent_path());
    // Swaps a four-character extension, so "a/b.xml" gives "a/b.png". A shorter or longer
    // extension would produce a wrong name.
    const std::string image = relative.substr(0, relative.size() - 4) + ".png";
    MakeTexture(image, 1024, 1024);
    // The unnamed stream is destroyed at the end of this statement, which closes the file. Its
    // text is therefore complete on disk when load_atlas reads it below.
    std::ofstream(xml) << "<TextureAtlas imagePath=\"" << std::filesystem::path(image).filename().string()
                       << "\" width=\"1024\" height=\"1024\">\n"
                       << sprites << "</TextureAtlas>\n";
    load_atlas(relative);
    if (Atlas* atlas = get_atlas(relative)) atlas->load();
}

// Slots and leds 100 wide.
constexpr const char* kTemplates = R"(<Objects>
  <EmptyNode name="SequenceSlot"><Objects>
    <Sprite name="Back"><texture path="help_test/slot.png"/></Sprite>
    <Sprite name="BackGlow"><texture path="help_test/slot.png"/></Sprite>
  </Objects></EmptyNode>
  <EmptyNode name="SequenceSlotLed"><Objects>
    <Sprite name="Off"><texture path="help_test/slot.png"/></Sprite>
    <Sprite name="On"><texture path="help_test/slot.png"/></Sprite>
  </Objects></EmptyNode>
</Objects>)";

// XML for one picture. `inner` is placed after the texture and must be complete markup, such as a
// whole "<Objects>" element with the nested children. Nothing is escaped, so names and paths must
// not contain XML special characters.
std::string Sprite(const std::string& name, float x, float y, const std::string& path = "help_test/piece.png",
                   const std::string& inner = "") {
    return "<Sprite name=\"" + name + "\"><position x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
           "\"/><texture path=\"" + path + "\"/>" + inner + "</Sprite>";
}

// Wraps children in the demonstration's own element. The fixed name "demo" is part of the report
// line that the missing-child tests search for.
std::string Demo(const std::string& type, const std::string& children) {
    return "<" + type + " name=\"demo\"><Objects>" + children + "</Objects></" + type + ">";
}

// Three old pieces in a row, 78 apart, with pipe1_1 under the middle one so that the two can swap.
// The three new pieces share the places of the row, where they grow once it has faded. Passing
// false leaves out pipe0_1 for the missing-child test.
std::string Demo1Children(bool withPipe0_1 = true) {
    return Sprite("pipe0_0", 0, 0) + (withPipe0_1 ? Sprite("pipe0_1", 78, 0) : "") + Sprite("pipe0_2", 156, 0) +
           Sprite("pipe1_1", 78, 78) + Sprite("pipeNewA", 0, 0) + Sprite("pipeNewB", 78, 0) +
           Sprite("pipeNewC", 156, 0) + Sprite("cursor", 0, 0, "help_test/cursor.png");
}
// The layer file's places: A0 (100, 50), B0 (178, 50), C0 (256, 50), D0 (178, 128).
std::string Demo2Children() {
    return Sprite("back", 0, 0, "help_test/strip.png") + Sprite("pipeA", 100, 50) + Sprite("pipeB", 178, 50) +
           Sprite("pipeC", 256, 50) + Sprite("pipeD", 178, 128) + Sprite("cursor", 0, 0, "help_test/cursor.png");
}
// The meter is nested: progress1 holds the filler and progress2, which in turn holds the chip and
// the empty node that receives the burst. Both cursors share one place, so fading one into the
// other looks like a change of picture. Passing false drops just the filler.
std::string Demo3Children(bool withFiller = true) {
    const std::string chipHolder = R"(<EmptyNode name="progress2"><position x="300" y="0"/><Objects>)" +
                                   Sprite("hchip", 0, 0) + R"(<EmptyNode name="forParticle"/></Objects></EmptyNode>)";
    const std::string meter =
        Sprite("progress1", 20, 100, "help_test/strip.png",
               "<Objects>" + (withFiller ? Sprite("hfiller", 10, 10) : "") + chipHolder + "</Objects>");
    return meter + Sprite("cursor", 200, 200, "help_test/cursor.png") +
           Sprite("cursor2", 200, 200, "help_test/cursor.png");
}
// "helpfield" is left empty on purpose: the demonstration fills it with its own tiles and chips.
// Passing false leaves out the bomb.
std::string Demo6Children(bool withBomb = true) {
    return R"(<EmptyNode name="helpfield"/>)" + (withBomb ? Sprite("bomb", 20, 300) : "") +
           Sprite("cursor", 0, 0, "help_test/cursor.png");
}

// Shared set-up for all the tests below. It changes two things that outlast a test object, the
// process's current folder and the loaded templates; TearDown restores the folder, and the next
// SetUp loads the templates again.
class HelpDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::EnsureWhiteHole();
        Core::RegisterControlFactories();
        RegisterFrontendControlFactories();
        // A fixed seed gives the same chips on each run. The power-up test asks for at least three
        // different kinds among its random chips, which must not depend on luck.
        Core::SeedRand(1234);
        oldDir_ = std::filesystem::current_path();
        dir_ = TestPaths::MakeTempFolder("helpdemos");
        std::filesystem::create_directories(dir_);
        // Atlases are loaded by relative paths, so the folder has to be current before the first
        // MakeAtlas call.
        std::filesystem::current_path(dir_);
        // The two frames differ in width so that a tile's pivot, half its width, tells which frame
        // it got: 42 for "tile_1_0" and 40 for "tile_1_1".
        MakeAtlas(dir_, kCellsSheetPath, R"(<sprite n="tile_1_0" x="0" y="0" w="84" h="84"/>
<sprite n="tile_1_1" x="100" y="0" w="80" h="80"/>
)");
        std::string chips;
        for (int k = 1; k <= 5; ++k)
            chips += "<sprite n=\"chip_" + std::to_string(k) + "_1\" x=\"" + std::to_string(100 * k) +
                     "\" y=\"0\" w=\"76\" h=\"76\"/>\n";
        MakeAtlas(dir_, kChipsSheetPath, chips);
        // Starts at 0, unlike the sheet above, because kind 0 has a separate picture of its own
        // but no sprite in this sheet.
        for (int k = 0; k <= 5; ++k) MakeTexture(HelpChipPath(k), 78, 78);
        MakeTexture("help_test/piece.png", 78, 78);
        MakeTexture("help_test/cursor.png", 64, 64);
        MakeTexture("help_test/strip.png", 624, 234);
        MakeTexture("help_test/slot.png", 100, 64);
        LoadTemplates(kTemplates);
    }
    void TearDown() override {
        // Leave the folder before deleting it. Otherwise the process would stand in a folder that
        // no longer exists, and the next SetUp's current_path() would fail.
        std::filesystem::current_path(oldDir_);
        std::filesystem::remove_all(dir_);
    }
    // Also called after SetUp by the missing-template case, with an empty list. That case relies
    // on a new load replacing the earlier templates instead of adding to them.
    void LoadTemplates(const std::string& text) {
        const std::string path = (dir_ / "rtm_anims.xml").string();
        std::ofstream(path) << text;
        Core::LoadObjectTemplates(path);
    }

    template <class T>
    std::shared_ptr<T> Make(const std::string& type, const std::string& xml) {
        // Creates the control through the factory, as a layer file would, and casts it to the type
        // the test needs. The result is null when the factory makes nothing or another type, so
        // callers assert on it before use.
        uitest::Xml doc(xml);
        auto demo = std::dynamic_pointer_cast<T>(Core::CreateControl(type, doc.root()));
        // Time is counted from the creation of the demonstration, so a second Make in one test
        // starts again at zero.
        clock_ = 0.0f;
        return demo;
    }
    // Updates the demonstration until the clock reaches `t`.
    void RunTo(Core::CControl& demo, float t) {
        // The half step of slack stops at the step nearest to `t`: 0.55 s is 563.2 steps, and the
        // loop ends after 563. For t = 0 it does not run at all, so a sample at 0 sees the state
        // as built. A `t` behind the clock does nothing. The step is a power of two, so the sum
        // gathers no rounding error over these times.
        while (clock_ < t - kStep / 2) {
            demo.Update(kStep);
            clock_ += kStep;
        }
    }

    std::filesystem::path oldDir_;
    std::filesystem::path dir_;
    float clock_ = 0.0f;
};

// ---- what a demonstration looks like at one moment ------------------------------------

struct NodeState {
    // Names joined with each child's index among its siblings, for example "/pipeA#1". Siblings of
    // the same name stay distinct, and a change in drawing order shows up as a different path.
    std::string path;
    glm::vec2 position, scale, uvMin, uvMax;
    float opacity;
    bool visible;
};

// Records a node and then its children, depth first, so two snapshots of an unchanged tree line up
// entry by entry. A null `cover` matches no node, and then each opacity is kept as read.
void Collect(const Core::CNode& node, const std::string& path, const Core::CNode* cover, std::vector<NodeState>& out) {
    // The texture window defaults to the whole picture, (0, 0) to (1, 1), for nodes without
    // geometry, so that both sides of a comparison hold defined values.
    NodeState s{path, node.GetPosition(), node.GetScale(), {0, 0}, {1, 1}, node.GetOpacity(), node.IsVisible()};
    if (const Core::Geometry* g = node.GetGeometry()) {
        bool rotated = false;
        g->GetUvRect(s.uvMin, s.uvMax, rotated);
    }
    if (&node == cover) s.opacity = 0.0f;  // compared on its own
    out.push_back(s);
    int i = 0;
    for (const auto& child : node.GetChildren())
        Collect(*child, path + "/" + child->GetName() + "#" + std::to_string(i++), cover, out);
}

// Copies values instead of keeping pointers to nodes, so a snapshot taken at the start can still
// be compared after the demonstration has moved on.
std::vector<NodeState> Snapshot(const Core::CNode& demo, const Core::CNode* cover) {
    std::vector<NodeState> out;
    Collect(demo, "", cover, out);
    return out;
}

// `tolerance` is in pixels for positions; scales, opacities and texture coordinates get a fiftieth
// of it, since they mostly run from 0 to 1. A tolerance of 1 pixel thus allows 0.02 there, and 0
// demands exact equality. Colours are not part of the state. A failed ASSERT leaves just this
// helper, and the calling test goes on.
void ExpectSameState(const std::vector<NodeState>& a, const std::vector<NodeState>& b, float tolerance,
                     const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(what + " " + a[i].path);
        ASSERT_EQ(a[i].path, b[i].path);
        EXPECT_NEAR(a[i].position.x, b[i].position.x, tolerance);
        EXPECT_NEAR(a[i].position.y, b[i].position.y, tolerance);
        EXPECT_NEAR(a[i].scale.x, b[i].scale.x, tolerance / 50.0f);
        EXPECT_NEAR(a[i].scale.y, b[i].scale.y, tolerance / 50.0f);
        EXPECT_NEAR(a[i].opacity, b[i].opacity, tolerance / 50.0f);
        EXPECT_EQ(a[i].visible, b[i].visible);
        EXPECT_NEAR(a[i].uvMin.x, b[i].uvMin.x, tolerance / 50.0f);
        EXPECT_NEAR(a[i].uvMin.y, b[i].uvMin.y, tolerance / 50.0f);
        EXPECT_NEAR(a[i].uvMax.x, b[i].uvMax.x, tolerance / 50.0f);
        EXPECT_NEAR(a[i].uvMax.y, b[i].uvMax.y, tolerance / 50.0f);
    }
}

// ---- the restart, the same for all six ----------------------------------------------------

struct RestartCase {
    // Serves as the XML tag, as the type name given to the factory and as the name of the test
    // instance.
    const char* type;
    // The length T in seconds. The cover darkens from T to T + 0.5, the start state returns there
    // and the next cycle begins under the clearing cover, so restarts lie T + 0.5 apart.
    float cycle;
    std::function<std::string()> children;
    // Fetches the cover from a plain control. GetCover is declared by the concrete demonstration
    // classes, so each case brings its own typed getter.
    std::function<std::shared_ptr<Core::CNode>(const std::shared_ptr<Core::CControl>&)> cover;
    glm::vec2 coverScale, coverPosition;
};

// Makes the getter for one demonstration class. A control of another class gives null, which the
// restart test reports before it uses the cover.
template <class T>
std::function<std::shared_ptr<Core::CNode>(const std::shared_ptr<Core::CControl>&)> CoverOf() {
    return [](const std::shared_ptr<Core::CControl>& demo) -> std::shared_ptr<Core::CNode> {
        auto typed = std::dynamic_pointer_cast<T>(demo);
        return typed ? typed->GetCover() : nullptr;
    };
}

class HelpDemoRestart : public HelpDemoTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(HelpDemoRestart, TheStartStateReturnsUnderTheDarkCoverAndTheNextCycleRunsAsTheFirst) {
    const RestartCase& c = GetParam();
    auto demo = Make<Core::CControl>(c.type, Demo(c.type, c.children()));
    ASSERT_NE(demo, nullptr);
    const auto cover = c.cover(demo);
    ASSERT_NE(cover, nullptr);
    // Asked through the parent because the cover need not be a direct child of the demonstration:
    // in the five-match one it belongs to the board.
    ASSERT_EQ(cover->GetParent()->GetChildren().back(), cover) << "the cover is not drawn last";
    ASSERT_NE(cover->GetGeometry(), nullptr);
    EXPECT_EQ(cover->GetGeometry()->GetHitTestType(), Core::HTT::None);
    // The mask drops the top byte, so this compares the three colour bytes and leaves alpha out.
    EXPECT_EQ(cover->GetGeometry()->GetColor() & 0x00FFFFFFu, 0x00101723u);
    EXPECT_FLOAT_EQ(cover->GetOpacity(), 0.0f);
    EXPECT_EQ(cover->GetScale(), c.coverScale);
    EXPECT_EQ(cover->GetPosition(), c.coverPosition);
    // Taken before any update. This is the state that each restart has to bring back.
    const auto start = Snapshot(*demo, cover.get());
    RunTo(*demo, 0.55f);
    const auto halfSecondIn = Snapshot(*demo, cover.get());

    RunTo(*demo, c.cycle + 0.25f);
    EXPECT_NEAR(cover->GetOpacity(), 0.5f, 0.02f) << "the cover fades in over the end state";
    // Four lags are 24 steps, about 0.023 s. That is enough for a late chain to finish resetting,
    // while a cover that needs 0.5 s to clear is still more than 0.9 opaque.
    RunTo(*demo, c.cycle + 0.5f + 4 * kLag);
    EXPECT_GT(cover->GetOpacity(), 0.9f) << "the start state shows without the dark cover";
    ExpectSameState(start, Snapshot(*demo, cover.get()), kRest, "the restart");
    RunTo(*demo, c.cycle + 1.05f);
    EXPECT_FLOAT_EQ(cover->GetOpacity(), 0.0f) << "the cover stays";
    // A whole pixel is allowed because movement may already have begun by now, and the second
    // cycle may run a few passes later than the first.
    ExpectSameState(halfSecondIn, Snapshot(*demo, cover.get()), 1.0f, "half a second into the second cycle");
    // And the cycle after.
    RunTo(*demo, 2 * c.cycle + 1.0f + 4 * kLag);
    EXPECT_GT(cover->GetOpacity(), 0.9f);
    ExpectSameState(start, Snapshot(*demo, cover.get()), kRest, "the second restart");
}

// Children builders with an optional parameter are wrapped in lambdas: a default argument is not
// part of a function's type, so std::function<std::string()> cannot hold them directly.
// Demo2Children takes no argument and is passed as it is. The fifth case needs no children, since
// that demonstration builds its nodes from the templates.
INSTANTIATE_TEST_SUITE_P(
    AllSix, HelpDemoRestart,
    ::testing::Values(
        RestartCase{"HelpAnimation_1",
                    4.0f,
                    [] { return Demo1Children(); },
                    CoverOf<CHelpAnimation_1>(),
                    {3.656f, 2.438f},
                    {0, 0}},
        RestartCase{"HelpAnimation_2", 5.0f, Demo2Children, CoverOf<CHelpAnimation_2>(), {7.45f, 3.657f}, {0, 0}},
        RestartCase{
            "HelpAnimation_3", 5.0f, [] { return Demo3Children(); }, CoverOf<CHelpAnimation_3>(), {8, 7}, {-5, 0}},
        RestartCase{"HelpAnimation_4",
                    4.0f,
                    [] { return Sprite("cursor", 0, 0, "help_test/cursor.png"); },
                    CoverOf<CHelpAnimation_4>(),
                    {5.05f, 3.8f},
                    {0, -5}},
        RestartCase{
            "HelpAnimation_5", 8.5f, [] { return std::string(); }, CoverOf<CHelpAnimation_5>(), {6, 2}, {-20, -10}},
        RestartCase{"HelpAnimation_6",
                    4.0f,
                    [] { return Demo6Children(); },
                    CoverOf<CHelpAnimation_6>(),
                    {4.95f, 6.09f},
                    {-3, -3}}),
    [](const auto& info) { return std::string(info.param.type); });

// ---- timelines ------------------------------------------------------------------------------

// One expected value at one moment; `tolerance` covers where the value moves.
struct Sample {
    float t;
    const char* what;
    // Called after the clock has reached `t`, not when the list is written. The whole timeline can
    // therefore be listed before the first update.
    std::function<float()> actual;
    float expected;
    float tolerance;
};

// Samples must be listed in rising time, as the clock cannot return to an earlier moment; several
// with the same time read one and the same state. The way to advance is passed in because RunTo is
// a protected member of the fixture, and it lets a test add its own check after each advance.
void CheckSamples(Core::CControl& demo, const std::vector<Sample>& samples,
                  const std::function<void(Core::CControl&, float)>& runTo) {
    for (const Sample& s : samples) {
        runTo(demo, s.t);
        EXPECT_NEAR(s.actual(), s.expected, s.tolerance) << s.what << " at " << s.t << " s";
    }
}

// This reader and the ones after it keep a copy of the shared pointer, so they stay valid when
// made from a temporary, and they read the value anew on each call.
std::function<float()> X(const std::shared_ptr<Core::CNode>& n) {
    return [n] { return n->GetPosition().x; };
}
std::function<float()> Y(const std::shared_ptr<Core::CNode>& n) {
    return [n] { return n->GetPosition().y; };
}
std::function<float()> ScaleX(const std::shared_ptr<Core::CNode>& n) {
    return [n] { return n->GetScale().x; };
}
std::function<float()> ScaleY(const std::shared_ptr<Core::CNode>& n) {
    return [n] { return n->GetScale().y; };
}
std::function<float()> Alpha(const std::shared_ptr<Core::CNode>& n) {
    return [n] { return n->GetOpacity(); };
}
// Left edge of the part of the texture that is drawn, from 0 to 1. The node must have geometry;
// this is not checked here.
std::function<float()> UvMinX(const std::shared_ptr<Core::CNode>& n) {
    return [n] {
        glm::vec2 a, b;
        bool r = false;
        n->GetGeometry()->GetUvRect(a, b, r);
        return a.x;
    };
}
std::function<float()> UvMinY(const std::shared_ptr<Core::CNode>& n) {
    return [n] {
        glm::vec2 a, b;
        bool r = false;
        n->GetGeometry()->GetUvRect(a, b, r);
        return a.y;
    };
}
// Moves: speed x lag; fades and scales: rate x lag.
float PosTol(float distance, float seconds) { return std::abs(distance) * 1.5708f / seconds * kLag + 0.01f; }
// The factor 1.5708 above is pi / 2, the peak speed of an eased move. This one assumes constant
// speed: RateTol(1, 0.5) is 2 x 0.00586 + 0.002, about 0.014. For an eased scale the callers
// multiply the change by 1.6 to cover the same peak.
float RateTol(float change, float seconds) { return std::abs(change) / seconds * kLag + 0.002f; }

TEST_F(HelpDemoTest, SwapDemonstrationOneSwapsFadesTheRowAndGrowsThreeNewPieces) {
    auto demo = Make<CHelpAnimation_1>("HelpAnimation_1", Demo("HelpAnimation_1", Demo1Children()));
    ASSERT_TRUE(demo && demo->IsReady());
    auto node = [&](const char* n) { return demo->GetChild(n); };
    auto cursor = node("cursor"), upper = node("pipe0_1"), lower = node("pipe1_1"), left = node("pipe0_0"),
         newB = node("pipeNewB");
    // A new piece is uncovered rather than stretched: its height scale and the top edge of its
    // texture window change together, from 0 and 1 through 0.5 and 0.5 to 1 and 0. The drag lasts
    // from 1.15 to 2.15 s, so at 1.4 s it is a quarter in and the upper piece has moved 78 x
    // 0.146, about 11.4 pixels.
    const std::vector<Sample> samples = {
        {0.0f, "cursor x", X(cursor), 160, kRest},
        {0.0f, "new piece collapsed", ScaleY(newB), 0, kRest},
        {0.0f, "new piece window", UvMinY(newB), 1, kRest},
        {0.75f, "cursor x half way", X(cursor), 130, PosTol(60, 0.5f)},
        {0.75f, "cursor y half way", Y(cursor), 80, PosTol(40, 0.5f)},
        {1.075f, "press half way (linear)", ScaleX(cursor), 0.9f, RateTol(0.2f, 0.15f)},
        {1.4f, "drag a quarter in, eased", Y(cursor), Smooth(100, 30, 1.15f, 1.0f, 1.4f), PosTol(70, 1.0f)},
        {1.4f, "upper piece a quarter down", Y(upper), Smooth(0, 78, 1.15f, 1.0f, 1.4f), PosTol(78, 1.0f)},
        {1.4f, "lower piece a quarter up", Y(lower), Smooth(78, 0, 1.15f, 1.0f, 1.4f), PosTol(78, 1.0f)},
        {2.2f, "swap done: upper piece below", Y(upper), 78, kRest},
        {2.2f, "swap done: lower piece above", Y(lower), 0, kRest},
        {2.2f, "row still shown", Alpha(left), 1, kRest},
        {2.3f, "released", ScaleX(cursor), Linear(0.8f, 1.0f, 2.15f, 0.25f, 2.3f), RateTol(0.2f, 0.25f)},
        {2.55f, "row half faded (linear)", Alpha(left), 0.5f, RateTol(1, 0.5f)},
        {2.55f, "swapped piece half faded", Alpha(lower), 0.5f, RateTol(1, 0.5f)},
        {2.55f, "new piece half grown", ScaleY(newB), 0.5f, RateTol(1.6f, 0.5f)},
        {2.55f, "new piece window half open", UvMinY(newB), 0.5f, RateTol(1.6f, 0.5f)},
        {2.9f, "row gone", Alpha(left), 0, kRest},
        {2.9f, "new piece grown", ScaleY(newB), 1, kRest},
        {2.9f, "new piece whole", UvMinY(newB), 0, kRest},
        {2.95f, "cursor back", X(cursor), 160, kRest},
        {3.95f, "held", Y(lower), 0, kRest},
    };
    CheckSamples(*demo, samples, [this](Core::CControl& d, float t) { RunTo(d, t); });
}

TEST_F(HelpDemoTest, SwapDemonstrationTwoSwapsAndPansBoardAndPieces) {
    auto demo = Make<CHelpAnimation_2>("HelpAnimation_2", Demo("HelpAnimation_2", Demo2Children()));
    ASSERT_TRUE(demo && demo->IsReady());
    auto node = [&](const char* n) { return demo->GetChild(n); };
    auto cursor = node("cursor"), a = node("pipeA"), b = node("pipeB"), c = node("pipeC"), d = node("pipeD"),
         back = node("back");
    // Cropped once to 0.76 of its width, picture scale kept.
    float maxX = 0, maxU = 0;
    // The largest vertex x is the drawn width and the largest u the right edge of the window.
    // Cropping has to cut both alike, to 474.24 pixels and 0.76; cutting just one would squeeze or
    // stretch the picture.
    for (const auto& v : back->GetGeometry()->va()) {
        maxX = std::max(maxX, v.position.x);
        maxU = std::max(maxU, v.uv.x);
    }
    EXPECT_NEAR(maxX, 0.76f * 624.0f, 0.01f);
    EXPECT_NEAR(maxU, 0.76f, 1e-5f);
    // The pan moves the window by 1 - 0.76 = 0.24, which is 149.76 pixels of the 624-wide strip,
    // while the pieces move 150 to the left, so board and pieces appear to travel together. After
    // the swap D stands at (178, 50) and B at (178, 128); both end at x = 178 - 150 = 28, and half
    // way they are at 103.
    const std::vector<Sample> samples = {
        {0.0f, "back window", UvMinX(back), 0, kRest},
        {0.0f, "cursor", X(cursor), 160, kRest},
        {1.0f, "cursor grips D", Y(cursor), 158, PosTol(98, 0.5f)},
        {1.4f, "D half way up", Y(d), 89, PosTol(78, 0.5f)},
        {1.4f, "B half way down", Y(b), 89, PosTol(78, 0.5f)},
        {1.4f, "cursor half way with D", Y(cursor), 119, PosTol(78, 0.5f)},
        {1.67f, "swapped: D on B0", Y(d), 50, kRest},
        {1.67f, "swapped: B on D0", Y(b), 128, kRest},
        {1.67f, "line still shown", Alpha(c), 1, kRest},
        {1.95f, "A half faded", Alpha(a), 0.5f, RateTol(1, 0.5f)},
        {1.95f, "D half faded", Alpha(d), 0.5f, RateTol(1, 0.5f)},
        {1.95f, "pan begun, eased", X(a), Smooth(100, -50, 1.65f, 2.0f, 1.95f), PosTol(150, 2.0f)},
        {2.15f, "cursor released at B0 + 30", ScaleX(cursor), 1, kRest},
        {2.65f, "pan half way: window", UvMinX(back), 0.12f, RateTol(0.24f * 1.6f, 2.0f)},
        {2.65f, "pan half way: A", X(a), 25, PosTol(150, 2.0f)},
        {2.65f, "pan half way: B (on D0)", X(b), 103, PosTol(150, 2.0f)},
        {2.65f, "B never fades", Alpha(b), 1, kRest},
        {3.7f, "pan done: window at the right edge", UvMinX(back), 0.24f, kRest},
        {3.7f, "pan done: C", X(c), 106, kRest},
        {3.7f, "pan done: D (on B0)", X(d), 28, kRest},
        {3.7f, "pan done: D still on the line", Y(d), 50, kRest},
        {4.9f, "cursor stays at B0 + 30", X(cursor), 208, kRest},
        {4.9f, "cursor stays at B0 + 30", Y(cursor), 80, kRest},
    };
    CheckSamples(*demo, samples, [this](Core::CControl& dd, float t) { RunTo(dd, t); });
}

TEST_F(HelpDemoTest, JumpMeterDemonstrationFillsLightsAndChangesTheCursor) {
    auto demo = Make<CHelpAnimation_3>("HelpAnimation_3", Demo("HelpAnimation_3", Demo3Children()));
    ASSERT_TRUE(demo && demo->IsReady());
    auto meter = demo->GetChild("progress1");
    auto filler = meter->GetChild("hfiller");
    auto chip = meter->GetChild("progress2")->GetChild("hchip");
    auto anchor = meter->GetChild("progress2")->GetChild("forParticle");
    auto cursor = demo->GetChild("cursor"), cursor2 = demo->GetChild("cursor2");
    std::shared_ptr<Core::CNode> burst = demo->GetBurst();
    ASSERT_NE(burst, nullptr);
    ASSERT_EQ(anchor->GetChildren().size(), 1u);
    EXPECT_EQ(anchor->GetChildren()[0], burst);
    EXPECT_EQ(burst->GetPosition(), glm::vec2(50.0f, 30.0f));
    // Reads one colour byte, which is enough to tell the grey chip (230) from the lit one (255).
    auto colour = [chip] { return static_cast<float>(chip->GetGeometry()->GetColor() & 0xFFu); };
    auto shown = [burst] { return burst->IsVisible() ? 1.0f : 0.0f; };
    // The filler grows from 1 to 2 s, and its end sets off the rest. At 2.1 s the burst is 0.1 /
    // 0.25 = 0.4 open and the two cursors are 0.1 / 0.2 = half way through their exchange. The
    // chip is read just before and just after 2 s to show that it lights when the meter is full,
    // not earlier.
    const std::vector<Sample> samples = {
        {0.0f, "chip grey", colour, 230, 0},
        {0.0f, "burst hidden", shown, 0, 0},
        {0.0f, "burst shrunk", ScaleX(burst), 0, 0},
        {0.9f, "filler empty", ScaleX(filler), 0, kRest},
        {1.5f, "filler half", ScaleX(filler), 0.5f, RateTol(1, 1)},
        {1.5f, "filler keeps its height", ScaleY(filler), 1, kRest},
        {1.95f, "chip grey until full", colour, 230, 0},
        {2.1f, "chip lit", colour, 255, 0},
        {2.1f, "burst shown", shown, 1, 0},
        {2.1f, "burst growing (linear)", ScaleX(burst), 0.4f, RateTol(1, 0.25f)},
        {2.1f, "cursor half faded", Alpha(cursor), 0.5f, RateTol(1, 0.2f)},
        {2.1f, "jump cursor half shown", Alpha(cursor2), 0.5f, RateTol(1, 0.2f)},
        {2.3f, "burst open", ScaleY(burst), 1, kRest},
        {2.3f, "jump cursor shown", Alpha(cursor2), 1, kRest},
        {4.9f, "held", ScaleX(filler), 1, kRest},
    };
    CheckSamples(*demo, samples, [this](Core::CControl& d, float t) { RunTo(d, t); });
    // The restart hides and shrinks the same burst; it is never made anew.
    RunTo(*demo, 5.5f + kLag);
    EXPECT_FALSE(burst->IsVisible());
    EXPECT_EQ(burst->GetScale(), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(demo->GetBurst(), burst);
    EXPECT_EQ(anchor->GetChildren().size(), 1u);
    // The snapshots of the restart test hold no colours, so the chip's return to grey is checked
    // here.
    EXPECT_EQ(colour(), 230.0f);
}

// Reads the visible cells of the five-match board: the kind of the full-height chip on each
// cell, "*" where several stand.
std::vector<std::string> ReadBoard(const CHField& board) {
    // Three rows of four cells, with '.' for an empty cell. Each chip is read at the cell where it
    // now stands, but its kind comes from its own place in the list, column x 4 + row, because a
    // chip keeps its kind when it moves.
    std::vector<std::string> rows(3, std::string(4, '.'));
    const auto& kinds = CHelpAnimation_4::BoardKinds();
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            const auto& chip = board.GetChip(c, r);
            // Collapsed, growing and fading chips are left out, so the result shows just what a
            // viewer would take for a chip in place.
            if (!chip->IsVisible() || chip->GetScale().y < 0.999f || chip->GetOpacity() < 0.999f) continue;
            const int x = static_cast<int>(std::lround(chip->GetPosition().x / 78.0f));
            // Positions count from row 0, which lies hidden above the window, so one row is taken
            // off: a chip at y = 78 belongs to the first visible row.
            const int y = static_cast<int>(std::lround(chip->GetPosition().y / 78.0f)) - 1;
            EXPECT_NEAR(chip->GetPosition().x, 78.0f * x, kRest);
            if (y < 0 || y > 2 || x < 0 || x > 3) {
                ADD_FAILURE() << "chip (" << c << ", " << r << ") shows outside the window";
                // Go on after the failure is recorded; the cell index would be outside the
                // strings.
                continue;
            }
            char& cell = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            cell = cell == '.' ? static_cast<char>('0' + kinds[static_cast<size_t>(c * 4 + r)]) : '*';
        }
    }
    return rows;
}

TEST_F(HelpDemoTest, FiveMatchDemonstrationGathersTheLAndRefillsItsBoard) {
    auto demo = Make<CHelpAnimation_4>("HelpAnimation_4",
                                       Demo("HelpAnimation_4", Sprite("cursor", 0, 0, "help_test/cursor.png")));
    ASSERT_TRUE(demo && demo->IsReady());
    auto board = demo->GetBoard();
    auto cursor = demo->GetCursor();
    // The board at (560, 240) with row 1 at its top edge; the cursor moved into it, drawn over
    // the chips, the cover after it; the glow between tiles and chips at the centre of (2, 1).
    EXPECT_EQ(board->GetParent(), demo);
    EXPECT_EQ(board->GetPosition(), glm::vec2(560.0f, 240.0f));
    EXPECT_EQ(board->GetRoot()->GetPosition(), glm::vec2(0.0f, -78.0f));
    EXPECT_EQ(demo->GetChild("cursor"), nullptr);
    // The order is the drawing order: the chips' root first, then the cursor over the chips, then
    // the cover over both.
    ASSERT_EQ(board->GetChildren().size(), 3u);
    EXPECT_EQ(board->GetChildren()[1], cursor);
    EXPECT_EQ(board->GetChildren()[2], demo->GetCover());
    std::shared_ptr<Core::CNode> glow = demo->GetGlow();
    // The 16 tiles of the 4 x 4 board take indices 0 to 15, so index 16 lies above the tiles and
    // below the chips. The centre checked next is 2 x 78 + 39 = 195 and 78 + 39 = 117.
    EXPECT_EQ(board->GetRoot()->GetChildren()[16], glow);
    EXPECT_EQ(glow->GetPosition(), glm::vec2(195.0f, 117.0f));
    EXPECT_EQ(ReadBoard(*board), (std::vector<std::string>{"1101", "2112", "4310"}));

    // At the start the new chips lie collapsed on the cells where they will grow.
    const std::vector<std::pair<int, glm::vec2>> newChips = {
        {0, {0.0f, 78.0f}}, {1, {78.0f, 78.0f}}, {2, {234.0f, 78.0f}}, {3, {234.0f, 78.0f}}};
    // The chips of row 0 serve as the refill, and column 3 needs two of them, so chip 2 starts on
    // column 3 as well. With a height of 0 they are skipped by ReadBoard, which is why the board
    // above reads as if they were absent.
    for (const auto& [c, at] : newChips) {
        const auto& chip = board->GetChip(c, 0);
        EXPECT_TRUE(chip->IsVisible()) << c;
        EXPECT_EQ(chip->GetScale(), glm::vec2(1.0f, 0.0f)) << c;
        EXPECT_EQ(chip->GetPosition(), at) << c;
    }
    // Names a chip by the cell it was built on, not by where it is now. Chip (2, 1) is the kind 0
    // chip throughout: it swaps to column 3, then slides to (2, 2) and on down to (2, 3).
    auto chipAt = [&](int c, int r) -> std::shared_ptr<Core::CNode> { return board->GetChip(c, r); };
    const std::vector<Sample> samples = {
        {0.0f, "cursor", X(cursor), 20, kRest},
        {0.0f, "glow hidden", [glow] { return glow->IsVisible() ? 1.0f : 0.0f; }, 0, 0},
        {1.02f, "cursor on (2, 1)", X(cursor), 180, kRest},
        {1.4f, "swap half way", X(chipAt(2, 1)), 195, PosTol(78, 0.5f)},
        {1.68f, "kind 0 on (3, 1)", X(chipAt(2, 1)), 234, kRest},
        {1.68f, "kind 1 on (2, 1)", X(chipAt(3, 1)), 156, kRest},
        {1.68f, "cursor released on (3, 1)", X(cursor), 260, kRest},
        {1.95f, "gathering", X(chipAt(0, 1)), Smooth(0, 156, 1.7f, 0.5f, 1.95f), PosTol(156, 0.5f)},
        {1.95f, "first new chip growing", ScaleY(chipAt(0, 0)), 0.5f, RateTol(1.6f, 0.5f)},
        {1.95f, "second new chip of column 3 waits", ScaleY(chipAt(2, 0)), 0, 0},
        {2.1f, "glow still hidden", [glow] { return glow->IsVisible() ? 1.0f : 0.0f; }, 0, 0},
        {2.19f, "kind 0 on (2, 2)", Y(chipAt(2, 1)), 156, 1.0f},
        {2.25f, "glow shown", [glow] { return glow->IsVisible() ? 1.0f : 0.0f; }, 1, 0},
        {2.75f, "cursor at the corner", Y(cursor), 80, kRest},
        {2.75f, "kind 0 down to (2, 3)", Y(chipAt(2, 1)), 234, kRest},
        {2.75f, "second diagonal slide", X(chipAt(3, 0)), 156, kRest},
    };
    // Besides advancing, this checks at each sample that the board's own worker is idle, since the
    // demonstration runs the chips' actions itself.
    CheckSamples(*demo, samples, [this, board](Core::CControl& d, float t) {
        RunTo(d, t);
        EXPECT_FALSE(board->GetWorker().HasActions()) << "the board's own worker ran actions";
    });
    RunTo(*demo, 3.95f);
    // The swap turns the row "1101" into "1110", which with the two chips of kind 1 below its
    // third cell forms an L of five. They gather on cell (2, 1), the "*" in the top row.
    EXPECT_EQ(ReadBoard(*board), (std::vector<std::string>{"12*3", "2142", "4300"}));
    int onCorner = 0;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (board->GetChip(c, r)->GetPosition() == glm::vec2(156.0f, 78.0f)) ++onCorner;
    // Counts by position alone, visible or not. (156, 78) is the corner of cell (2, 1), where the
    // five matched chips have to end.
    EXPECT_EQ(onCorner, 5);
}

TEST_F(HelpDemoTest, SequenceDemonstrationPlacesSlotsAndLedsByTheirWidthsAndLightsThemInTurn) {
    auto demo = Make<CHelpAnimation_5>("HelpAnimation_5", R"(<HelpAnimation_5 name="demo"/>)");
    ASSERT_TRUE(demo && demo->IsReady());
    const auto& slots = demo->GetSlots();
    const auto& leds = demo->GetLeds();
    ASSERT_EQ(slots.size(), 5u);
    ASSERT_EQ(leds.size(), 5u);
    // Spacing follows the template picture's width: with pictures 100 wide, slots stand 95 apart
    // and leds 127 apart. A change to the width in SetUp would change both numbers.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slots[i]->GetName(), std::to_string(i));
        EXPECT_NEAR(slots[i]->GetPosition().x, 95.0f * i, 1e-3f);
        EXPECT_EQ(slots[i]->GetPosition().y, 0.0f);
        EXPECT_EQ(leds[i]->GetName(), "Led-" + std::to_string(i));
        EXPECT_NEAR(leds[i]->GetPosition().x, 127.0f * i, 1e-3f);
        EXPECT_EQ(leds[i]->GetPosition().y, 20.0f);
        for (const char* chip : {"A", "B"}) {
            auto node = slots[i]->GetChild(chip);
            ASSERT_NE(node, nullptr);
            // Both chips lie exactly on each other, so the change of sequence is a matter of
            // opacity alone: A goes to 0 and B to 1.
            EXPECT_EQ(node->GetPosition(), glm::vec2(5.0f, 2.0f));
            EXPECT_EQ(node->GetScale(), glm::vec2(0.7f, 0.7f));
            EXPECT_FALSE(node->GetGeometry()->va().empty()) << "no chip picture";
        }
    }
    EXPECT_EQ(demo->GetChildren().back(), demo->GetCover());
    auto glow = [&](int i) { return Alpha(slots[static_cast<size_t>(i)]->GetChild("BackGlow")); };
    auto lit = [&](int i) {
        auto on = leds[static_cast<size_t>(i)]->GetChild("On");
        // Captures the node by value, because the returned reader outlives the local `on`.
        // Visibility becomes 1 or 0 so that it fits the numeric samples.
        return [on] { return on->IsVisible() ? 1.0f : 0.0f; };
    };
    auto chip = [&](int i, const char* n) { return Alpha(slots[static_cast<size_t>(i)]->GetChild(n)); };
    // Slot i begins to glow at 0.5 + i seconds. The slots then leave from the last to the first,
    // 0.25 s apart: slot 4 starts at 4.5 s and slot 0 at 5.5 s, so they are half gone at 4.75 and
    // 5.75 s. They return in the opposite order from 6.5 s, slot 4 from 7.5 s. The chips are
    // exchanged in between, while the slots cannot be seen.
    const std::vector<Sample> samples = {
        {0.0f, "led 0 on", lit(0), 1, 0},
        {0.0f, "led 1 off", lit(1), 0, 0},
        {0.0f, "no glow", glow(0), 0, 0},
        {0.65f, "slot 0 lighting", glow(0), 0.5f, RateTol(1, 0.3f)},
        {0.65f, "slot 1 waits", glow(1), 0, 0},
        {1.65f, "slot 1 lighting", glow(1), 0.5f, RateTol(1, 0.3f)},
        {4.4f, "led 1 still off", lit(1), 0, 0},
        {4.75f, "slot 4 half gone", Alpha(slots[4]), 0.5f, RateTol(1, 0.5f)},
        {4.75f, "slot 4 half up", Y(slots[4]), -39, PosTol(78, 0.5f)},
        {4.75f, "led 1 on", lit(1), 1, 0},
        {4.85f, "all lit", glow(4), 1, kRest},
        {4.85f, "slot 0 not yet leaving", Alpha(slots[0]), 1, kRest},
        {5.45f, "slot 0 leaves last", Y(slots[0]), 0, kRest},
        {5.75f, "slot 0 half gone", Alpha(slots[0]), 0.5f, RateTol(1, 0.5f)},
        {6.1f, "all gone", Alpha(slots[2]), 0, kRest},
        {6.1f, "all up", Y(slots[2]), -78, kRest},
        {6.6f, "new chips", chip(3, "B"), 1, 0},
        {6.6f, "old chips hidden", chip(3, "A"), 0, 0},
        {6.6f, "glow off", glow(3), 0, 0},
        {6.75f, "slot 0 returns first", Alpha(slots[0]), 0.5f, RateTol(1, 0.5f)},
        {6.75f, "slot 4 waits", Alpha(slots[4]), 0, kRest},
        {7.75f, "slot 4 returns last", Y(slots[4]), -39, PosTol(78, 0.5f)},
        {8.45f, "back in place", Y(slots[4]), 0, kRest},
        {8.45f, "shown", Alpha(slots[4]), 1, kRest},
        {8.45f, "B chips shown", chip(4, "B"), 1, 0},
    };
    CheckSamples(*demo, samples, [this](Core::CControl& d, float t) { RunTo(d, t); });
}

TEST_F(HelpDemoTest, PowerUpDemonstrationBuildsItsBoardAndDragsTheBombWithoutRelease) {
    auto demo = Make<CHelpAnimation_6>("HelpAnimation_6", Demo("HelpAnimation_6", Demo6Children()));
    ASSERT_TRUE(demo && demo->IsReady());
    auto field = demo->GetChild("helpfield");
    // Twenty tiles and twenty chips for 4 columns of 5. The tiles come first, column by column, so
    // the tile of (c, r) has index c x 5 + r and its chip has 20 more.
    ASSERT_EQ(field->GetChildren().size(), 40u);
    std::set<int> kinds;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 5; ++r) {
            SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
            const auto& tile = demo->GetTiles()[c][r];
            EXPECT_EQ(field->GetChildren()[static_cast<size_t>(c * 5 + r)], tile);
            // A tile is placed by its centre and a chip by its corner, hence the 38 added here and
            // not below. This board's cells are 77 apart, whereas CHField uses 78.
            EXPECT_EQ(tile->GetPosition(), glm::vec2(77.0f * c + 38.0f, 77.0f * r + 38.0f));
            // "tile_1_0" is the 84-wide frame of the test atlas.
            const float width = (c + r) % 2 == 0 ? 84.0f : 80.0f;
            EXPECT_EQ(tile->GetPivot(), glm::vec2(width / 2.0f));
            EXPECT_EQ(tile->GetGeometry()->GetHitTestType(), Core::HTT::Geometry);
            const auto& chip = demo->GetChips()[c][r];
            EXPECT_EQ(field->GetChildren()[static_cast<size_t>(20 + c * 5 + r)], chip);
            EXPECT_EQ(chip->GetPosition(), glm::vec2(77.0f * c, 77.0f * r));
            const int kind = demo->GetKinds()[c][r];
            EXPECT_GE(kind, 0);
            EXPECT_LE(kind, 4);
            EXPECT_EQ(chip->GetGeometry()->texture(), Core::GetTextureByPath(HelpChipPath(kind), false));
            kinds.insert(kind);
        }
    }
    EXPECT_GE(kinds.size(), 3u) << "the chips are not drawn at random";
    EXPECT_EQ(demo->GetBombStart(), glm::vec2(20.0f, 300.0f));
    auto bomb = demo->GetChild("bomb"), cursor = demo->GetChild("cursor");
    // The cursor holds the bomb 30 pixels right of and below its corner: it grips at (50, 330)
    // when the bomb is at (20, 300). Half way, at 1.65 s, the bomb is at (120, 225) and the cursor
    // at x = 150. At 3.9 s the cursor's scale is still 0.8, the pressed size.
    const std::vector<Sample> samples = {
        {0.0f, "cursor", X(cursor), 100, kRest},
        {1.0f, "cursor grips the bomb", X(cursor), 50, PosTol(50, 0.5f)},
        {1.0f, "cursor grips the bomb", Y(cursor), 330, PosTol(310, 0.5f)},
        {1.075f, "pressing", ScaleX(cursor), 0.9f, RateTol(0.2f, 0.15f)},
        {1.65f, "bomb half way", X(bomb), 120, PosTol(200, 1.0f)},
        {1.65f, "bomb half way", Y(bomb), 225, PosTol(150, 1.0f)},
        {1.65f, "cursor keeps its grip", X(cursor), 150, PosTol(200, 1.0f)},
        {2.2f, "bomb over the board", X(bomb), 220, kRest},
        {2.2f, "bomb over the board", Y(bomb), 150, kRest},
        {3.9f, "no release", ScaleX(cursor), 0.8f, kRest},
        {3.9f, "cursor held", Y(cursor), 180, kRest},
    };
    CheckSamples(*demo, samples, [this](Core::CControl& d, float t) { RunTo(d, t); });
}

// ---- the demo board ----------------------------------------------------------------------

struct WindowCase {
    // The size of the board, then the first cell and the size of the visible window, all counted
    // in cells.
    int columns, rows, viewColumn, viewRow, viewColumns, viewRows;
};

class HelpBoardWindow : public HelpDemoTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(HelpBoardWindow, ShowsOnlyTheWindowOnACheckerboardKeyedOnColumnPlusRow) {
    const WindowCase& w = GetParam();
    auto holder = std::make_shared<CHField>();
    auto extra = Core::CreateNode();
    std::vector<int> kinds;
    // The kinds are listed column by column, so cell (c, r) takes entry c x rows + r.
    for (int i = 0; i < w.columns * w.rows; ++i) kinds.push_back(i % 5);
    holder->Build(w.columns, w.rows, w.viewColumn, w.viewRow, w.viewColumns, w.viewRows, kinds, extra);
    const auto& root = holder->GetRoot();
    ASSERT_EQ(holder->GetChildren().front(), root);
    EXPECT_EQ(root->GetPosition(), glm::vec2(-78.0f * w.viewColumn, -78.0f * w.viewRow));
    // One tile and one chip per cell plus the extra node, which has to stand after the last tile
    // and before the first chip.
    ASSERT_EQ(root->GetChildren().size(), static_cast<size_t>(2 * w.columns * w.rows + 1));
    EXPECT_EQ(root->GetChildren()[static_cast<size_t>(w.columns * w.rows)], extra) << "the extra node is not between";
    for (int c = 0; c < w.columns; ++c) {
        for (int r = 0; r < w.rows; ++r) {
            SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
            // The window's far edges are exclusive: one that starts at column 1 and is 3 wide
            // shows columns 1 to 3.
            const bool inside =
                c >= w.viewColumn && c < w.viewColumn + w.viewColumns && r >= w.viewRow && r < w.viewRow + w.viewRows;
            const auto& tile = holder->GetTile(c, r);
            const auto& chip = holder->GetChip(c, r);
            EXPECT_EQ(tile->IsVisible(), inside);
            EXPECT_EQ(chip->IsVisible(), inside);
            EXPECT_EQ(tile->GetPosition(), glm::vec2(78.0f * c + 39.0f, 78.0f * r + 39.0f));
            EXPECT_EQ(tile->GetPivot(), glm::vec2((c + r) % 2 == 0 ? 42.0f : 40.0f)) << "wrong tile frame";
            EXPECT_EQ(chip->GetPosition(), glm::vec2(78.0f * c, 78.0f * r));
            EXPECT_EQ(chip->GetGeometry()->texture(),
                      Core::GetTextureByPath(HelpChipPath(kinds[static_cast<size_t>(c * w.rows + r)]), false));
        }
    }
}

// The boards with four rows are what tell column + row apart from a plain running index. With odd
// rows both give the same checkerboard, while with even rows the index c x rows + r would paint
// the same pattern in each column.
INSTANTIATE_TEST_SUITE_P(Windows, HelpBoardWindow,
                         ::testing::Values(WindowCase{4, 4, 0, 1, 4, 3},  // the five-match board
                                           WindowCase{4, 5, 0, 0, 4, 5},  // odd rows, whole board
                                           WindowCase{5, 4, 1, 2, 3, 2},  // even rows, inner window
                                           WindowCase{3, 3, 2, 0, 1, 3}));

TEST_F(HelpDemoTest, TheBoardResetsPlacesOpacitiesAndWindowButNotScales) {
    auto board = std::make_shared<CHField>();
    board->Build(4, 4, 0, 1, 4, 3, CHelpAnimation_4::BoardKinds(), nullptr);
    // Kind 0 is a kind of its own.
    EXPECT_EQ(board->GetChip(2, 1)->GetGeometry()->texture(), Core::GetTextureByPath("art/helps/chip_0.png", false));

    CActionWorker worker;
    worker.AddParallelAction(board->MoveChipToCell(1, 1, {3.0f, 2.0f}));
    // A long wait keeps the board's own worker busy, so that the check after Reset proves it was
    // emptied and had not simply run out.
    board->GetWorker().AddParallelAction(MakeWaitAction(10.0f));
    // 600 steps are about 0.59 s, longer than the default move of 0.5 s, so the chip has fully
    // left its cell before the reset.
    for (int i = 0; i < 600; ++i) worker.UpdateActions(kStep);
    board->GetChip(0, 2)->SetOpacity(0.3f);
    board->GetChip(3, 0)->SetVisible(true);
    board->GetChip(3, 0)->SetScale({1.0f, 0.0f});
    // The window keeps its size of three rows and now starts at row 0, so row 0 comes into view
    // and row 3 drops out.
    board->SetView(0, 0);
    EXPECT_TRUE(board->GetChip(0, 0)->IsVisible());
    EXPECT_FALSE(board->GetChip(0, 3)->IsVisible());

    board->Reset();
    EXPECT_FALSE(board->GetWorker().HasActions());
    EXPECT_EQ(board->GetRoot()->GetPosition(), glm::vec2(0.0f, -78.0f));
    EXPECT_EQ(board->GetChip(1, 1)->GetPosition(), glm::vec2(78.0f, 78.0f));
    EXPECT_EQ(board->GetChip(0, 2)->GetOpacity(), 1.0f);
    EXPECT_FALSE(board->GetChip(3, 0)->IsVisible()) << "a chip above the window shows";
    EXPECT_FALSE(board->GetChip(0, 0)->IsVisible());
    EXPECT_TRUE(board->GetChip(0, 3)->IsVisible());
    // Reset leaves scales alone, so whoever collapses or grows a chip has to put its scale back
    // too.
    EXPECT_EQ(board->GetChip(3, 0)->GetScale(), glm::vec2(1.0f, 0.0f)) << "Reset touched a scale";
}

TEST_F(HelpDemoTest, AChipMovesFromWhereItIsNowSmoothlyToTheCellCorner) {
    auto board = std::make_shared<CHField>();
    board->Build(4, 4, 0, 1, 4, 3, CHelpAnimation_4::BoardKinds(), nullptr);
    const auto& chip = board->GetChip(0, 1);
    chip->SetPosition({10.0f, 20.0f});
    CActionWorker worker;
    // The target is given in cells and may lie between them: {2.0, 1.5} is (156, 117) at 78 pixels
    // a cell.
    worker.AddParallelAction(board->MoveChipToCell(0, 1, {2.0f, 1.5f}));
    chip->SetPosition({500.0f, 500.0f});  // read when built, not when started
    worker.UpdateActions(0.125f);
    // A quarter of the 0.5 s move has passed, so x is 10 + 146 x 0.146, about 31.4. Had the action
    // taken its start when first updated, it would have begun at 500.
    EXPECT_NEAR(chip->GetPosition().x, Smooth(10, 156, 0, 0.5f, 0.125f), 1e-3f);
    worker.UpdateActions(0.125f);
    EXPECT_NEAR(chip->GetPosition().y, 20.0f + (117.0f - 20.0f) * 0.5f, 1e-3f);
    worker.UpdateActions(0.25f);
    EXPECT_EQ(chip->GetPosition(), glm::vec2(156.0f, 117.0f));
    // The longer form, from the moved place.
    worker.AddParallelAction(board->MoveChipToCell(0, 1, {0.0f, 0.0f}, 2.0f));
    worker.UpdateActions(1.0f);
    // Half of the 2 s have passed, and easing is exactly half way there, so x is half of 156.
    EXPECT_NEAR(chip->GetPosition().x, 78.0f, 1e-3f);
}

TEST_F(HelpDemoTest, TheBoardUpdatesOnlyItsOwnWorker) {
    auto board = std::make_shared<CHField>();
    board->Build(2, 2, 0, 0, 2, 2, {0, 1, 2, 3}, nullptr);
    auto recorder = std::make_shared<uitest::Recorder>("child");
    board->attach_node(recorder);
    bool ran = false;
    board->GetWorker().AddParallelAction(DoExecute([&ran] { ran = true; }));
    board->Update(0.1f);
    EXPECT_TRUE(ran);
    // The board runs its worker but does not pass updates on to its children. A control placed
    // under it that needs updates must get them from elsewhere.
    EXPECT_EQ(recorder->updates, 0);
}

// ---- a layer file that lacks what a demonstration needs ------------------------------------

struct MissingCase {
    const char* type;
    std::function<std::string()> children;
    const char* report;
    // Set for the demonstration that builds its nodes from templates: leaving out a child would
    // not break it, so the templates are emptied instead.
    bool templatesMissing;
};

class HelpDemoMissing : public HelpDemoTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(HelpDemoMissing, IsReportedOnceAndTheDemonstrationStaysStill) {
    const MissingCase& c = GetParam();
    // Has to come before Make, because the missing template is reported while the demonstration is
    // being created.
    if (c.templatesMissing) LoadTemplates("<Objects/>");
    ::testing::internal::CaptureStdout();
    auto demo = Make<Core::CControl>(c.type, Demo(c.type, c.children()));
    const std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(demo, nullptr) << "the rest of the page needs the demonstration's own children";
    const std::string line = std::string("Help demonstration ") + c.type + " \"demo\": " + c.report;
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    // Looks for a second copy from just after the first. If there was no first, at + 1 wraps round
    // to 0 and the search simply fails again, so just the check above reports the missing line.
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "reported twice: " << log;
    const auto before = Snapshot(*demo, nullptr);
    // 12 s is more than the longest cycle and its restart, 8.5 + 0.5 s, so a fade or reset that
    // still ran would show. The zero tolerance allows no movement whatsoever.
    RunTo(*demo, 12.0f);
    ExpectSameState(before, Snapshot(*demo, nullptr), 0.0f, "a broken demonstration");
}

// Each report names one item even where more are absent: the second case has just pipeA, and the
// line expected for it is the one about "back".
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpDemoMissing,
    ::testing::Values(
        MissingCase{"HelpAnimation_1", [] { return Demo1Children(false); }, "no child \"pipe0_1\"", false},
        MissingCase{"HelpAnimation_2", [] { return Sprite("pipeA", 0, 0); }, "no child \"back\"", false},
        MissingCase{"HelpAnimation_3", [] { return Demo3Children(false); }, "no child \"hfiller\"", false},
        MissingCase{"HelpAnimation_4", [] { return std::string(); }, "no child \"cursor\"", false},
        MissingCase{"HelpAnimation_5", [] { return std::string(); }, "no template \"SequenceSlot\"", true},
        MissingCase{"HelpAnimation_6", [] { return Demo6Children(false); }, "no child \"bomb\"", false}),
    [](const auto& info) { return std::string(info.param.type); });

}  // namespace

}  // namespace helpdemos
