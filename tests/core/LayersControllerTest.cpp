// The layer stack, the input fan-out, messages, the frame update and group transitions.

#include "FaultWatch.h"
#include "LayerTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <stb/stb_image_write.h>
#include <glm/gtc/matrix_transform.hpp>

#include "core/Geometry.h"
#include "core/LayerPicture.h"
#include "core/PartialRedraw.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "core/TransitionEffects.h"
#include "platform/GpuFixture.h"
#include "platform/gpu/Gpu.h"

namespace {

using layertest::LayerFixture;
using layertest::Probe;

class LayersControllerTest : public LayerFixture {};

TEST_F(LayersControllerTest, StackIsSortedByRenderOrderAndKeepsPushOrderOfEqualOnes) {
    LoadLayers(R"(<Layer name="a" renderOrder="10"/><Layer name="b" renderOrder="5"/>)"
               R"(<Layer name="c" renderOrder="5"/><Layer name="d" renderOrder="-1"/>)");
    push_layer("a");
    push_layer("b");
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"b", "a"}));
    push_layer("c");
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"b", "c", "a"}));
    push_layer("d");
    push_layer("b");  // already shown: nothing
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"d", "b", "c", "a"}));

    pop_layer("c");
    pop_layer("nope");
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"d", "b", "a"}));
    EXPECT_TRUE(LayersController::HasLayer("a"));
    EXPECT_FALSE(LayersController::HasLayer("c"));
}

TEST_F(LayersControllerTest, PushingAnUnknownLayerIsReported) {
    testing::internal::CaptureStdout();
    push_layer("ghost");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "LayersController: Couldn't add layer(ghost). Layer not found.\n");
    EXPECT_TRUE(g_LayerStack.empty());
}

TEST_F(LayersControllerTest, MouseDownGoesTopDownToEnabledLayersUntilOneHandlesIt) {
    LoadLayers(R"(<Layer name="bottom" renderOrder="1"/><Layer name="middle" renderOrder="2"/>)"
               R"(<Layer name="top" renderOrder="3"/><Layer name="cover" renderOrder="4"/>)");
    auto bottom = AddProbe("bottom", true);
    auto middle = AddProbe("middle", true);
    auto top = AddProbe("top", false);
    auto cover = AddProbe("cover", true);
    for (auto name : {"bottom", "middle", "top", "cover"}) push_layer(name);
    Core::GetLayer("cover")->SetEnable(false);

    LayersController::DispatchMouseDown({5, 6}, 3);
    EXPECT_EQ(cover->downs, 0);   // disabled layer skipped
    EXPECT_EQ(top->downs, 1);     // asked, declined
    EXPECT_EQ(middle->downs, 1);  // handled: the walk stops here
    EXPECT_EQ(middle->lastButton, 3);
    EXPECT_EQ(bottom->downs, 0);

    LayersController::DispatchMouseMove({1, 1});
    EXPECT_EQ(top->moves, 1);
    EXPECT_EQ(middle->moves, 1);
    EXPECT_EQ(bottom->moves, 0);

    // Release and wheel reach every enabled layer, and nothing stops them.
    LayersController::DispatchMouseUp({1, 1}, 1);
    LayersController::DispatchMouseWheel(1.0f, 0.0f);
    EXPECT_EQ(bottom->ups + middle->ups + top->ups, 3);
    EXPECT_EQ(cover->ups, 0);
    EXPECT_EQ(bottom->wheel + middle->wheel + top->wheel, 3.0f);
    EXPECT_EQ(cover->wheel, 0.0f);
}

TEST_F(LayersControllerTest, MessagesReachDisabledLayersToo) {
    LoadLayers(R"(<Layer name="a" renderOrder="1"/><Layer name="b" renderOrder="2"/>)");
    auto a = AddProbe("a");
    auto b = AddProbe("b");
    push_layer("a");
    push_layer("b");
    Core::GetLayer("a")->SetEnable(false);
    a->messages.clear();

    post_message(Message("UserChanged", "x"));
    EXPECT_EQ(a->messages, std::vector<std::string>{"UserChanged:x"});
    EXPECT_EQ(b->messages, std::vector<std::string>{"UserChanged:x"});
}

