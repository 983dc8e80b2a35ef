// The device's textures: storing pixels (narrow when they are white or grey), the opaque
// mask and the alpha plane kept for the partial redraw and the hit test, deferred textures
// whose pixels are made at their first use (side by side on worker threads), uploads,
// read-backs and release.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <glm/gtc/type_ptr.hpp>

#include "platform/gpu/DecodePool.h"
#include "platform/gpu/GpuState.h"
#include "platform/os/Clock.h"
#include "platform/os/Memory.h"
#include "platform/os/Termination.h"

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

bool MaskBit(const std::vector<std::uint8_t>& mask, std::size_t i) { return (mask[i >> 3] >> (i & 7)) & 1u; }

void SetMaskBit(std::vector<std::uint8_t>& mask, std::size_t i, bool on) {
    const auto bit = std::uint8_t(1u << (i & 7));
    mask[i >> 3] = std::uint8_t(on ? mask[i >> 3] | bit : mask[i >> 3] & ~bit);
}

PixelLayout ScanPixels(const std::uint8_t* pixels, std::size_t count) {
    PixelLayout layout;
    bool white = true, grey = true, opaque = true;
    for (std::size_t i = 0; i < count && (grey || opaque); ++i) {
        const std::uint8_t* p = pixels + i * 4;
        if (p[0] != p[1] || p[1] != p[2])
            grey = white = false;
        else if (p[0] != 255)
            white = false;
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
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, channels == 1 ? kWhite : channels == 2 ? kGrey : kWide);
}

// Gives the bound texture four channels of storage, filled with `pixels` (B, G, R, A, or R, G,
// B, A when `rgbaOrder` is set; left undefined when null). The driver stores B, G, R, A, as the
// software rasteriser's fixed-point path reads them, when the format is the unsized one and
// the first data comes in that order; pixels in the other order are then sent into that
// storage (the driver reorders them as fast as it copies).
void StoreFourChannels(int width, int height, const std::uint8_t* pixels, bool rgbaOrder) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, rgbaOrder ? nullptr : pixels);
    if (rgbaOrder && pixels) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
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
// white or grey pixels is stored narrow. `working` (the decoder's memory) is let go of right
// before the storage is asked for. False when GL refuses.
bool StoreTexture(Texture* texture, bool renderTarget, const std::uint8_t* pixels, bool rgbaOrder,
                  PixelLayout* scanned = nullptr, std::shared_ptr<void> working = nullptr) {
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
    working.reset();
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
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->id, 0);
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
    StoreTexture(texture, false, fits ? pixels.rgba.get() : nullptr, true, fits ? &made.layout : nullptr,
                 std::move(made.source.working));
}

// --- Pictures off the main thread ---
//
// A deferred texture asked for ahead of its first draw (StartMaking, MakeAhead), or made with
// others for a frame (MakeTextures), has one job record (PictureJob) in one queue from the ask
// until the texture holds its storage. The record moves through its stages:
//   Decoding   its source runs on a decode worker (DecodePool.h, a pool sized to the machine);
//   Decoded    its pixels and their layout wait for the main thread, which stores them itself
//              or hands them to the upload thread;
//   ToUpload   waiting for the upload thread;
//   Uploading  the upload thread (a GL context of its own, sharing the window context's
//              textures) gives the texture its storage and fences the upload;
//   Uploaded   the name and the fence wait for the main thread, which waits on the fence and
//              takes the name (the record then leaves the queue).
// Giving a texture its storage costs the main thread more than its pixels: the driver's fresh
// block is faulted in page by page (a 1920 by 1080 picture, 8 MB: about 50 ms on a machine
// whose page faults cost 25 us, with the copy of the pixels under 1 ms). So pictures made
// ahead, and large ones needed at once, are uploaded by the upload thread.

// A picture needed at once is uploaded by the upload thread (this thread waiting) from this
// size on: below it the hand-over costs about what it saves.
constexpr std::size_t kStoreOnWorkerBytes = std::size_t(1) << 20;
// How often a wait for a decode looks for a pending termination signal.
constexpr std::chrono::milliseconds kTerminationCheck{20};
// Set while WaitForDecodes is off.
std::atomic<bool> g_decodesAbandoned{false};

