#include "app/Application.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <SDL.h>
#include <SDL_ttf.h>
#include <glm/gtc/matrix_transform.hpp>

#include "app/Constants.h"
#include "app/DebugMode.h"
#include "app/DialogTable.h"
#include "app/EventPump.h"
#include "app/Globals.h"
#include "app/PointerSettle.h"
#include "app/SaveNotice.h"
#include "app/Setting.h"
#include "app/SlowFrames.h"
#include "app/WindowMode.h"
#include "core/Font.h"
#include "core/FontList.h"
#include "core/FrameProfile.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Node.h"
#include "core/ObjectTemplates.h"
#include "core/Random.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "media/GameSound.h"
#include "media/ParticleSystem.h"
#include "media/TextDatabase.h"
#include "platform/os/DisplayLoss.h"
#include "platform/os/Memory.h"
#include "platform/os/StartMessage.h"
#include "platform/os/Termination.h"
#include "platform/os/WindowIcon.h"
#include "script/ScriptHost.h"
#include "ui/ControlFactory.h"
#include "ui/Text.h"

namespace {

Core::RenderDeviceParams WindowParams(bool fullscreen) {
    Core::RenderDeviceParams params;
    params.fullscreen = fullscreen;
    params.title = "Stonerow";
    params.width = 1366;
    params.height = 768;
    params.vsync = true;
    params.x = SDL_WINDOWPOS_CENTERED;
    params.y = SDL_WINDOWPOS_CENTERED;
    return params;
}

}  // namespace

Application::Application() : m_LastOverlayTick(SDL_GetTicks()), m_Ticks(&SDL_GetTicks), m_Clock(&SDL_GetTicks) {
    // The settings' custom-cursor code finds the cursor image under this name.
    std::shared_ptr<Core::CNode> cursor = Core::CreateNode();
    cursor->SetName("CustomCursorNode");
    GetCursorRoot()->attach_node(cursor);
}

Application::~Application() {
    // The script engine goes last: layers and handles that scripts held are gone by now.
    Core::ShutdownScriptEngine();
}

int Application::Run() {
    Os::TuneAllocator();
    Os::CatchTerminationSignals();
    SDL_StartTextInput();
    g_Viewport = ViewportRect{0.0f, 0.0f, 1366.0f, 768.0f};
    Core::SeedRand(unsigned(std::time(nullptr)));
    // The profiles are read before the window opens, so that a player who plays in fullscreen
    // gets a fullscreen window at once: no window-sized frame first, no switch (Init applies
    // them).
    g_Setting().Read();
    if (Core::InitRenderDevice(WindowParams(g_Setting().CurrentPlaysFullScreen()))) {
        // The start's screens store their pictures on this thread (StartTrim lets the
        // storing worker open once they are over).
        Core::HoldTextureStoringWorker(true);
        // One empty frame right away, so the window never shows garbage.
        if (Core::BeginRender(nullptr)) {
            Core::ClearRender(0, 0, 0, 0);
            Core::EndRender();
        }
        Core::PresentFrame();
        Os::SetWindowIconFromFile(Core::GetRenderWindow(), Os::kWindowIconPath);
        // A display that goes away ends the game with the last save, at once.
        Os::CatchDisplayLoss([] { g_Setting().Save(); });
        // Every layer-object type name is known before any layer file is read.
        Core::RegisterControlFactories();
        Init();
        if (m_StartRefused) {
            Shutdown();
            return 1;
        }
        ReportFirstFrame();
        // The start-up's decoding and file buffers are freed by now; hand them back, and
        // large blocks are mapped on their own from here.
        Os::EndStartupAllocation();
        // Where the swap does not wait for the display, the loop waits itself.
        m_Limiter.Configure(Core::GetDisplayRefreshRate(), Core::IsSwapSynchronised());
        while (PollEvents()) {
            if (is_cheat_enabled()) UpdateDebugOverlay();
            Frame();
            m_Limiter.SetSlowRate(SlowFrames::RateFor(SlowFrames::Take(), SDL_GetTicks()));
            m_Limiter.Wait();
        }
    }
    Shutdown();
    return 0;
}

void Application::InstallSettingHooks() {
    // Applying the profile reaches the sound system through these hooks.
    SettingHooks& hooks = g_Setting().Hooks();
    hooks.SetMusicVolume = [](int percent) { g_GameSound().SetMusicVolume(percent); };
    hooks.SetSoundVolume = [](int percent) { g_GameSound().SetSoundVolume(percent); };
    hooks.SetAmbientVolume = [](int percent) { g_GameSound().SetAmbientVolume(percent); };
    hooks.SetVoiceVolume = [](int percent) { g_GameSound().SetVoiceVolume(percent); };
    // Without it the saved music volume stays 0 and the end of a dialog's ducking would
    // ramp the music and the ambients down to silence.
    hooks.SetPlayerMusicVolume = [](float percent) { g_GameSound().SetSavedMusicVolume(percent); };
}

