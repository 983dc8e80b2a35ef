#pragma once
// The window in which the game tells a message that ended its start, on the X display named by
// DISPLAY: found by its title, and closed as a window manager's close button closes a window
// (the protocol message WM_DELETE_WINDOW), which the game's message window answers by closing.
// (Xlib's macros stay inside StartMessageWindow.cpp, compiled on its own.)

namespace startmessage {

// Waits up to `seconds` for the window, then closes it. True when it came.
bool CloseStartMessageWindow(double seconds);

}  // namespace startmessage