// Whether a wait for a decode ends now, the decode left running.
bool DecodesAbandoned() { return g_decodesAbandoned.load() || Os::TerminationPending(); }

struct PictureJob {
    enum class Stage { Decoding, Decoded, ToUpload, Uploading, Uploaded };
    Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    // The fields below are written under the queue's mutex (the pixels before the stage that
    // hands them over).
    Stage stage = Stage::Decoding;
    bool ahead = false;  // made ahead: StoreMadeAhead stores it once decoded
    MadePixels made;     // from Decoded on; once uploaded, only the layout
    GLuint id = 0;       // Uploaded: the texture's name, and the fence after its upload
    GLsync fence = nullptr;
    bool heapStorage = false;  // handed over during the start (see Texture::heapStorage)
};
using Job = std::shared_ptr<PictureJob>;

// Gives `id`'s texture the pixels in the layout worked out for them (on any thread whose
// context shares the window's); binds on that thread's own context.
void UploadMadePixels(GLuint id, int width, int height, MadePixels& made) {
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    made.source.working.reset();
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

// The queue of picture jobs, oldest first, and the upload thread that works on it. The main
// thread alone adds and removes jobs; the decode workers and the upload thread move a job's
// stage on under the mutex.
class PictureQueue {
public:
    std::mutex mutex;
    std::condition_variable moved;  // a job moved on, or the upload thread refused its context
    std::vector<Job> jobs;

    // The job of `t` (null when none).
    Job Find(const Texture* t) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const Job& job : jobs)
            if (job->texture == t) return job;
        return nullptr;
    }
    Job Add(Texture* t) {
        auto job = std::make_shared<PictureJob>();
        job->texture = t;
        job->width = t->width;
        job->height = t->height;
        std::lock_guard<std::mutex> lock(mutex);
        jobs.push_back(job);
        return job;
    }
    void Remove(const Job& job) {
        std::lock_guard<std::mutex> lock(mutex);
        jobs.erase(std::remove(jobs.begin(), jobs.end(), job), jobs.end());
    }
    PictureJob::Stage StageOf(const PictureJob& job) {
        std::lock_guard<std::mutex> lock(mutex);
        return job.stage;
    }
    // Waits while `job` stands at `stage` (or, for the upload stages, until the upload thread
    // refused its context); the wall time waited goes to the frame's work. A decode is not
    // waited for once decodes are abandoned (a picture of hundreds of megabytes would hold
    // the shutdown): false then, the job still decoding.
    bool WaitPast(const PictureJob& job, PictureJob::Stage stage) {
        const auto start = std::chrono::steady_clock::now();
        bool past = true;
        {
            std::unique_lock<std::mutex> lock(mutex);
            auto movedOn = [&] { return job.stage > stage || (job.stage >= PictureJob::Stage::ToUpload && refused_); };
            while (!movedOn()) {
                if (stage == PictureJob::Stage::Decoding && DecodesAbandoned()) {
                    past = false;
                    break;
                }
                // The signal wakes no one: the wait looks again now and then.
                moved.wait_for(lock, kTerminationCheck, movedOn);
            }
        }
        g_Work.waitMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return past;
    }

    // The upload thread, opened at the first picture handed to it unless held; false when
    // there is none (the driver gives no second context, or it cannot be made current).
    bool UploaderReady() {
        if (!triedUploader_ && !held && g_State.context) {
            triedUploader_ = true;
            OpenUploader();
        }
        std::lock_guard<std::mutex> lock(mutex);
        return context_ && !refused_;
    }
    bool UploaderOpen() const { return context_ != nullptr; }
    // Hands a decoded job to the upload thread.
    void Upload(PictureJob& job) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            job.stage = PictureJob::Stage::ToUpload;
        }
        uploads_.notify_all();
    }
    bool Refused() {
        std::lock_guard<std::mutex> lock(mutex);
        return refused_;
    }
    // Ends the upload thread (every job handed to it is finished first) and its context, on
    // the main thread before the window's context goes; the next picture opens another.
    void CloseUploader() {
        if (uploader_.joinable()) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                stopping_ = true;
            }
            uploads_.notify_all();
            uploader_.join();
        }
        if (context_) SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        window_ = nullptr;
        std::lock_guard<std::mutex> lock(mutex);
        stopping_ = refused_ = triedUploader_ = false;
    }

    // HoldStoringWorker's hold: while set, no upload thread opens.
    bool held = false;

