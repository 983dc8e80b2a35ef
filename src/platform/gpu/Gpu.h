#pragma once
// Our small device over OpenGL 3.3 core: one window frame buffer, one dynamic vertex buffer
// and one 16-bit index buffer (batches are appended, the buffers orphaned only when full), textures with a CPU copy in
// B, G, R, A byte order (the driver stores them in that order too), render targets as frame
// buffers, and the fixed states the engine uses (blend modes, alpha test, colour operation
// modulate or add, filter and address modes), transforms, viewport and a read-back of the
// current target for tests.
//
// Pixel centres follow the engine's convention (pixel (i, j) has its centre at window
// coordinate (i, j), rows from the top), so a sprite placed on whole pixels is sharp.
//
// Files: Gpu.cpp the plain GL batcher (context, programs, states, buffers, draws);
// GpuTextures.cpp textures and their upload; GpuFrame.cpp the window's command list, dirty
// rectangles and present; SoftwarePath.cpp what the software rasteriser's path adds.
//
// Glossary: where a name of ours stays in the code, the field's word for it.
//   partial redraw, the frame record      dirty rectangles over a retained back buffer: a
//                                         frame's command list replayed only inside the
//                                         rectangles that changed, copied to the window
//   held commands (HoldCommand)           the deferred command list of a frame
//   kept target (KeepTargetFrames)        a retained render target, redrawn within its dirty
//                                         rectangles
//   drawn boxes (KeptTargetDrawnBoxes)    the retained target's occupied rectangles
//   states ahead (BeginStatesAhead)       pipeline warm-up: the driver compiles its shader
//                                         variants before their first frame
//   storing worker (HoldStoringWorker)    the upload thread: a second GL context that shares
//                                         the window's textures and uploads them
//   made ahead (MakeAhead, StoreMadeAhead) prefetch: pictures decoded on worker threads and
//                                         uploaded before their first draw
//   picture job (GpuTextures.cpp)         a texture's one record from the decode pool through
//                                         the upload thread and its fence to the main thread
//   deferred texture                      a lazily loaded texture (its pixels made at first use)
//   the showing of a frame (Present)      present (swap, or copy of the dirty rectangles)
//   quad runs                             short draws of one rectangle per two triangles, so
//                                         that llvmpipe sets each up as one primitive
//   sampling shortcuts, texel program     state specialisation: a cheaper shader for a draw
//                                         that samples texel centres under opaque white

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <glm/mat4x4.hpp>

#include "platform/gpu/GpuTypes.h"

