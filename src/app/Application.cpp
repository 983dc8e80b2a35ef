#include "app/Application.h"

#include <cstdio>
#include <ctime>

#include <SDL.h>
#include <SDL_ttf.h>
#include <glm/gtc/matrix_transform.hpp>

#include "app/EventPump.h"
#include "app/Globals.h"
#include "core/LayersController.h"
#include "core/Node.h"
#include "core/Random.h"
#include "core/RenderDevice.h"
#include "platform/os/WindowIcon.h"

namespace {

Core::RenderDeviceParams WindowParams() {
    Core::RenderDeviceParams params;
    params.title = "Stonerow";
    params.width = 1366;
    params.height = 768;
    params.vsync = true;
    params.x = SDL_WINDOWPOS_CENTERED;
    params.y = SDL_WINDOWPOS_CENTERED;
    return params;
}

}  // namespace

Application::Application() : m_LastOverlayTick(SDL_GetTicks()), m_Clock(&SDL_GetTicks) {
    // The settings' custom-cursor code finds the cursor image under this name.
    std::shared_ptr<Core::CNode> cursor = Core::CreateNode();
    cursor->SetName("CustomCursorNode");
    GetCursorRoot()->attach_node(cursor);
}

Application::~Application() {
    // The script engine is shut down here, after everything else.
}

int Application::Run() {
    SDL_StartTextInput();
    g_Viewport = ViewportRect{0.0f, 0.0f, 1366.0f, 768.0f};
    Core::SeedRand(unsigned(std::time(nullptr)));
    if (Core::InitRenderDevice(WindowParams())) {
        // One empty frame right away, so the window never shows garbage.
        if (Core::BeginRender(nullptr)) {
            Core::ClearRender(0, 0, 0, 0);
            Core::EndRender();
        }
        Core::PresentFrame();
        Os::SetWindowIconFromFile(Core::GetRenderWindow(), Os::kWindowIconPath);
        // The layer-object factories are registered here, before any layer file is read.
        Init();
        while (PollEvents()) {
            // The debug overlay runs here in debug mode, before the frame.
            Frame();
        }
    }
    Shutdown();
    return 0;
}

void Application::Init() {
    // Each step runs even when an earlier one failed.
    if (TTF_Init() == -1) std::printf("SDL_ttf could not initialize! SDL_ttf Error: %s\n", SDL_GetError());
    std::fflush(stdout);
    // Then, in this order: the settings and profiles, the object templates, the text list,
    // the dialog table, the particles, the script interface and the main script (which sets
    // up the test level, shows the first screens and runs one frame).
}

void Application::Shutdown() {
    // The settings are saved first.
    Core::ShutdownRenderDevice();
    // From here on nothing may draw or create textures.
    LayersController::ClearLayers();
    // The layer registry is emptied here.
    g_CursorRoot.reset();
    // The particle manager is destroyed last.
}

void Application::Frame() {
    Core::BeginRender(nullptr);
    Core::ClearRender(0, 0, 0, 0);
    // Layout units, y down; the half-unit shift puts texel centres on pixel centres.
    const glm::mat4 projection =
        glm::ortho(0.0f, 1920.0f, 1080.0f, 0.0f, -100.0f, 100.0f) *
        glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f));
    Core::SetProjectionTransform(projection);

    // Measured every frame, also while paused, so a pause does not pile up time.
    float dt = m_Clock.Tick();
    m_LastUpdateDelta = 0.0f;
    if (!g_Paused) {
        dt *= g_TimeScale;
        m_LastUpdateDelta = dt;
        LayersController::Update(dt);
        // The particles and the sound system are updated here, after the layers.
    }
    LayersController::Render();
    if (g_CursorRoot) g_CursorRoot->Render();
    Core::EndRender();
    Core::PresentFrame();
}
