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
// Neither would light added where the picture is not yet opaque and then covered by a
// translucent draw: on the window the light saturates at full brightness before the cover is
// blended over it, in the picture it is held apart from what lies below until the picture
// goes on the window. A part of a layer drawn so goes through DrawOutsidePicture: it is drawn
// straight on the window, between the picture of what its run drew before it and a second
// picture of what the run draws after it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

struct Texture;

namespace Core {

// Whether the layer of that name is drawn through a picture with its neighbours that are too
// (where the window's frame is kept): a layer that mostly stands still over a moving screen
// and draws no multiplying or translucent copying blend. Layer files set it with
// picture="kept" (LoadLayers); the layer stack's drawing (LayersController::Render) gives each
// run of neighbouring such layers one picture.
bool IsDrawnThroughPicture(const std::string& layer);
void SetDrawnThroughPicture(const std::string& layer, bool on);

// Draws `draw` straight on the window while a run of layers is being drawn through its
// picture (LayerPicture::Draw): what the run drew so far goes on the window first, and what
// it draws after `draw` goes into the picture's next part, put on the window over it.
// Otherwise `draw` is simply drawn.
void DrawOutsidePicture(const std::function<void()>& draw);
// Whether a control of the layer of that name draws through DrawOutsidePicture: the picture of
// its run is then made with its second part before its screen shows (a window's size, which
// its first frames would otherwise store).
bool DrawsOutsidePicture(const std::string& layer);
void SetDrawsOutsidePicture(const std::string& layer, bool on);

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
    // screen about to show the layers: its first frame then stores nothing of that size), with
    // `parts` parts (two for a run whose layers draw outside the picture).
    void Prepare(std::size_t parts = 1);
    // Frees the picture (the layers left the screen); the next Draw makes it again.
    void Release();
    // The render target of the picture's first part, or null (tests).
    Texture* GetTexture() const { return m_Targets.empty() ? nullptr : m_Targets.front(); }
    // The render targets of its parts (tests): one, and one more after each part of the
    // layers drawn outside the picture (DrawOutsidePicture).
    const std::vector<Texture*>& GetTextures() const { return m_Targets; }
    // Whether draws go straight on the window from now on (a draw opened another target).
    bool IsGivenUp() const { return m_GivenUp; }

    // DrawOutsidePicture while this picture is being drawn.
    void DrawOutside(const std::function<void()>& draw);

private:
    // Makes (or keeps) the render target of part `part` at the size of the window's viewport;
    // false without one.
    bool Fit(const WindowPixels& window, std::size_t part = 0);
    // Makes the drawing states the layers' draws into the picture use (a new picture).
    void MakeDrawingStatesAhead();
    // Opens a scene on part `part`'s target, with the layers' transforms, and clears it; false
    // when it did not open (the window's scene is opened again).
    bool OpenPart(std::size_t part);
    // Ends the open part's scene, opens the window's again and puts the part on it.
    void ClosePart();

    std::vector<Texture*> m_Targets;
    bool m_GivenUp = false;
    // While Draw runs: the window's pixels and transforms, the part drawn into, the target
    // choices counted when it opened, and whether a draw broke its frame off.
    WindowPixels* m_Window = nullptr;
    glm::mat4 m_Projection{1.0f};
    glm::mat4 m_View{1.0f};
    std::size_t m_Part = 0;
    std::uint64_t m_Choices = 0;
    bool m_BrokenOff = false;
};

}  // namespace Core
