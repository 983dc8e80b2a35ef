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
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <glm/gtc/type_ptr.hpp>

#include "platform/gpu/DecodePool.h"
#include "platform/gpu/GpuState.h"
#include "platform/os/Clock.h"
#include "platform/os/Memory.h"

namespace Gpu {

namespace {

// The main thread's texture work since TakeTextureWork last emptied it.
TextureWork g_Work;

using Os::ThreadCpuMs;

// Adds the calling thread's processor time from here to the end of the scope to `into`.
class WorkTimer {
public:
    explicit WorkTimer(double& into) : into_(into), start_(ThreadCpuMs()) {}
    ~WorkTimer() { into_ += ThreadCpuMs() - start_; }
    WorkTimer(const WorkTimer&) = delete;
    WorkTimer& operator=(const WorkTimer&) = delete;

private:
    double& into_;
    double start_;
};

}  // namespace

TextureWork TakeTextureWork() {
    TextureWork work = g_Work;
    work.trimMs = g_State.trimMs;
    g_Work = TextureWork{};
    g_State.trimMs = 0.0;
    return work;
}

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

// Gives the bound texture four channels of storage, filled with `pixels` (B, G, R, A, or R, G,
// B, A when `rgbaOrder` is set; left undefined when null). The driver stores B, G, R, A, as the
// software rasteriser's fixed-point path reads them, when the format is the unsized one and
// the first data comes in that order; pixels in the other order are then sent into that
// storage (the driver reorders them as fast as it copies).
void StoreFourChannels(int width, int height, const std::uint8_t* pixels, bool rgbaOrder) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, rgbaOrder ? nullptr : pixels);
    if (rgbaOrder && pixels)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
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
    WorkTimer timer(g_Work.readBackMs);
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
    StoreFourChannels(texture->width, texture->height, bgra.data(), false);
    SetSwizzle(4);
    RestoreBinding();
    texture->channels = 4;
    texture->heapStorage = Os::LargeBlocksInHeap();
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
    texture->heapStorage = Os::LargeBlocksInHeap();
    WorkTimer timer(g_Work.storeMs);
    ++g_Work.stored;
    g_Work.storedBytes += double(count) * double(layout.channels);
    glGenTextures(1, &texture->id);
    BindForTransfer(texture->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (texture->channels == 4) {
        StoreFourChannels(width, height, pixels, rgbaOrder);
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

// --- Storing on a worker ---
//
// Giving a texture its storage costs the main thread more than its pixels: the driver's fresh
// block is faulted in page by page (a 1920 by 1080 picture, 8 MB: about 50 ms on a machine
// whose page faults cost 25 us, with the copy of the pixels under 1 ms). Textures made ahead
// are stored instead by one worker thread with a context of its own that shares the window
// context's textures; the main thread takes the finished texture's name in a later frame.

// A picture needed at once is stored on the worker (this thread waiting) from this size on:
// below it the hand-over costs about what the storing saves.
constexpr std::size_t kStoreOnWorkerBytes = std::size_t(1) << 20;

// One texture stored on the worker: its pixels in, its GL name out.
struct StoreJob {
    int width = 0;
    int height = 0;
    MadePixels made;
    GLuint id = 0;
    bool heapStorage = false;  // handed over during the start (see Texture::heapStorage)
    bool done = false;  // under the storer's mutex
    GLsync fence = nullptr;  // set with done: signalled once the upload's commands are through
};

// Gives `id`'s texture the pixels in the layout worked out for them (on any thread whose
// context shares the window's); binds on that thread's own context.
void UploadMadePixels(GLuint id, int width, int height, const MadePixels& made) {
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    const PixelLayout& layout = made.layout;
    if (layout.channels == 4) {
        StoreFourChannels(width, height, made.source.rgba.get(), true);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, layout.channels == 1 ? GL_R8 : GL_RG8, width, height, 0,
                     NarrowFormat(layout.channels), GL_UNSIGNED_BYTE, layout.narrow.data());
        SetSwizzle(layout.channels);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

class Storer {
public:
    // Made on the main thread with the window context current; null when the driver gives
    // no second context (textures are then stored on the main thread, as they are once the
    // worker has found that it cannot make its context current: Refused).
    static std::unique_ptr<Storer> Open() {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        SDL_GLContext main = SDL_GL_GetCurrentContext();
        if (!window || !main) return nullptr;
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        SDL_GLContext context = SDL_GL_CreateContext(window);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        SDL_GL_MakeCurrent(window, main);
        if (!context) return nullptr;
        return std::unique_ptr<Storer>(new Storer(window, context));
    }

    ~Storer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
        SDL_GL_DeleteContext(context_);
    }

    void Push(const std::shared_ptr<StoreJob>& job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(job);
        }
        wake_.notify_all();
    }

    // Whether the job is over: stored, or left as it was because the worker has no context.
    bool Done(const StoreJob& job) {
        std::lock_guard<std::mutex> lock(mutex_);
        return job.done || refused_;
    }

    void Wait(const StoreJob& job) {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this, &job] { return job.done || refused_; });
    }

    // True once the worker found that it cannot make its context current; it then takes no
    // job, and those given to it keep their pixels for the main thread.
    bool Refused() {
        std::lock_guard<std::mutex> lock(mutex_);
        return refused_;
    }