private:
    // Made on the main thread with the window context current.
    void OpenUploader() {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        SDL_GLContext main = SDL_GL_GetCurrentContext();
        if (!window || !main) return;
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        SDL_GLContext context = SDL_GL_CreateContext(window);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        SDL_GL_MakeCurrent(window, main);
        if (!context) return;
        window_ = window;
        context_ = context;
        uploader_ = std::thread([this] { RunUploader(); });
    }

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

    void RunUploader() {
        if (!MakeCurrent()) {
            // It takes no job: those handed to it keep their pixels for the main thread.
            {
                std::lock_guard<std::mutex> lock(mutex);
                refused_ = true;
            }
            moved.notify_all();
            return;
        }
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                auto next = [&] {
                    for (const Job& j : jobs)
                        if (j->stage == PictureJob::Stage::ToUpload) return j;
                    return Job();
                };
                uploads_.wait(lock, [&] { return stopping_ || next(); });
                job = next();
                if (!job) break;
                job->stage = PictureJob::Stage::Uploading;
            }
            GLuint id = 0;
            glGenTextures(1, &id);
            UploadMadePixels(id, job->width, job->height, job->made);
            // The main thread draws with it once this context's commands are through: a fence
            // it waits on when it takes the texture (TakeUploaded), flushed to the driver here.
            GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            glFlush();
            {
                std::lock_guard<std::mutex> lock(mutex);
                // The pixels are on the device: only the layout is kept.
                job->made.source.rgba.reset();
                std::vector<std::uint8_t>().swap(job->made.layout.narrow);
                job->id = id;
                job->fence = fence;
                job->stage = PictureJob::Stage::Uploaded;
            }
            moved.notify_all();
        }
        SDL_GL_MakeCurrent(window_, nullptr);
    }

    std::condition_variable uploads_;  // a job to upload, or the upload thread to stop
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::thread uploader_;
    bool triedUploader_ = false;
    bool refused_ = false;  // the upload thread's context could not be made current
    bool stopping_ = false;
};

// Made at the first use and never destroyed: a destructor at exit would join an upload thread
// that may be blocked on a display that went away. The device's Close ends it
// (DropStartedTextures).
PictureQueue& Queue() {
    static PictureQueue* queue = new PictureQueue;
    return *queue;
}

// Starts a job for `t`, its source run on a decode worker.
Job StartJob(Texture* t) {
    Job job = Queue().Add(t);
    PostDecodeJob([job, source = t->source] {
        MadePixels made = MakePixels(source, job->width, job->height);
        PictureQueue& queue = Queue();
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            job->made = std::move(made);
            job->stage = PictureJob::Stage::Decoded;
        }
        queue.moved.notify_all();
    });
    return job;
}

