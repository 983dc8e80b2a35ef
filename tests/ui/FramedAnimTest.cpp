// Flip-book animations: which frame each update shows (forward, reverse, ping-pong, loops,
// part switches), the quad written for a frame, the base scale and mirroring, the control
// built from XML, and a mirrored figure read back from the screen.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FrameAtlasSupport.h"
#include "TempFolder.h"
#include "UiTestSupport.h"
#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "platform/GpuFixture.h"
#include "script/ScriptTestSupport.h"
#include "ui/ControlFactory.h"
#include "ui/FramedAnim.h"

namespace {

using Core::CFramedAnim;

// Ten 16-pixel frames "walk_0.png" .. "walk_9.png" and four "run_0.png" .. "run_3.png".
const std::string& WalkAtlas() {
    static const std::string path =
        uitest::MakeFrameAtlas("walk", uitest::FrameSprites("walk_", 10) + uitest::FrameSprites("run_", 4, 16));
    return path;
}

// What the owner of an animation does each frame.
void Step(CFramedAnim& anim, float dt) { anim.Core::FrameAnimation::Update(dt); }

// The number in the name of the frame last shown ("walk_7.png" -> 7), -1 for none.
int ShownIndex(const CFramedAnim& anim) {
    const TexturePart* frame = anim.GetShownFrame();
    if (!frame) return -1;
    const auto underscore = frame->name.find('_');
    return std::stoi(frame->name.substr(underscore + 1));
}

// A code-built animation with "walk" (10 frames at 10 per second: one second) and "run"
// (4 frames at 8 per second: half a second), drawing into its own geometry.
std::shared_ptr<CFramedAnim> MakeWalker() {
    auto anim = std::make_shared<CFramedAnim>();
    anim->AddAtlas(get_atlas(WalkAtlas()));
    anim->AddPart("walk", "walk_", 10.0f, 0, -1);
    anim->AddPart("run", "run_", 8.0f, 0, -1);
    anim->Core::FrameAnimation::SetGeometry(anim->GetGeometry());
    return anim;
}

TEST(FramedAnimTest, PartsTakeFramesUpToTheFirstMissingImageOrTheEndIndex) {
    auto anim = MakeWalker();
    ASSERT_NE(anim->FindPart("walk"), nullptr);
    EXPECT_EQ(anim->FindPart("walk")->frames.size(), 10u);
    EXPECT_FLOAT_EQ(anim->FindPart("walk")->duration, 1.0f);
    anim->AddPart("some", "walk_", 4.0f, 2, 6);  // 2, 3, 4, 5
    ASSERT_EQ(anim->FindPart("some")->frames.size(), 4u);
    EXPECT_EQ(anim->FindPart("some")->frames.front()->name, "walk_2.png");
    EXPECT_FLOAT_EQ(anim->FindPart("some")->duration, 1.0f);
    // Adding to an existing part appends; the duration is that of the frames just added.
    anim->AddPart("some", "run_", 4.0f, 0, 2);
    EXPECT_EQ(anim->FindPart("some")->frames.size(), 6u);
    EXPECT_FLOAT_EQ(anim->FindPart("some")->duration, 0.5f);
}

TEST(FramedAnimTest, EachUpdateShowsTheFrameOfItsTime) {
    struct Case {
        const char* what;
        std::function<void(CFramedAnim&)> setup;  // after PlayPart("walk", loops)
        int loops;
        std::vector<std::function<void(CFramedAnim&)>> midway;  // run before update i (may be empty)
        std::vector<int> frames;                                // shown after each 0.25 s update
        bool stopped;
    };
    const auto none = [](CFramedAnim&) {};
    const Case cases[] = {
        {"forward; the last frame only at the exact end; one wrap", none, -1, {}, {2, 4, 6, 9, 2}, false},
        {"reverse", [](CFramedAnim& a) { a.SetReverse(true); }, -1, {}, {7, 5, 3, 0, 7}, false},
        {"two loops stop at the second wrap and keep the frame before", none, 2, {}, {2, 4, 6, 9, 2, 4, 6, 9, 9}, true},
        {"ping-pong turns at each wrap",
         [](CFramedAnim& a) { a.SetPingPong(true); },
         -1,
         {},
         {2, 4, 6, 9, 7, 5, 3, 0, 2},
         false},
        {"ping-pong counts a loop only when it turns forward again",
         [](CFramedAnim& a) { a.SetPingPong(true); },
         1,
         {},
         {2, 4, 6, 9, 7, 5, 3, 0, 0},
         true},
        {"StopAtLoopEnd stops an endless part at its next wrap",
         none,
         -1,
         {nullptr, nullptr, [](CFramedAnim& a) { a.StopAtLoopEnd(); }},
         {2, 4, 6, 9, 9, 9},
         true},
        {"half speed", [](CFramedAnim& a) { a.SetSpeed(0.5f); }, -1, {}, {1, 2, 3, 4}, false},
        {"inactive does not advance", [](CFramedAnim& a) { a.SetActive(false); }, -1, {}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto anim = MakeWalker();
        anim->PlayPart("walk", c.loops);
        EXPECT_EQ(ShownIndex(*anim), 0);
        c.setup(*anim);
        std::vector<int> shown;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            if (i < c.midway.size() && c.midway[i]) c.midway[i](*anim);
            Step(*anim, 0.25f);
            shown.push_back(ShownIndex(*anim));
        }
        EXPECT_EQ(shown, c.frames);
        EXPECT_EQ(anim->IsStopped(), c.stopped);
    }
}

TEST(FramedAnimTest, APartSwitchKeepsTheTimeUnlessAStartFrameIsGiven) {
    auto anim = MakeWalker();
    anim->PlayPart("walk", -1);
    Step(*anim, 0.5f);
    EXPECT_EQ(ShownIndex(*anim), 4);
    // "run" lasts 0.5 s: at the kept time 0.5 it shows its last frame, then wraps once.
    anim->PlayPart("run", -1);
    EXPECT_EQ(anim->GetTime(), 0.5f);
    EXPECT_EQ(ShownIndex(*anim), 3);
    Step(*anim, 0.25f);
    EXPECT_EQ(ShownIndex(*anim), 1);  // time 0.25 of 0.5: trunc(3 x 0.5)

    anim->PlayPart("walk", -1, 0);
    EXPECT_EQ(anim->GetTime(), 0.0f);
    EXPECT_EQ(ShownIndex(*anim), 0);
    for (int start : {1, 3, 7, 9}) {
        anim->PlayPart("walk", -1, start);
        EXPECT_EQ(ShownIndex(*anim), start) << start;
    }
    anim->PlayPart("run", -1, 99);  // past the end: the last frame
    EXPECT_EQ(ShownIndex(*anim), 3);

    // The ping-pong direction survives a switch: a backward run starts from the end.
    anim->SetPingPong(true);
    anim->PlayPart("run", -1, 0);
    Step(*anim, 0.5f);
    Step(*anim, 0.125f);  // wrapped once: direction -1
    EXPECT_EQ(anim->GetDirection(), -1);
    anim->PlayPart("walk", -1, 0);
    EXPECT_EQ(anim->GetDirection(), -1);
    EXPECT_EQ(ShownIndex(*anim), 9);
}

TEST(FramedAnimTest, AnUnknownPartLogsAndKeepsTheLastImage) {
    scripttest::LogCapture log;
    auto anim = MakeWalker();
    anim->PlayPart("walk", -1);
    Step(*anim, 0.25f);
    const std::vector<Core::Vertex> before = anim->GetGeometry()->va();
    log.lines.clear();
    anim->PlayPart("jump", -1);
    Step(*anim, 0.25f);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"framed anim no part", "framed anim no part"}));
    EXPECT_EQ(ShownIndex(*anim), 2);
    ASSERT_EQ(anim->GetGeometry()->va().size(), before.size());
    EXPECT_EQ(anim->GetGeometry()->va()[2].position, before[2].position);
    ASSERT_NE(anim->FindPart("jump"), nullptr);
    EXPECT_FLOAT_EQ(anim->FindPart("jump")->duration, 0.0f);

    // A step of more than two durations wraps as often as it covers: time 0.5 of 1, at once.
    anim->PlayPart("walk", -1, 0);
    log.lines.clear();
    Step(*anim, 2.5f);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(ShownIndex(*anim), 4);
    // Counted loops and ping-pong turns: three of three wraps in one step end the part on
    // the frame shown before (its first, shown when it started); a ping-pong step over one
    // wrap runs backwards.
    anim->PlayPart("walk", 3, 0);
    Step(*anim, 3.5f);
    EXPECT_TRUE(anim->IsStopped());
    EXPECT_EQ(ShownIndex(*anim), 0);
    anim->SetPingPong(true);
    anim->PlayPart("walk", -1, 0);
    Step(*anim, 1.25f);
    EXPECT_EQ(ShownIndex(*anim), 7);
    Step(*anim, 4.0f);  // four more wraps: still backwards
    EXPECT_EQ(ShownIndex(*anim), 7);
    EXPECT_TRUE(log.lines.empty());
}

