#pragma once
// Gpu::DecodePool: the worker threads that make deferred textures' pixels (decode a picture
// file, scan its alpha) off the main thread, a bounded pool sized to the machine: however many
// pictures a screen asks for at once, no more threads than DecodeWorkers() run them, each
// taking the next job as it finishes one. The pictures' job records and the one upload thread
// that stores their pixels on the device (a second GL context) are GpuTextures.cpp's. Started
// at the first job; stopped only by StopDecodeWorkers (the device's Close, from the
// application's shutdown), never by a static destructor, so a thread blocked at exit is never
// joined from there.

#include <chrono>
#include <functional>

namespace Gpu {

// How long StopDecodeWorkers waits, by default, for the jobs being run.
inline constexpr std::chrono::milliseconds kDecodeStopWait{1000};

// The pool's size: the machine's hardware threads less the main thread's, at least one and at
// most four, so that the main thread, the upload thread and the driver's own threads keep
// cores of their own while a screen's pictures are decoded.
unsigned DecodeWorkers();
// Hands a job to the pool: it runs on a worker.
void PostDecodeJob(std::function<void()> job);
// Drops the jobs not yet started and ends the workers, waiting at most `wait` for the jobs
// they are running: a worker whose job runs longer is let go (it ends after that job, which
// keeps what it uses alive). A later job starts new workers. Shutdown passes a short wait, so
// that however large a picture is being decoded, the game ends at once.
void StopDecodeWorkers(std::chrono::milliseconds wait = kDecodeStopWait);
// Threads the pool has started since the program began (tests).
unsigned DecodeThreadsStarted();

}  // namespace Gpu
