// The device's textures: storing pixels (narrow when they are white or grey), the opaque
// mask and the alpha plane kept for the partial redraw and the hit test, deferred textures
// whose pixels are made at their first use (side by side on worker threads), uploads,
// read-backs and release.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <future>
#include <utility>

#include <glm/gtc/type_ptr.hpp>

#include "platform/gpu/GpuState.h"

namespace Gpu {

// --- Making textures ---

// What a plain texture keeps of its pixels, worked out where they were decoded (possibly on
// a worker thread): its opaque mask, and the channels the device stores with, in the order
// GL reads them.
struct PixelLayout {
    int channels = 4;
    bool opaque = false;
    std::vector<std::uint8_t> opaqueMask;  // empty when opaque
    std::vector<std::uint8_t> narrow;      // 2 channels: grey, alpha; 1 channel: alpha
};

std::size_t MaskBytes(std::size_t count) { return (count + 7) / 8; }

bool MaskBit(const std::vector<std::uint8_t>& mask, std::size_t i) {
    return (mask[i >> 3] >> (i & 7)) & 1u;
}

void SetMaskBit(std::vector<std::uint8_t>& mask, std::size_t i, bool on) {
    const auto bit = std::uint8_t(1u << (i & 7));
    mask[i >> 3] = std::uint8_t(on ? mask[i >> 3] | bit : mask[i >> 3] & ~bit);
}

PixelLayout ScanPixels(const std::uint8_t* pixels, std::size_t count) {
    PixelLayout layout;
    bool white = true, grey = true, opaque = true;
    for (std::size_t i = 0; i < count && (grey || opaque); ++i) {
        const std::uint8_t* p = pixels + i * 4;
        if (p[0] != p[1] || p[1] != p[2]) grey = white = false;
        else if (p[0] != 255) white = false;
        if (p[3] != 255) opaque = false;
    }
    layout.opaque = opaque;
    if (!opaque) {
        layout.opaqueMask.assign(MaskBytes(count), 0);
        for (std::size_t i = 0; i < count; ++i)
            if (pixels[i * 4 + 3] == 255) layout.opaqueMask[i >> 3] |= std::uint8_t(1u << (i & 7));
    }
    if (white) {
        layout.channels = 1;
        layout.narrow.resize(count);
        for (std::size_t i = 0; i < count; ++i) layout.narrow[i] = pixels[i * 4 + 3];
    } else if (grey) {
        layout.channels = 2;
        layout.narrow.resize(count * 2);
        for (std::size_t i = 0; i < count; ++i) {
            layout.narrow[i * 2] = pixels[i * 4];
            layout.narrow[i * 2 + 1] = pixels[i * 4 + 3];
        }
    }
    return layout;
}

GLenum NarrowFormat(int channels) { return channels == 1 ? GL_RED : GL_RG; }

// How the sampler reads a texture stored with `channels` as R, G, B, A.
void SetSwizzle(int channels) {
    static const GLint kWide[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    static const GLint kWhite[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    static const GLint kGrey[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA,
                     channels == 1 ? kWhite : channels == 2 ? kGrey : kWide);
}

// B, G, R, A pixels of a texture's device storage read back with `channels`.
void Widen(const std::vector<std::uint8_t>& narrow, int channels, std::uint8_t* bgra) {
    const std::size_t count = narrow.size() / std::size_t(channels);
    for (std::size_t i = 0; i < count; ++i, bgra += 4) {
        const std::uint8_t grey = channels == 1 ? 255 : narrow[i * 2];
        bgra[0] = bgra[1] = bgra[2] = grey;
        bgra[3] = narrow[i * std::size_t(channels) + std::size_t(channels - 1)];
    }
}

// Reads a plain texture's device storage into `bgra` (width * height * 4 bytes).
void ReadTexture(Texture* texture, std::uint8_t* bgra) {
    BindForTransfer(texture->id);
    if (texture->channels == 4) {
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    } else {
        std::vector<std::uint8_t> narrow(std::size_t(texture->width) * std::size_t(texture->height) *
                                         std::size_t(texture->channels));
        glGetTexImage(GL_TEXTURE_2D, 0, NarrowFormat(texture->channels), GL_UNSIGNED_BYTE, narrow.data());
        Widen(narrow, texture->channels, bgra);
    }
    RestoreBinding();
}

// Gives a narrow texture four channels, same pixels, before anything is written into it.
void StoreWide(Texture* texture) {
    if (texture->channels == 4 || !texture->id) return;
    std::vector<std::uint8_t> bgra(std::size_t(texture->width) * std::size_t(texture->height) * 4);
    ReadTexture(texture, bgra.data());
    BindForTransfer(texture->id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, bgra.data());
    SetSwizzle(4);
    RestoreBinding();
    texture->channels = 4;
}

// Gives the texture GL storage filled with `pixels` (zeros when null) and keeps its opaque
// mask (`layout`, when the caller scanned the pixels already). A plain texture made from
// white or grey pixels is stored narrow. False when GL refuses.
bool StoreTexture(Texture* texture, bool renderTarget, const std::uint8_t* pixels, bool rgbaOrder,
                  PixelLayout* scanned = nullptr) {
    const int width = texture->width, height = texture->height;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    // A render target is cleared through its frame buffer below; a plain texture without
    // contents is sent zeros (GL leaves new storage undefined) and stays wide for the
    // uploads that fill it.
    std::vector<std::uint8_t> zeros;
    if (!pixels && !renderTarget) {
        zeros.assign(count * 4, 0);
        pixels = zeros.data();
    }
    PixelLayout layout;
    if (!renderTarget) {
        // An opaque image keeps no mask: every alpha reads 255.
        layout = scanned ? std::move(*scanned) : ScanPixels(pixels, count);
        if (!zeros.empty()) layout.channels = 4;
        texture->opaque = layout.opaque;
        texture->opaqueMask = std::move(layout.opaqueMask);
        std::vector<std::uint8_t>().swap(texture->alpha);
    }
    texture->channels = layout.channels;
    glGenTextures(1, &texture->id);
    BindForTransfer(texture->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (texture->channels == 4) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, rgbaOrder ? GL_RGBA : GL_BGRA,
                     GL_UNSIGNED_BYTE, pixels);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, texture->channels == 1 ? GL_R8 : GL_RG8, width, height, 0,
                     NarrowFormat(texture->channels), GL_UNSIGNED_BYTE, layout.narrow.data());
        SetSwizzle(texture->channels);
    }
    RestoreBinding();
    bool ok = glGetError() == GL_NO_ERROR;
    if (ok && renderTarget) {
        GLint previous = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &texture->framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, texture->framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->id,
                               0);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (ok) {
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    }
    texture->version = NextVersion();
    return ok;
}

// A deferred texture's pixels with their layout, both made on the thread that ran its source.
struct MadePixels {
    SourcePixels source;
    PixelLayout layout;
};

MadePixels MakePixels(const PixelSource& source, int width, int height) {
    MadePixels made{source(), {}};
    if (made.source.rgba && made.source.width == width && made.source.height == height)
        made.layout = ScanPixels(made.source.rgba.get(), std::size_t(width) * std::size_t(height));
    return made;
}

// The second half of making a deferred texture, on the main thread.
void StoreSourcePixels(Texture* texture, MadePixels made) {
    PixelSource source = std::move(texture->source);
    FailureReport report = std::move(texture->report);
    texture->source = nullptr;
    texture->report = nullptr;
    const SourcePixels& pixels = made.source;
    const bool fits = pixels.rgba && pixels.width == texture->width && pixels.height == texture->height;
    if (!fits && report) report(pixels.failure.empty() ? "Can't create texture : the image changed\n" : pixels.failure);
    // A texture that cannot be made stays transparent.
    StoreTexture(texture, false, fits ? pixels.rgba.get() : nullptr, true, fits ? &made.layout : nullptr);
}

// Deferred textures whose pixels a worker is making ahead of their first use (StartMaking).
std::vector<std::pair<const Texture*, std::future<MadePixels>>>& Started() {
    static std::vector<std::pair<const Texture*, std::future<MadePixels>>> started;
    return started;
}

// The entry of `t` in the started list, or the list's end.
auto FindStarted(const Texture* t) {
    auto& started = Started();
    return std::find_if(started.begin(), started.end(), [t](const auto& entry) { return entry.first == t; });
}

// The pixels started for `t` ahead of time, taken out of the list; an invalid future when none.
std::future<MadePixels> TakeStarted(const Texture* t) {
    const auto it = FindStarted(t);
    if (it == Started().end()) return {};
    std::future<MadePixels> made = std::move(it->second);
    Started().erase(it);
    return made;
}

void DropStartedTextures() { Started().clear(); }

// Makes the deferred textures among `textures` (each once), their sources side by side.
void MakeTextures(std::vector<Texture*> textures) {
    std::sort(textures.begin(), textures.end());
    textures.erase(std::unique(textures.begin(), textures.end()), textures.end());
    textures.erase(std::remove_if(textures.begin(), textures.end(),
                                  [](Texture* t) { return !t || !t->source; }),
                   textures.end());
    std::vector<std::future<MadePixels>> made;
    made.reserve(textures.size());
    for (Texture* t : textures) made.push_back(TakeStarted(t));
    if (textures.size() == 1 && !made[0].valid()) {
        Texture* t = textures[0];
        StoreSourcePixels(t, MakePixels(t->source, t->width, t->height));
        return;
    }
    for (std::size_t i = 0; i < textures.size(); ++i) {
        Texture* t = textures[i];
        if (!made[i].valid()) made[i] = std::async(std::launch::async, MakePixels, t->source, t->width, t->height);
    }
    // Pixels already made (started ahead) are stored while the workers finish the others.
    for (bool waiting : {false, true}) {
        for (std::size_t i = 0; i < textures.size(); ++i) {
            if (!made[i].valid()) continue;
            if (!waiting && made[i].wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
            StoreSourcePixels(textures[i], made[i].get());
        }
    }
}

Texture* CreateTexture(int width, int height, bool renderTarget, const std::uint8_t* pixels,
                       bool rgbaOrder) {
    if (!g_State.context || width <= 0 || height <= 0) return nullptr;
    if (width > g_State.maxTextureSize || height > g_State.maxTextureSize) return nullptr;
    auto* texture = new Texture;
    texture->width = width;
    texture->height = height;
    if (!StoreTexture(texture, renderTarget, pixels, rgbaOrder)) {
        ReleaseTexture(texture);
        return nullptr;
    }
    return texture;
}

Texture* CreateDeferredTexture(int width, int height, PixelSource source, FailureReport report) {
    if (!g_State.context || width <= 0 || height <= 0 || !source) return nullptr;
    if (width > g_State.maxTextureSize || height > g_State.maxTextureSize) return nullptr;
    auto* texture = new Texture;
    texture->width = width;
    texture->height = height;
    texture->source = std::move(source);
    texture->report = std::move(report);
    texture->version = NextVersion();
    return texture;
}

void MakeTexture(Texture* texture) {
    if (g_State.context && texture && texture->source) MakeTextures({texture});
}

void StartMaking(Texture* texture) {
    if (!g_State.context || !texture || !texture->source) return;
    if (FindStarted(texture) != Started().end()) return;
    Started().emplace_back(texture, std::async(std::launch::async, MakePixels, texture->source, texture->width,
                                             texture->height));
}

bool IsDeferred(const Texture* texture) { return texture && texture->source; }

bool IsStarted(const Texture* texture) { return texture && FindStarted(texture) != Started().end(); }

void ReleaseTexture(Texture* texture) {
    if (!texture) return;
    // Pixels started ahead are waited for and dropped.
    TakeStarted(texture);
    if (g_State.context) {
        BeforeTextureChanges(texture);
        // A kept target that goes is forgotten, its held frame never drawn.
        auto& kept = g_State.kept;
        kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const auto& k) { return k->texture == texture; }),
                   kept.end());
        std::vector<FrameRecord*> records{&g_State.frame, &g_State.previous};
        for (const auto& k : kept) records.insert(records.end(), {&k->frame, &k->previous});
        for (FrameRecord* record : records) {
            for (const Command& c : record->commands) {
                if (c.texture == texture) {
                    record->released = true;
                    break;
                }
            }
        }
        if (g_State.target == texture) SetRenderTarget(nullptr, g_State.windowWidth, g_State.windowHeight);
        if (g_State.texture == texture) BindTexture(nullptr, -1, -1);
        if (texture->framebuffer) {
            if (g_State.applied.framebuffer == texture->framebuffer) g_State.applied.framebuffer = ~0u;
            glDeleteFramebuffers(1, &texture->framebuffer);
        }
        if (texture->id) {
            if (g_State.applied.texture == texture->id) {
                glBindTexture(GL_TEXTURE_2D, g_State.whiteTexture);
                g_State.applied.texture = g_State.whiteTexture;
            }
            glDeleteTextures(1, &texture->id);
            const std::size_t bytes = std::size_t(texture->width) * std::size_t(texture->height) *
                                      std::size_t(std::max(texture->channels, 1));
            if (bytes >= (std::size_t(1) << 20)) g_State.releaseFreed = true;
        }
    }
    delete texture;
}

