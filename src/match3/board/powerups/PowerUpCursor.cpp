/*
 * Takes an armed power-up's picture and sunburst off the cursor root, skipping whichever is not
 * there.
 */
#include "match3/board/powerups/PowerUpCursor.h"

#include "app/Globals.h"
#include "core/Node.h"

namespace Match {

void RemovePowerUpCursor() {
    auto root = GetCursorRoot();
    for (const char* name : {"powerup", "powerup_sunburst"}) {
        if (auto child = root->GetChild(name)) root->RemoveChild(child);
    }
}

}  // namespace Match
