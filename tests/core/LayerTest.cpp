// A layer without a script: its controls get updates, input and messages by the layer's rules.

#include "LayerTestSupport.h"

namespace layer {
namespace {

using layertest::LayerFixture;
using layertest::Probe;

// Calls a layer's own methods directly, without pushing it on the stack, and reads from attached
// probes what came through. Between them the tests show that the enabled flag gates the wheel but
// not messages, that messages go one level deep, and that a press or move is offered to the
// controls until one takes it.
class LayerTest : public LayerFixture {};

TEST_F(LayerTest, SetEnableAnnouncesOnlyRealChanges) {
    LoadLayers(R"(<Layer name="menu" group="g" renderOrder="1"/>)");
    auto layer = Core::GetLayer("menu");
    auto probe = AddProbe("menu");

    layer->SetEnable(true);  // already enabled
    layer->SetEnable(false);
    layer->SetEnable(false);
    layer->SetEnable(true);
    // Four calls give two messages: the first and third ask for the state the layer is already in
    // and announce nothing.
    EXPECT_EQ(probe->messages, (std::vector<std::string>{"layer_disabled:menu", "layer_enabled:menu"}));
    EXPECT_TRUE(layer->GetEnable());
}

TEST_F(LayerTest, BaseCommandsDoNotRunTheLayersSetEnable) {
    LoadLayers(R"(<Layer name="menu" group="g"/>)");
    auto layer = Core::GetLayer("menu");
    auto probe = AddProbe("menu");
    // ReceiveMessage handles the command on the layer itself. The flag changes, but the probe gets
    // neither the command nor a layer_disabled announcement.
    layer->ReceiveMessage(Message("disable", ""));
    EXPECT_FALSE(layer->GetEnable());
    EXPECT_TRUE(probe->messages.empty());
}

TEST_F(LayerTest, MessagesReachDirectChildControlsEvenWhenDisabled) {
    LoadLayers(R"(<Layer name="menu" group="g"/>)");
    auto layer = Core::GetLayer("menu");
    auto probe = AddProbe("menu");
    auto grandchild = std::make_shared<Probe>("deep");
    probe->attach_node(grandchild);
    layer->SetEnable(false);
    // Disabling has just delivered layer_disabled to the probe; clearing it leaves only the
    // message under test.
    probe->messages.clear();

    layer->PostMessage(Message("Refresh", "x"));
    EXPECT_EQ(probe->messages, std::vector<std::string>{"Refresh:x"});
    EXPECT_TRUE(grandchild->messages.empty());
}

// A handler that rearranges the layer's children while the message goes round: every
// control that was there when the delivery began gets it once, and none that came later.
TEST_F(LayerTest, MessageDeliverySurvivesChildrenChangingUnderIt) {
    LoadLayers(R"(<Layer name="menu" group="g"/>)");
    auto layer = Core::GetLayer("menu");
    auto late = std::make_shared<Probe>("late");
    struct Rearranger : Probe {
        using Probe::Probe;
        void ReceiveMessage(const Message& m) override {
            Probe::ReceiveMessage(m);
            // The parent is read before the removal, so the attach that follows does not depend on
            // this node still being its child.
            auto parent = GetParent();
            parent->RemoveAllChildren();
            parent->attach_node(added);
        }
        std::shared_ptr<Probe> added;
    };
    auto rearranger = std::make_shared<Rearranger>("r");
    rearranger->added = late;
    // Holds the probes after the layer has let go of them, so their records can still be read at
    // the end.
    std::vector<std::shared_ptr<Probe>> probes;
    for (int i = 0; i < 4; ++i) {
        probes.push_back(std::make_shared<Probe>("p" + std::to_string(i)));
        layer->AttachNode(probes.back());
        // The rearranger goes in second of five, so there are controls on both sides of it when it
        // empties the list.
        if (i == 0) layer->AttachNode(rearranger);
    }

    layer->PostMessage(Message("ping", ""));
    for (const auto& p : probes) EXPECT_EQ(p->messages.size(), 1u) << p->GetName();
    EXPECT_EQ(rearranger->messages.size(), 1u);
    EXPECT_TRUE(late->messages.empty());
    // Only late is left, attached during the delivery but not served by it.
    ASSERT_EQ(layer->GetChildren().size(), 1u);
}

TEST_F(LayerTest, WheelGoesToChildControlsOnlyWhileEnabled) {
    LoadLayers(R"(<Layer name="menu" group="g"/>)");
    auto layer = Core::GetLayer("menu");
    auto a = AddProbe("menu");
    layer->MouseWheel(2.0f, 0.0f);
    EXPECT_EQ(a->wheel, 2.0f);
    layer->SetEnable(false);
    layer->MouseWheel(3.0f, 0.0f);
    // The probe adds up what it gets, so a wheel event let through here would have made 5.
    EXPECT_EQ(a->wheel, 2.0f);
}

TEST_F(LayerTest, WithoutScriptInputGoesToControlsOnly) {
    LoadLayers(R"(<Layer name="menu" group="g"/>)");
    auto layer = Core::GetLayer("menu");
    auto below = AddProbe("menu", true);
    // Attached last, so asked first; its refusal is what lets the press reach the other probe.
    auto above = AddProbe("menu", false);

    EXPECT_TRUE(layer->MouseDown({10, 20}, 1));
    EXPECT_EQ(above->downs, 1);  // asked first, declined
    EXPECT_EQ(below->downs, 1);
    EXPECT_EQ(below->lastPos, glm::ivec2(10, 20));
    EXPECT_EQ(below->lastButton, 1);

    below->handles = false;
    // With both probes declining and no script to ask, the layer reports the move as not handled.
    EXPECT_FALSE(layer->MouseMove({1, 1}));
    EXPECT_EQ(below->moves, 1);

    layer->Update(0.5f);
    EXPECT_EQ(below->updates, 1);
    EXPECT_EQ(layer->GetScriptFunction("update"), nullptr);
}

}  // namespace

}  // namespace layer
