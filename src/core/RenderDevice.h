#pragma once
// The render device: the only path to the screen. A set of free functions over one
// program-wide device state. It opens the SDL window with an OpenGL context, collects every
// draw call into one batch (one dynamic vertex buffer of 4000 vertices, one 16-bit index
// buffer of 6000 indices) and flushes the batch when the primitive kind, texture (with its
// filter and address mode), blend mode or a transform changes, when the buffers would
// overflow, before a texture in use is written and at the end of the scene. Consecutive
// draws that share these states become one draw call, in drawing order, so the frame is the
// same as when every call is drawn on its own. Triangle lists and indexed triangle lists
// batch together.

#include <cstdint>
#include <functional>
#include <vector>

#include <SDL.h>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "platform/gpu/GpuTypes.h"

struct Texture;

namespace Core {

// The vertex, primitive kinds and blend modes are the device's own types (platform/gpu),
// used here under the engine's names.
using Gpu::BatchVertex;
using Gpu::PrimitiveKind;
using enum Gpu::PrimitiveKind;
using Gpu::BlendMode;
using enum Gpu::BlendMode;

struct RenderDeviceParams {
    const char* title = "";
    int width = 0;
    int height = 0;
    bool vsync = true;        // true: synchronised with the display
    bool fullscreen = false;  // true: the window opens in desktop fullscreen
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
};

constexpr unsigned kBatchVertexCapacity = 4000;
constexpr unsigned kBatchIndexCapacity = 6000;

// Opens SDL video, the window and the device. Writes its failure text and returns false.
bool InitRenderDevice(RenderDeviceParams params);
// The window's frame buffer, re-created render targets, batch buffers and fixed states.
bool CreateDeviceResources();

// Opens a scene on a render target, or on the window when target is null.
bool BeginRender(Texture* target);
// Clears the current target's colour.
void ClearRender(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
// Flushes the batch and ends the scene, when one is open.
void EndRender();
// Shows the window's frame, unless a scene is still open.
void PresentFrame();

// Appends to the batch. Indices are 0-based on the caller's side and read only for the
// indexed kind, whole triangles only. Refused with one message each: the indexed kind
// without indices ("Failed processing indexed vertices") and an index that reaches past the
// call's vertices.
void DrawPrimitives(const BatchVertex* vertices, unsigned vertexCount, const std::uint16_t* indices,
                    unsigned indexCount, PrimitiveKind kind);
// Appends one quad of corners a b c d, drawn as the triangles a b c and a c d: the same as
// DrawPrimitives of that triangle list (or of a b c d with indices 0 1 2 0 2 3), culled and
// batched alike, without the list's search for repeated corners.
void DrawQuad(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, const BatchVertex& d);
// Draws and empties the batch (only while a scene is open).
void FlushBatch();
// On (the default): consecutive calls that share the states join one batch. Off: every
// call is drawn on its own, for comparing frames in tests and benchmarks.
void SetBatching(bool on);
// Draws what is batched when it reads or writes the texture (the bound texture or the
// current render target), before the texture's pixels change or are read back.
void DrawPendingUses(const Texture* texture);

// The driver makes the code for each new combination of drawing states at the first draw
// that uses it, which can take longer than a frame. For a screen about to open on the window,
// outside a scene: what `draw` draws is not shown; its textures are made (side by side, as a
// frame's) when `makeTextures`, else those not made yet are made ahead and their draws left
// out; each other draw reaches the driver with no pixel to touch, so that the screen's first
// frame finds that code made.
void MakeWindowDrawingStatesAhead(const std::function<void()>& draw, bool makeTextures);
// The same for a screen that also draws into render targets (RenderInto, or BeginRender of a
// target inside `draw`): those draws and clears reach the driver with no pixel to touch too
// (a clear of a target that keeps its frames touches one pixel, and its next frame is drawn
// whole), so that no pixel a target holds changes. Inside a scene too: it is closed
// meanwhile and opened again on its target, with its transforms.
void MakeDrawingStatesAhead(const std::function<void()>& draw, bool makeTextures);
// For the draws made ahead: one quad off the pixel grid, as scaled and moved sprites lie
// (from 0.3 to 9.7 along both axes), in `color`, its texture coordinates from 0 to `reach`
// along both; drawn with the current texture and blend mode.
void DrawStatesAheadQuad(std::uint32_t color, float reach);
// Small textures of the kinds the layers' draws read, for the draws made ahead: white (one
// channel), grey (two) and coloured (four), each at a size of powers of two and at one not,
// their alpha varied. Made at the first call and kept until the device closes.
const std::vector<Texture*>& StatesAheadSampleTextures();

// A scene is open (between BeginRender and EndRender), and the target it draws into (null
// for the window).
bool IsSceneOpen();
Texture* GetRenderTarget();
// Draws `draw` in a scene of its own on `target`, inside or outside a scene: the open scene
// (with its projection and view) is taken up again after it, or none is left open. False
// when the target's scene did not open (nothing drawn).
bool RenderInto(Texture* target, const std::function<void()>& draw);

void SetBlendMode(int mode);
// Binds a texture (with its filter and address mode); null unbinds.
void SetTexture(Texture* texture);
void SetProjectionTransform(const glm::mat4& matrix);
void SetViewTransform(const glm::mat4& matrix);
glm::mat4 GetProjectionTransform();
glm::mat4 GetViewTransform();
// How the current projection puts layout units on the window's pixels: pixel = scale x unit
// + origin (rows from the top; a pixel's centre on its whole number), and the window's
// viewport in pixels (left, top, width, height).
struct WindowPixels {
    glm::vec2 scale{1.0f, 1.0f};
    glm::vec2 origin{0.0f, 0.0f};
    int viewport[4] = {0, 0, 0, 0};
};
WindowPixels GetWindowPixels();
// Fractions of the current target's size. On the window it is kept, and set again whenever
// the window becomes the target after a render target.
void SetViewport(float x, float y, float width, float height);
// Follows the window's current drawable size (after a fullscreen or window-size change); the
// window becomes the target, shown whole until SetViewport.
void RecreateSwapChain();
// True when the window's width / height is greater than 1.4.
bool IsWideScreen();
SDL_Window* GetRenderWindow();
// Whether presenting waits for the display (vsync asked for and the driver took it).
bool IsSwapSynchronised();
// The refresh rate of the window's display in Hz, 0 when unknown.
int GetDisplayRefreshRate();
// Releases every texture, the device and the window, and quits SDL.
void ShutdownRenderDevice();

// --- Inspection, for diagnostics, tests and benchmarks ---

int GetBlendMode();
Texture* GetCurrentTexture();
// The window's size in drawable pixels, as stored (follows RecreateSwapChain).
int GetRenderWidth();
int GetRenderHeight();
unsigned GetBatchedVertexCount();
unsigned GetBatchedIndexCount();
// The batched indices as stored (raised by the vertices batched before each call).
const std::uint16_t* GetBatchedIndices();
// Draw calls issued to the device since start-up (a flush of an empty batch issues none).
std::uint64_t GetDrawCallCount();
// Reads pixels of the current target, rows from the top, bytes R, G, B, A.
bool ReadRenderPixels(int x, int y, int width, int height, std::vector<std::uint8_t>& rgba);

}  // namespace Core
