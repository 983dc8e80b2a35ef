// The layer list: layers are made from their elements, their controls through the
// factory, and each layer is registered before its script's "init_layer" runs.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml.hpp>

#include "FaultWatch.h"
#include "core/Layer.h"
#include "core/ResourceTestSupport.h"
#include "core/Resources.h"
#include "script/ScriptHost.h"
#include "ui/ControlFactory.h"

namespace {

// The control factory and the script engine call plain functions, which cannot carry test state,
// so results travel through these globals. They outlive a test: each test resets the ones it
// checks before it loads a list.
std::vector<std::string> g_built;     // controls the probe factory built, in order
bool g_menuRegisteredAtInit = false;  // what "init_layer" saw
int g_probeCalls = 0;

// Every "TestProbe" element needs a "name" attribute, since first_attribute returns null when
// there is none and the result is used directly.
std::shared_ptr<Core::CControl> MakeProbe(Core::XmlNode* xml) {
    const std::string name = xml->first_attribute("name")->value();
    g_built.push_back(name);
    return std::make_shared<Core::CControl>(name);
}

// Runs inside a script's "init_layer", so the lookup shows the registry as it is at that moment,
// not after the list has finished loading.
void LayerProbe() {
    ++g_probeCalls;
    g_menuRegisteredAtInit = Core::GetLayer("menu") != nullptr;
}

using ResourceLayers = ResourceFilesTest;

TEST_F(ResourceLayers, LayerListBuildsRegistersThenRunsScripts) {
    g_built.clear();
    g_probeCalls = 0;
    g_menuRegisteredAtInit = false;
    // The factory, the script interface and layer_probe must all be in place before load_layers,
    // which builds the controls and runs the scripts during the call.
    Core::RegisterControlFactory("TestProbe", &MakeProbe);
    Core::RegisterScriptInterface();
    asIScriptEngine* engine = Core::GetScriptEngine();
    ASSERT_NE(engine, nullptr);
    // AngelScript reports a failed registration with a negative code. A script that calls
    // layer_probe compiles only if the engine already knows it.
    ASSERT_GE(engine->RegisterGlobalFunction("void layer_probe()", asFUNCTION(LayerProbe), asCALL_CDECL), 0);

    BeginOutput();
    EXPECT_TRUE(load_layers("layers.xml"));
    const std::string out = EndOutput();
    // An unknown control, a layer without a name and a second "menu" are each reported and passed
    // over; the load still returns true.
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
    // Group names are compared with case: the layer in "Front" is not among the three in "front".
    EXPECT_EQ(Core::GetLayersByGroup("Front").size(), 1u);
    EXPECT_TRUE(Core::GetLayersByGroup("other").empty());

    Core::ClearLayerRegistry();
    EXPECT_EQ(Core::GetLayer("menu"), nullptr);
    EXPECT_TRUE(Core::GetLayersByGroup("front").empty());
    // The engine has to go as well: the next test registers layer_probe again, and an engine that
    // already had that declaration would answer with a negative code.
    Core::ShutdownScriptEngine();
}

TEST_F(ResourceLayers, LayerListFailures) {
    const ExpectFault expectedFault(
        {"Failed to open file : no_layers.xml", "unexpected end of data", "Could not read"});
    const std::string empty = testing::TempDir() + "empty_layers.xml";
    // Opening the stream creates the file and nothing is written, so it has zero bytes. It has no
    // root element at all and fails, while textures.xml below has a root but no layers and counts
    // as success.
    std::ofstream(empty).flush();
    BeginOutput();
    EXPECT_FALSE(load_layers("no_layers.xml"));
    EXPECT_FALSE(load_layers("textures_broken.xml"));
    EXPECT_TRUE(load_layers("textures.xml"));  // no "Layers" element: nothing, but true
    EXPECT_FALSE(load_layers(empty));
    EXPECT_EQ(EndOutput(),
              "[fault] Failed to open file : no_layers.xml \n[fault] unexpected end of data\n[fault] Could not read "
              "textures_broken.xml\n"
              "[fault] Could not read textures.xml : no Layers element\n"
              "[fault] Could not read " +
                  empty + " : no element in it\n");
    EXPECT_EQ(Core::GetLayer("red"), nullptr);
    std::filesystem::remove(empty);
}

// A layer whose script lies outside the game folder (through "..", or an absolute path)
// is built without it: the script never runs.
TEST_F(ResourceLayers, ScriptsOutsideTheGameFolderDoNotRun) {
    const ExpectFault expectedFault("Refused path data/scripts/");
    namespace fs = std::filesystem;
    // The process id keeps test runs that share one temporary folder from deleting each other's
    // files.
    const fs::path root = fs::path(testing::TempDir()) / ("stonerow_layers_" + std::to_string(::getpid()));
    fs::create_directories(root / "game" / "data" / "scripts");
    // Both script files get the same working text, so the probe count depends only on where a
    // script lies, not on what it contains.
    const std::string evil = "void init_layer() { layer_probe(); }";
    std::ofstream(root / "evil.script") << evil;
    std::ofstream(root / "game" / "data" / "scripts" / "fine.script") << evil;
    // From data/scripts, "../../.." climbs to the folder above "game", where evil.script really
    // exists, so the refusal is not just a missing file. "../scripts/fine.script" also climbs but
    // ends inside, and is accepted.
    std::ofstream(root / "game" / "layers.xml")
        << "<Layers><Layer name=\"up\" script=\"../../../evil.script\"/>"
        << "<Layer name=\"abs\" script=\"" << (root / "evil.script").string() << "\"/>"
        << "<Layer name=\"fine\" script=\"../scripts/fine.script\"/></Layers>";
    // The working folder is the game folder, so this must come before load_layers: both the list's
    // name and the boundary check depend on it.
    ASSERT_EQ(chdir((root / "game").c_str()), 0);
    Core::RegisterScriptInterface();
    ASSERT_GE(
        Core::GetScriptEngine()->RegisterGlobalFunction("void layer_probe()", asFUNCTION(LayerProbe), asCALL_CDECL), 0);
    g_probeCalls = 0;
    BeginOutput();
    EXPECT_TRUE(load_layers("layers.xml"));
    const std::string out = EndOutput();
    EXPECT_EQ(g_probeCalls, 1);  // only the script inside the game folder
    EXPECT_NE(
        out.find("[fault] Refused path data/scripts/../../../evil.script in layers.xml : outside the game folder\n"),
        std::string::npos)
        << out;
    // The message puts the script folder in front of an absolute path too, so the expected text is
    // the prefix followed by the full path.
    EXPECT_NE(out.find("[fault] Refused path data/scripts/" + (root / "evil.script").string() + " in layers.xml"),
              std::string::npos)
        << out;
    ASSERT_NE(Core::GetLayer("up"), nullptr);
    // A refused script is stored as empty while the layer stays registered; an accepted one keeps
    // the path as the list wrote it, not the resolved form.
    EXPECT_EQ(Core::GetLayer("up")->GetScript(), "");
    EXPECT_EQ(Core::GetLayer("fine")->GetScript(), "../scripts/fine.script");
    Core::ClearLayerRegistry();
    Core::ShutdownScriptEngine();
    fs::remove_all(root);
}

}  // namespace
