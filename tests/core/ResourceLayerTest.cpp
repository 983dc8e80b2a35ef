// The layer list: layers are made from their elements, their controls through the
// factory, and each layer is registered before its script's "init_layer" runs.

#include <memory>
#include <string>
#include <vector>

#include <rapidxml.hpp>

#include "core/Layer.h"
#include "core/Resources.h"
#include "core/ResourceTestSupport.h"
#include "script/ScriptHost.h"
#include "ui/ControlFactory.h"

namespace {

std::vector<std::string> g_built;       // controls the probe factory built, in order
bool g_menuRegisteredAtInit = false;    // what "init_layer" saw
int g_probeCalls = 0;

std::shared_ptr<Core::CControl> MakeProbe(Core::XmlNode* xml) {
    const std::string name = xml->first_attribute("name")->value();
    g_built.push_back(name);
    return std::make_shared<Core::CControl>(name);
}

void LayerProbe() {
    ++g_probeCalls;
    g_menuRegisteredAtInit = Core::GetLayer("menu") != nullptr;
}

using ResourceLayers = ResourceFilesTest;

TEST_F(ResourceLayers, LayerListBuildsRegistersThenRunsScripts) {
    Core::RegisterControlFactory("TestProbe", &MakeProbe);
    Core::RegisterScriptInterface();
    asIScriptEngine* engine = Core::GetScriptEngine();
    ASSERT_NE(engine, nullptr);
    ASSERT_GE(engine->RegisterGlobalFunction("void layer_probe()", asFUNCTION(LayerProbe), asCALL_CDECL), 0);

    BeginOutput();
    EXPECT_TRUE(load_layers("layers.xml"));
    const std::string out = EndOutput();
    EXPECT_EQ(out,
              "Can't create Unknown\n"
              "Layer has no name <Layer group=\"front\"/>\n"
              "Layer menu already exist\n")
        << out;

    EXPECT_EQ(g_built, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(g_probeCalls, 1);  // "solo" has an empty script: none runs
    EXPECT_TRUE(g_menuRegisteredAtInit);

    auto menu = Core::GetLayer("menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetGroup(), "front");
    EXPECT_EQ(menu->GetRenderOrder(), 5);
    EXPECT_EQ(menu->GetScript(), "probe.script");
    ASSERT_EQ(menu->GetChildren().size(), 2u);
    EXPECT_EQ(menu->GetChildren()[0]->GetName(), "a");
    EXPECT_EQ(menu->GetChildren()[1]->GetName(), "b");

    // Every sibling after the first "Layer" is a layer, whatever its element name.
    ASSERT_NE(Core::GetLayer("hud"), nullptr);
    EXPECT_EQ(Core::GetLayer("before_first_layer"), nullptr);
    EXPECT_EQ(Core::GetLayer("solo")->GetScript(), "");

    std::vector<std::string> front;
    for (const auto& layer : Core::GetLayersByGroup("front")) front.push_back(layer->GetName());
    EXPECT_EQ(front, (std::vector<std::string>{"back", "hud", "menu"}));
    EXPECT_EQ(Core::GetLayersByGroup("Front").size(), 1u);
    EXPECT_TRUE(Core::GetLayersByGroup("other").empty());

    Core::ClearLayerRegistry();
    EXPECT_EQ(Core::GetLayer("menu"), nullptr);
    EXPECT_TRUE(Core::GetLayersByGroup("front").empty());
    Core::ShutdownScriptEngine();
}

TEST_F(ResourceLayers, LayerListFailures) {
    BeginOutput();
    EXPECT_FALSE(load_layers("no_layers.xml"));
    EXPECT_FALSE(load_layers("textures_broken.xml"));
    EXPECT_TRUE(load_layers("textures.xml"));  // no "Layers" element: nothing, but true
    EXPECT_EQ(EndOutput(),
              "Failed to open file : no_layers.xml \nunexpected end of data\nCould not read textures_broken.xml\n");
    EXPECT_EQ(Core::GetLayer("red"), nullptr);
}

}  // namespace
