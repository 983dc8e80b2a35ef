/*
 * Drains the SDL queue in one loop, passing each event through two switches: the first notes user
 * input, the second acts on it. A key press goes to the debug mode, then the pump's own shortcuts
 * and the time scale keys, and last to the layers. The handlers change shared globals such as
 * g_TimeScale, g_CursorPosition and the profile's FullScreen, while ClassifyKeyDown and IsAltOnly
 * decide from their arguments alone.
 */
#include "app/EventPump.h"

#include "app/DebugMode.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "app/ShellScreens.h"
#include "app/SlowFrames.h"
#include "app/WindowMode.h"
#include "core/FrameProfile.h"
#include "core/LayersController.h"
#include "core/Node.h"
#include "core/PartialRedraw.h"
#include "platform/os/Termination.h"

glm::ivec2 MapWindowToLayout(int x, int y) {
    // Guards the divisions below.
    if (g_Viewport.width == 0.0f || g_Viewport.height == 0.0f) return {x, y};
    // The layout is 1920 by 1080. With a 1280 by 720 viewport at (0, 40), window point (640, 400)
    // gives 640 * 1.5 = 960 and (400 - 40) * 1.5 = 540.
    const float fx = (float(x) - g_Viewport.x) * (1920.0f / g_Viewport.width);
    const float fy = (float(y) - g_Viewport.y) * (1080.0f / g_Viewport.height);
    // The casts cut toward zero, so a value between -1 and 0 lands on 0, inside the layout.
    return {int(fx), int(fy)};
}

bool IsAltOnly(Uint16 modifiers) { return modifiers == KMOD_LALT || modifiers == KMOD_RALT; }

void ApplyTimeScaleKey(SDL_Keycode key) {
    if (!is_cheat_enabled()) return;
    // Presses add up, three giving a factor of 8. Doubling and halving are exact in binary
    // floating point within the normal range, so one minus undoes one plus.
    if (key == SDLK_KP_PLUS) g_TimeScale *= 2.0f;
    if (key == SDLK_KP_MINUS) g_TimeScale *= 0.5f;
    if (key == SDLK_KP_ENTER) g_TimeScale = 1.0f;
}

PumpKey ClassifyKeyDown(SDL_Keycode key, Uint16 modifiers, int desktopHeight) {
    if (!IsAltOnly(modifiers)) return PumpKey::None;
    if (key == SDLK_F4) return PumpKey::Quit;
    // A height of exactly 800 does not qualify, and neither does the 0 that PollEvents passes for
    // other keys.
    if (key == SDLK_RETURN && desktopHeight > 800) return PumpKey::ToggleFullscreen;
    return PumpKey::None;
}

bool PollEvents() {
    // A click's handler may do a screen's work at once (a level's build starts on "To the quarry").
    Core::FrameProfile::Span span("input");
    // Only ever goes from true to false, so a later event cannot cancel a quit already accepted.
    bool keep = true;
    SDL_Event event;
    // Every waiting event is handled, also after a quit.
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
            case SDL_MOUSEMOTION:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEWHEEL:
            case SDL_TEXTINPUT:
                // Noted in a switch of its own, before the handlers below run and take their time.
                SlowFrames::NoteInput(SDL_GetTicks());
                break;
            default:
                break;
        }
        switch (event.type) {
            case SDL_QUIT:
                // A true result means the request was dealt with without ending the loop, so the
                // pump keeps running.
                if (!HandleQuitRequest()) keep = false;
                break;
            case SDL_KEYDOWN: {
                GetDebugMode().OnKey(event.key.keysym.sym);
                // The display height is queried only for Return, the one key whose outcome depends
                // on it.
                const PumpKey action =
                    ClassifyKeyDown(event.key.keysym.sym, event.key.keysym.mod,
                                    event.key.keysym.sym == SDLK_RETURN ? Setting::GetDisplayHeight() : 0);
                if (action == PumpKey::Quit && !HandleQuitRequest()) keep = false;
                if (action == PumpKey::ToggleFullscreen) {
                    const bool fullscreen = !get_fullscreen();
                    // The profile takes the same value as the window, so the stored choice follows
                    // the shortcut.
                    g_Setting().User().FullScreen = fullscreen;
                    SetFullscreen(fullscreen);
                }
                ApplyTimeScaleKey(event.key.keysym.sym);
                // Every key reaches the layers, also those handled above.
                LayersController::DispatchKey(event.key);
                break;
            }
            case SDL_MOUSEMOTION: {
                // While paused, motion is dropped and g_CursorPosition keeps its old value;
                // buttons and keys are still dispatched.
                if (g_Paused) break;
                g_CursorPosition = MapWindowToLayout(event.motion.x, event.motion.y);
                if (g_CursorRoot)
                    g_CursorRoot->SetPosition(glm::vec2(float(g_CursorPosition.x), float(g_CursorPosition.y)));
                // Sent after the global and the cursor node are updated, so handlers see the new
                // position in both.
                LayersController::DispatchMouseMove(g_CursorPosition);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                // The position comes from the event itself, because g_CursorPosition can be out of
                // date after a pause.
                LayersController::DispatchMouseDown(MapWindowToLayout(event.button.x, event.button.y),
                                                    event.button.button);
                break;
            case SDL_MOUSEBUTTONUP:
                LayersController::DispatchMouseUp(MapWindowToLayout(event.button.x, event.button.y),
                                                  event.button.button);
                break;
            case SDL_MOUSEWHEEL:
                LayersController::DispatchMouseWheel(float(event.wheel.x), float(event.wheel.y));
                break;
            case SDL_TEXTINPUT:
                LayersController::DispatchText(event.text);
                SDL_StopTextInput();
                SDL_StartTextInput();
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) OnFocusGained();
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) OnFocusLost();
                // The window lost what it showed (or shows more of it): the next frame goes
                // to it whole.
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
                    event.window.event == SDL_WINDOWEVENT_RESTORED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    Core::ShowWholeFrame();
                break;
            case SDL_USEREVENT:
                if (event.user.code == kExitGameRealCode) keep = false;
                break;
            default:
                break;
        }
    }
    // A termination signal ends the loop at once; the shutdown that follows saves.
    if (Os::TakeTerminationRequest()) keep = false;
    return keep;
}