namespace Gpu {

// Pixels made for a deferred texture (possibly on a worker thread): R, G, B, A rows packed,
// or null with the line to print on the main thread.
struct SourcePixels {
    std::shared_ptr<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
    std::string failure;
    // Memory the decoder worked in (null when none): let go of just before the texture's
    // storage is made, so that the driver's block takes its pages, already faulted in.
    std::shared_ptr<void> working;
};
using PixelSource = std::function<SourcePixels()>;
using FailureReport = std::function<void(const std::string&)>;

struct Texture {
    unsigned id = 0;           // GL texture name (0 while deferred)
    unsigned framebuffer = 0;  // GL frame buffer name for render targets, else 0
    int width = 0;
    int height = 0;
    // Full CPU copy, width * height * 4 bytes B, G, R, A: kept once the texture has been
    // locked for writing, filled for the time of a read-only lock otherwise, else empty.
    std::vector<std::uint8_t> pixels;
    // One bit per texel, set where its alpha is 255 (texel i = y * width + x is bit i % 8 of
    // byte i / 8), made when the pixels are stored and kept up by uploads while there is no
    // full copy (plain textures only): what the partial redraw's occlusion test reads.
    // Empty for an opaque image (`opaque`).
    std::vector<std::uint8_t> opaqueMask;
    // Alpha plane, width * height bytes, while there is no full copy (plain textures only):
    // made from the device texture when first asked for (AlphaPlane), then kept up by
    // uploads. Empty until then, and for an opaque image.
    std::vector<std::uint8_t> alpha;
    bool opaque = false;          // every alpha is 255: no mask and no plane are kept
    bool sampledNearest = false;  // its last draw sampled the nearest texel (SetSamplingShortcuts)
    // Channels the device stores for a plain texture: 1 when every pixel is white (its alpha
    // alone, GL_R8), 2 when every pixel is grey (grey and alpha, GL_RG8), else 4. Draws,
    // uploads and read-backs see B, G, R, A either way; the first upload makes it 4.
    int channels = 4;
    bool lockedReadOnly = false;
    bool temporaryCopy = false;  // pixels filled for a read-only lock, freed at unlock
    // Changes whenever the pixels do (never repeats, also across textures), so a frame can
    // tell that a draw reads other pixels than the same draw in the frame before.
    std::uint64_t version = 0;
    // Set while deferred: makes the pixels at the first use (MakeTexture).
    PixelSource source;
    FailureReport report;
    // The driver's storage was made while large blocks came from the heap (the start): it
    // goes back to the system only when the heap is trimmed after its release.
    bool heapStorage = false;
};

// The drawing path, chosen once when the device opens (Open) and kept until it closes.
// Plain: what a display with a synchronised swap gets, a plain GL batcher: every draw made
// at once, the buffers swapped each frame, no retained render targets, no dirty rectangles.
// Software: the tricks that pay on a software rasteriser (llvmpipe) and cost a GPU: partial
// redraw (dirty rectangles copied with GLX_MESA_copy_sub_buffer), retained render targets
// (KeepTargetFrames), the texel program with its widened spans, quad runs, and above the
// device the pictures and window copies the game draws through where IsSoftwarePath.
// The environment variable STONEROW_DRAW_PATH forces one ("plain" or "software"); otherwise
// the plain path is taken where the swap waits for the display, the software one elsewhere
// (its partial redraw only where the X server offers GLX_MESA_copy_sub_buffer, as Xvfb's does).
enum class DrawPath { Plain, Software };
// The path of the open device (Plain without one).
DrawPath GetDrawPath();
bool IsSoftwarePath();
// Tests only: the open device takes `path` from the next draw on, as Open would have set it
// up, so that one state of the game can be drawn on both paths and compared. The frame kept
// for the partial redraw is forgotten (the next one is shown whole); what the game keeps for
// the software path (retained pictures, window copies) it makes or lets go as it draws.
void SwitchDrawPathForTests(DrawPath path);

// Sets the window attributes (OpenGL 3.3 core, double buffer) before the window is created.
void PrepareWindowAttributes();
// Creates the context for the window, the colour and white programs, the buffers and the
// fixed states (the software path's copy and texel programs are made at their first draw).
// On failure `error` holds the reason and nothing stays open.
bool Open(SDL_Window* window, bool vsync, unsigned vertexCapacity, unsigned indexCapacity, std::string& error);
bool IsOpen();
// Whether the swap waits for the display: vsync was asked for at Open and the driver took it.
bool IsSwapSynchronised();
// Destroys the context and everything made with it (textures must be released first).
void Close();
// Renderer, vendor and version lines of the driver.
std::string RendererName();
std::string VendorName();
std::string VersionName();

// Fixed states: blending on with mode 1, alpha test on, no culling, no depth test.
void SetFixedStates();

// Textures, uploaded once with `pixels` (width * height * 4 bytes, B, G, R, A, or R, G, B, A
// when `rgbaOrder` is set), or zeroed when it is null. A plain texture keeps its opaque mask,
// a render target no CPU copy. Null when there is no device or GL refuses.
Texture* CreateTexture(int width, int height, bool renderTarget, const std::uint8_t* pixels = nullptr,
                       bool rgbaOrder = false);
// A texture of that size whose pixels `source` makes at its first use: when it is drawn
// (every deferred texture a frame draws is made side by side, the sources on worker
// threads), uploaded to, read back or made on purpose. A source that fails leaves it
// transparent and hands its line to `report`. Null without a device.
Texture* CreateDeferredTexture(int width, int height, PixelSource source, FailureReport report);
// Makes a deferred texture's pixels now (nothing for any other texture).
void MakeTexture(Texture* texture);
// Makes the deferred textures among `textures` now, their pixels decoded side by side on
// workers (nulls and textures made already are skipped).
void MakeTexturesNow(std::vector<Texture*> textures);
// Starts making a deferred texture's pixels on a worker thread now, for a screen about to
// show it: its first use then only uploads them (nothing for any other texture, or one
// already started).
void StartMaking(Texture* texture);
// For a screen about to open: starts making a deferred texture's pixels on a worker
// (StartMaking) and has StoreMadeAhead store them once they are there, before the texture's
// first draw. Nothing for any other texture.
void MakeAhead(Texture* texture);
// Stores the textures made ahead whose pixels are ready, oldest first, until `budgetMs` of
// the calling thread's processor time is spent (a store under way is finished). The number
// of textures made ahead that are not stored yet.
int StoreMadeAhead(double budgetMs);
// While held, the storing worker is not opened (one already open goes on): the textures it
// would store are stored by the main thread. Its second GL context costs about 2.5 MB for as
// long as it is open, so the game holds it over the start's screens, whose pictures the main
// thread waits for or stores a few a frame, and lets it open with the first picture after.
void HoldStoringWorker(bool hold);
// While off, no texture waits for pixels still being decoded: a release drops them, a frame
// draws without them. The shutdown turns it off first and on again once the device is
// closed, so that a picture of hundreds of megabytes being decoded never holds the game's end
// (Close lets the decoding worker go). A frame is also drawn without them while a termination
// signal is pending (Os::TerminationPending), so that the loop reaches the signal at once.
void WaitForDecodes(bool wait);
// Whether the storing worker is held (tests).
bool StoringWorkerHeld();
// Whether the storing worker is open (tests).
bool StoringWorkerOpen();
bool IsDeferred(const Texture* texture);
// Whether a deferred texture's pixels are being made ahead (StartMaking) and not yet taken.
bool IsStarted(const Texture* texture);
// Whether a deferred texture is being made: its pixels started ahead, or its storage under way
// on the storing worker.
bool IsBeingMade(const Texture* texture);
// The main thread's texture work (for a frame's profile): textures stored and their bytes on
// the device, and its processor time storing them, decoding pictures it made alone, and
// reading textures back; the wall time it waited for pictures made on workers.
struct TextureWork {
    int stored = 0;
    double storedBytes = 0.0;
    double storeMs = 0.0;
    double decodeMs = 0.0;
    double readBackMs = 0.0;
    double waitMs = 0.0;
    double releaseMs = 0.0;  // deleting textures (the driver handing their storage back)
    double trimMs = 0.0;     // trimming the heap after the frame (HeapTrims)
    int decodedWidth = 0;    // the largest picture decoded on the main thread
    int decodedHeight = 0;
};
// The work since the last call, which empties it.
TextureWork TakeTextureWork();
// Where presenting frames (Present) spent the main thread's time, while the driver's calls
// are timed (SetDriverCallTiming), since the last TakePresentWork: the retained targets'
// frames drawn, the window's command list, and the window's swap or copy of its dirty
// rectangles;
// each phase's wall time, processor time and page faults (a fresh page touched).
struct PresentPhase {
    double ms = 0.0;
    double cpuMs = 0.0;
    long faults = 0;
};
struct PresentWork {
    PresentPhase targets;
    PresentPhase draws;
    PresentPhase show;
};
PresentWork TakePresentWork();
// The largest texture side the driver takes (GL_MAX_TEXTURE_SIZE); 0 without a device.
int MaxTextureSize();
void ReleaseTexture(Texture* texture);
// Sends the full CPU copy's rectangle (clipped by the caller) to the device texture.
void UploadTexture(Texture* texture, int x, int y, int width, int height);
// Sends `bgra` (rows of `width` pixels, packed) to a rectangle of the device texture
// (clipped by the caller); the full copy is the caller's, the opaque mask and the alpha
// plane follow.
void UploadTexturePixels(Texture* texture, int x, int y, int width, int height, const std::uint8_t* bgra);
// The alpha plane of a plain texture that keeps no full copy (width * height bytes), read
// back from the device texture at the first ask and kept; null for an opaque texture, a
// render target, one with a full copy, or without a device texture.
const std::uint8_t* AlphaPlane(Texture* texture);
// Reads a plain texture's alphas back from the device into `alpha` (width * height bytes)
// without keeping them. False for a render target or without a device texture.
bool ReadAlphaPlane(Texture* texture, std::uint8_t* alpha);
// Reads the alphas of a rectangle of a plain texture (rows from the texture's first, packed:
// width * height bytes) from the device, through a frame buffer, touching no memory of the
// texture's size. False for a render target, a rectangle not wholly inside, or without a
// device texture.
bool ReadAlphaRect(Texture* texture, int x, int y, int width, int height, std::uint8_t* alpha);
// Reads the device texture (a render target's frame buffer, or a plain texture) into the
// full CPU copy, which it allocates.
void DownloadTexture(Texture* texture);
// Binds a texture to stage 0 (null binds the built-in white texture) and sets the filter
// (0 point, 1 linear, 2 anisotropic) and address mode (0 clamp, 1 wrap); other filter or
// address values leave those states as they are.
void BindTexture(Texture* texture, int filter, int addressMode);

// Draws into a render target, or into the window when null; the viewport becomes the
// whole target. windowWidth/Height give the window's size.
bool SetRenderTarget(Texture* target, int windowWidth, int windowHeight);
// Viewport in pixels of the current target, origin at its top-left corner.
void SetViewport(int x, int y, int width, int height);
// Clears the whole current target.
void Clear(float r, float g, float b, float a);
// Blend modes 0..5; other values change nothing.
void SetBlendMode(int mode);
void SetProjection(const glm::mat4& matrix);
void SetView(const glm::mat4& matrix);

// Draws one batch, appended behind the batches drawn before it. Returns false (and draws
// nothing) when it holds no whole primitive. Indexed batches (kind 3) must have every index
// below vertexCount: the caller checks them.
bool Draw(int kind, const BatchVertex* vertices, unsigned vertexCount, const std::uint16_t* indices,
          unsigned indexCount);
// The driver makes the code for each new combination of drawing states (program, blend mode,
// the texture's kind and sampling, the target's kind) at the first draw that uses it, which
// can take longer than a frame. Window draws made from BeginStatesAhead on are not part of
// any frame: EndStatesAhead makes their textures (side by side, as a frame's) when
// `makeTextures`, else starts making those not made (as MakeAhead) and leaves their draws
// out, then hands each draw to the driver under an empty scissor box, so that its code is
// made and no pixel of the window changes. With `targets`, the draws into render targets are
// kept so too (kept targets' blending included), and each clear of a kept target is made as
// its partial redraw makes it, in a box of one pixel (its next frame is then drawn whole);
// other targets' clears are left out.
void BeginStatesAhead(bool targets = false);
void EndStatesAhead(bool makeTextures);

// What the driver compiles its code for: a draw's states (program, blend mode as applied, the
// texture's channels and whether its sides are powers of two, filter and address, window or
// render target, primitive) or a clear's in a scissor box (target), packed in a number.
// The states are counted only while counting is on (SetDrawingStatesCounted, or timing on;
// both kept across Open and Close): a draw then looks its state up among those met.
// DrawingStatesUsed: how many such states the driver was handed since Open (while counting).
// With timing on (SetDriverCallTiming with `slowMs` above 0), every driver call's processor
// time is measured, and those of `slowMs` or more, and those that used a state for the first
// time since Open, are kept for TakeSlowDriverCalls, which hands them over and forgets them:
// a long call is the driver making code, for a state met for the first time or again after
// dropping it. For a true count, counting is turned on before Open.
struct DriverCall {
    std::uint32_t state = 0;
    double ms = 0.0;
    bool first = false;  // the state's first use since Open
    int width = 0;       // the size of the texture drawn (0 for none)
    int height = 0;
};
std::size_t DrawingStatesUsed();
void SetDrawingStatesCounted(bool counted);
void SetDriverCallTiming(double slowMs);
std::vector<DriverCall> TakeSlowDriverCalls();
// A state's words: "texel program, blend 5, 4 channels 2048 x 1024 pot, nearest clamp, target, triangles".
std::string DescribeDriverState(std::uint32_t state);

// Times the dynamic buffers were orphaned since Open (diagnostics and tests).
unsigned BufferOrphanCount();
// The driver's draw calls since Open: a batch is one, or several short ones in quad runs.
std::uint64_t DriverDrawCount();
// Quad runs: on the software rasteriser (chosen by Open) a batch of indexed triangles is
// drawn in short draws that let the rasteriser set up each quad wholly inside the viewport
// as one rectangle; the pixels are the same either way. Tests turn it off to compare.
void SetQuadRuns(bool on);
bool QuadRuns();
// Sampling shortcuts (on from Open): a draw of a texture whose every texel is opaque, under
// opaque white vertices in blend mode 1 or 4, copies its texels with blending off; a draw
// whose every pixel samples its texture at texel centres (one texel to a pixel on whole
// pixels, or a coordinate held at a texel's centre) samples the nearest texel instead of
// filtering four. A draw under opaque white vertices that samples texel centres (whatever its
// filter), with every texture coordinate within 0..1, in a blend mode where a texel of no alpha
// changes nothing below it (1, 3, 5) or copying an opaque texture, is made by a program that
// only samples its texture, which the software rasteriser shades in fixed point, with the
// same pixels. The pixels are the same either way; the driver spends less on each. Tests
// turn them off to compare, and count the draws that took them since Open.
void SetSamplingShortcuts(bool on);
std::uint64_t CopiedDraws();
std::uint64_t NearestDraws();
std::uint64_t TexelDraws();
// The software rasteriser's fixed-point path reads a row of texels drawn one to a pixel as a
// straight copy only when its step along s (the texture's width times ds/dx, in floats, cut
// to 16.16 fixed point) comes out exactly 1; from coordinates such as x / width it comes out
// a step short about as often as not, and every texel is then fetched on its own. So a texel
// draw's quads have their span along s widened by a few millionths: the texture coordinate to
// put at the far edge in place of `end`, for a span of whole texels from `start` across a
// texture `width` texels wide (mirrored or not), such that the float difference of the two
// times `width` over the texels lies between 1 + kTexelSpanGrowth[0] and 1 + [1]. Every pixel
// centre still samples its own texel a hundredth of a texel or less from its centre.
float WidenedTexelSpanEnd(float start, float end, int width);
inline constexpr double kTexelSpanGrowth[2] = {3.5e-6, 11.5e-6};

// Presents the window's frame. Partial redraw (on the software path, where the X server
// offers GLX_MESA_copy_sub_buffer, as Xvfb's does): the back buffer is never swapped, so it
// is retained with the last frame; the draws of a frame that begins with a clear are held in
// a command list until it is presented (or read back, or a texture they read changes),
// compared with the frame before, and drawn again only inside the dirty rectangles where the
// two differ, and only those are copied to the window. The first frame, and the first
// after the window was exposed or resized, is swapped (and the one after it drawn and copied
// whole). The pixels are those of drawing every frame whole. Elsewhere every draw is made at
// once and the buffers are swapped.
void Present(SDL_Window* window);
// The next frame goes to the window whole (the window was exposed or resized).
void ShowWholeFrame();
// Partial redraw allowed (the default) or not (every draw made at once, buffers swapped).
void SetPartialRedraw(bool on);
// Pixels of the window the last Present copied (0 when nothing changed). Diagnostics and
// tests.
long long LastRedrawnPixels();
// Times Present has trimmed the heap so far: after a frame that released a texture of 1 MB or
// more stored at the start (a texture stored later is mapped on its own and goes back with
// its release; a trim would only cost the frame). Tests.
unsigned HeapTrims();
// Tests: reads the window's back buffer as the last Present left it (`partial`), draws that
// frame's record again whole over it and reads it again (`whole`); `width` by `height`
// pixels, rows from the top, bytes R, G, B, A. Where the partial redraw is right the two are the same. False (both
// empty) when the last frame cannot be drawn again as it was: partial redraw off, the frame swapped whole or drawn
// without the driver, draws of the next frame made, or a texture it read changed or released since.
bool RedrawShownFrameWhole(std::vector<std::uint8_t>& partial, std::vector<std::uint8_t>& whole, int& width,
                           int& height);

// A retained render target (on: its frames are kept; software path only) or one drawn as
// its draws come (off, the default). A frame drawn into a kept target from a clear on is held
// as a command list until another target is chosen
// (or the window's frame is shown, or the target is read back), compared with the frame
// its pixels hold, and drawn again only inside the boxes where the two differ, as the
// window's partial redraw does; its version changes only when something was drawn, and a
// window draw that reads it with the same vertices as in the frame before counts as
// changed only where the target changed. Blending into it keeps its colours premultiplied
// by their alpha (additive draws leave its alpha as it was), so that it goes on the window
// in blend mode 5 as its draws would have.
void KeepTargetFrames(Texture* target, bool on);
// Reads a render target's pixels back and notes whether every one of them is opaque: its
// draws in blend mode 1 or 4 then copy its texels with blending off, and count as covering
// what lies below. Choosing the target, clearing it or drawing into it forgets it. Returns the
// finding.
bool FindTargetOpaque(Texture* target);
// Pixels the kept target's last frame drew again (its whole size when drawn whole).
long long LastTargetRedrawnPixels(const Texture* target);
// Boxes holding every texel the kept target's last frame drew (its clears aside): rectangles
// that do not overlap, x0, y0, x1, y1 in texels, rows from the top, made of the cells of 16
// texels a side that some triangle's place (with a margin of two texels for the rasteriser's
// rounding) reaches into. Outside them the target holds its clear colour. Empty for a target
// that is not kept or drew nothing. Found again only after a frame that changed its pixels,
// and then only for the draws that differ from those of the frame they were last found for.
std::vector<std::array<int, 4>> KeptTargetDrawnBoxes(Texture* target);
// Tests: the kept target's pixels as its last frame left them (`partial`), then that frame's
// record drawn again whole into it (`whole`); rows as stored, bytes R, G, B, A. False (both
// empty) when it cannot be drawn again as it was (not kept, no frame drawn, drawn without
// the driver, or a texture it read changed or released since).
bool RedrawTargetFrameWhole(Texture* target, std::vector<std::uint8_t>& partial, std::vector<std::uint8_t>& whole);
// The kept targets (tests).
std::vector<Texture*> KeptTargets();
// Whether the window's frame is kept and drawn again only where it changed.
bool IsPartialRedraw();

// Reads a rectangle of the current target, rows from the top, bytes R, G, B, A.
bool ReadPixels(int x, int y, int width, int height, std::vector<std::uint8_t>& rgba);

}  // namespace Gpu
