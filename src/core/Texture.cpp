// Texture records, the texture list and the render-target list.
#include "core/Texture.h"
#include "core/TextureOpen.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <stb/stb_image.h>

#include "core/JpegDecode.h"
#include "core/Log.h"
#include "core/RenderDevice.h"
#include "core/Resources.h"
#include "platform/gpu/Gpu.h"
#include "platform/os/Path.h"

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

Texture* TextureMakeTexture(int width, int height, bool renderTarget, const std::uint8_t* rgba = nullptr) {
    auto* texture = new Texture;
    texture->width = width;
    texture->height = height;
    texture->name = "Manual texture";
    texture->gpu = Gpu::CreateTexture(width, height, renderTarget, rgba, true);
    if (!texture->gpu) {
        LogFault("Can't create texture (%dx%d)\n", width, height);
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

Texture* CreateTexture(int width, int height, const std::uint8_t* rgba) {
    if (width == 0 && height == 0) return nullptr;
    Texture* texture = TextureMakeTexture(width, height, false, rgba);
    if (texture) TextureList().push_back(texture);
    return texture;
}

Texture* CreateRenderTarget(int width, int height) {
    if (width == 0 && height == 0) return nullptr;
    Texture* texture = TextureMakeTexture(width, height, true);
    if (texture) RenderTargetList().push_back(texture);
    return texture;
}

int MaxImageSide() {
    const int device = Gpu::MaxTextureSize();
    return device > 0 ? std::min(device, kMaxImageSide) : kMaxImageSide;
}

namespace {

// Why the chunks of a PNG may not be decoded: a chunk whose stored length runs past the end
// of the file (the decoder would size its buffer to the claim). Empty when every chunk up to
// the end chunk, or to the end of the file, lies inside the file; also for other formats.
std::string PngChunkRefusal(const std::uint8_t* data, std::size_t length) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (length < 8 || std::memcmp(data, kSignature, 8) != 0) return {};
    std::size_t at = 8;
    while (length - at >= 8) {
        const std::uint32_t size = std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 |
                                   std::uint32_t(data[at + 2]) << 8 | std::uint32_t(data[at + 3]);
        const std::string type(reinterpret_cast<const char*>(data + at + 4), 4);
        // Length, type, data and the check value.
        if (std::uint64_t(size) + 12 > length - at)
            return "chunk " + type + " claims " + std::to_string(size) + " bytes, more than the file holds";
        if (type == "IEND") break;
        at += std::size_t(size) + 12;
    }
    return {};
}

// Why an image held in memory may not be decoded, from its header alone: the decoder must
// know the format and read a size, and neither side may exceed MaxImageSide(); a PNG's chunks
// must lie inside the file. Empty when it may be decoded. Safe on a worker thread.
std::string ImageRefusal(const std::uint8_t* data, std::size_t length) {
    int width = 0, height = 0, channels = 0;
    if (!data || length == 0 || length > std::size_t(INT32_MAX) ||
        !stbi_info_from_memory(data, int(length), &width, &height, &channels))
        return "not an image";
    const int limit = MaxImageSide();
    if (width <= 0 || height <= 0 || width > limit || height > limit)
        return std::to_string(width) + " x " + std::to_string(height) + " is larger than " + std::to_string(limit) +
               " x " + std::to_string(limit);
    return PngChunkRefusal(data, length);
}

// Pictures of this many bytes of pixels or more are decoded with a working block (JPEG only).
constexpr std::size_t kWorkingBlockFromBytes = std::size_t(1) << 20;

// Decodes PNG, JPEG, ... bytes into the image (R, G, B, A, as the device takes them). Leaves
// the pixels null when the bytes do not decode.
void DecodeInto(const std::uint8_t* data, std::size_t length, DecodedImage& image) {
    if (!data || length == 0 || length > std::size_t(INT32_MAX)) return;
    int channels = 0;
    // A large JPEG (a full-screen picture) leaves its decoder's planes to its texture's storage.
    if (IsJpeg(data, length) && stbi_info_from_memory(data, int(length), &image.width, &image.height, &channels) &&
        std::size_t(image.width) * std::size_t(image.height) * 4 >= kWorkingBlockFromBytes) {
        JpegPixels jpeg = DecodeJpegWithWorkingBlock(data, length, image.width, image.height);
        if (!jpeg.rgba) return;
        image.rgba.reset(jpeg.rgba);
        image.working = std::move(jpeg.working);
        return;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, int(length), &image.width, &image.height, &channels, 4);
    if (!pixels) return;
    image.rgba.reset(pixels);
}

// The count of pictures decoded on the main thread (CountMainThreadDecodes). The main
// thread's id is written before `counting` is set, and read only after it is seen set.
struct MainThreadDecodeCount {
    std::atomic<bool> counting{false};
    std::thread::id mainThread;
    std::atomic<int> count{0};
    std::mutex lastMutex;
    std::string last;
};

MainThreadDecodeCount& DecodeCount() {
    static auto* count = new MainThreadDecodeCount;  // never destroyed: workers may decode at exit
    return *count;
}

// Called wherever a picture is decoded: counts it when it is the main thread's, once counting.
void NoteDecode(const std::string& path) {
    MainThreadDecodeCount& count = DecodeCount();
    if (!count.counting.load(std::memory_order_acquire) || std::this_thread::get_id() != count.mainThread) return;
    ++count.count;
    {
        std::lock_guard<std::mutex> lock(count.lastMutex);
        count.last = path;
    }
    LogPrint("Picture decoded on the main thread: %s\n", path.c_str());
}

std::string TextureRefusal(const std::string& path, const std::string& why) {
    return "Can't create texture (\"" + path + "\") : " + why + "\n";
}

}  // namespace

bool CheckImageBeforeDecoding(const std::uint8_t* data, std::size_t length, const std::string& path) {
    const std::string why = ImageRefusal(data, length);
    if (why.empty()) return true;
    LogFault("%s", TextureRefusal(path, why).c_str());
    return false;
}

DecodedImage DecodeImageFile(const std::string& path) {
    DecodedImage image;
    std::string bytes;
    switch (Os::ReadRegularFile(path, kMaxImageFileBytes, bytes)) {
        case Os::ReadStatus::Missing:
            return image;
        case Os::ReadStatus::NotRegular:
            image.fileFound = true;
            image.refusal = "Refused file " + path + " : not a regular file\n";
            return image;
        case Os::ReadStatus::TooLarge:
            image.fileFound = true;
            image.refusal =
                "Refused file " + path + " : larger than " + std::to_string(kMaxImageFileBytes) + " bytes\n";
            return image;
        case Os::ReadStatus::Ok:
            break;
    }
    image.fileFound = true;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::string why = ImageRefusal(data, bytes.size());
    if (!why.empty()) {
        image.refusal = TextureRefusal(path, why);
        return image;
    }
    NoteDecode(path);
    DecodeInto(data, bytes.size(), image);
    if (!image.rgba) image.refusal = TextureRefusal(path, "the image does not decode");
    return image;
}

void CountMainThreadDecodes() {
    MainThreadDecodeCount& count = DecodeCount();
    count.mainThread = std::this_thread::get_id();
    count.count = 0;
    count.counting.store(true, std::memory_order_release);
}

int MainThreadDecodes() { return DecodeCount().count.load(); }

std::string LastMainThreadDecode() {
    MainThreadDecodeCount& count = DecodeCount();
    std::lock_guard<std::mutex> lock(count.lastMutex);
    return count.last;
}

void DecodedImage::FreePixels::operator()(std::uint8_t* pixels) const { stbi_image_free(pixels); }

Texture* CreateTextureFromDecoded(const std::string& path, DecodedImage image) {
    if (!image.fileFound) {
        if (path.find(".ttf") == std::string::npos)
            LogFault("Can't create texture (\"%s\") file does not exist.\n", path.c_str());
        return nullptr;
    }
    if (!image.rgba) {
        LogFault("%s", image.refusal.c_str());
        return nullptr;
    }
    // The decoder's working block goes first: the texture's storage takes its pages.
    image.working.reset();
    Texture* texture = TextureMakeTexture(image.width, image.height, false, image.rgba.get());
    if (!texture) return nullptr;
    TextureList().push_back(texture);
    texture->name = path;
    return texture;
}

namespace {

struct OpenedRecord {
    bool on = false;
    std::vector<Texture*> textures;
};

OpenedRecord& Opened() {
    static OpenedRecord record;
    return record;
}

void NoteOpened(Texture* texture) {
    if (texture && Opened().on) Opened().textures.push_back(texture);
}

}  // namespace

void StartRecordingOpenedTextures() {
    Opened().on = true;
    Opened().textures.clear();
}

void NoteTextureNeeded(Texture* texture) { NoteOpened(texture); }

void MakeRecordedTextures() {
    std::vector<Texture*> textures = std::move(Opened().textures);
    Opened() = OpenedRecord{};
    MakeTexturesNow(textures);
}

void MakeTexturesNow(const std::vector<Texture*>& textures) {
    std::vector<Gpu::Texture*> devices;
    devices.reserve(textures.size());
    // A record destroyed meanwhile has no device texture.
    for (Texture* t : textures)
        if (t && t->gpu) devices.push_back(t->gpu);
    // Each decoded on a worker, a lone one too: the main thread only waits for them.
    for (Gpu::Texture* gpu : devices) Gpu::StartMaking(gpu);
    Gpu::MakeTexturesNow(std::move(devices));
}

Texture* OpenTextureFile(const std::string& path) {
    // Without a device the texture cannot be made either way; the eager path says why.
    if (!Gpu::IsOpen()) return LoadTextureFile(path);
    DecodedImage image;
    std::string bytes;
    switch (Os::ReadRegularFile(path, kMaxImageFileBytes, bytes)) {
        case Os::ReadStatus::Missing:
            return CreateTextureFromDecoded(path, std::move(image));
        case Os::ReadStatus::NotRegular:
        case Os::ReadStatus::TooLarge:
            // The same refusal as loading it at once.
            return LoadTextureFile(path);
        case Os::ReadStatus::Ok:
            break;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::string why = ImageRefusal(data, bytes.size());
    if (!why.empty()) {
        LogFault("%s", TextureRefusal(path, why).c_str());
        return nullptr;
    }
    int width = 0, height = 0, channels = 0;
    stbi_info_from_memory(data, int(bytes.size()), &width, &height, &channels);
    // The file is read and decoded again when the texture is first used, on a worker thread.
    Gpu::PixelSource source = [path] {
        DecodedImage decoded = DecodeImageFile(path);
        Gpu::SourcePixels made;
        made.width = decoded.width;
        made.height = decoded.height;
        if (decoded.rgba) {
            made.rgba = std::shared_ptr<std::uint8_t>(decoded.rgba.release(), DecodedImage::FreePixels{});
            made.working = std::move(decoded.working);
        } else {
            made.failure =
                decoded.fileFound ? decoded.refusal : "Can't create texture (\"" + path + "\") file does not exist.\n";
        }
        return made;
    };
    Gpu::FailureReport report = [](const std::string& line) { LogFault("%s", line.c_str()); };
    Gpu::Texture* gpu = Gpu::CreateDeferredTexture(width, height, std::move(source), std::move(report));
    if (!gpu) {
        LogFault("Can't create texture (%dx%d)\n", width, height);
        return nullptr;
    }
    auto* texture = new Texture;
    texture->width = width;
    texture->height = height;
    texture->levelWidth = width;
    texture->levelHeight = height;
    texture->gpu = gpu;
    texture->name = path;
    TextureList().push_back(texture);
    NoteOpened(texture);
    return texture;
}

bool CheckDeclaredImageSize(const std::string& path, int width, int height, const std::string& declaredBy) {
    std::string bytes;
    if (Os::ReadRegularFile(path, kMaxImageFileBytes, bytes) != Os::ReadStatus::Ok) return true;
    int w = 0, h = 0, channels = 0;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    if (bytes.size() > std::size_t(INT32_MAX) || !stbi_info_from_memory(data, int(bytes.size()), &w, &h, &channels))
        return true;
    if (w <= width && h <= height) return true;
    LogFault("%s",
             TextureRefusal(path, std::to_string(w) + " x " + std::to_string(h) + " is larger than " + declaredBy +
                                      " declares (" + std::to_string(width) + " x " + std::to_string(height) + ")")
                 .c_str());
    return false;
}

Texture* LoadTextureFile(const std::string& path) { return CreateTextureFromDecoded(path, DecodeImageFile(path)); }

Texture* CreateTextureFromImage(const std::uint8_t* data, int length) {
    if (!data || length <= 0) return nullptr;
    // The size first: an image beyond what a texture may hold is never decoded.
    if (!ImageRefusal(data, std::size_t(length)).empty()) return nullptr;
    NoteDecode("an image in memory");
    DecodedImage image;
    DecodeInto(data, std::size_t(length), image);
    if (!image.rgba) return nullptr;
    image.working.reset();
    Texture* texture = TextureMakeTexture(image.width, image.height, false, image.rgba.get());
    if (texture) TextureList().push_back(texture);
    return texture;
}

void UploadTexturePixels(Texture* texture, int x, int y, int width, int height, const std::uint8_t* rgba,
                         int rowLength) {
    if (!texture || !texture->gpu || !rgba || width <= 0 || height <= 0) return;
    if (rowLength <= 0) rowLength = width;
    if (rowLength < width) return;
    Gpu::Texture* gpu = texture->gpu;
    // Clip the rectangle to the texture; the source keeps its own row length.
    const long long x0 = std::max<long long>(x, 0);
    const long long y0 = std::max<long long>(y, 0);
    const long long x1 = std::min<long long>((long long)x + width, gpu->width);
    const long long y1 = std::min<long long>((long long)y + height, gpu->height);
    if (x0 >= x1 || y0 >= y1) return;
    DrawPendingUses(texture);
    Gpu::MakeTexture(gpu);
    const std::size_t w = std::size_t(x1 - x0);
    // Into the full copy when the texture keeps one, else into a scratch rectangle (the
    // device's opaque mask and alpha plane follow it). The scratch is kept from one upload
    // to the next and only grows: a fresh one would be cleared and page-faulted in anew on
    // every upload (a whole mini-map repaint is 2.5 MB).
    const bool full = !gpu->pixels.empty();
    static std::vector<std::uint8_t> scratch;
    const std::size_t scratchBytes = w * std::size_t(y1 - y0) * 4;
    if (!full && scratch.size() < scratchBytes) scratch.resize(scratchBytes);
    for (long long ty = y0; ty < y1; ++ty) {
        const std::uint8_t* src = rgba + (std::size_t(ty - y) * std::size_t(rowLength) + std::size_t(x0 - x)) * 4;
        std::uint8_t* dst = full
                                ? gpu->pixels.data() + (std::size_t(ty) * std::size_t(gpu->width) + std::size_t(x0)) * 4
                                : scratch.data() + std::size_t(ty - y0) * w * 4;
        for (std::size_t i = 0; i < w; ++i, src += 4, dst += 4) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = src[3];
        }
    }
    if (full)
        Gpu::UploadTexture(gpu, int(x0), int(y0), int(w), int(y1 - y0));
    else
        Gpu::UploadTexturePixels(gpu, int(x0), int(y0), int(w), int(y1 - y0), scratch.data());
}

void LockTexture(Texture* texture, bool readOnly) {
    if (!texture) return;
    Gpu::Texture* gpu = texture->gpu;
    if (!gpu) {
        texture->lockBits = nullptr;
        texture->lockPitch = 0;
        return;
    }
    if (gpu->framebuffer) {
        // A render target's pixels live on the device; bring them into the CPU copy, with
        // what is batched for it drawn first.
        DrawPendingUses(texture);
        Gpu::DownloadTexture(gpu);
    } else if (gpu->pixels.empty()) {
        // Read back once: a read-only lock borrows the copy until the unlock; a writable
        // one keeps it for good (and it replaces the opaque mask and the alpha plane).
        Gpu::DownloadTexture(gpu);
        gpu->temporaryCopy = readOnly;
    }
    if (!readOnly && gpu->temporaryCopy) gpu->temporaryCopy = false;
    if (!readOnly && !gpu->pixels.empty()) {
        std::vector<std::uint8_t>().swap(gpu->alpha);
        std::vector<std::uint8_t>().swap(gpu->opaqueMask);
        gpu->opaque = false;
    }
    gpu->lockedReadOnly = readOnly;
    texture->lockBits = gpu->pixels.empty() ? nullptr : gpu->pixels.data();
    texture->lockPitch = gpu->pixels.empty() ? 0 : gpu->width * 4;
}

void UnlockTexture(Texture* texture) {
    if (!texture || !texture->gpu) return;
    Gpu::Texture* gpu = texture->gpu;
    if (!gpu->lockedReadOnly) {
        DrawPendingUses(texture);
        Gpu::UploadTexture(gpu, 0, 0, gpu->width, gpu->height);
    }
    gpu->lockedReadOnly = false;
    if (gpu->temporaryCopy) {
        std::vector<std::uint8_t>().swap(gpu->pixels);
        gpu->temporaryCopy = false;
    }
}

void PrefetchTexture(Texture* texture) {
    if (texture) Gpu::StartMaking(texture->gpu);
}

void MakeTextureAhead(Texture* texture) {
    if (texture) Gpu::MakeAhead(texture->gpu);
}

bool IsTextureMade(const Texture* texture) { return texture && texture->gpu && !Gpu::IsDeferred(texture->gpu); }

bool IsTextureBeingMade(const Texture* texture) { return texture && Gpu::IsBeingMade(texture->gpu); }

int StoreTexturesMadeAhead(double budgetMs) { return Gpu::StoreMadeAhead(budgetMs); }

void HoldTextureStoringWorker(bool hold) { Gpu::HoldStoringWorker(hold); }

int GetTextureAlpha(Texture* texture, int x, int y) {
    if (!texture || !texture->gpu) return 0;
    const Gpu::Texture* gpu = texture->gpu;
    if (x < 0 || y < 0 || x >= gpu->width || y >= gpu->height) return 0;
    Gpu::MakeTexture(texture->gpu);
    const std::size_t at = std::size_t(y) * std::size_t(gpu->width) + std::size_t(x);
    if (!gpu->framebuffer) {
        if (!gpu->pixels.empty()) return gpu->pixels[at * 4 + 3];
        if (gpu->opaque) return 255;
        // The alpha plane, read back from the device at the first ask.
        const std::uint8_t* plane = Gpu::AlphaPlane(texture->gpu);
        return plane ? plane[at] : 0;
    }
    // A render target: read back.
    LockTexture(texture, true);
    const int alpha = texture->lockBits ? texture->lockBits[at * 4 + 3] : 0;
    UnlockTexture(texture);
    return alpha;
}

void MakeAlphaPlane(Texture* texture) {
    if (!texture || !texture->gpu || texture->gpu->framebuffer) return;
    Gpu::MakeTexture(texture->gpu);
    if (texture->gpu->pixels.empty() && !texture->gpu->opaque) Gpu::AlphaPlane(texture->gpu);
}

bool ReadTextureAlphas(Texture* texture, int x, int y, int width, int height, std::vector<std::uint8_t>& alpha) {
    alpha.clear();
    if (!texture || !texture->gpu) return false;
    Gpu::Texture* gpu = texture->gpu;
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || width > gpu->width - x || height > gpu->height - y) return false;
    Gpu::MakeTexture(gpu);
    const std::size_t w = std::size_t(width);
    // Copies the rectangle out of an image `pitch` bytes a row, alpha `step` bytes apart.
    auto copy = [&](const std::uint8_t* image, std::size_t pitch, std::size_t step) {
        alpha.resize(w * std::size_t(height));
        for (int row = 0; row < height; ++row) {
            const std::uint8_t* from = image + std::size_t(y + row) * pitch + std::size_t(x) * step;
            for (std::size_t column = 0; column < w; ++column)
                alpha[std::size_t(row) * w + column] = from[column * step];
        }
    };
    const std::size_t count = std::size_t(gpu->width) * std::size_t(gpu->height);
    if (!gpu->framebuffer && gpu->pixels.empty()) {
        if (gpu->opaque) {
            alpha.assign(w * std::size_t(height), std::uint8_t(255));
        } else if (gpu->alpha.size() == count) {
            copy(gpu->alpha.data(), std::size_t(gpu->width), 1);
        } else {
            // Only the rectangle, through the device: a buffer of the picture's size cost a
            // frame its fresh pages (17 to 25 ms for a font page of 1.7 MB on the shared
            // machine).
            alpha.resize(w * std::size_t(height));
            if (!Gpu::ReadAlphaRect(gpu, x, y, width, height, alpha.data())) alpha.clear();
        }
        return !alpha.empty();
    }
    // The full copy, or a render target read back.
    LockTexture(texture, true);
    if (texture->lockBits)
        copy(texture->lockBits + 3, std::size_t(texture->lockPitch), 4);
    else
        alpha.clear();
    UnlockTexture(texture);
    return !alpha.empty();
}

std::uint64_t GetTextureVersion(const Texture* texture) { return texture && texture->gpu ? texture->gpu->version : 0; }

void DestroyTexture(Texture* texture) {
    if (texture) RemoveFromList(TextureList(), texture);
}

void DestroyRenderTarget(Texture* texture) {
    if (texture) RemoveFromList(RenderTargetList(), texture);
}

bool FindRenderTargetOpaque(Texture* target) {
    return target && target->renderTarget && target->gpu && Gpu::FindTargetOpaque(target->gpu);
}

int GetTextureListSize() { return int(TextureList().size()); }

// Called by the render device at shutdown.
void DestroyAllTextures() {
    while (!TextureList().empty()) DestroyTexture(TextureList().front());
    while (!RenderTargetList().empty()) DestroyRenderTarget(RenderTargetList().front());
}

}  // namespace Core
