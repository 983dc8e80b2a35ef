#pragma once
// The one application object (a local of main): start-up in a fixed order, the main loop,
// the frame, and shutdown in a fixed order.

#include <cstdint>

#include "app/FrameClock.h"
#include "app/FrameLimiter.h"
#include "app/StartTrim.h"

class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Opens the window, initialises everything, runs the main loop, shuts down. Always 0.
    int Run();
    // The initialisation sequence after the window is open.
    void Init();
    // Connects the settings to the sound system: the four volume setters and the player's
    // music volume that un-ducking returns to. Init does it before loading the settings.
    static void InstallSettingHooks();
    // The particle manager with its hooks into the textures and the render device.
    void InitParticles();
    // The shutdown sequence.
    void Shutdown();
    // One frame: draw setup, elapsed time, update (unless paused), render, present, and once,
    // when the first screen after the start's has settled, the storing worker let open and,
    // then or at the first such screen without a level's board, the heap's freed memory handed
    // back (StartTrim; counted by StartTrims). Without
    // `draw` only the time passes and everything updates: nothing is drawn or shown (a test
    // that looks at one frame of many).
    void Frame(bool draw = true);
    // Draws and shows the current state without letting time pass or updating anything (a
    // test drawing the one frame it looks at after passes that drew nothing).
    void Draw();
    // Debug mode, before each frame: counts frames and, once more than a second has passed,
    // writes "FPS: " and "Textures: " (path-keyed textures) into the labels "FpsLabel" and
    // "TexturesCounter" of "debug_layer" (each skipped when missing).
    void UpdateDebugOverlay();

    // Replaces the millisecond clock of the frame and the overlay (tests); must come before
    // the first frame.
    void SetTickSource(FrameClock::TickSource source);
    int GetFramesPerSecond() const { return m_FramesPerSecond; }
    // The elapsed time handed to the updates of the last frame (0 when it was paused).
    float GetLastUpdateDelta() const { return m_LastUpdateDelta; }
    // How many times the frames handed the start's freed memory back (at most once a run).
    int StartTrims() const { return m_StartTrims; }

private:
    // The frame's drawing, split around the update: render target, clear and projection;
    // then the layers, the pointer, and the frame shown.
    void BeginDraw();
    void EndDraw();
    // Prints "First frame presented" once, when STONEROW_REPORT_FIRST_FRAME is set.
    void ReportFirstFrame();

    std::uint32_t m_LastOverlayTick = 0;  // debug overlay
    int m_FramesPerSecond = 0;
    int m_FrameCount = 0;
    FrameClock::TickSource m_Ticks;
    FrameClock m_Clock;
    FrameLimiter m_Limiter;
    float m_LastUpdateDelta = 0.0f;
    // The storing worker opens when the first screen past the start's has settled; the trim
    // waits, past that, for a settled screen without a level's board (a player who starts a
    // level at once gets it back in the village).
    StartTrim m_StoringWorkerOpen;
    StartTrim m_StartTrim;
    int m_StartTrims = 0;
    // The start found the game's own data damaged: no screen is shown, the program ends.
    bool m_StartRefused = false;
    bool m_FirstFrameReported = false;
};