TEST_F(LayersControllerTest, UpdateSkipsDisabledLayersAndStopsWhenTheStackChanges) {
    LoadLayers(R"(<Layer name="a" renderOrder="1"/><Layer name="b" renderOrder="2"/>)"
               R"(<Layer name="c" renderOrder="3"/><Layer name="popup" renderOrder="9"/>)");
    auto a = AddProbe("a");
    auto b = AddProbe("b");
    auto c = AddProbe("c");
    for (auto name : {"a", "b", "c"}) push_layer(name);
    Core::GetLayer("a")->SetEnable(false);

    LayersController::Update(0.1f);
    EXPECT_EQ(a->updates, 0);
    EXPECT_EQ(b->updates, 1);
    EXPECT_EQ(c->updates, 1);

    b->onUpdate = [] { push_layer("popup"); };
    LayersController::Update(0.1f);
    EXPECT_EQ(b->updates, 2);
    EXPECT_EQ(c->updates, 1);  // the pass ended with b
    EXPECT_TRUE(LayersController::HasLayer("popup"));

    b->onUpdate = nullptr;
    LayersController::Update(0.1f);
    EXPECT_EQ(c->updates, 2);
}

// dt 0.25 and a one-second fade: 0.5 is not past half way, 0.75 is; the fade has no actions
// of its own, so the transition ends in the update that reaches 1.0.
TEST_F(LayersControllerTest, FadeTransitionSwitchesStrictlyPastHalfWayAndEndsOnTime) {
    const ExpectFault expectedFault("Can't create texture (4x4)");
    LoadLayers(R"(<Layer name="menu" group="g1"/><Layer name="game" group="g2" renderOrder="1"/>)"
               R"(<Layer name="hud" group="g2" renderOrder="2"/>)");
    push_layer("menu");
    make_transition_fade("g1", "g2", true, 1.0f);
    EXPECT_EQ(g_CurrentGroup, "g2");
    ASSERT_EQ(g_Transitions.size(), 1u);

    LayersController::Update(0.25f);
    LayersController::Update(0.25f);
    EXPECT_EQ(StackNames(), std::vector<std::string>{"menu"});

    testing::internal::CaptureStdout();
    LayersController::Update(0.25f);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"game", "hud"}));
    EXPECT_EQ(out, "T(g1->g2) enabled game\nT(g1->g2) enabled hud\n");
    EXPECT_EQ(g_Transitions.size(), 1u);

    LayersController::Update(0.25f);
    EXPECT_TRUE(g_Transitions.empty());
}

// The first frame after start-up has no time; a transition of no time made before it still
// switches the groups in it.
TEST_F(LayersControllerTest, TransitionOfNoTimeSwitchesInAFrameOfNoTime) {
    const ExpectFault expectedFault("Can't create texture (4x4)");
    LoadLayers(R"(<Layer name="menu" group="g1"/><Layer name="game" group="g2"/>)");
    push_layer("menu");
    make_transition_fade("g1", "g2", true, 0.0f);
    LayersController::Update(0.0f);
    EXPECT_EQ(StackNames(), std::vector<std::string>{"game"});
    EXPECT_TRUE(g_Transitions.empty());
}

// A fade's black texture lives as long as its transition, and a fade still pending when the
// device shuts down goes quietly afterwards.
TEST_F(LayersControllerTest, FadeTransitionFreesItsTextureWhenItEnds) {
    ASSERT_TRUE(OpenTestDevice(32, 18));
    LoadLayers(R"(<Layer name="menu" group="g1"/><Layer name="game" group="g2"/>)");
    push_layer("menu");
    const int before = Core::GetTextureListSize();
    for (int round = 0; round < 3; ++round) {
        make_transition_fade(round % 2 ? "g2" : "g1", round % 2 ? "g1" : "g2", true, 0.2f);
        EXPECT_EQ(Core::GetTextureListSize(), before + 1);
        for (int frame = 0; frame < 5 && !g_Transitions.empty(); ++frame) LayersController::Update(0.1f);
        ASSERT_TRUE(g_Transitions.empty());
        EXPECT_EQ(Core::GetTextureListSize(), before) << "round " << round;
    }
    make_transition_fade("g2", "g1", true, 0.2f);
    Core::ShutdownRenderDevice();
    g_Transitions.clear();
    EXPECT_EQ(Core::GetTextureListSize(), 0);
}

