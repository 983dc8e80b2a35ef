#pragma once
// The notice of a save that could not be written: a line over every screen (the layer
// "savenotice_layer") naming the save folder and the reason, from the frame after the failure
// until a save works again. The progress stays in memory meanwhile; every later save (at the
// next change, at the end of the game) tries again.

// Shows, updates or takes away the notice as the settings' last save stands. Run every frame.
void UpdateSaveNotice();
