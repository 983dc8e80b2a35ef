#pragma once
// The window's two modes: the 1366 by 768 window and desktop fullscreen (never a change of
// the display's mode, so a crash cannot leave the desktop at another resolution). In
// fullscreen the layout either keeps its 1366:768 shape, centred between black bars (the
// render device's viewport inside the whole window; the bars are the frame's black clear),
// or is stretched over the whole window. The settings reach this through
// SettingHooks::SetFullscreen and SettingHooks::ApplyAspectRatio (connected at start-up);
// Alt+Enter through the event pump.

#include <SDL.h>

// The part of the window that shows the layout, as fractions of the window's size.
struct ViewportFractions {
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

// keep: the largest centred rectangle of the 1366:768 shape (bars on the shorter axis);
// else the whole window. A window of zero width or height gets the whole window.
ViewportFractions ComputeLayoutViewport(int windowWidth, int windowHeight, bool keep);

// Switches the window (nothing when it already is in that state; "options_layer" is told
// "UpdateAspectRatio" in every case). Into fullscreen: the swap chain follows the new size
// and the profile's keep-aspect choice is applied; a refused switch writes
// "ERROR SDL_SetWindowFullscreen: could not set fullscreen mode" and keeps the window. Out of
// it: the window is 1366 by 768 again and the layout fills it. The caller stores the choice.
void SetFullscreen(bool fullscreen);

// Only while the profile's FullScreen option is on: sets the render device's viewport and
// g_Viewport (window units, for the mouse) to the layout's part of the window, clears the
// bars black and tells "options_layer" "UpdateAspectRatio".
void ApplyAspectRatio(bool keep);

// Script function "bool get_fullscreen()": the window is in (desktop) fullscreen.
bool get_fullscreen();

// The call that switches the window's fullscreen state (SDL_SetWindowFullscreen by default;
// null restores it). Tests put a failing one in.
using FullscreenSwitch = int (*)(SDL_Window* window, Uint32 flags);
void SetFullscreenSwitch(FullscreenSwitch fn);
