#pragma once
// The picture of an armed power-up rides on the cursor root as the child "powerup" (the
// morning star adds "powerup_sunburst"). Whoever disarms a power-up, or tears the board
// down, takes both off.

namespace Match {

// Detaches "powerup", then "powerup_sunburst", from the cursor root when present.
void RemovePowerUpCursor();

}  // namespace Match
