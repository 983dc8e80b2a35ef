#pragma once
// Textures of the render device. Every image, glyph page, atlas and effect draws from a
// `Texture` record; registries, geometries and scripts reach a record through a
// `Core::TextureSlot`, a cell that is never freed, so a texture released and loaded again
// under the same key reaches every holder through the same cell.
//
// Pixels live in an OpenGL texture, uploaded once when the texture is made. On the CPU side a
// texture keeps what locks and hit tests need: until it is first locked for writing, a mask
// of its opaque texels (for the partial redraw) and, once a hit test asks, its alpha plane
// read back from the device; a full copy in B, G, R, A byte order (so a lock
// reads what was written) from then on. A read-only lock of a texture without a full copy
// reads it back for the time of the lock.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Gpu {
struct Texture;
}

// One heap record per texture; never copied by its users. A destroyed texture keeps its
// record (reset to the empty state) so that holders see an empty texture.
struct Texture {
    std::string name;  // "Manual texture", or the file path it was loaded from
    int width = 0;     // requested size
    int height = 0;
    int levelWidth = 0;                // size of the stored image (0, 0 when none); texture
    int levelHeight = 0;               // coordinates divide by this size
    std::uint8_t* lockBits = nullptr;  // set by Core::LockTexture: pixel (x, y) is at
    int lockPitch = 0;                 // lockBits + y * lockPitch + x * 4, bytes B, G, R, A
    int filter = 1;                    // 0 point, 1 linear (default), 2 anisotropic
    int addressMode = 0;               // 0 clamp (default), 1 wrap
    Gpu::Texture* gpu = nullptr;       // the device texture, null when released
    bool renderTarget = false;         // true only for textures made by Core::CreateRenderTarget
};

