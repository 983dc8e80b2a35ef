// A layer with a script: which entry points run, with what, and how their results count.

#include "FaultWatch.h"
#include "LayerTestSupport.h"

#include <SDL.h>

#include "script/ScriptHost.h"

namespace {

using layertest::LayerFixture;
using layertest::Probe;

// Runs a small script on a layer and reads the script's global variables back to see which entry
// points were called and with what. The tests write the script under data/scripts in the temporary
// folder, load a layer that names it, then drive that layer through the stack and LayersController
// and compare the globals. In each test the layer and its script file share a name, and the module
// is looked up by it. Engine setup comes before loading, and the layers are dropped before the
// engine shuts down.
const char* kScript = R"(
int inits = 0; int shows = 0; int hides = 0; int presses = 0; int lastButton = -1;
int lastKey = 0; float elapsed = 0; string text; string messages;
void init_layer() { inits++; }
void onShow() { shows++; }
void onHide() { hides++; }
void update(float dt) { elapsed += dt; }
bool mouse_down(ivec2 p) { presses++; return p.x > 100; }
bool mouse_move(ivec2 p) { return p.y > 100; }
void onKey(int key) { lastKey = key; }
void onText(string t) { text += t; }
void receive_message(const Message &in m) { messages += m.command + "=" + m.message + ";"; }
)";

class LayerScriptTest : public LayerFixture {
protected:
    void SetUp() override {
        LayerFixture::SetUp();
        oldDir_ = std::filesystem::current_path();
        std::filesystem::create_directories(dir_ / "data" / "scripts");
        // Scripts are opened as data/scripts/..., relative to the working directory, so the
        // process moves into the test's folder before loading any layer.
        std::filesystem::current_path(dir_);
        ASSERT_TRUE(Core::RegisterScriptInterface());
    }
    void TearDown() override {
        Reset();  // layers go before the engine their functions belong to
        Core::ShutdownScriptEngine();
        // The old directory is restored before the base class deletes the folder the process is
        // standing in.
        std::filesystem::current_path(oldDir_);
        LayerFixture::TearDown();
    }
    void WriteScript(const std::string& file, const std::string& text) {
        std::ofstream(dir_ / "data" / "scripts" / file) << text;
    }
    // Returns a live reference into the module, so a later read sees what the script has done
    // since. The cast is unchecked: T must be the C++ type matching the script's declaration, and
    // name must be one of the module's globals.
    template <class T>
    static T& Global(const char* module, const char* name) {
        asIScriptModule* m = Core::FindScriptModule(module);
        EXPECT_NE(m, nullptr);
        return *static_cast<T*>(m->GetAddressOfGlobalVar(m->GetGlobalVarIndexByName(name)));
    }

    std::filesystem::path oldDir_;
};

TEST_F(LayerScriptTest, EntryPointsFollowTheLayersLife) {
    WriteScript("menu.script", kScript);
    LoadLayers(R"(<Layer name="menu" group="g" script="menu.script"/>)");
    // Loading alone has run init_layer; the layer is not on the stack yet.
    EXPECT_EQ(Global<int>("menu", "inits"), 1);

    push_layer("menu");
    push_layer("menu");  // already shown: no second onShow
    EXPECT_EQ(Global<int>("menu", "shows"), 1);

    LayersController::Update(0.25f);
    EXPECT_FLOAT_EQ(Global<float>("menu", "elapsed"), 0.25f);

    post_message(Message("Refresh", "now"));
    Core::GetLayer("menu")->SetEnable(false);
    LayersController::Update(0.25f);  // disabled: not updated
    EXPECT_FLOAT_EQ(Global<float>("menu", "elapsed"), 0.25f);
    // The second entry comes from SetEnable(false), which announces the change to the layer's own
    // script with the layer's name as text.
    EXPECT_EQ(Global<std::string>("menu", "messages"), "Refresh=now;layer_disabled=menu;");

    pop_layer("menu");
    EXPECT_EQ(Global<int>("menu", "hides"), 1);
}