// Brings the opaque mask and the alpha plane (when made) of a texture without a full copy
// of its own in line with `bgra` sent to a rectangle (rows `rowLength` pixels apart).
void FollowAlphas(Texture* texture, int x, int y, int width, int height,
                  const std::uint8_t* bgra, int rowLength) {
    if (texture->framebuffer || (!texture->pixels.empty() && !texture->temporaryCopy)) return;
    const std::size_t count = std::size_t(texture->width) * std::size_t(texture->height);
    if (texture->opaque) {
        // Pixels that may not be opaque come in: every texel so far is.
        texture->opaqueMask.assign(MaskBytes(count), 0xff);
        texture->opaque = false;
    }
    if (texture->opaqueMask.size() != MaskBytes(count)) return;
    const bool plane = texture->alpha.size() == count;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* p = bgra + std::size_t(row) * std::size_t(rowLength) * 4;
        const std::size_t at = std::size_t(y + row) * std::size_t(texture->width) + std::size_t(x);
        for (int column = 0; column < width; ++column, p += 4) {
            SetMaskBit(texture->opaqueMask, at + std::size_t(column), p[3] == 255);
            if (plane) texture->alpha[at + std::size_t(column)] = p[3];
        }
    }
}

void SendPixels(Texture* texture, int x, int y, int width, int height, const std::uint8_t* bgra,
                int rowLength) {
    if (!g_State.context || !texture || !bgra || width <= 0 || height <= 0) return;
    MakeTexture(texture);
    BeforeTextureChanges(texture);
    StoreWide(texture);
    FollowAlphas(texture, x, y, width, height, bgra, rowLength);
    BindForTransfer(texture->id);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength == width ? 0 : rowLength);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    RestoreBinding();
    texture->version = NextVersion();
}