TEST(FramedAnimTest, TheQuadStandsOnTheBottomCentreOfTheUntrimmedFrame) {
    const std::string atlasPath = uitest::MakeFrameAtlas(
        "quads",
        "<sprite n=\"trim_0.png\" x=\"20\" y=\"40\" w=\"50\" h=\"150\" oX=\"10\" oY=\"20\" oW=\"100\" oH=\"200\"/>\n"
        "<sprite n=\"turn_0.png\" x=\"100\" y=\"0\" w=\"30\" h=\"60\" oX=\"0\" oY=\"0\" oW=\"60\" oH=\"30\" "
        "r=\"1\"/>\n",
        200, 400);
    Atlas* atlas = get_atlas(atlasPath);
    struct Case {
        const char* part;
        float left, right, top, bottom;
        glm::vec2 uvMin, uvMax;
        bool rotated;
    };
    const Case cases[] = {
        {"trim_", -40, 10, -180, -30, {20.0f / 200, 40.0f / 400}, {70.0f / 200, 190.0f / 400}, false},
        // Rotated: the UV rectangle runs from the right edge, and the quad is 60 wide, 30 high.
        {"turn_", -30, 30, -30, 0, {130.0f / 200, 0.0f}, {100.0f / 200, 60.0f / 400}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        CFramedAnim anim;
        anim.AddAtlas(atlas);
        anim.AddPart("p", c.part, 1.0f, 0, -1);
        anim.Core::FrameAnimation::SetGeometry(anim.GetGeometry());
        anim.PlayPart("p", -1);
        const Core::Geometry& g = *anim.GetGeometry();
        EXPECT_EQ(g.GetPrimitiveType(), Core::PrimTriangleList);
        EXPECT_EQ(g.texture(), atlas->texture);
        EXPECT_TRUE(g.ia().empty());
        EXPECT_TRUE(g.IsDirty());
        const std::vector<Core::Vertex> expected = {
            {{c.left, c.top}, {0, 0}}, {{c.right, c.top}, {1, 0}},    {{c.right, c.bottom}, {1, 1}},
            {{c.left, c.top}, {0, 0}}, {{c.right, c.bottom}, {1, 1}}, {{c.left, c.bottom}, {0, 1}},
        };
        ASSERT_EQ(g.va().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(g.va()[i].position, expected[i].position) << i;
            EXPECT_EQ(g.va()[i].uv, expected[i].uv) << i;
        }
        glm::vec2 uvMin, uvMax;
        bool rotated = false;
        g.GetUvRect(uvMin, uvMax, rotated);
        EXPECT_EQ(uvMin, c.uvMin);
        EXPECT_EQ(uvMax, c.uvMax);
        EXPECT_EQ(rotated, c.rotated);
    }
}

TEST(FramedAnimTest, AFrameOfAnAtlasWithoutTextureDrawsNothing) {
    const std::string atlasPath = uitest::MakeFrameAtlas("bare", uitest::FrameSprites("bare_", 2), 32, 16, false);
    auto anim = MakeWalker();
    anim->PlayPart("walk", -1);
    ASSERT_EQ(anim->GetGeometry()->va().size(), 6u);
    anim->AddAtlas(get_atlas(atlasPath));
    anim->AddPart("bare", "bare_", 2.0f, 0, -1);
    anim->PlayPart("bare", -1, 0);
    EXPECT_TRUE(anim->GetGeometry()->va().empty());
    for (const auto& v : anim->GetGeometry()->GetBatchVertices()) EXPECT_TRUE(std::isfinite(v.x));
}

TEST(FramedAnimTest, TheBaseScaleMultipliesEveryScaleAndMirrorsTheFigure) {
    auto anim = MakeWalker();
    anim->SetBaseScale(0.5f, 0.5f);
    anim->SetScale({2.0f, 2.0f});
    EXPECT_EQ(anim->GetScale(), glm::vec2(1.0f, 1.0f));
    anim->SetBaseScale(-1.0f, 1.0f);
    EXPECT_EQ(anim->GetScale(), glm::vec2(1.0f, 1.0f));  // stored only
    anim->SetScale({2.0f, 2.0f});
    EXPECT_EQ(anim->GetScale(), glm::vec2(-2.0f, 2.0f));

    // The 16 x 16 frame stands on its origin: x -8..8, y -16..0; the trimmed test frame
    // below is not symmetric, so the mirror shows in the hit test.
    const std::string atlasPath = uitest::MakeFrameAtlas(
        "lean", "<sprite n=\"lean_0.png\" x=\"0\" y=\"0\" w=\"10\" h=\"20\" oX=\"0\" oY=\"0\" oW=\"40\" oH=\"20\"/>\n",
        64, 64);
    for (float sx : {1.0f, -1.0f}) {
        SCOPED_TRACE(sx);
        auto figure = std::make_shared<CFramedAnim>();
        figure->AddAtlas(get_atlas(atlasPath));
        figure->AddPart("lean", "lean_", 1.0f, 0, -1);
        figure->Core::FrameAnimation::SetGeometry(figure->GetGeometry());
        figure->GetGeometry()->set_htt(Core::HTT::Geometry);
        figure->SetBaseScale(sx, 1.0f);
        figure->SetScale({1.0f, 1.0f});
        figure->SetPosition({100.0f, 100.0f});
        figure->PlayPart("lean", -1);
        // Unmirrored the frame covers x -20..-10 around the origin; mirrored 10..20.
        EXPECT_EQ(figure->HitTest(85, 95), sx > 0);
        EXPECT_EQ(figure->HitTest(115, 95), sx < 0);
        const Core::BoundsRect b = figure->GetBounds();
        EXPECT_FLOAT_EQ(b.minX, sx > 0 ? 80.0f : 110.0f);
        EXPECT_FLOAT_EQ(b.maxX, sx > 0 ? 90.0f : 120.0f);
    }
}

TEST(FramedAnimTest, TheXmlBuiltControlShowsItsFirstFrameAndWaitsForCommands) {
    Core::RegisterControlFactories();
    uitest::Xml xml(
        "<FramedAnim name=\"walker\" mask=\"walk_\" framerate=\"10\" reverse=\"true\">"
        "<atlas name=\"no/such_atlas.xml\"/><atlas name=\"" +
        WalkAtlas() +
        "\"/><position x=\"5\" y=\"6\"/>"
        "<Objects><Sprite name=\"child\"/></Objects></FramedAnim>");
    // Only the first "atlas" child is read: the unknown atlas is left out, so nothing shows.
    auto blind = std::dynamic_pointer_cast<CFramedAnim>(Core::CreateControl("FramedAnim", xml.root()));
    ASSERT_NE(blind, nullptr);
    EXPECT_EQ(blind->FindPart("walk_")->frames.size(), 0u);
    EXPECT_TRUE(blind->GetGeometry()->va().empty());

    uitest::Xml good("<FramedAnim name=\"walker\" mask=\"walk_\" framerate=\"10\" reverse=\"true\"><atlas name=\"" +
                     WalkAtlas() + "\"/><Objects><Sprite name=\"child\"/></Objects></FramedAnim>");
    auto anim = std::dynamic_pointer_cast<CFramedAnim>(Core::CreateControl("FramedAnim", good.root()));
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->GetType(), "FramedAnim");
    EXPECT_TRUE(anim->GetChildren().empty());  // no "Objects" children
    EXPECT_EQ(ShownIndex(*anim), 0);           // shown before "reverse" was read
    EXPECT_TRUE(anim->IsReverse());
    EXPECT_FALSE(anim->IsActive());
    EXPECT_EQ(anim->GetGeometry()->va().size(), 6u);
    // Its own update is the control's: the animation does not move, even when activated.
    anim->Update(0.3f);
    Step(*anim, 0.3f);  // inactive
    EXPECT_EQ(ShownIndex(*anim), 0);

    anim->ReceiveMessage({"SetActive", ""});
    Step(*anim, 0.25f);
    EXPECT_EQ(ShownIndex(*anim), 7);  // reversed
    anim->ReceiveMessage({"SetInactive", ""});
    Step(*anim, 0.25f);
    EXPECT_EQ(ShownIndex(*anim), 7);
    anim->ReceiveMessage({"PlayPart", "walk_"});
    EXPECT_TRUE(anim->IsActive());
    EXPECT_EQ(anim->GetLoops(), -1);
    anim->ReceiveMessage({"hide", ""});
    EXPECT_FALSE(anim->IsVisible());
    anim->ReceiveMessage({"show", ""});
    EXPECT_TRUE(anim->IsVisible());
}