private:
    Storer(SDL_Window* window, SDL_GLContext context)
        : window_(window), context_(context), thread_([this] { Run(); }) {}

    // Makes the context current on this thread, on the window. GLX lets two threads' contexts
    // hold one window; EGL (SDL's offscreen driver) refuses a window surface that the main
    // thread's context holds, and SDL gives no context current without a surface there. A
    // context counts as current only when it answers.
    bool MakeCurrent() {
        if (SDL_GL_MakeCurrent(window_, context_) != 0) return false;
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        return size > 0;
    }

    void Run() {
        if (!MakeCurrent()) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                refused_ = true;
            }
            finished_.notify_all();
            return;
        }
        for (;;) {
            std::shared_ptr<StoreJob> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (queue_.empty()) break;
                job = queue_.front();
                queue_.pop_front();
            }
            GLuint id = 0;
            glGenTextures(1, &id);
            UploadMadePixels(id, job->width, job->height, job->made);
            // The main thread draws with it once this context's commands are through: a fence
            // it waits on when it takes the texture (TakeStored), flushed to the driver here.
            GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            glFlush();
            // The pixels are on the device: only the layout is kept.
            job->made.source.rgba.reset();
            std::vector<std::uint8_t>().swap(job->made.layout.narrow);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                job->id = id;
                job->fence = fence;
                job->done = true;
            }
            finished_.notify_all();
        }
        SDL_GL_MakeCurrent(window_, nullptr);
    }

    SDL_Window* window_;
    SDL_GLContext context_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<StoreJob>> queue_;
    bool stop_ = false;
    bool refused_ = false;  // the worker's context could not be made current
    std::thread thread_;
};

// The storer of the open context, opened at the first texture made ahead.
struct StorerSlot {
    bool tried = false;
    std::unique_ptr<Storer> storer;
};

StorerSlot& TheStorerSlot() {
    // Never destroyed at exit: a destructor there would join a worker that may be blocked on
    // a display that went away. The device's shutdown (DropStartedTextures) ends the worker.
    static StorerSlot* slot = new StorerSlot;
    return *slot;
}

// HoldStoringWorker's hold.
bool g_StorerHeld = false;

// The storer, opened when `open` asks, it was not tried yet and it is not held; null when
// there is none.
Storer* TheStorer(bool open) {
    StorerSlot& slot = TheStorerSlot();
    if (open && !slot.tried && !g_StorerHeld && g_State.context) {
        slot.tried = true;
        slot.storer = Storer::Open();
    }
    return slot.storer.get();
}

// Textures whose storage the worker is making, with their jobs.
std::vector<std::pair<const Texture*, std::shared_ptr<StoreJob>>>& Storing() {
    static std::vector<std::pair<const Texture*, std::shared_ptr<StoreJob>>> storing;
    return storing;
}