TEST_F(LayerScriptTest, ScriptPressResultCountsBesideTheControls) {
    WriteScript("top.script", kScript);
    LoadLayers(R"(<Layer name="below" renderOrder="1"/><Layer name="top" renderOrder="2" script="top.script"/>)");
    auto below = AddProbe("below", true);
    auto control = AddProbe("top", false);
    push_layer("below");
    push_layer("top");

    // No control takes it, the script does: the layer below is not asked.
    LayersController::DispatchMouseDown({150, 0}, 1);
    // The control is asked and declines, but 150 > 100 makes mouse_down return true, which is
    // enough to stop the press.
    EXPECT_EQ(control->downs, 1);
    EXPECT_EQ(below->downs, 0);

    // The script declines: the controls' result stands, so the press goes on down.
    LayersController::DispatchMouseDown({50, 0}, 1);
    EXPECT_EQ(below->downs, 1);

    // A control that takes the press does not keep the script from seeing it.
    control->handles = true;
    LayersController::DispatchMouseDown({50, 0}, 1);
    // At x = 50 the script returns false, yet the count stays at 1: a false from the script does
    // not cancel the control's true.
    EXPECT_EQ(below->downs, 1);
    EXPECT_EQ(Global<int>("top", "presses"), 3);

    LayersController::DispatchMouseMove({0, 150});
    EXPECT_EQ(below->moves, 0);
    control->handles = false;
    LayersController::DispatchMouseMove({0, 50});
    // Now both decline, the control by its flag and the script because 50 > 100 is false, so the
    // move goes on down.
    EXPECT_EQ(below->moves, 1);
}

TEST_F(LayerScriptTest, KeysAndTextReachTheScriptOnlyWhileEnabled) {
    WriteScript("k.script", kScript);
    LoadLayers(R"(<Layer name="k" script="k.script"/>)");
    push_layer("k");
    SDL_KeyboardEvent key{};
    key.keysym.sym = SDLK_a;
    SDL_TextInputEvent text{};
    // A multi-byte UTF-8 sequence followed by x, to show that the text arrives byte for byte.
    // snprintf bounds the copy to the event's fixed array.
    std::snprintf(text.text, sizeof(text.text), "%s", "\xc3\xa9x");

    LayersController::DispatchKey(key);
    LayersController::DispatchText(text);
    EXPECT_EQ(Global<int>("k", "lastKey"), SDLK_a);
    EXPECT_EQ(Global<std::string>("k", "text"), "\xc3\xa9x");

    Core::GetLayer("k")->SetEnable(false);
    key.keysym.sym = SDLK_b;
    LayersController::DispatchKey(key);
    LayersController::DispatchText(text);
    EXPECT_EQ(Global<int>("k", "lastKey"), SDLK_a);
    EXPECT_EQ(Global<std::string>("k", "text"), "\xc3\xa9x");
}

TEST_F(LayerScriptTest, ScriptThatDoesNotBuildLeavesAPlainLayer) {
    // Set up before the load that raises the faults. Column 25 of row 1 is where undefined_call
    // starts in the source below.
    const ExpectFault expectedFault({"data/scripts/bad.script (1, 25)", "can't build file data/scripts/bad.script"});
    WriteScript("bad.script", "void update(float dt) { undefined_call(); }");
    testing::internal::CaptureStdout();
    LoadLayers(R"(<Layer name="bad" script="bad.script"/>)");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[fault] can't build file data/scripts/bad.script\n"),
              std::string::npos);
    auto probe = AddProbe("bad", true);
    push_layer("bad");
    LayersController::Update(0.1f);
    EXPECT_EQ(probe->updates, 1);
    // The source does define update, but a failed build leaves no function to find, while the
    // layer's controls are still updated.
    EXPECT_EQ(Core::GetLayer("bad")->GetScriptFunction("update"), nullptr);
}

}  // namespace