void Application::Init() {
    // Each step runs even when an earlier one failed.
    if (TTF_Init() == -1) std::printf("SDL_ttf could not initialize! SDL_ttf Error: %s\n", SDL_GetError());
    std::fflush(stdout);
    // Fonts named by the font lists are made by the font class from here on.
    Core::InstallFontBackend();

    // Applying the profile (and the options screen) switch the window through these.
    SettingHooks& hooks = g_Setting().Hooks();
    hooks.SetFullscreen = &SetFullscreen;
    hooks.ApplyAspectRatio = &ApplyAspectRatio;
    g_Setting().Load();
    if (g_Setting().GameDataDamaged()) {
        // A village without its people, items and quests is no game: say so and end.
        const char* line = "The game database gamedata.bin is damaged: the game cannot start. Reinstall the game.";
        std::fprintf(stderr, "%s\n", line);
        Os::ShowStartMessage(line, Core::GetRenderWindow());
        m_StartRefused = true;
        return;
    }

    Core::LoadObjectTemplates("data/rtm_anims.xml");
    Core::LoadTextList("");
    LoadDialogTable();
    InitParticles();
    // The script interface, then the main script: the test level is set up before
    // "showSplash" shows the first screens, and one frame follows.
    const bool scripted = Core::LoadMainScript([] { g_Setting().ApplyTestLevelArgument(); });
    if (scripted) {
        Frame();
        ReportFirstFrame();
    }
    // The sound system opens behind the first frame (the mixer's library is loaded then),
    // with the profile's volumes, before any screen behind it plays.
    InstallSettingHooks();
    g_Setting().ApplySoundVolumes();
    // The other screens load while the first one stays on screen.
    if (scripted) Core::LoadScreensBehindFirstFrame();
    // The first screen's first frame is drawn: from here on every picture is made ahead on
    // workers, and one decoded on this thread is counted (and logged) as a stall.
    Core::CountMainThreadDecodes();
}

void Application::InitParticles() { Core::InitParticleSystem(); }

void Application::ReportFirstFrame() {
    // The start-up measurement waits for this line: the first screen is on screen now.
    if (m_FirstFrameReported || !std::getenv("STONEROW_REPORT_FIRST_FRAME")) return;
    m_FirstFrameReported = true;
    std::printf("First frame presented\n");
    std::fflush(stdout);
}

void Application::Shutdown() {
    // Saving does nothing unless the settings were loaded, so a window that failed to open
    // never overwrites the stored profiles.
    g_Setting().Save();
    // The mixer closes while SDL is still up; layers and scripts only name sounds.
    ShutdownGameSound();
    Core::ShutdownRenderDevice();
    // From here on nothing may draw or create textures.
    LayersController::ClearLayers();
    Core::ClearLayerRegistry();
    Core::ClearFontRegistry();
    g_CursorRoot.reset();
    // The particle manager goes last: the nodes that owned its copies are gone by now.
    Core::ShutdownParticleSystem();
}

void Application::BeginDraw() {
    Core::BeginRender(nullptr);
    Core::ClearRender(0, 0, 0, 0);
    // Layout units, y down; the half-unit shift puts texel centres on pixel centres.
    const glm::mat4 projection = glm::ortho(0.0f, kLayoutWidth, kLayoutHeight, 0.0f, -100.0f, 100.0f) *
                                 glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f));
    Core::SetProjectionTransform(projection);
}

void Application::EndDraw() {
    {
        Core::FrameProfile::Span span("draw");
        LayersController::Render();
        if (g_CursorRoot) g_CursorRoot->Render();
    }
    Core::FrameProfile::Span span("present");
    Core::EndRender();
    Core::PresentFrame();
}

void Application::Draw() {
    BeginDraw();
    EndDraw();
}

void Application::Frame(bool draw) {
    // A save that failed is told on the frame after it, whatever screen is up.
    UpdateSaveNotice();
    if (draw) BeginDraw();

    // Measured every frame, also while paused, so a pause does not pile up time.
    float dt = m_Clock.Tick();
    m_LastUpdateDelta = 0.0f;
    if (!g_Paused) {
        Core::FrameProfile::Span span("update");
        dt *= g_TimeScale;
        m_LastUpdateDelta = dt;
        LayersController::Update(dt);
        {
            Core::FrameProfile::Span pointer("pointer");
            SettlePointer(GetMousePosition());
        }
        {
            Core::FrameProfile::Span particles("particles");
            Core::UpdateParticleSystem(dt * 1000.0f);
        }
        Core::FrameProfile::Span sound("sound");
        if (GameSoundCreated()) g_GameSound().Update(dt);
    }
    if (draw) EndDraw();
    const std::uint32_t ticks = m_Ticks();
    const bool pastTheStart = StartTrim::PastTheStart(g_CurrentGroup, !g_Transitions.empty());
    if (m_StoringWorkerOpen.Due(pastTheStart, ticks)) Core::HoldTextureStoringWorker(false);
    // Not over a level's board: the trim's madvise calls cost its frame tens of ms.
    if (m_StartTrim.Due(pastTheStart && !LayersController::HasLayer(kMatch3LayerName), ticks)) {
        Core::FrameProfile::Span span("start trim");
        Os::ReleaseFreedMemory();
        ++m_StartTrims;
    }
}

void Application::SetTickSource(FrameClock::TickSource source) {
    m_Ticks = source;
    m_Clock = FrameClock(source);
    m_LastOverlayTick = source();
}

void Application::UpdateDebugOverlay() {
    ++m_FrameCount;
    const std::uint32_t now = m_Ticks();
    // An unsigned difference, so the tick counter's wrap after 49 days changes nothing.
    if (std::uint32_t(now - m_LastOverlayTick) <= 1000) return;
    m_LastOverlayTick = now;
    m_FramesPerSecond = m_FrameCount;
    m_FrameCount = 0;
    std::shared_ptr<Core::CLayer> layer = Core::GetLayer(kDebugLayerName);
    if (!layer) return;
    if (auto label = layer->GetChildAs<Core::CText>("FpsLabel"))
        label->SetText(L"FPS: " + std::to_wstring(m_FramesPerSecond));
    if (auto label = layer->GetChildAs<Core::CText>("TexturesCounter"))
        label->SetText(L"Textures: " + std::to_wstring(Core::GetTextureCount()));
}