// The main thread's half of a texture stored on the worker: the name and what the CPU side
// keeps of the pixels (as StoreTexture keeps them).
void TakeStored(Texture* texture, StoreJob& job) {
    if (job.fence) {
        glClientWaitSync(job.fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
        glDeleteSync(job.fence);
        job.fence = nullptr;
    }
    texture->source = nullptr;
    texture->report = nullptr;
    texture->id = job.id;
    texture->heapStorage = job.heapStorage || Os::LargeBlocksInHeap();
    texture->channels = job.made.layout.channels;
    texture->opaque = job.made.layout.opaque;
    texture->opaqueMask = std::move(job.made.layout.opaqueMask);
    std::vector<std::uint8_t>().swap(texture->alpha);
    texture->version = NextVersion();
}

// Finishes the textures among `textures` that the worker is storing (waiting for it when
// `wait`, else only those done) and takes them off the list.
void FinishStored(const std::vector<Texture*>& textures, bool wait) {
    auto& storing = Storing();
    for (std::size_t i = 0; i < storing.size();) {
        auto* t = const_cast<Texture*>(storing[i].first);
        StoreJob& job = *storing[i].second;
        const bool wanted = std::find(textures.begin(), textures.end(), t) != textures.end();
        Storer* storer = TheStorer(false);
        if (!wanted || !storer) {
            ++i;
            continue;
        }
        if (wait) {
            const auto start = std::chrono::steady_clock::now();
            storer->Wait(job);
            g_Work.waitMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        } else if (!storer->Done(job)) {
            ++i;
            continue;
        }
        if (job.done) {
            TakeStored(t, job);
            storing.erase(storing.begin() + std::ptrdiff_t(i));
            continue;
        }
        // The worker has no context: the main thread stores the pixels it was given.
        MadePixels made = std::move(job.made);
        storing.erase(storing.begin() + std::ptrdiff_t(i));
        StoreSourcePixels(t, std::move(made));
    }
}

// Takes every texture the worker has finished.
void TakeFinishedStores() {
    std::vector<Texture*> all;
    for (const auto& entry : Storing()) all.push_back(const_cast<Texture*>(entry.first));
    FinishStored(all, false);
}

// Hands pixels that fit their texture to the storer (opened at the first) and lists the
// texture as being stored; false, with nothing done, when they do not fit, the texture is
// smaller than `minimumBytes`, or there is no storer with a context.
bool StoreOnWorker(Texture* t, MadePixels& made, std::size_t minimumBytes) {
    const bool fits = made.source.rgba && made.source.width == t->width && made.source.height == t->height;
    const std::size_t bytes = std::size_t(t->width) * std::size_t(t->height) * std::size_t(made.layout.channels);
    if (!fits || bytes < minimumBytes) return false;
    Storer* storer = TheStorer(true);
    if (!storer || storer->Refused()) return false;
    auto job = std::make_shared<StoreJob>();
    job->width = t->width;
    job->height = t->height;
    job->made = std::move(made);
    job->heapStorage = Os::LargeBlocksInHeap();
    ++g_Work.stored;
    g_Work.storedBytes += double(bytes);
    Storing().emplace_back(t, job);
    storer->Push(job);
    return true;
}

// A deferred texture's pixels made on a decode worker (DecodePool.h): however many are asked
// at once, the pool's few threads make them one after another.
std::future<MadePixels> StartMakingPixels(const Texture* t) {
    return RunOnDecodeWorker<MadePixels>(
        [source = t->source, width = t->width, height = t->height] { return MakePixels(source, width, height); });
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

// Textures made ahead for a screen about to open (MakeAhead): their pixels come from workers
// (the started list) and StoreMadeAhead stores them a few a frame before their first draw.
std::vector<const Texture*>& Ahead() {
    static std::vector<const Texture*> ahead;
    return ahead;
}

void DropStartedTextures() {
    Started().clear();
    Ahead().clear();
    // The sources handed to the decode workers finish before anything they read goes.
    StopDecodeWorkers();
    std::vector<Texture*> all;
    for (const auto& entry : Storing()) all.push_back(const_cast<Texture*>(entry.first));
    FinishStored(all, true);
    // The worker's context goes before the window's.
    TheStorerSlot() = StorerSlot{};
}

// Makes the deferred textures among `textures` (each once), their sources side by side.
void MakeTextures(std::vector<Texture*> textures) {
    std::sort(textures.begin(), textures.end());
    textures.erase(std::unique(textures.begin(), textures.end()), textures.end());
    // Those the worker is storing are waited for.
    if (!Storing().empty()) FinishStored(textures, true);
    textures.erase(std::remove_if(textures.begin(), textures.end(),
                                  [](Texture* t) { return !t || !t->source; }),
                   textures.end());
    std::vector<std::future<MadePixels>> made;
    made.reserve(textures.size());
    for (Texture* t : textures) made.push_back(TakeStarted(t));
    if (textures.size() == 1 && !made[0].valid()) {
        Texture* t = textures[0];
        MadePixels pixels;
        {
            WorkTimer timer(g_Work.decodeMs);
            pixels = MakePixels(t->source, t->width, t->height);
        }
        if (t->width * t->height > g_Work.decodedWidth * g_Work.decodedHeight) {
            g_Work.decodedWidth = t->width;
            g_Work.decodedHeight = t->height;
        }
        if (!StoreOnWorker(t, pixels, kStoreOnWorkerBytes)) StoreSourcePixels(t, std::move(pixels));
        if (!Storing().empty()) FinishStored({t}, true);
        return;
    }
    for (std::size_t i = 0; i < textures.size(); ++i) {
        Texture* t = textures[i];
        if (!made[i].valid()) made[i] = StartMakingPixels(t);
    }
    // Pixels already made (started ahead) are stored while the workers finish the others.
    for (bool waiting : {false, true}) {
        for (std::size_t i = 0; i < textures.size(); ++i) {
            if (!made[i].valid()) continue;
            if (!waiting && made[i].wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
            MadePixels pixels;
            {
                const auto start = std::chrono::steady_clock::now();
                pixels = made[i].get();
                g_Work.waitMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            }
            if (!StoreOnWorker(textures[i], pixels, kStoreOnWorkerBytes)) StoreSourcePixels(textures[i], std::move(pixels));
        }
    }
    // Large ones went to the storer: this thread waits for it, without work of its own.
    if (!Storing().empty()) FinishStored(textures, true);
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

void MakeTexturesNow(std::vector<Texture*> textures) {
    if (g_State.context) MakeTextures(std::move(textures));
}

void MakeTexture(Texture* texture) {
    if (g_State.context && texture && texture->source) MakeTextures({texture});
}

void StartMaking(Texture* texture) {
    if (!g_State.context || !texture || !texture->source) return;
    if (FindStarted(texture) != Started().end()) return;
    Started().emplace_back(texture, StartMakingPixels(texture));
}

void MakeAhead(Texture* texture) {
    if (!g_State.context || !texture || !texture->source) return;
    StartMaking(texture);
    if (std::find(Ahead().begin(), Ahead().end(), texture) == Ahead().end()) Ahead().push_back(texture);
}

int StoreMadeAhead(double budgetMs) {
    TakeFinishedStores();
    auto& ahead = Ahead();
    const double start = ThreadCpuMs();
    for (std::size_t i = 0; i < ahead.size();) {
        auto* t = const_cast<Texture*>(ahead[i]);
        const auto started = FindStarted(t);
        // Made meanwhile (drawn, or made on purpose): nothing left to do for it.
        if (!t->source || started == Started().end()) {
            ahead.erase(ahead.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (started->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++i;
            continue;
        }
        if (ThreadCpuMs() - start >= budgetMs) break;
        MadePixels made = started->second.get();
        Started().erase(started);
        ahead.erase(ahead.begin() + std::ptrdiff_t(i));
        if (!StoreOnWorker(t, made, 0)) StoreSourcePixels(t, std::move(made));
    }
    return int(ahead.size() + Storing().size());
}

void HoldStoringWorker(bool hold) { g_StorerHeld = hold; }

bool StoringWorkerHeld() { return g_StorerHeld; }

bool StoringWorkerOpen() { return TheStorer(false) != nullptr; }

bool IsDeferred(const Texture* texture) { return texture && texture->source; }

bool IsStarted(const Texture* texture) { return texture && FindStarted(texture) != Started().end(); }

bool IsBeingMade(const Texture* texture) {
    if (IsStarted(texture)) return true;
    const auto& storing = Storing();
    return texture && std::any_of(storing.begin(), storing.end(), [&](const auto& entry) { return entry.first == texture; });
}

void ReleaseTexture(Texture* texture) {
    if (!texture) return;
    // Pixels started ahead are waited for and dropped; a storage under way is finished first.
    if (std::future<MadePixels> started = TakeStarted(texture); started.valid()) started.wait();
    if (!Storing().empty()) FinishStored({texture}, true);
    Ahead().erase(std::remove(Ahead().begin(), Ahead().end(), texture), Ahead().end());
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
            {
                WorkTimer timer(g_Work.releaseMs);
                glDeleteTextures(1, &texture->id);
            }
            const std::size_t bytes = std::size_t(texture->width) * std::size_t(texture->height) *
                                      std::size_t(std::max(texture->channels, 1));
            if (bytes >= (std::size_t(1) << 20) && texture->heapStorage) g_State.releaseFreed = true;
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
    // Only the channel that holds alpha is read, the last of those the device stores, one
    // byte a texel (rows packed): reading all four into a buffer of their own cost 4 bytes of
    // fresh memory a texel, faulted in page by page, for each plane made.
    WorkTimer timer(g_Work.readBackMs);
    const GLenum channel = texture->channels == 1 ? GL_RED : texture->channels == 2 ? GL_GREEN : GL_ALPHA;
    BindForTransfer(texture->id);
    glGetTexImage(GL_TEXTURE_2D, 0, channel, GL_UNSIGNED_BYTE, alpha);
    RestoreBinding();
    return true;
}

bool ReadAlphaRect(Texture* texture, int x, int y, int width, int height, std::uint8_t* alpha) {
    if (!g_State.context || !texture || texture->framebuffer) return false;
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || width > texture->width - x || height > texture->height - y)
        return false;
    MakeTexture(texture);
    if (!texture->id) return false;
    WorkTimer timer(g_Work.readBackMs);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->id, 0);
    const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        // The channel that holds alpha, as the device stores it (before the swizzle).
        const GLenum channel = texture->channels == 1 ? GL_RED : texture->channels == 2 ? GL_GREEN : GL_ALPHA;
        glReadPixels(x, y, width, height, channel, GL_UNSIGNED_BYTE, alpha);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    g_State.applied.framebuffer = ~0u;
    return complete;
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

bool FindTargetOpaque(Texture* target) {
    State& s = g_State;
    if (!s.context || !target || !target->framebuffer || g_DriverDrawsSkipped) return false;
    if (KeptTarget* kept = FindKept(target)) FinishTargetFrame(*kept);
    // A band of rows at a time: the alphas are looked at, nothing is kept.
    constexpr int kBandRows = 64;
    const int w = target->width, h = target->height;
    std::vector<std::uint8_t> band(std::size_t(w) * kBandRows * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target->framebuffer);
    bool opaque = w > 0 && h > 0;
    for (int y = 0; opaque && y < h; y += kBandRows) {
        const int rows = std::min(kBandRows, h - y);
        glReadPixels(0, y, w, rows, GL_BGRA, GL_UNSIGNED_BYTE, band.data());
        const std::size_t count = std::size_t(w) * std::size_t(rows);
        for (std::size_t i = 0; i < count; ++i) {
            if (band[i * 4 + 3] != 255) {
                opaque = false;
                break;
            }
        }
    }
    s.applied.framebuffer = ~0u;
    target->opaque = opaque;
    return opaque;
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
