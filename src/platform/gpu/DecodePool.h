#pragma once
// Gpu::DecodePool: the worker threads that make deferred textures' pixels (decode a picture
// file, scan its alpha) off the main thread, a bounded pool sized to the machine: however many
// pictures a screen asks for at once, no more threads than DecodeWorkers() run them, each
// taking the next job as it finishes one. The one upload thread that stores the pixels on the
// device (a second GL context) is GpuTextures.cpp's. Started at the first job; stopped only by
// StopDecodeWorkers (the device's Close, from the application's shutdown), never by a static
// destructor, so a thread blocked at exit is never joined from there.

#include <functional>
#include <future>
#include <memory>

namespace Gpu {

// The pool's size: the machine's hardware threads less the main thread's, at least one and at
// most eight.
unsigned DecodeWorkers();
// Hands a job to the pool (RunOnDecodeWorker).
void PostDecodeJob(std::function<void()> job);
// Runs `job` on a worker; its result (or its exception) arrives through the future.
template <typename Result>
std::future<Result> RunOnDecodeWorker(std::function<Result()> job) {
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
    std::future<Result> result = task->get_future();
    PostDecodeJob([task] { (*task)(); });
    return result;
}
// Runs the jobs already handed over, then joins the workers; a later job starts them again.
void StopDecodeWorkers();
// Threads the pool has started since the program began (tests).
unsigned DecodeThreadsStarted();

}  // namespace Gpu
