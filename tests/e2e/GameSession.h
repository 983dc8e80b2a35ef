#pragma once
// One run of the real game inside the test process: the application object opens its window
// (under Xvfb), runs the game's start-up on a game folder, and the test then drives the main
// loop frame by frame, feeding synthetic mouse input through SDL's event queue and reading
// back the drawn frames.
//
// Drawing a frame costs far more than updating the game, so only the passes of Step draw;
// the others (Run, RunUntil, Click, ToMainMenu, StepWithoutDrawing) only let the game's time
// pass, and ReadFrame draws the state the game has reached when it was not drawn yet. What
// drawing settles (a particle effect is finished once a frame draws none of its particles)
// is settled by that frame: read the frame before such a check.
//
// Every session changes process-wide state (the working directory, the registries, the
// script engine), so each scenario runs in a child process of its own (RunIsolated).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class Application;

namespace E2E {

// Runs `scenario` in a child process (a fresh copy of this test program running only the
// current test) and expects it to finish without a failed assertion. Failures inside the
// child are echoed to its error stream, which the parent shows when the child fails.
#define E2E_RUN_ISOLATED(scenario) EXPECT_EXIT(::E2E::RunScenarioAndExit(scenario), ::testing::ExitedWithCode(0), "")

[[noreturn]] void RunScenarioAndExit(const std::function<void()>& scenario);

// An RGBA copy of the frame, rows from the top.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // Share of pixels (sampled on a grid) whose red + green + blue exceeds 24.
    double LitShare() const;
    // Red, green, blue of the pixel under a layout point (0, 0, 0 outside the frame).
    glm::ivec3 Pixel(glm::ivec2 layout) const;
    // Share of the pixels of a layout rectangle whose strongest and weakest colour channels
    // differ by more than 100 (vivid colour, unlike greys and pale tones).
    double VividShare(int x, int y, int w, int h) const;
    // Mean absolute channel difference of a layout rectangle between two frames of one size.
    double MeanDifference(const Frame& other, int x, int y, int w, int h) const;
};

class GameSession {
public:
    // Works in `gameDir` (becomes the working directory) with a private save folder, or
    // with `saveDir` when given (kept afterwards, so a later session finds the profiles).
    explicit GameSession(const std::string& gameDir, const std::string& saveDir = "");
    ~GameSession();

    // The start-up as the program runs it: window, layer-object factories, Init (settings,
    // templates, text list, dialogs, script interface, main script and "showSplash").
    // False when the window could not be opened.
    bool Start();

    // One pass of the main loop (event pump, the debug overlay in debug mode, then the
    // frame, drawn and shown) with `ms` milliseconds of game time. False once the pump has
    // ended the loop. For runs that look at every frame.
    bool Step(std::uint32_t ms = 16);
    // A pass of the main loop that updates the game by `ms` milliseconds but draws nothing.
    // For long plays that look at a frame now and then.
    bool StepWithoutDrawing(std::uint32_t ms);
    // Passes of the main loop covering `seconds`, 16 ms each, drawing nothing. False as soon
    // as the loop ends.
    bool Run(float seconds);

    // Synthetic input at layout coordinates, through SDL's event queue.
    void MoveTo(glm::ivec2 layout);
    void Press(glm::ivec2 layout);
    void Release(glm::ivec2 layout);
    // Move, press, one pass, release, one pass (16 ms each, not drawn).
    void Click(glm::ivec2 layout);
    // The window losing or gaining the keyboard focus, and a key press, through the queue.
    void SetFocus(bool focused);
    void PressKey(SDL_Keycode key, Uint16 modifiers = KMOD_NONE);

    // Typed text (an SDL_TEXTINPUT event, at most 31 bytes of UTF-8), through the queue. The
    // pump restarts text input after each one, which drops the text events still queued:
    // one per pass.
    void TypeText(const std::string& utf8);
    // Passes of the loop of `ms` milliseconds each, not drawn, until `done` holds (checked
    // before each pass) or `seconds` of game time have gone; false when it never held or the
    // loop ended.
    bool RunUntil(const std::function<bool()>& done, float seconds, std::uint32_t ms = 100);
    // Steps the game until none of `sounds` plays, at most 30 s of the wall clock: the mixer
    // plays in real time while the game's clock is stepped, so a sound the last frames started
    // ends however long the machine takes to play it. False when one still plays.
    bool StepUntilSilent(const std::vector<std::string>& sounds);
    // From the start to the main menu as a returning player sees it: the splash pictures
    // (clicked through where they allow it), the loading screen, and the menu on top with no
    // transition pending. When no player exists yet, a quiet one is made first ("Tester":
    // in a window, quitting without asking, as the unnamed profile does), so the new-player
    // dialog stays away. False when the menu did not come.
    bool ToMainMenu();

