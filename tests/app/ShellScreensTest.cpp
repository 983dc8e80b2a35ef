// The pump's quit paths and the focus-driven pause, with events pushed into SDL's queue: a
// quit request opens the confirmation when the profile asks for it (and changes nothing
// while it is open), else it ends the loop; focus loss pauses updates, sound and the pause
// screen, and only mouse motion is dropped meanwhile.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/EventPump.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "app/ShellScreens.h"
#include "core/LayerTestSupport.h"
#include "media/GameSound.h"
#include "platform/os/Termination.h"

namespace {

// Each test pushes SDL events and calls PollEvents, then looks at what it returned, at the pending
// transitions and at the messages its probe layers received. The fixture supplies a running event
// queue and puts the settings and globals back afterwards, since they are shared with other tests
// in the process.
class ShellScreensTest : public layertest::LayerFixture {
protected:
    void SetUp() override {
        LayerFixture::SetUp();
        // The event subsystem alone is enough for the queue, so no window is needed.
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
        // Events left in the queue would be handled by the test's first PollEvents and spoil its
        // counts.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Setting& s = g_Setting();
        // Full copies, because the tests change the profile's quit option and may add a profile
        // for "Tester".
        savedProfiles_ = s.Profiles;
        savedUser_ = s.CurrentUserName;
        s.CurrentUserName = L"Tester";
        // Window positions are scaled from this rectangle to the game's 1920 by 1080: its centre
        // (683, 384) becomes (960, 540).
        g_Viewport = {0, 0, 1366, 768};
        g_Paused = false;
    }
    void TearDown() override {
        g_Setting().Profiles = savedProfiles_;
        g_Setting().CurrentUserName = savedUser_;
        g_CursorRoot.reset();
        g_Viewport = {};
        g_Paused = false;
        ShutdownGameSound();
        SDL_Quit();
        LayerFixture::TearDown();
    }

    // The event is zeroed first so that unset fields have known values. SDL copies it into the
    // queue, so a local variable will do.
    static void Push(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }
    static void PushFocus(bool gained) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&e);
    }
    static void PushMouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // Motion and button data are different members of SDL's event union, so only the one
        // matching the type may be filled in.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
        }
        SDL_PushEvent(&e);
    }

    Setting::ProfileMap savedProfiles_;
    std::wstring savedUser_;
};

// One way of asking to quit. The push is a function, so the same checks can be run over each
// route, including the one through Setting::ExitGame.
struct QuitRequest {
    const char* name;
    std::function<void()> push;
};

const QuitRequest kQuitRequests[] = {
    {"window close",
     [] {
         SDL_Event e{};
         e.type = SDL_QUIT;
         SDL_PushEvent(&e);
     }},
    {"ExitGame", [] { Setting::ExitGame(); }},
    {"Alt+F4",
     [] {
         SDL_Event e{};
         e.type = SDL_KEYDOWN;
         e.key.keysym.sym = SDLK_F4;
         e.key.keysym.mod = KMOD_LALT;
         SDL_PushEvent(&e);
     }},
};

TEST_F(ShellScreensTest, AQuitRequestEndsTheLoopUnlessTheProfileAsks) {
    for (const QuitRequest& request : kQuitRequests) {
        g_Setting().User().ConfirmQuitGame = false;
        request.push();
        // PollEvents returns false to end the main loop. No transition may be started on the way
        // out.
        EXPECT_FALSE(PollEvents()) << request.name;
        EXPECT_TRUE(g_Transitions.empty()) << request.name;
    }
}

// A termination signal (a logout, kill, Ctrl+C) ends the loop at once, also for a profile that
// asks before quitting, so the shutdown saves; it is never turned into a quit request.
TEST_F(ShellScreensTest, ATerminationSignalEndsTheLoopWithoutAsking) {
    g_Setting().User().ConfirmQuitGame = true;
    // The handlers must be in place before the first raise, because the default action of these
    // signals would end the test process.
    Os::CatchTerminationSignals();
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        std::raise(signal);
        EXPECT_FALSE(PollEvents()) << signal;
        EXPECT_TRUE(g_Transitions.empty()) << signal;
        // The signal's flag is cleared once reported; otherwise each later poll would end the loop
        // too.
        EXPECT_TRUE(PollEvents()) << "the request is handled once";
    }
    // Gives the default actions back, so that Ctrl+C can stop the test program again.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
}

