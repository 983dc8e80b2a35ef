// Deferred textures' pixels are made by a bounded pool of decode workers: hundreds of
// pictures asked at once (started ahead and made for a frame) start no more threads than the
// pool's size (at most four), and every one is made.
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "GpuFixture.h"
#include "platform/gpu/DecodePool.h"
#include "platform/gpu/Gpu.h"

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

}  // namespace
