/*
 * Turns window focus changes and quit requests into layer messages, sound and cursor changes, and
 * group transitions. HandleQuitRequest reads the profile's choice and leaves the rest to
 * ShowConfirmExit, which asks IsConfirmExitOpen first. The focus pair shares g_Paused, which
 * follows the focus even when there is no pause layer.
 */
#include "app/ShellScreens.h"

#include <algorithm>
#include <memory>
#include <string>

#include <SDL.h>

#include "app/Constants.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Message.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"

namespace {

constexpr const char* kConfirmExitGroup = "confirmexit_group";

}  // namespace

void OnFocusLost() {
    if (std::shared_ptr<Core::CLayer> layer = Core::GetLayer(kPauseLayerName)) {
        layer->PostMessage(Message{"showPause", ""});
        SDL_ShowCursor(SDL_ENABLE);
        g_GameSound().SetPaused(true);
    }
    g_Paused = true;
}

void OnFocusGained() {
    if (std::shared_ptr<Core::CLayer> layer = Core::GetLayer(kPauseLayerName)) {
        layer->PostMessage(Message{"hidePause", ""});
        g_GameSound().SetPaused(false);
        SDL_ShowCursor(g_Setting().User().CustomCursor ? SDL_DISABLE : SDL_ENABLE);
    }
    g_Paused = false;
}

bool IsConfirmExitOpen() {
    if (LayersController::HasLayer(kConfirmExitLayerName)) return true;
    // Null entries in the pending list are stepped over by the `t &&` test.
    return std::any_of(g_Transitions.begin(), g_Transitions.end(),
                       [](const std::shared_ptr<LayerTransition>& t) { return t && t->to == kConfirmExitGroup; });
}

void ShowConfirmExit() {
    if (IsConfirmExitOpen()) return;
    // Copied before the messages go out, so the parent named to the layer and the group the
    // transition starts from cannot differ.
    const std::string group = g_CurrentGroup;
    if (std::shared_ptr<Core::CLayer> layer = Core::GetLayer(kConfirmExitLayerName)) {
        layer->PostMessage(Message{"SetParentGroup", group});
        layer->PostMessage(Message{"ShowDontShowAgain", "true"});
        layer->PostMessage(Message{"SetSingleButton", "false"});
    }
    g_GameSound().StopSound(Sounds::kTimerRunningOut, 0.3f);
    make_transition_rubber(group, kConfirmExitGroup, false, 0.3f, true);
}

bool HandleQuitRequest() {
    if (!g_Setting().User().ConfirmQuitGame) return false;
    ShowConfirmExit();
    // Also true when the confirmation was already open, so repeated requests do not end the main
    // loop.
    return true;
}
