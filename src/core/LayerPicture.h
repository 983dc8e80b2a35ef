#pragma once
// Core::LayerPicture: layers that mostly stand still over a moving screen (the interface over
// a scrolling board), drawn through a picture of their own. Where the window's frame is kept
// and drawn again only inside its dirty rectangles (the software rasteriser's drawing path),
// the layers are drawn into a retained render target of the window's viewport
// (KeepRenderTargetFrames): a
// frame of theirs that is the same as the one before draws nothing, and one where a counter
// changed draws that counter's place again. The picture then goes on the window texel for
// pixel at whole pixels, premultiplied (BlendPremultiplied), in one quad for each of the few
// rectangles its draws cover: one texture read a pixel, which the software rasteriser shades
// on its fixed-point path, where the layers' own sprites and text (scaled, filtered, coloured,
// blended) take its general path, and keep every tile they touch off the fast one. A whole
// redraw of the window and a partial one read the same texels, so they show the same pixels.
// Elsewhere (or when the picture cannot be made) the layers are drawn straight on the window.
//
// The picture holds the layers' colours premultiplied by their alpha: a blend over what lies
// below (BlendAlpha, BlendAddColor), an addition (BlendAdd) and a premultiplied draw show as
// drawn straight, within the rounding of 8-bit colours. A multiplying draw (BlendMultiply) or
// a translucent copy (BlendCopy) would not: layers drawn so are not drawn through a picture.

#include <functional>
#include <string>

struct Texture;

namespace Core {

// Whether the layer of that name is drawn through a picture with its neighbours that are too
// (where the window's frame is kept): a layer that mostly stands still over a moving screen
// and draws no multiplying or translucent copying blend. Layer files set it with
// picture="kept" (LoadLayers); the layer stack's drawing (LayersController::Render) gives each
// run of neighbouring such layers one picture.
bool IsDrawnThroughPicture(const std::string& layer);
void SetDrawnThroughPicture(const std::string& layer, bool on);

struct WindowPixels;

class LayerPicture {
public:
    LayerPicture() = default;
    ~LayerPicture();
    LayerPicture(const LayerPicture&) = delete;
    LayerPicture& operator=(const LayerPicture&) = delete;

    // Draws `draw` (inside the window's open scene, with its transforms) into the picture and
    // puts the picture on the window; or straight on the window when the frame is not kept,
    // the scene is not the window's, the picture cannot be made, or `draw` opened a scene on
    // another target (the picture's frame is then broken off: this picture is given up and
    // every later `draw` goes straight on the window).
    void Draw(const std::function<void()>& draw);
    // Makes the picture for the window's viewport now, where the window's frame is kept (a
    // screen about to show the layers: its first frame then stores nothing of that size).
    void Prepare();
    // Frees the picture (the layers left the screen); the next Draw makes it again.
    void Release();
    // The render target, or null (tests).
    Texture* GetTexture() const { return m_Target; }
    // Whether draws go straight on the window from now on (a draw opened another target).
    bool IsGivenUp() const { return m_GivenUp; }

private:
    // Makes (or keeps) the picture at the size of the window's viewport; false without one.
    bool Fit(const WindowPixels& window);
    // Makes the drawing states the layers' draws into the picture use (a new picture).
    void MakeDrawingStatesAhead();

    Texture* m_Target = nullptr;
    bool m_GivenUp = false;
};

}  // namespace Core
