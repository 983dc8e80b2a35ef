#pragma once
// Shared pieces of the layer and transition tests: a probe control that records what reaches
// it, and a fixture that loads layer lists from text and leaves the controller empty.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "TempFolder.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "ui/ControlFactory.h"

namespace layertest {

// Records every call; answers presses and moves with `handles`; may run a hook on update.
class Probe : public Core::CControl {
public:
    explicit Probe(const std::string& name, bool handles = false) : CControl(name), handles(handles) {}

    void Update(float dt) override {
        ++updates;
        if (onUpdate) onUpdate();
        CControl::Update(dt);
    }
    bool MouseDown(const glm::ivec2& p, int button) override {
        ++downs;
        lastButton = button;
        lastPos = p;
        return handles;
    }
    bool MouseMove(const glm::ivec2& p) override {
        ++moves;
        return handles;
    }
    void MouseUp(const glm::ivec2&, int) override { ++ups; }
    void MouseWheel(float dx, float) override { wheel += dx; }
    void ReceiveMessage(const Message& m) override {
        messages.push_back(m.command + ":" + m.message);
        CControl::ReceiveMessage(m);
    }

    bool handles;
    int updates = 0, downs = 0, moves = 0, ups = 0, lastButton = -1;
    float wheel = 0.0f;
    glm::ivec2 lastPos{0, 0};
    std::vector<std::string> messages;
    std::function<void()> onUpdate;
};

// Loads layer lists written in the test, in a folder of its own; leaves the stack, the
// transitions and the registry empty afterwards.
class LayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Core::RegisterControlFactories();
        dir_ = TestPaths::MakeTempFolder("layers");
        std::filesystem::create_directories(dir_);
        Reset();
    }
    void TearDown() override {
        Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    static void Reset() {
        LayersController::ClearLayers();
        g_Transitions.clear();
        g_CurrentGroup = "splash_group";
        Core::ClearLayerRegistry();
    }

    // Writes a file under the test's folder and returns its path.
    std::string Write(const std::string& name, const std::string& text) {
        const auto path = dir_ / name;
        std::ofstream(path) << text;
        return path.string();
    }

    // Registers layers from <Layer .../> lines (each without controls unless given).
    void LoadLayers(const std::string& layerElements) {
        ASSERT_TRUE(Core::LoadLayers(Write("layers.xml", "<Layers>" + layerElements + "</Layers>")));
    }

    // A probe attached to a registered layer.
    std::shared_ptr<Probe> AddProbe(const std::string& layer, bool handles = false) {
        auto probe = std::make_shared<Probe>(layer + "_probe", handles);
        Core::GetLayer(layer)->AttachNode(probe);
        return probe;
    }

    static std::vector<std::string> StackNames() {
        std::vector<std::string> names;
        for (const auto& l : g_LayerStack) names.push_back(l->GetName());
        return names;
    }

    std::filesystem::path dir_;
};

}  // namespace layertest