namespace Core {

// A cell holding one texture pointer (or null); created by the registries, never freed.
struct TextureSlot {
    Texture* texture = nullptr;
};

// Creates an empty (zeroed) texture and appends it to the texture list; with `rgba` (R, G, B,
// A, rows packed) it holds those pixels from the one upload that makes it (an opaque image is
// known as opaque). 0 by 0 gives null silently; any other failure writes "Can't create
// texture (WxH)" and gives null.
Texture* CreateTexture(int width, int height, const std::uint8_t* rgba = nullptr);

// Loads a PNG or JPEG file (through the path resolver). A missing file writes
// "Can't create texture (\"path\") file does not exist." unless the path contains ".ttf";
// a device, a file over kMaxImageFileBytes, an image too large (CheckImageBeforeDecoding)
// or one that does not decode is reported with its path. The texture's name becomes the
// path. Null when the file is missing, refused or cannot be decoded.
Texture* LoadTextureFile(const std::string& path);

// An image file read and decoded, not yet a texture: pixels R, G, B, A, rows packed.
struct DecodedImage {
    struct FreePixels {
        void operator()(std::uint8_t* pixels) const;
    };
    bool fileFound = false;
    int width = 0;
    int height = 0;
    std::unique_ptr<std::uint8_t, FreePixels> rgba;  // null when the file did not decode
    std::string refusal;                             // the line to print when the file was found but gives no image
    // A large JPEG's decoder working block (core/JpegDecode.h): let go of just before the
    // texture's storage is made, which then takes its pages. Null for other pictures.
    std::shared_ptr<void> working;
};

// Reads and decodes an image file (a regular file within kMaxImageFileBytes whose header gives
// a size within MaxImageSide()). Touches no texture, list or device and writes nothing, so it
// may run on a worker thread; CreateTextureFromDecoded prints what went wrong.
DecodedImage DecodeImageFile(const std::string& path);

// The second half of LoadTextureFile, on the main thread: the message for a missing file,
// then the texture (named after the path) made from the decoded pixels in one upload.
Texture* CreateTextureFromDecoded(const std::string& path, DecodedImage image);

// The largest side an image file may have: the device's texture limit, and never more than
// kMaxImageSide (a 16384 x 16384 image would cost gigabytes before the first frame).
inline constexpr int kMaxImageSide = 8192;
int MaxImageSide();

// Checks an image file's bytes before anything is decoded: the decoder must know the
// format and read a size from the header, and neither side may exceed MaxImageSide(). On
// failure prints "Can't create texture (\"<path>\") : <reason>\n" and returns false.
bool CheckImageBeforeDecoding(const std::uint8_t* data, std::size_t length, const std::string& path);

// Decodes an image held in memory (PNG, JPEG, ...) into a new texture. Null on failure,
// and without decoding for an image whose header gives a side beyond MaxImageSide().
Texture* CreateTextureFromImage(const std::uint8_t* data, int length);

// Writes `width` x `height` pixels of R, G, B, A bytes at (x, y); the source's rows lie
// `rowLength` pixels apart (0: packed, `width`). The part of the rectangle that lies outside
// the texture is clipped away.
void UploadTexturePixels(Texture* texture, int x, int y, int width, int height, const std::uint8_t* rgba,
                         int rowLength = 0);

// Makes the pixels reachable through texture->lockBits / lockPitch until UnlockTexture.
// A writable lock sends the pixels to the device on unlock and keeps the full copy.
void LockTexture(Texture* texture, bool readOnly);
void UnlockTexture(Texture* texture);

// For a screen about to show `texture`: a picture opened from a file but not made yet starts
// decoding on a worker thread now, so the frame that first draws it only uploads it.
// Nothing for any other texture.
void PrefetchTexture(Texture* texture);

// For a screen whose build opens its pictures: from StartRecordingOpenedTextures on, the
// textures opened from files (OpenTextureFile, LoadTextureFile) are noted, and
// MakeRecordedTextures makes those still unmade at once, decoded side by side on workers,
// and stops the record.
void StartRecordingOpenedTextures();
void MakeRecordedTextures();
// A texture opened earlier that the screen being built draws (an atlas loaded at the start):
// noted as if it had been opened now; nothing while nothing is recorded.
void NoteTextureNeeded(Texture* texture);

// Makes the textures (those opened from files and not made yet) now, decoded side by side.
void MakeTexturesNow(const std::vector<Texture*>& textures);

// For a screen about to open with `texture`: as PrefetchTexture, and once its pixels are
// decoded StoreTexturesMadeAhead stores it, before its first draw. Nothing for any other
// texture.
void MakeTextureAhead(Texture* texture);

// Whether the texture's pixels are on the device: false for one opened from a file and not
// made yet (or still being stored by the worker), and for null.
bool IsTextureMade(const Texture* texture);
// Whether a texture opened from a file is being made ahead: decoded on a worker or stored by
// the storing worker.
bool IsTextureBeingMade(const Texture* texture);

// Called once a frame: stores textures made ahead whose pixels are decoded, oldest first,
// while the frame has spent less than `budgetMs` of processor time on it (one store of a
// large picture can cost more). The number still waiting.
int StoreTexturesMadeAhead(double budgetMs);
// Holds the device's storing worker closed (a second GL context, opened with the first
// picture it would store after the hold ends) or lets it open; see Gpu::HoldStoringWorker.
void HoldTextureStoringWorker(bool hold);

// Alpha (0-255) of pixel (x, y), 0 outside the image or without pixels; read from the CPU
// side without a lock (the alpha plane, read back from the device at the first ask and kept;
// a render target is read back each time).
int GetTextureAlpha(Texture* texture, int x, int y);
// Makes the alpha plane that GetTextureAlpha would read back at its first ask (nothing for a
// texture that answers without one: a full copy, an opaque picture, a render target).
void MakeAlphaPlane(Texture* texture);

// The alphas of a rectangle of pixels (inside the image; rows packed) into `alpha`, read as
// the hit test reads them but without making an alpha plane that the texture keeps (a
// texture with neither a full copy nor a plane is read back from the device). False, with
// `alpha` empty, without pixels or for a rectangle that is not inside the image.
bool ReadTextureAlphas(Texture* texture, int x, int y, int width, int height, std::vector<std::uint8_t>& alpha);

// Changes whenever the texture's pixels do (never repeats, also across textures), so a
// reader can tell that what it kept of them is out of date. 0 without a device texture.
std::uint64_t GetTextureVersion(const Texture* texture);

// Releases the device texture of a texture in the texture list, resets the record to an
// empty texture and removes it from the list. The record itself stays allocated. A record
// not in the list is left alone.
void DestroyTexture(Texture* texture);

// A texture that can be drawn into (Core::BeginRender with it as target); kept in the
// render-target list. Null on failure ("Can't create texture (WxH)").
Texture* CreateRenderTarget(int width, int height);
// As DestroyTexture, for the render-target list.
void DestroyRenderTarget(Texture* texture);
// Reads a render target back and notes whether every pixel of it is opaque, as drawn so far:
// drawn in BlendAlpha or BlendCopy it then writes its pixels with blending off, which a
// software renderer does as a copy. Clearing it or drawing into it forgets it. Returns the
// finding.
bool FindRenderTargetOpaque(Texture* target);

// Number of textures in the texture list (diagnostics and tests).
int GetTextureListSize();

// Pictures decoded on the main thread once the first screen's first frame is on screen: a
// screen whose pictures were made ahead (decoded on workers) decodes none there, and each one
// that does stalls its frame. CountMainThreadDecodes starts the count, on the main thread
// (the application calls it after that frame); every such decode from then on is counted and
// logged with its path ("Picture decoded on the main thread: <path>").
void CountMainThreadDecodes();
int MainThreadDecodes();
// The path of the last picture counted (empty when none).
std::string LastMainThreadDecode();

}  // namespace Core
