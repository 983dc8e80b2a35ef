#pragma once
// Pipeline warm-up: the driver compiles its code for a drawing state (program, blend, the
// texture's channels and sides, filter and address, window or render target) at the state's
// first draw, on a software rasteriser tens of milliseconds, which a screen opening in play
// (a card, a chest's popup, a dialog, the summary, a puzzle, a layer picture's first frame)
// would add to its frame. The warm-up draws one quad of each state a layer's sprite takes,
// none of it shown (MakeDrawingStatesAhead), while a screen is being built.

struct Texture;

namespace Core {

// One quad of each drawing state the layers' sprites take, under an empty scissor box: a
// picture of one, two or four channels (white, grey, coloured), with sides of powers of two
// or not, or none, under plain white or a tint, in the blend modes the layers draw such a
// picture with; and each picture placed texel on pixel (the software path copies an opaque one,
// or samples texel centres). With no `target`, on the window and into a render target of its
// own (a caption or a picture composed off the window); else into `target` only (a layer
// picture's), cleared first as a frame of it clears the boxes it draws again. Inside a scene or
// outside; no pixel changes. A state the driver has met already costs it nothing new.
void WarmUpPipeline(Texture* target = nullptr);

}  // namespace Core
