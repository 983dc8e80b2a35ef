/*
 * Drives the real application from a test: a session enters the game folder, opens the window,
 * then runs the main loop one pass at a time on a clock that moves only when a pass advances it.
 * Input is pushed into SDL's queue with a private mark, and a filter drops unmarked mouse and
 * focus events, so a test sees only its own. Every way of passing time ends in one routine that
 * pumps events, advances the clock and runs the frame. Start must succeed before passes do
 * anything. Fault lines collect during the session and become test failures in its destructor, so
 * the session has to die inside the scenario.
 */
#include "e2e/GameSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include <SDL.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "app/Application.h"
#include "app/DebugMode.h"
#include "app/EventPump.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "core/FrameProfile.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/RenderDevice.h"
#include "frontend/GameHooks.h"
#include "frontend/SplashLayerObject.h"
#include "media/GameSound.h"
#include "media/ParticleSystem.h"
#include "platform/os/Clock.h"
#include "script/ScriptInterface.h"
#include "ui/ControlFactory.h"

namespace E2E {
namespace {

// The random source's seed at the start of every session.
constexpr unsigned kSessionSeed = 1;

// Game time: every pass advances it by the milliseconds the test asks for.
std::uint32_t g_Ticks = 1000;
std::uint32_t GameTicks() { return g_Ticks; }

// The mouse id of the test's own events. The X server's pointer also reaches the window
// (entering it, stray motion under load); those events would move the hover or end a press
// between the test's press and release, so every mouse event without this id is dropped.
constexpr Uint32 kSyntheticMouse = 0x5E57;

// SDL calls this for each event about to enter the queue, including those from SDL_PushEvent, and
// drops the event on 0. Synthetic mouse and focus events must therefore carry kSyntheticMouse or
// they vanish too.
int OnlySyntheticMouse(void*, SDL_Event* event) {
    switch (event->type) {
        case SDL_WINDOWEVENT:
            // Focus moves between the windows of tests running side by side on one X
            // server; only the test's own focus events (marked the same way) pass.
            if (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                event->window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                return event->window.data1 == Sint32(kSyntheticMouse);
            // Other window events, such as resizes, carry no mark and must still reach the game.
            return 1;
        case SDL_MOUSEMOTION:
            return event->motion.which == kSyntheticMouse;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return event->button.which == kSyntheticMouse;
        case SDL_MOUSEWHEEL:
            return event->wheel.which == kSyntheticMouse;
        default:
            return 1;
    }
}

std::string MakeTempFolder(const char* word) { return TestPaths::MakeTempFolder(word).string(); }

}  // namespace

// A fatal assertion only returns from the function it is in, so the exit code is what carries
// failure to the parent. std::exit does not destroy objects still on the stack: a session has to
// be local to `scenario`, or its fault checks would never run.
void RunScenarioAndExit(const std::function<void()>& scenario) {
    // The child reports nothing to the parent but its exit code and error stream, so the
    // assertions' results are collected here and echoed.
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        // The inner block restores the normal reporter before the results are read and echoed.
        scenario();
    }
    int failures = 0;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& result = results.GetTestPartResult(i);
        if (!result.failed()) continue;
        ++failures;
        std::fprintf(stderr, "%s:%d: Failure\n%s\n", result.file_name() ? result.file_name() : "?",
                     result.line_number(), result.message());
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(failures ? 1 : 0);
}

// Samples columns and rows 2, 10, 18 and so on, about one pixel in 64. A 16 by 16 frame gives four
// samples. The limit is exclusive: a pixel of (8, 8, 8) sums to 24 and counts as dark. A frame too
// small to hold a sample gives 0.
double Frame::LitShare() const {
    if (width <= 0 || height <= 0) return 0.0;
    int lit = 0;
    int total = 0;
    for (int y = 2; y < height; y += 8) {
        for (int x = 2; x < width; x += 8) {
            const std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
            if (int(p[0]) + p[1] + p[2] > 24) ++lit;
            ++total;
        }
    }
    return total ? double(lit) / total : 0.0;
}

// The mapping uses the viewport as it is now, not as it was when the frame was read. Measure a
// frame before anything changes the viewport.
glm::ivec3 Frame::Pixel(glm::ivec2 layout) const {
    const glm::ivec2 p = GameSession::LayoutToWindow(layout);
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return {0, 0, 0};
    const std::uint8_t* c = &rgba[(std::size_t(p.y) * width + p.x) * 4];
    return {c[0], c[1], c[2]};
}

double Frame::VividShare(int x, int y, int w, int h) const {
    const glm::ivec2 a = GameSession::LayoutToWindow({x, y});
    // The far corner is mapped as a point of its own and then excluded, so rectangles that touch
    // in the layout share no window pixel. The loops clamp both corners to the frame, and a
    // rectangle wholly outside it counts nothing and gives 0.
    const glm::ivec2 b = GameSession::LayoutToWindow({x + w, y + h});
    long vivid = 0;
    long count = 0;
    for (int py = std::max(a.y, 0); py < std::min(b.y, height); ++py) {
        for (int px = std::max(a.x, 0); px < std::min(b.x, width); ++px) {
            const std::uint8_t* c = &rgba[(std::size_t(py) * width + px) * 4];
            const int hi = std::max({c[0], c[1], c[2]});
            const int lo = std::min({c[0], c[1], c[2]});
            // For example, (200, 90, 90) differs by 110 and is vivid, while (100, 0, 0) differs by
            // exactly 100 and is not.
            if (hi - lo > 100) ++vivid;
            ++count;
        }
    }
    return count ? double(vivid) / double(count) : 0.0;
}

double Frame::MeanDifference(const Frame& other, int x, int y, int w, int h) const {
    // Frames of different sizes, or empty ones, give 0, the same answer as identical frames. A
    // caller that needs a real comparison should check the sizes first.
    if (width != other.width || height != other.height || width <= 0) return 0.0;
    const glm::ivec2 a = GameSession::LayoutToWindow({x, y});
    const glm::ivec2 b = GameSession::LayoutToWindow({x + w, y + h});
    double sum = 0.0;
    long count = 0;
    for (int py = std::max(a.y, 0); py < std::min(b.y, height); ++py) {
        for (int px = std::max(a.x, 0); px < std::min(b.x, width); ++px) {
            const std::size_t i = (std::size_t(py) * width + px) * 4;
            for (int c = 0; c < 3; ++c) sum += std::abs(int(rgba[i + c]) - int(other.rgba[i + c]));
            // Three channels count per pixel, alpha left out, so the mean stays between 0 and 255.
            // A pixel differing by 30 in red alone adds 30 over 3, a mean of 10.
            count += 3;
        }
    }
    return count ? sum / double(count) : 0.0;
}

GameSession::GameSession(const std::string& gameDir, const std::string& saveDir) {
    std::error_code error;
    std::filesystem::current_path(gameDir, error);
    EXPECT_FALSE(error) << "cannot enter the game folder " << gameDir;
    // The profiles are read from and saved to a private folder.
    keepSaveDir_ = !saveDir.empty();
    saveDir_ = keepSaveDir_ ? saveDir : MakeTempFolder("e2e_save");
    // Set before Start, since Init is what loads the settings; the last argument replaces a value
    // inherited from the environment.
    setenv("XDG_DATA_HOME", saveDir_.c_str(), 1);
    Core::SetFaultListener(&GameSession::HearFault, this);
}

void GameSession::HearFault(void* self, const char* line) {
    auto* session = static_cast<GameSession*>(self);
    session->faults_.push_back(line);
    // The loop does not stop at the first match, so one line can satisfy several expectations.
    // Only expectations already registered are marked: ExpectFault has to come before the action
    // that causes the fault.
    for (ExpectedFault& expected : session->expectedFaults_)
        if (session->faults_.back().find(expected.text) != std::string::npos) expected.heard = true;
}

// The order matters. The application is shut down and destroyed while the listener is still set,
// so faults from the teardown are collected as well. The listener is cleared before this object
// goes, as it holds a pointer to it. The save folder is removed last because the shutdown saves
// the profiles into it.
GameSession::~GameSession() {
    Shutdown();
    app_.reset();
    Core::SetFaultListener(nullptr, nullptr);
    for (const std::string& line : faults_) {
        const bool expected = std::any_of(expectedFaults_.begin(), expectedFaults_.end(), [&](const ExpectedFault& e) {
            return line.find(e.text) != std::string::npos;
        });
        if (!expected) ADD_FAILURE() << "the game reported a fault: " << line;
    }
    for (const ExpectedFault& expected : expectedFaults_)
        if (!expected.heard) ADD_FAILURE() << "no fault line holding \"" << expected.text << "\" came";
    if (!saveDir_.empty() && !keepSaveDir_) {
        std::error_code ignored;
        std::filesystem::remove_all(saveDir_, ignored);
    }
}

void GameSession::CloseWindow() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

// Clearing started_ makes a second call harmless, which the destructor relies on after a test has
// shut down by itself. Later passes return false.
void GameSession::Shutdown() {
    if (started_) app_->Shutdown();
    started_ = false;
}

// The folder is created on demand, so a test can place files in it before Start.
std::string GameSession::SaveFolder() const {
    const std::string folder = saveDir_ + "/Stonerow/";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

bool GameSession::Start() {
    app_ = std::make_unique<Application>();
    app_->SetTickSource(&GameTicks);
    // The steps of Application::Run before its main loop, but for the profiles read ahead: a
    // session's window always opens at 1366 by 768, and a fullscreen profile switches it.
    SDL_StartTextInput();
    g_Viewport = ViewportRect{0.0f, 0.0f, 1366.0f, 768.0f};
    // The game seeds its random source from the clock; a session seeds a fixed value, so a
    // run plays the same boards, bolts and item places whenever it starts (the clock's second
    // made one run in several deal a board the scenario was not written for).
    // STONEROW_E2E_SEED picks another, to try a scenario on other deals.
    const char* seed = std::getenv("STONEROW_E2E_SEED");
    // A value that does not start with a number parses as 0, which is then the seed.
    Core::SeedRand(seed ? unsigned(std::strtoul(seed, nullptr, 10)) : kSessionSeed);
    Core::RenderDeviceParams params;
    params.title = "Stonerow";
    params.width = 1366;
    params.height = 768;
    params.vsync = false;
    if (!Core::InitRenderDevice(params)) return false;
    // Set only once the window exists, so a failed start leaves the destructor no application to
    // shut down.
    started_ = true;
    SDL_SetEventFilter(&OnlySyntheticMouse, nullptr);
    InstallGameHooks();
    Core::RegisterControlFactories();
    app_->Init();
    return true;
}

bool GameSession::Step(std::uint32_t ms) { return Pass(ms, true); }

// With everyPassDrawn_ set, `draw` is overridden and the time is cut into parts of at most 16 ms,
// each reported to the observer.
bool GameSession::Pass(std::uint32_t ms, bool draw) {
    if (!everyPassDrawn_) return OnePass(ms, draw);
    // Rounds up, and cumulative shares keep the sum exact: 100 ms gives 7 parts of 14, 14, 14, 15,
    // 14, 14 and 15 ms. Zero still makes one pass.
    const std::uint32_t parts = std::max<std::uint32_t>(1, (ms + 15) / 16);
    for (std::uint32_t i = 0; i < parts; ++i)
        if (!OnePass(ms * (i + 1) / parts - ms * i / parts, true)) return false;
    return true;
}

bool GameSession::OnePass(std::uint32_t ms, bool draw) {
    if (ended_ || !started_) return false;
    Core::FrameProfile::BeginFrame();
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = Os::ThreadCpuMs();
    // Events are handled before the clock moves, so input queued since the last pass acts in this
    // one. Once the pump reports the end, ended_ stays set and no later pass runs.
    if (!PollEvents()) {
        ended_ = true;
        return false;
    }
    g_Ticks += ms;
    if (is_cheat_enabled()) app_->UpdateDebugOverlay();
    app_->Frame(draw);
    // An undrawn pass leaves the window behind the game's state; ReadFrame checks this flag to
    // know whether it must draw.
    shown_ = draw;
    // Both times are taken as the arguments are evaluated, before the observer runs, so its own
    // cost is not measured.
    if (observer_)
        observer_(ms, draw, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
                  Os::ThreadCpuMs() - startCpu);
    return true;
}

bool GameSession::StepWithoutDrawing(std::uint32_t ms) { return Pass(ms, false); }

bool GameSession::Run(float seconds) {
    // The extra pass covers the fraction the cast drops: 1 second is 62.5 passes, cut to 62, so 63
    // run and 1008 ms go by.
    const int passes = int(seconds * 1000.0f / 16.0f) + 1;
    for (int i = 0; i < passes; ++i)
        if (!Pass(16, false)) return false;
    return true;
}

// Scales the 1920 by 1080 layout to the viewport. The added half aims at the middle of the layout
// unit before truncation. At 1366 by 768, (960, 540) becomes 683.4 and 384.4, so pixel (683, 384).
glm::ivec2 GameSession::LayoutToWindow(glm::ivec2 layout) {
    const float x = g_Viewport.x + (float(layout.x) + 0.5f) * g_Viewport.width / 1920.0f;
    const float y = g_Viewport.y + (float(layout.y) + 0.5f) * g_Viewport.height / 1080.0f;
    return {int(x), int(y)};
}

// Only queues the motion; the game sees it at the next pass. The same holds for the other input
// methods here.
void GameSession::MoveTo(glm::ivec2 layout) {
    const glm::ivec2 p = LayoutToWindow(layout);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = kSyntheticMouse;
    event.motion.x = p.x;
    event.motion.y = p.y;
    SDL_PushEvent(&event);
}

namespace {
void PushButton(Uint32 type, glm::ivec2 window) {
    SDL_Event event{};
    event.type = type;
    event.button.which = kSyntheticMouse;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = window.x;
    event.button.y = window.y;
    SDL_PushEvent(&event);
}
}  // namespace

void GameSession::SetFocus(bool focused) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    // The mark travels in data1, as window events have no mouse id; the filter looks for it there.
    event.window.data1 = Sint32(kSyntheticMouse);
    SDL_PushEvent(&event);
}

void GameSession::PressKey(SDL_Keycode key, Uint16 modifiers) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

void GameSession::TypeText(const std::string& utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The event's text is a fixed buffer, so longer strings are cut by bytes.
    std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8.c_str());
    SDL_PushEvent(&event);
}

