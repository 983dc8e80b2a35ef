// Deferred textures' pixels are made by a bounded pool of decode workers: hundreds of
// pictures asked at once (started ahead and made for a frame) start no more threads than the
// pool's size (at most four), and every one is made. Stopping the pool drops the jobs not
// started and waits only briefly for those running; a frame drawn while a termination signal
// is pending, and the device's shutdown, do not wait for a picture being decoded.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "GpuFixture.h"
#include "platform/gpu/DecodePool.h"
#include "platform/gpu/Gpu.h"
#include "platform/os/Termination.h"

namespace {

TEST(DecodePool, HundredsOfPicturesAskedAtOnceStartAtMostThePoolsThreads) {
    ASSERT_TRUE(OpenTestDevice(64, 64));
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::vector<Gpu::Texture*> textures;
    for (int i = 0; i < 300; ++i) {
        textures.push_back(Gpu::CreateDeferredTexture(
            4, 4,
            [&mutex, &threads, i] {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    threads.insert(std::this_thread::get_id());
                }
                // Long enough that the pictures asked at once overlap.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                Gpu::SourcePixels made;
                made.rgba =
                    std::shared_ptr<std::uint8_t>(new std::uint8_t[4 * 4 * 4], std::default_delete<std::uint8_t[]>());
                for (int k = 0; k < 4 * 4 * 4; ++k) made.rgba.get()[k] = std::uint8_t(i + k);
                made.width = 4;
                made.height = 4;
                return made;
            },
            nullptr));
        ASSERT_NE(textures.back(), nullptr);
    }
    const unsigned started = Gpu::DecodeThreadsStarted();
    // Half started ahead of a screen, then all of them made for its first frame.
    for (std::size_t i = 0; i < textures.size(); i += 2) Gpu::StartMaking(textures[i]);
    Gpu::MakeTexturesNow(textures);
    for (Gpu::Texture* t : textures) EXPECT_FALSE(Gpu::IsDeferred(t));
    EXPECT_LE(threads.size(), std::size_t(Gpu::DecodeWorkers()));
    EXPECT_LE(Gpu::DecodeThreadsStarted() - started, Gpu::DecodeWorkers());
    // Sized to the machine: its hardware threads less the main thread's, at most four.
    EXPECT_LE(Gpu::DecodeWorkers(), std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_LE(threads.size(), 4u) << "threads that decoded";
    for (Gpu::Texture* t : textures) Gpu::ReleaseTexture(t);
    Core::ShutdownRenderDevice();
}

// A job that runs until released (at most `limit`), as a picture of hundreds of megabytes
// decodes for tens of seconds.
class Gate {
public:
    void Hold(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++holding_;
        changed_.notify_all();
        changed_.wait_for(lock, limit, [this] { return open_; });
        --holding_;
        changed_.notify_all();
    }
    void WaitHolding(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return holding_ >= count; });
    }
    // Lets every job go and waits until they have.
    void Open() {
        std::unique_lock<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return holding_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int holding_ = 0;
    bool open_ = false;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(DecodePool, StoppingDropsTheJobsNotStartedAndWaitsOnlyBrieflyForThoseRunning) {
    // Shared with the jobs: a worker let go may still be leaving the gate when the test ends.
    auto gate = std::make_shared<Gate>();
    const int workers = int(Gpu::DecodeWorkers());
    for (int i = 0; i < workers; ++i) Gpu::PostDecodeJob([gate] { gate->Hold(std::chrono::seconds(5)); });
    gate->WaitHolding(workers);
    auto queuedRan = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < 20; ++i) Gpu::PostDecodeJob([queuedRan] { ++*queuedRan; });

    const auto start = std::chrono::steady_clock::now();
    Gpu::StopDecodeWorkers(std::chrono::milliseconds(200));
    EXPECT_LT(SecondsSince(start), 1.0) << "the stop waited for the running jobs";
    gate->Open();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(queuedRan->load(), 0) << "jobs not started were run";

    // A job after the stop starts the pool again.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    Gpu::PostDecodeJob([ran] { *ran = true; });
    for (int i = 0; i < 500 && !*ran; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(ran->load());
    Gpu::StopDecodeWorkers(std::chrono::seconds(5));
}

TEST(DecodePool, APendingTerminationAndTheShutdownDoNotWaitForAPictureBeingDecoded) {
    ASSERT_TRUE(OpenTestDevice(64, 64));
    auto gate = std::make_shared<Gate>();
    Gpu::Texture* slow = Gpu::CreateDeferredTexture(
        4, 4,
        [gate] {
            gate->Hold(std::chrono::seconds(5));
            Gpu::SourcePixels made;
            made.rgba =
                std::shared_ptr<std::uint8_t>(new std::uint8_t[4 * 4 * 4](), std::default_delete<std::uint8_t[]>());
            made.width = 4;
            made.height = 4;
            return made;
        },
        nullptr);
    ASSERT_NE(slow, nullptr);
    Gpu::StartMaking(slow);
    gate->WaitHolding(1);

    Os::CatchTerminationSignals();
    std::raise(SIGTERM);
    auto start = std::chrono::steady_clock::now();
    Gpu::MakeTexturesNow({slow});
    EXPECT_LT(SecondsSince(start), 1.0) << "the frame waited for the picture with a termination pending";
    EXPECT_TRUE(Gpu::IsDeferred(slow)) << "drawn without it, it is still to be made";
    EXPECT_TRUE(Os::TakeTerminationRequest());
    std::signal(SIGTERM, SIG_DFL);

    // The loop has taken the signal: the shutdown releases the texture (as it releases every
    // texture once it stops waiting for decodes) and closes the device while the picture is
    // still being decoded.
    start = std::chrono::steady_clock::now();
    Gpu::WaitForDecodes(false);
    Gpu::ReleaseTexture(slow);
    Core::ShutdownRenderDevice();
    EXPECT_LT(SecondsSince(start), 2.0) << "the shutdown waited for the picture";
    gate->Open();
}

}  // namespace