// The main thread's half of a texture uploaded by the upload thread: the name and what the
// CPU side keeps of the pixels (as StoreTexture keeps them).
void TakeUploaded(PictureJob& job) {
    Texture* texture = job.texture;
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

// Finishes a job handed to the upload thread (waiting for it when `wait`; else only when it
// is uploaded) and takes it off the queue; false when it is not over yet. Where the upload
// thread has no context, the main thread stores the pixels itself.
bool FinishUpload(const Job& job, bool wait) {
    PictureQueue& queue = Queue();
    if (wait) queue.WaitPast(*job, PictureJob::Stage::Uploading);
    const PictureJob::Stage stage = queue.StageOf(*job);
    if (stage == PictureJob::Stage::Uploaded) {
        TakeUploaded(*job);
    } else if (stage == PictureJob::Stage::ToUpload && queue.Refused()) {
        StoreSourcePixels(job->texture, std::move(job->made));
    } else {
        return false;
    }
    queue.Remove(job);
    return true;
}

// Stores a decoded job's pixels: handed to the upload thread when they fit their texture, are
// `minimumBytes` or more and there is an upload thread; else stored by this thread, the job
// taken off the queue.
void StoreDecoded(const Job& job, std::size_t minimumBytes) {
    Texture* t = job->texture;
    const MadePixels& made = job->made;
    const bool fits = made.source.rgba && made.source.width == t->width && made.source.height == t->height;
    const std::size_t bytes = std::size_t(t->width) * std::size_t(t->height) * std::size_t(made.layout.channels);
    PictureQueue& queue = Queue();
    if (fits && bytes >= minimumBytes && queue.UploaderReady()) {
        job->heapStorage = Os::LargeBlocksInHeap();
        ++g_Work.stored;
        g_Work.storedBytes += double(bytes);
        queue.Upload(*job);
        return;
    }
    queue.Remove(job);
    StoreSourcePixels(t, std::move(job->made));
}

// The jobs among `textures`' (null for those without), in their order.
std::vector<Job> JobsOf(const std::vector<Texture*>& textures) {
    std::vector<Job> found;
    found.reserve(textures.size());
    for (Texture* t : textures) found.push_back(Queue().Find(t));
    return found;
}

bool Uploads(PictureJob::Stage stage) { return stage >= PictureJob::Stage::ToUpload; }

// Takes every texture the upload thread has finished.
void TakeFinishedUploads() {
    std::vector<Job> jobs;
    {
        std::lock_guard<std::mutex> lock(Queue().mutex);
        jobs = Queue().jobs;
    }
    for (const Job& job : jobs)
        if (Uploads(Queue().StageOf(*job))) FinishUpload(job, false);
}

void DropStartedTextures() {
    PictureQueue& queue = Queue();
    std::vector<Job> uploading;
    {
        // Pixels being made are dropped; the sources handed to the decode workers finish
        // (below) before anything they read goes.
        std::lock_guard<std::mutex> lock(queue.mutex);
        for (const Job& job : queue.jobs)
            if (Uploads(job->stage)) uploading.push_back(job);
        queue.jobs = uploading;
    }
    StopDecodeWorkers();
    for (const Job& job : uploading) FinishUpload(job, true);
    // The upload thread's context goes before the window's.
    queue.CloseUploader();
}

// Makes the deferred textures among `textures` (each once), their sources side by side.
void MakeTextures(std::vector<Texture*> textures) {
    std::sort(textures.begin(), textures.end());
    textures.erase(std::unique(textures.begin(), textures.end()), textures.end());
    // Those being uploaded are waited for.
    for (const Job& job : JobsOf(textures))
        if (job && Uploads(Queue().StageOf(*job))) FinishUpload(job, true);
    textures.erase(std::remove_if(textures.begin(), textures.end(), [](Texture* t) { return !t || !t->source; }),
                   textures.end());
    std::vector<Job> jobs = JobsOf(textures);
    if (textures.size() == 1 && !jobs[0]) {
        // One picture, not started: decoded here, with no hand-over.
        Texture* t = textures[0];
        Job job = Queue().Add(t);
        {
            WorkTimer timer(g_Work.decodeMs);
            MadePixels made = MakePixels(t->source, t->width, t->height);
            std::lock_guard<std::mutex> lock(Queue().mutex);
            job->made = std::move(made);
            job->stage = PictureJob::Stage::Decoded;
        }
        if (t->width * t->height > g_Work.decodedWidth * g_Work.decodedHeight) {
            g_Work.decodedWidth = t->width;
            g_Work.decodedHeight = t->height;
        }
        StoreDecoded(job, kStoreOnWorkerBytes);
        if (Uploads(Queue().StageOf(*job))) FinishUpload(job, true);
        return;
    }
    for (std::size_t i = 0; i < textures.size(); ++i)
        if (!jobs[i]) jobs[i] = StartJob(textures[i]);
    // Pixels already made (started ahead) are stored while the workers finish the others.
    std::vector<bool> stored(jobs.size(), false);
    for (bool waiting : {false, true}) {
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (stored[i]) continue;
            if (Queue().StageOf(*jobs[i]) == PictureJob::Stage::Decoding) {
                // Left to decode (drawn without it meanwhile) when the game is ending.
                if (!waiting || !Queue().WaitPast(*jobs[i], PictureJob::Stage::Decoding)) continue;
            }
            StoreDecoded(jobs[i], kStoreOnWorkerBytes);
            stored[i] = true;
        }
    }
    // Large ones went to the upload thread: this thread waits for it, without work of its own.
    for (const Job& job : jobs)
        if (Uploads(Queue().StageOf(*job))) FinishUpload(job, true);
}

