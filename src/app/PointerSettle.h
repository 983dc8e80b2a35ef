#pragma once
// After the screen has changed (a layer pushed, popped, enabled or disabled: a transition's
// switch, a dialog opening over a screen), its controls show as the pointer now stands, not
// as it stood when the screen was last looked at: the enabled layers get a move to the
// pointer from the top down until one takes it, and every control on the enabled layers below
// that one ends its hover look (Core::CControl::EndHover: a button's over picture, an alpha
// button's sparkle, a hover bubble, a tooltip), as the pointer cannot reach them. A press
// under way is left alone.

#include <glm/vec2.hpp>

// The main loop calls it once a frame, after the layers' update; nothing when the layer stack
// and its enabled flags are as they were at the last call.
void SettlePointer(const glm::ivec2& pointer);
