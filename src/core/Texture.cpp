// Texture records, the texture list and the render-target list.
#include "core/Texture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <stb/stb_image.h>

#include "core/Log.h"
#include "core/RenderDevice.h"
#include "core/Resources.h"
#include "platform/gpu/Gpu.h"

namespace Core {
namespace {

// Creation order; built on first use.
std::vector<Texture*>& TextureList() {
    static auto* list = new std::vector<Texture*>();
    return *list;
}

std::vector<Texture*>& RenderTargetList() {
    static auto* list = new std::vector<Texture*>();
    return *list;
}

// Destroyed records: never freed (slots may still point at them), kept reachable here.
std::vector<Texture*>& DestroyedRecords() {
    static auto* list = new std::vector<Texture*>();
    return *list;
}

Texture* MakeTexture(int width, int height, bool renderTarget) {
    auto* texture = new Texture;
    texture->width = width;
    texture->height = height;
    texture->name = "Manual texture";
    texture->gpu = Gpu::CreateTexture(width, height, renderTarget);
    if (!texture->gpu) {
        LogPrint("Can't create texture (%dx%d)\n", width, height);
        delete texture;
        return nullptr;
    }
    texture->levelWidth = texture->gpu->width;
    texture->levelHeight = texture->gpu->height;
    texture->renderTarget = renderTarget;
    return texture;
}

// Releases the device texture and resets the record to an empty texture (the record stays,
// holders of its slot see an empty texture).
bool RemoveFromList(std::vector<Texture*>& list, Texture* texture) {
    auto it = std::find(list.begin(), list.end(), texture);
    if (it == list.end()) return false;
    // Whatever is batched with it is drawn first; then the device lets go of it.
    if (GetCurrentTexture() == texture) SetTexture(nullptr);
    Gpu::ReleaseTexture(texture->gpu);
    *texture = Texture{};
    list.erase(it);
    DestroyedRecords().push_back(texture);
    return true;
}

}  // namespace

Texture* CreateTexture(int width, int height) {
    if (width == 0 && height == 0) return nullptr;
    Texture* texture = MakeTexture(width, height, false);
    if (texture) TextureList().push_back(texture);
    return texture;
}

Texture* CreateRenderTarget(int width, int height) {
    if (width == 0 && height == 0) return nullptr;
    Texture* texture = MakeTexture(width, height, true);
    if (texture) RenderTargetList().push_back(texture);
    return texture;
}

int MaxImageSide() {
    const int device = Gpu::MaxTextureSize();
    return device > 0 ? std::min(device, kMaxImageSide) : kMaxImageSide;
}

bool CheckImageBeforeDecoding(const std::uint8_t* data, std::size_t length, const std::string& path) {
    int width = 0, height = 0, channels = 0;
    if (!data || length == 0 || length > std::size_t(INT32_MAX) ||
        !stbi_info_from_memory(data, int(length), &width, &height, &channels)) {
        LogPrint("Can't create texture (\"%s\") : not an image\n", path.c_str());
        return false;
    }
    const int limit = MaxImageSide();
    if (width <= 0 || height <= 0 || width > limit || height > limit) {
        LogPrint("Can't create texture (\"%s\") : %d x %d is larger than %d x %d\n", path.c_str(), width, height,
                 limit, limit);
        return false;
    }
    return true;
}

Texture* LoadTextureFile(const std::string& path) {
    std::string bytes;
    const ContentRead read = ReadContentFile(path, kMaxImageFileBytes, bytes);
    if (read != ContentRead::Ok) {
        if (read == ContentRead::Missing && path.find(".ttf") == std::string::npos)
            LogPrint("Can't create texture (\"%s\") file does not exist.\n", path.c_str());
        return nullptr;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (!CheckImageBeforeDecoding(data, bytes.size(), path)) return nullptr;
    Texture* texture = CreateTextureFromImage(data, int(bytes.size()));
    if (!texture) {
        LogPrint("Can't create texture (\"%s\") : the image does not decode\n", path.c_str());
        return nullptr;
    }
    texture->name = path;
    return texture;
}

Texture* CreateTextureFromImage(const std::uint8_t* data, int length) {
    if (!data || length <= 0) return nullptr;
    int width = 0, height = 0, channels = 0;
    // The size first: an image beyond what a texture may hold is never decoded.
    const int limit = MaxImageSide();
    if (!stbi_info_from_memory(data, length, &width, &height, &channels) || width > limit || height > limit)
        return nullptr;
    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (!pixels) return nullptr;
    Texture* texture = CreateTexture(width, height);
    if (texture) UploadTexturePixels(texture, 0, 0, width, height, pixels);
    stbi_image_free(pixels);
    return texture;
}

void UploadTexturePixels(Texture* texture, int x, int y, int width, int height,
                         const std::uint8_t* rgba) {
    if (!texture || !texture->gpu || !rgba || width <= 0 || height <= 0) return;
    Gpu::Texture* gpu = texture->gpu;
    // Clip the rectangle to the texture; the source keeps its own row length.
    const long long x0 = std::max<long long>(x, 0);
    const long long y0 = std::max<long long>(y, 0);
    const long long x1 = std::min<long long>((long long)x + width, gpu->width);
    const long long y1 = std::min<long long>((long long)y + height, gpu->height);
    if (x0 >= x1 || y0 >= y1) return;
    const std::size_t pitch = std::size_t(gpu->width) * 4;
    for (long long ty = y0; ty < y1; ++ty) {
        const std::uint8_t* src =
            rgba + (std::size_t(ty - y) * std::size_t(width) + std::size_t(x0 - x)) * 4;
        std::uint8_t* dst = gpu->pixels.data() + std::size_t(ty) * pitch + std::size_t(x0) * 4;
        for (long long tx = x0; tx < x1; ++tx, src += 4, dst += 4) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = src[3];
        }
    }
    Gpu::UploadTexture(gpu, int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

void LockTexture(Texture* texture, bool readOnly) {
    if (!texture) return;
    if (!texture->gpu) {
        texture->lockBits = nullptr;
        texture->lockPitch = 0;
        return;
    }
    // A render target's pixels live on the device; bring them into the CPU copy first.
    if (texture->gpu->framebuffer) Gpu::DownloadTexture(texture->gpu);
    texture->gpu->lockedReadOnly = readOnly;
    texture->lockBits = texture->gpu->pixels.data();
    texture->lockPitch = texture->gpu->width * 4;
}

void UnlockTexture(Texture* texture) {
    if (!texture || !texture->gpu) return;
    if (!texture->gpu->lockedReadOnly)
        Gpu::UploadTexture(texture->gpu, 0, 0, texture->gpu->width, texture->gpu->height);
    texture->gpu->lockedReadOnly = false;
}

void DestroyTexture(Texture* texture) {
    if (texture) RemoveFromList(TextureList(), texture);
}

void DestroyRenderTarget(Texture* texture) {
    if (texture) RemoveFromList(RenderTargetList(), texture);
}

int GetTextureListSize() { return int(TextureList().size()); }

// Called by the render device at shutdown.
void DestroyAllTextures() {
    while (!TextureList().empty()) DestroyTexture(TextureList().front());
    while (!RenderTargetList().empty()) DestroyRenderTarget(RenderTargetList().front());
}

}  // namespace Core
