#pragma once
// The X display going away under the game (the server ends, the connection breaks): Xlib's
// own answer is exit(), whose static destructors then wait for threads that are blocked on
// the dead display, so the process would hang for ever, holding the one-copy lock. The game's
// answer: the last save (on the main thread only, where the profiles are changed), a line on
// the terminal, and the process ends at once with status 1, joining no thread.

namespace Os {

// Installs the handler in the X library the window uses (nothing when the window is not on
// X). `save` runs when the main thread meets the loss; it must not touch the display. Call on
// the main thread once the window is open.
void CatchDisplayLoss(void (*save)());

}  // namespace Os