Texture* CreateTexture(int width, int height, bool renderTarget, const std::uint8_t* pixels, bool rgbaOrder) {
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
    if (!Queue().Find(texture)) StartJob(texture);
}

void MakeAhead(Texture* texture) {
    if (!g_State.context || !texture || !texture->source) return;
    Job job = Queue().Find(texture);
    if (!job) job = StartJob(texture);
    std::lock_guard<std::mutex> lock(Queue().mutex);
    job->ahead = true;
}

int StoreMadeAhead(double budgetMs) {
    TakeFinishedUploads();
    PictureQueue& queue = Queue();
    std::vector<Job> jobs;
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        jobs = queue.jobs;
    }
    const double start = ThreadCpuMs();
    for (const Job& job : jobs) {
        if (!job->ahead || queue.StageOf(*job) != PictureJob::Stage::Decoded) continue;
        if (ThreadCpuMs() - start >= budgetMs) break;
        StoreDecoded(job, 0);
    }
    // Those made ahead not yet stored, and those the upload thread has.
    std::lock_guard<std::mutex> lock(queue.mutex);
    return int(std::count_if(queue.jobs.begin(), queue.jobs.end(),
                             [](const Job& job) { return job->ahead || Uploads(job->stage); }));
}

void HoldStoringWorker(bool hold) { Queue().held = hold; }

void WaitForDecodes(bool wait) { g_decodesAbandoned = !wait; }

bool StoringWorkerHeld() { return Queue().held; }

bool StoringWorkerOpen() { return Queue().UploaderOpen(); }

bool IsDeferred(const Texture* texture) { return texture && texture->source; }

bool IsStarted(const Texture* texture) {
    const Job job = texture ? Queue().Find(texture) : nullptr;
    return job && !Uploads(Queue().StageOf(*job));
}

bool IsBeingMade(const Texture* texture) { return texture && Queue().Find(texture); }

void ReleaseTexture(Texture* texture) {
    if (!texture) return;
    // Pixels being made are waited for and dropped; an upload under way is finished first.
    if (const Job job = Queue().Find(texture)) {
        if (Queue().StageOf(*job) == PictureJob::Stage::Decoding) Queue().WaitPast(*job, PictureJob::Stage::Decoding);
        if (!Uploads(Queue().StageOf(*job)) || !FinishUpload(job, true)) Queue().Remove(job);
    }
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
void FollowAlphas(Texture* texture, int x, int y, int width, int height, const std::uint8_t* bgra, int rowLength) {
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

void SendPixels(Texture* texture, int x, int y, int width, int height, const std::uint8_t* bgra, int rowLength) {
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
               texture->pixels.data() + (std::size_t(y) * texture->width + std::size_t(x)) * 4, texture->width);
}

void UploadTexturePixels(Texture* texture, int x, int y, int width, int height, const std::uint8_t* bgra) {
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
    if (!texture->id || texture->opaque || (!texture->pixels.empty() && !texture->temporaryCopy)) return nullptr;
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
        glReadPixels(0, 0, texture->width, texture->height, GL_BGRA, GL_UNSIGNED_BYTE, texture->pixels.data());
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