TEST(FramedAnimTest, PartChildrenAddPartsThatACommandSwitchesTo) {
    Core::RegisterControlFactories();
    uitest::Xml xml("<FramedAnim name=\"walker\" mask=\"walk_\" framerate=\"10\"><atlas name=\"" + WalkAtlas() +
                    "\"/><part mask=\"run_\" framerate=\"8\"/><part mask=\"walk_\" framerate=\"1\"/>"
                    "<part framerate=\"5\"/></FramedAnim>");
    auto anim = std::dynamic_pointer_cast<CFramedAnim>(Core::CreateControl("FramedAnim", xml.root()));
    ASSERT_NE(anim, nullptr);
    // The "mask" part shows; the added one waits with its own frames and rate.
    EXPECT_EQ(anim->GetShownFrame()->name, "walk_0.png");
    EXPECT_FALSE(anim->IsActive());
    ASSERT_NE(anim->FindPart("run_"), nullptr);
    EXPECT_EQ(anim->FindPart("run_")->frames.size(), 4u);
    EXPECT_FLOAT_EQ(anim->FindPart("run_")->duration, 0.5f);
    EXPECT_EQ(anim->FindPart("walk_")->frames.size(), 10u);  // a part of the mask's name is not added twice
    EXPECT_EQ(anim->FindPart(""), nullptr);
    anim->ReceiveMessage({"PlayPart", "run_"});
    EXPECT_EQ(anim->GetShownFrame()->name, "run_0.png");
    EXPECT_TRUE(anim->IsActive());
}