void UploadTexture(Texture* texture, int x, int y, int width, int height) {
    if (!texture || texture->pixels.empty()) return;
    SendPixels(texture, x, y, width, height,
               texture->pixels.data() + (std::size_t(y) * texture->width + std::size_t(x)) * 4,
               texture->width);
}

void UploadTexturePixels(Texture* texture, int x, int y, int width, int height,
                         const std::uint8_t* bgra) {
    SendPixels(texture, x, y, width, height, bgra, width);
}

bool ReadAlphaPlane(Texture* texture, std::uint8_t* alpha) {
    if (!g_State.context || !texture || texture->framebuffer) return false;
    MakeTexture(texture);
    if (!texture->id) return false;
    // Read back in the channels the device stores: alpha is the last of them.
    const std::size_t count = std::size_t(texture->width) * std::size_t(texture->height);
    const std::size_t channels = std::size_t(texture->channels);
    std::vector<std::uint8_t> stored(channels == 1 ? 0 : count * channels);
    BindForTransfer(texture->id);
    if (channels == 1)
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
    else
        glGetTexImage(GL_TEXTURE_2D, 0, channels == 4 ? GL_BGRA : NarrowFormat(int(channels)), GL_UNSIGNED_BYTE,
                      stored.data());
    RestoreBinding();
    for (std::size_t i = 0; i < count && channels != 1; ++i) alpha[i] = stored[i * channels + channels - 1];
    return true;
}