TEST_F(LayersControllerTest, TransitionFromTheCurrentGroupLeavesThatGroup) {
    // Screens that cover whatever is shown pass g_CurrentGroup itself as the group to leave.
    LoadLayers(R"(<Layer name="menu" group="g1"/><Layer name="popup" group="g2" renderOrder="1"/>)");
    push_layer("menu");
    make_transition("splash_group", "g1", false, true);
    make_transition_rubber(g_CurrentGroup, "g2", false, 0.3f, true);
    ASSERT_EQ(g_Transitions.size(), 2u);
    EXPECT_EQ(g_Transitions[1]->from, "g1");
    EXPECT_EQ(g_Transitions[1]->to, "g2");
    EXPECT_EQ(g_CurrentGroup, "g2");
}

TEST_F(LayersControllerTest, KeptGroupIsDisabledAndStillDrawnAndMessaged) {
    LoadLayers(R"(<Layer name="village" group="v"/><Layer name="confirm" group="c" renderOrder="5"/>)");
    auto village = AddProbe("village", true);
    push_layer("village");
    make_transition("v", "c", false);  // the short form disables the old group
    LayersController::Update(0.016f);
    EXPECT_TRUE(g_Transitions.empty());  // shorter than one frame: switched and ended at once

    EXPECT_EQ(StackNames(), (std::vector<std::string>{"village", "confirm"}));
    EXPECT_FALSE(Core::GetLayer("village")->GetEnable());
    EXPECT_EQ(village->messages, std::vector<std::string>{"layer_disabled:village"});
    LayersController::DispatchMouseDown({0, 0}, 1);
    EXPECT_EQ(village->downs, 0);
    post_message(Message("hello", ""));
    EXPECT_EQ(village->messages.back(), "hello:");
}

TEST_F(LayersControllerTest, TransitionFormsChooseDisableAndEnable) {
    LoadLayers(R"(<Layer name="a" group="ga"/><Layer name="b" group="gb" renderOrder="1"/>)");
    push_layer("a");
    Core::GetLayer("b")->SetEnable(false);

    make_transition_without_enable("ga", "gb", false);
    LayersController::Update(0.02f);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(Core::GetLayer("b")->GetEnable());  // pushed, not enabled
    EXPECT_FALSE(Core::GetLayer("a")->GetEnable());  // short form: disabled

    make_transition("gb", "ga", false, false);  // keeps the old group enabled as it was
    LayersController::Update(0.02f);
    EXPECT_TRUE(Core::GetLayer("a")->GetEnable());
    EXPECT_FALSE(Core::GetLayer("b")->GetEnable());

    Core::GetLayer("b")->SetEnable(true);
    make_transition_rubber("gb", "ga", false, 0.02f);  // short rubber form disables too
    for (int i = 0; i < 5 && !g_Transitions.empty(); ++i) LayersController::Update(0.02f);
    EXPECT_FALSE(Core::GetLayer("b")->GetEnable());
}

TEST_F(LayersControllerTest, QueuedTransitionLeavesAtOnceButWaitsItsTurn) {
    const ExpectFault expectedFault("Can't create texture (4x4)");
    LoadLayers(R"(<Layer name="a" group="ga"/><Layer name="b" group="gb"/><Layer name="c" group="gc"/>)");
    push_layer("a");
    make_transition_fade("ga", "gb", true, 1.0f);
    make_transition_alpha("gb", "gc", true, 0.5f);
    EXPECT_EQ(g_CurrentGroup, "gc");
    ASSERT_EQ(g_Transitions.size(), 2u);
    // The alpha pop has queued the fade-out of the layer it will leave.
    EXPECT_TRUE(g_Transitions[1]->effect->HasActions());

    for (int i = 0; i < 4; ++i) LayersController::Update(0.25f);
    ASSERT_EQ(g_Transitions.size(), 1u);
    EXPECT_EQ(g_Transitions[0]->elapsed, 0.0f);  // did not advance behind the first
    EXPECT_EQ(StackNames(), std::vector<std::string>{"b"});

    for (int i = 0; i < 40 && !g_Transitions.empty(); ++i) LayersController::Update(0.05f);
    EXPECT_TRUE(g_Transitions.empty());
    EXPECT_EQ(StackNames(), std::vector<std::string>{"c"});
}