// A 4 x 4 picture, left half red and right half blue, drawn as a figure and as its mirror.
class FramedAnimRenderTest : public GpuTest {};

TEST_F(FramedAnimRenderTest, AMirroredFigureIsDrawnTurnedAbout) {
    const std::filesystem::path folder = TestPaths::MakeTempFolder("frames");
    std::filesystem::create_directories(folder);
    const std::string atlasPath = (folder / "halves.xml").string();
    Texture* picture = Core::CreateTexture(4, 4);
    ASSERT_NE(picture, nullptr);
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool left = x < 2;
            rgba.insert(rgba.end(), {std::uint8_t(left ? 255 : 0), 0, std::uint8_t(left ? 0 : 255), 255});
        }
    Core::UploadTexturePixels(picture, 0, 0, 4, 4, rgba.data());
    picture->filter = 0;
    Core::GetTextureByPath((folder / "halves.png").string(), false)->texture = picture;
    std::ofstream(atlasPath) << "<TextureAtlas imagePath=\"halves.png\" width=\"4\" height=\"4\">"
                                "<sprite n=\"h_0.png\" x=\"0\" y=\"0\" w=\"4\" h=\"4\"/></TextureAtlas>";
    load_atlas(atlasPath);
    get_atlas(atlasPath)->load();
    std::filesystem::remove(atlasPath);

    auto root = Core::CreateNode();
    for (float sx : {1.0f, -1.0f}) {
        auto figure = std::make_shared<CFramedAnim>();
        figure->AddAtlas(get_atlas(atlasPath));
        figure->AddPart("h", "h_", 1.0f, 0, -1);
        figure->Core::FrameAnimation::SetGeometry(figure->GetGeometry());
        figure->SetBaseScale(sx, 1.0f);
        figure->SetScale({2.0f, 2.0f});
        figure->SetPosition({sx > 0 ? 20.0f : 44.0f, 30.0f});
        figure->PlayPart("h", -1, 0);
        root->attach_node(figure);
    }
    ASSERT_TRUE(Core::BeginRender(nullptr));
    Core::ClearRender(0, 0, 0, 255);
    root->Render();
    Core::EndRender();
    // Each figure covers 8 x 8 pixels standing on y = 30, centred on its x.
    const auto red = std::vector<std::uint8_t>{255, 0, 0, 255}, blue = std::vector<std::uint8_t>{0, 0, 255, 255};
    EXPECT_EQ(Pixel(17, 26), red);
    EXPECT_EQ(Pixel(22, 26), blue);
    EXPECT_EQ(Pixel(41, 26), blue);
    EXPECT_EQ(Pixel(46, 26), red);
    EXPECT_EQ(Pixel(17, 31)[0], 0);  // below the feet: nothing
    Core::DestroyTexture(picture);
}

}  // namespace