const std::uint8_t* AlphaPlane(Texture* texture) {
    if (!g_State.context || !texture || texture->framebuffer) return nullptr;
    MakeTexture(texture);
    if (!texture->id || texture->opaque || (!texture->pixels.empty() && !texture->temporaryCopy))
        return nullptr;
    const std::size_t count = std::size_t(texture->width) * std::size_t(texture->height);
    if (texture->alpha.size() != count) {
        std::vector<std::uint8_t> plane(count);
        if (!ReadAlphaPlane(texture, plane.data())) return nullptr;
        texture->alpha = std::move(plane);
    }
    return texture->alpha.data();
}

void DownloadTexture(Texture* texture) {
    if (!g_State.context || !texture) return;
    MakeTexture(texture);
    if (!texture->id) return;
    texture->pixels.resize(std::size_t(texture->width) * std::size_t(texture->height) * 4);
    if (texture->framebuffer) {
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, texture->framebuffer);
        glReadPixels(0, 0, texture->width, texture->height, GL_BGRA, GL_UNSIGNED_BYTE,
                     texture->pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
        return;
    }
    ReadTexture(texture, texture->pixels.data());
}

void BindTexture(Texture* texture, int filter, int addressMode) {
    State& s = g_State;
    s.texture = texture;
    if (!texture) return;
    if (filter >= 0 && filter <= 2) s.filter = filter == 0 ? GL_NEAREST : GL_LINEAR;
    if (addressMode == 0 || addressMode == 1) s.address = addressMode == 0 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
}

}  // namespace Gpu