// The pictures of the layers a transition brings in are made while the old screen fades out,
// a few a frame: by the switch the entering screen draws what is there. A hidden node's
// picture and the pictures of layers that do not enter stay unmade (a screen not shown keeps
// no texture).
TEST_F(LayersControllerTest, EnteringLayersPicturesAreMadeBeforeTheSwitch) {
    ASSERT_TRUE(OpenTestDevice(32, 18));
    LoadLayers(R"(<Layer name="menu" group="g1"/><Layer name="game" group="g2"/><Layer name="shop" group="g3"/>)");
    std::vector<std::uint8_t> rgba(64 * 32 * 4, 200);
    std::vector<std::string> paths;
    auto picture = [&](const std::string& layer, const std::string& name, bool visible) {
        const std::string path = paths.emplace_back(Write(name + ".png", ""));
        EXPECT_NE(stbi_write_png(path.c_str(), 64, 32, 4, rgba.data(), 64 * 4), 0);
        Core::TextureSlot* slot = Core::GetTextureByPath(path, true);
        auto node = std::make_shared<Core::CNode>(name);
        node->SetGeometry(new Core::Geometry());
        Core::BuildQuadFromTexture(node->GetGeometry(), slot);
        node->SetVisible(visible);
        auto holder = std::make_shared<Core::CNode>(name + "_holder");
        holder->attach_node(node);
        Core::GetLayer(layer)->AttachNode(holder);
        return slot->texture;
    };
    Texture* shown = picture("game", "shown", true);
    Texture* hidden = picture("game", "hidden", false);
    Texture* elsewhere = picture("shop", "elsewhere", true);
    for (Texture* t : {shown, hidden, elsewhere}) {
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(Gpu::IsDeferred(t->gpu));
    }
    push_layer("menu");
    make_transition_fade("g1", "g2", true, 1.0f);
    // The fade's first half: frames of no time, as many as the workers need.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Gpu::IsDeferred(shown->gpu) && std::chrono::steady_clock::now() < until) {
        LayersController::Update(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(StackNames(), std::vector<std::string>{"menu"});
    EXPECT_FALSE(Gpu::IsDeferred(shown->gpu)) << "made before the switch";
    EXPECT_TRUE(Gpu::IsDeferred(hidden->gpu));
    EXPECT_TRUE(Gpu::IsDeferred(elsewhere->gpu));
    EXPECT_EQ(Core::GetTextureAlpha(shown, 10, 10), 200);
    for (int frame = 0; frame < 8; ++frame) LayersController::Update(0.25f);
    EXPECT_EQ(StackNames(), std::vector<std::string>{"game"});
    EXPECT_TRUE(Gpu::IsDeferred(elsewhere->gpu));
    g_Transitions.clear();
    LayersController::ClearLayers();
    Core::ClearLayerRegistry();
    for (const std::string& path : paths) free_texture(path);
    Core::ShutdownRenderDevice();
}

// A quad of one colour over a rectangle of the window (layout units are its pixels).
class Patch : public Core::CNode {
public:
    Patch(float x0, float y0, float x1, float y1, std::uint32_t argb)
        : CNode("patch"), x0_(x0), y0_(y0), x1_(x1), y1_(y1), argb_(argb) {}
    void Render() override {
        Core::SetTexture(nullptr);
        Core::SetBlendMode(Core::BlendAlpha);
        Core::SetViewTransform(glm::mat4(1.0f));
        Core::DrawQuad({x0_, y0_, 0, argb_, 0, 0}, {x1_, y0_, 0, argb_, 1, 0}, {x1_, y1_, 0, argb_, 1, 1},
                       {x0_, y1_, 0, argb_, 0, 1});
    }

private:
    float x0_, y0_, x1_, y1_;
    std::uint32_t argb_;
};

// Layers marked picture="kept" are drawn through a picture, each run of neighbours through
// one, in their place among the others: a plain layer between two runs covers the one below
// and is covered by the one above, as when every layer is drawn straight. A run that leaves
// the stack frees its picture.
TEST_F(LayersControllerTest, NeighbouringLayersMarkedKeptShareAPictureInTheirPlace) {
    constexpr int kW = 64, kH = 36;
    ASSERT_TRUE(OpenTestDevice(kW, kH));
    LoadLayers(R"(<Layer name="a" renderOrder="1" picture="kept"/><Layer name="b" renderOrder="2" picture="kept"/>)"
               R"(<Layer name="c" renderOrder="3"/><Layer name="d" renderOrder="4" picture="kept"/>)");
    EXPECT_TRUE(Core::IsDrawnThroughPicture("a"));
    EXPECT_FALSE(Core::IsDrawnThroughPicture("c"));
    // Red under translucent green; opaque blue over their right half; translucent white over
    // the blue's lower half.
    Core::GetLayer("a")->AttachNode(std::make_shared<Patch>(4, 4, 40, 30, 0xffc02010u));
    Core::GetLayer("b")->AttachNode(std::make_shared<Patch>(8, 8, 44, 26, 0x8020e040u));
    Core::GetLayer("c")->AttachNode(std::make_shared<Patch>(24, 2, 60, 34, 0xff1030d0u));
    Core::GetLayer("d")->AttachNode(std::make_shared<Patch>(20, 18, 62, 34, 0x60ffffffu));
    for (const char* name : {"a", "b", "c", "d"}) push_layer(name);
    auto frame = [&] {
        ASSERT_TRUE(Core::BeginRender(nullptr));
        Core::SetProjectionTransform(glm::ortho(0.0f, float(kW), float(kH), 0.0f, -100.0f, 100.0f) *
                                     glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f)));
        Core::SetViewTransform(glm::mat4(1.0f));
        Core::ClearRender(0, 0, 0, 255);
        LayersController::Render();
        Core::EndRender();
        Core::PresentFrame();
    };
    auto shown = [&] {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::ReadRenderPixels(0, 0, kW, kH, rgba));
        return rgba;
    };
    auto pixel = [&](const std::vector<std::uint8_t>& rgba, int x, int y) {
        const std::uint8_t* p = rgba.data() + (std::size_t(y) * kW + std::size_t(x)) * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    Core::SetPartialRedraw(false);
    frame();
    const auto straight = shown();
    EXPECT_EQ(Gpu::KeptTargets().size(), 0u);
    Core::SetPartialRedraw(true);
    frame();
    frame();
    const auto through = shown();
    if (Core::IsPartialRedrawOn()) {
        EXPECT_EQ(Gpu::KeptTargets().size(), 2u);
    }
    // The blue covers the red and green below it and shows itself alone; the white lies
    // over the blue.
    EXPECT_EQ(pixel(through, 30, 12), (std::vector<int>{0x10, 0x30, 0xd0}));
    const auto below = pixel(through, 12, 12), over = pixel(through, 30, 30);
    EXPECT_TRUE(below[0] > 0x40 && below[1] > 0x60 && below[2] < 0x30) << "green over red";
    EXPECT_TRUE(over[0] > 0x50 && over[1] > 0x70 && over[2] > 0xd0) << "white over blue";
    int most = 0;
    for (std::size_t i = 0; i < through.size(); ++i)
        if (i % 4 != 3) most = std::max(most, std::abs(int(through[i]) - int(straight[i])));
    EXPECT_LE(most, 2) << "the layers through their pictures against the layers drawn straight";
    pop_layer("d");
    frame();
    if (Core::IsPartialRedrawOn()) {
        EXPECT_EQ(Gpu::KeptTargets().size(), 1u);
    }
    EXPECT_EQ(pixel(shown(), 30, 30), (std::vector<int>{0x10, 0x30, 0xd0}));
    pop_layer("a");
    pop_layer("b");
    frame();
    EXPECT_EQ(Gpu::KeptTargets().size(), 0u);
    LayersController::ClearLayers();
    Core::ClearLayerRegistry();
    Core::ShutdownRenderDevice();
}

TEST_F(LayersControllerTest, ClearLayersEmptiesTheStackWithoutHidingAnything) {
    LoadLayers(R"(<Layer name="a"/>)");
    push_layer("a");
    make_transition("x", "y", false);
    LayersController::ClearLayers();
    EXPECT_TRUE(g_LayerStack.empty());
    EXPECT_EQ(g_Transitions.size(), 1u);  // pending transitions are left as they are
}

}  // namespace