TEST_F(ShellScreensTest, AQuitRequestOpensTheConfirmationOnceOverTheCurrentGroup) {
    std::shared_ptr<layertest::Probe> confirm;
    for (const QuitRequest& request : kQuitRequests) {
        SCOPED_TRACE(request.name);
        // Each route starts from a clean layer state; otherwise the confirmation opened by the
        // previous one would swallow this request.
        Reset();
        LoadLayers(R"(<Layer name="title_layer" group="title_group"/>)"
                   R"(<Layer name="confirmexit_layer" group="confirmexit_group" renderOrder="100"/>)");
        confirm = AddProbe("confirmexit_layer");
        push_layer("title_layer");
        // The group is set by hand. It is the one the confirmation must receive as its parent and
        // the one the transition starts from.
        g_CurrentGroup = "title_group";
        g_Setting().User().ConfirmQuitGame = true;

        request.push();
        EXPECT_TRUE(PollEvents());
        // The parent group comes first, then the two options that shape the dialog for a quit
        // request.
        EXPECT_EQ(confirm->messages, (std::vector<std::string>{"SetParentGroup:title_group", "ShowDontShowAgain:true",
                                                               "SetSingleButton:false"}));
        ASSERT_EQ(g_Transitions.size(), 1u);
        const LayerTransition& t = *g_Transitions.front();
        EXPECT_EQ(t.from, "title_group");
        EXPECT_EQ(t.to, "confirmexit_group");
        // The title group is not popped, only disabled, so it stays underneath and can be returned
        // to.
        EXPECT_FALSE(t.popFrom);
        EXPECT_TRUE(t.disableFrom);
        EXPECT_FLOAT_EQ(t.duration, 0.3f);
        EXPECT_EQ(g_CurrentGroup, "confirmexit_group");

        // While the transition is pending, and once the confirmation is up, a further
        // request changes nothing: the confirmation stays usable.
        request.push();
        EXPECT_TRUE(PollEvents());
        EXPECT_EQ(g_Transitions.size(), 1u);
        // 30 steps of 0.02 make 0.6 seconds, twice the transition's 0.3, so it is finished by the
        // end.
        for (int i = 0; i < 30; ++i) LayersController::Update(0.02f);
        ASSERT_TRUE(LayersController::HasLayer("confirmexit_layer"));
        EXPECT_TRUE(g_Transitions.empty());
        request.push();
        EXPECT_TRUE(PollEvents());
        EXPECT_TRUE(g_Transitions.empty());
        EXPECT_EQ(g_CurrentGroup, "confirmexit_group");
        // Still the three messages of the first request: neither repeat reached the dialog.
        EXPECT_EQ(confirm->messages.size(), 3u);
        EXPECT_TRUE(Core::GetLayer("confirmexit_layer")->GetEnable());
        EXPECT_FALSE(Core::GetLayer("title_layer")->GetEnable());
    }
}

TEST_F(ShellScreensTest, WithoutAConfirmLayerTheTransitionIsStillMade) {
    // No layers are loaded here, so nothing receives the dialog's messages, yet the change of
    // group must still be queued.
    g_Setting().User().ConfirmQuitGame = true;
    Push(SDL_QUIT);
    EXPECT_TRUE(PollEvents());
    ASSERT_EQ(g_Transitions.size(), 1u);
    EXPECT_EQ(g_Transitions.front()->from, "splash_group");  // before any transition
    EXPECT_EQ(g_Transitions.front()->to, "confirmexit_group");
}

TEST_F(ShellScreensTest, FocusLossPausesUpdatesSoundAndThePauseScreen) {
    LoadLayers(R"(<Layer name="pause_layer" group="pause_group"/><Layer name="menu" group="g"/>)");
    auto pause = AddProbe("pause_layer");
    auto menu = AddProbe("menu");
    push_layer("menu");
    PushMouse(SDL_MOUSEMOTION, 683, 384);
    EXPECT_TRUE(PollEvents());
    // The baseline: motion over the menu does reach it while the game has focus. Without this, the
    // unchanged count later would prove nothing.
    ASSERT_EQ(menu->moves, 1);

    PushFocus(false);
    EXPECT_TRUE(PollEvents());
    EXPECT_TRUE(g_Paused);
    EXPECT_EQ(pause->messages, std::vector<std::string>{"showPause:"});
    EXPECT_TRUE(g_GameSound().IsPaused());
    // Motion is dropped; presses and releases still pass.
    PushMouse(SDL_MOUSEMOTION, 10, 10);
    PushMouse(SDL_MOUSEBUTTONDOWN, 683, 384);
    PushMouse(SDL_MOUSEBUTTONUP, 683, 384);
    EXPECT_TRUE(PollEvents());
    EXPECT_EQ(menu->moves, 1);
    // Still the centre from the first motion. The move to (10, 10) was dropped altogether and did
    // not even update the stored position.
    EXPECT_EQ(GetMousePosition(), glm::ivec2(960, 540));
    EXPECT_EQ(menu->downs, 1);
    EXPECT_EQ(menu->ups, 1);

    PushFocus(true);
    EXPECT_TRUE(PollEvents());
    EXPECT_FALSE(g_Paused);
    // Regaining focus adds one message to the earlier one, so the pause screen is shown once and
    // hidden once.
    EXPECT_EQ(pause->messages, (std::vector<std::string>{"showPause:", "hidePause:"}));
    EXPECT_FALSE(g_GameSound().IsPaused());
}

// The pause flag must follow focus by itself, whether or not there is a pause layer to notify.
TEST_F(ShellScreensTest, WithoutAPauseLayerFocusStillPausesUpdates) {
    PushFocus(false);
    EXPECT_TRUE(PollEvents());
    EXPECT_TRUE(g_Paused);
    PushFocus(true);
    EXPECT_TRUE(PollEvents());
    EXPECT_FALSE(g_Paused);
}

}  // namespace