    // The window's close button: an SDL_QUIT event through SDL's event queue.
    void CloseWindow();
    // The shutdown the program runs once its main loop has ended (saving the profiles);
    // the session's save folder stays until the session is destroyed.
    void Shutdown();
    // The private save folder ("<XDG_DATA_HOME>/Stonerow/"), there before Start.
    std::string SaveFolder() const;

    // The frame showing the game as it stands: the one the last pass drew, or, when that pass
    // drew nothing, a frame drawn now (no time passes, nothing updates).
    Frame ReadFrame();
    // The game as it stands drawn again now (no time passes, nothing updates); false once the
    // loop ended.
    bool DrawAgain();
    // Name of the topmost layer on the stack below the debug layers (group "debug_group",
    // which lie over every screen), empty when there is none.
    std::string TopLayer() const;
    bool LoopEnded() const { return ended_; }

    // For measuring runs: every pass drawn and shown, whichever call makes it, in passes of at
    // most 16 ms of game time (a longer one is cut into even parts), as a player's frames come.
    void SetEveryPassDrawn(bool on) { everyPassDrawn_ = on; }
    // Hears every pass once it has run: its game time, whether it drew, its wall time (the
    // event pump and the main loop's frame) and the processor time of this thread meanwhile
    // (the driver's own threads not counted). Core::FrameProfile is emptied before each pass,
    // so it holds the pass's own record then.
    using PassObserver = std::function<void(std::uint32_t ms, bool drawn, double wallMs, double threadMs)>;
    void SetPassObserver(PassObserver observer) { observer_ = std::move(observer); }

    // Layout point to window pixel through the viewport the shell uses.
    static glm::ivec2 LayoutToWindow(glm::ivec2 layout);

    // Every fault line the game writes while the session lives (a missing file, a file that
    // did not load, a script error: Core::LogFault) fails the test when the session ends,
    // unless it holds a text given here: a test that damages a file expects its line, and
    // fails when no line holding the text came.
    void ExpectFault(const std::string& text) { expectedFaults_.push_back({text, false}); }
    // The fault lines heard so far (with their mark).
    const std::vector<std::string>& Faults() const { return faults_; }

private:
    // One pass; `draw` false updates without drawing or showing the frame.
    bool Pass(std::uint32_t ms, bool draw);
    bool OnePass(std::uint32_t ms, bool draw);

    std::unique_ptr<Application> app_;
    std::string saveDir_;
    bool keepSaveDir_ = false;
    bool started_ = false;
    bool ended_ = false;
    // The window shows the state of the last pass.
    bool shown_ = false;
    bool everyPassDrawn_ = false;
    PassObserver observer_;
    static void HearFault(void* self, const char* line);
    struct ExpectedFault {
        std::string text;
        bool heard;
    };
    std::vector<ExpectedFault> expectedFaults_;
    std::vector<std::string> faults_;
};

// The script exceptions the game logs while it lives (the exception callback's "Desc: ..."
// line, with the "Func: ..." line after it); every line still reaches the log as before.
class ScriptExceptionLog {
public:
    ScriptExceptionLog();
    ~ScriptExceptionLog();
    ScriptExceptionLog(const ScriptExceptionLog&) = delete;
    ScriptExceptionLog& operator=(const ScriptExceptionLog&) = delete;
    // One entry an exception: "<description> in <function>".
    const std::vector<std::string>& Exceptions() const { return exceptions_; }

private:
    static void Output(void* self, int category, SDL_LogPriority priority, const char* message);
    SDL_LogOutputFunction previous_ = nullptr;
    void* previousData_ = nullptr;
    std::vector<std::string> exceptions_;
};

// A player's profile, made current as the player screens do; every player asks before
// quitting. It stays in the window unless the test asks for fullscreen.
void UsePlayerProfile(bool fullscreen, bool keepAspect);

// Copies the staged game folder into a new temporary folder and returns its path.
std::string CopyGameFolder();

}  // namespace E2E