bool GameSession::StepUntilSilent(const std::vector<std::string>& sounds) {
    Core::CGameSound& sound = g_GameSound();
    auto playing = [&] {
        return std::any_of(sounds.begin(), sounds.end(),
                           [&](const std::string& name) { return sound.IsSoundPlaying(name); });
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (playing() && std::chrono::steady_clock::now() < until) {
        // Lets real time go by for the mixer; without it the passes would spin through game time
        // while the sound barely advanced.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!Step()) return false;
    }
    return !playing();
}

bool GameSession::RunUntil(const std::function<bool()>& done, float seconds, std::uint32_t ms) {
    for (float t = 0.0f; t <= seconds; t += float(ms) / 1000.0f) {
        if (done()) return true;
        if (!Pass(ms, false)) return false;
    }
    // Checked once more so that a condition met by the very last pass still counts.
    return done();
}

bool GameSession::ToMainMenu() {
    Setting& s = g_Setting();
    if (s.IsNoUser()) {
        s.AddUser(L"Tester", false);
        UserSetting& user = s.Profiles.at(L"Tester");
        // The options are set before ChangeUser makes the profile current.
        user.FullScreen = false;
        user.ConfirmQuitGame = false;
        s.ChangeUser(L"Tester", true);
    }
    constexpr glm::ivec2 kMiddle{960, 540};
    // Bounds the wait: an ordinary turn passes 100 ms and a click 32 ms, so at most 20 seconds of
    // game time.
    for (int pass = 0; pass < 200; ++pass) {
        const std::string top = TopLayer();
        if (top == "mainmenu_layer" && g_Transitions.empty()) return true;
        const auto layer = Core::GetLayer("splash_layer");
        const auto splash = layer ? layer->GetChildAs<SplashLayerObject>("splash_object") : nullptr;
        // The order of the tests guards the lookup: the entry at GetIndex is read only when the
        // splash exists, is ready and has not ended.
        const bool skippable = top == "splash_layer" && splash && splash->IsReady() && !splash->IsEnded() &&
                               splash->GetEntries()[std::size_t(splash->GetIndex())].skip;
        if (skippable) {
            Click(kMiddle);
        } else if (!Pass(100, false)) {
            return false;
        }
    }
    return false;
}

void GameSession::Press(glm::ivec2 layout) { PushButton(SDL_MOUSEBUTTONDOWN, LayoutToWindow(layout)); }
void GameSession::Release(glm::ivec2 layout) { PushButton(SDL_MOUSEBUTTONUP, LayoutToWindow(layout)); }

// The pass between press and release gives the game an update with the button held; the second
// lets the release take effect before the caller looks.
void GameSession::Click(glm::ivec2 layout) {
    MoveTo(layout);
    Press(layout);
    Pass(16, false);
    Release(layout);
    Pass(16, false);
}

Frame GameSession::ReadFrame() {
    if (started_ && !ended_ && !shown_) {
        app_->Draw();
        shown_ = true;
    }
    Frame frame;
    frame.width = Core::GetRenderWidth();
    frame.height = Core::GetRenderHeight();
    // A failed read yields an empty 0 by 0 frame, which the measuring methods answer with 0 or
    // black.
    if (!Core::ReadRenderPixels(0, 0, frame.width, frame.height, frame.rgba)) frame = Frame{};
    return frame;
}

bool GameSession::DrawAgain() {
    if (!started_ || ended_) return false;
    app_->Draw();
    shown_ = true;
    return true;
}

std::string GameSession::TopLayer() const {
    // The back of the stack is the topmost layer, so the search runs in reverse, passing over null
    // entries.
    for (auto it = g_LayerStack.rbegin(); it != g_LayerStack.rend(); ++it) {
        if (*it && (*it)->GetGroup() != "debug_group") return (*it)->GetName();
    }
    return {};
}

// The caller owns the copy; a session removes only its own temporary save folder.
std::string CopyGameFolder() {
    const std::string dir = MakeTempFolder("e2e_game");
    std::error_code error;
    std::filesystem::copy(STONEROW_GAME_DIR, dir, std::filesystem::copy_options::recursive, error);
    EXPECT_FALSE(error) << "copying " << STONEROW_GAME_DIR << ": " << error.message();
    return dir;
}

ScriptExceptionLog::ScriptExceptionLog() {
    // The previous handler is saved before being replaced, so lines can be passed on and the
    // handler restored. Nested logs must be destroyed in reverse order of creation.
    SDL_LogGetOutputFunction(&previous_, &previousData_);
    SDL_LogSetOutputFunction(&ScriptExceptionLog::Output, this);
}

ScriptExceptionLog::~ScriptExceptionLog() { SDL_LogSetOutputFunction(previous_, previousData_); }

void ScriptExceptionLog::Output(void* self, int category, SDL_LogPriority priority, const char* message) {
    auto* log = static_cast<ScriptExceptionLog*>(self);
    std::string line = message ? message : "";
    // Strips the fault mark from the local copy only, so the prefixes below match; the handler
    // before this one still gets the untouched message.
    if (line.rfind(Core::kFaultMark, 0) == 0) line.erase(0, std::strlen(Core::kFaultMark));
    if (line.rfind("Desc: ", 0) == 0) {
        log->exceptions_.push_back(line.substr(6));
    } else if (line.rfind("Func: ", 0) == 0 && !log->exceptions_.empty() &&
               log->exceptions_.back().find(" in ") == std::string::npos) {
        // "Desc: bad index" followed by "Func: void main()" becomes "bad index in void main()". An
        // entry already holding " in " is left as it stands.
        log->exceptions_.back() += " in " + line.substr(6);
    }
    if (log->previous_) log->previous_(log->previousData_, category, priority, message);
}

// The ASSERT macros only return from this function, so a caller that must stop on failure has to
// check for it.
void UsePlayerProfile(bool fullscreen, bool keepAspect) {
    Setting& s = g_Setting();
    ASSERT_TRUE(s.AddUser(L"Tester", false));
    UserSetting& user = s.Profiles.at(L"Tester");
    EXPECT_TRUE(user.ConfirmQuitGame);
    user.FullScreen = fullscreen;
    user.WideScreen = keepAspect;
    ASSERT_TRUE(s.ChangeUser(L"Tester", true));
}

}  // namespace E2E
