// The bounded pool of decode workers (DecodePool.h).
#include "platform/gpu/DecodePool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Gpu {

namespace {

class Pool {
public:
    void Post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(std::move(job));
            // A worker more while the jobs waiting outnumber the idle workers, up to the
            // pool's size.
            if (jobs_.size() > idle_ && threads_.size() < DecodeWorkers()) {
                threads_.emplace_back([this] { Run(); });
                ++started_;
            }
        }
        wake_.notify_one();
    }

    void Stop() {
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            threads.swap(threads_);
        }
        wake_.notify_all();
        for (std::thread& t : threads) t.join();
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = false;
        idle_ = 0;
    }

    unsigned Started() {
        std::lock_guard<std::mutex> lock(mutex_);
        return started_;
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            --idle_;
            // Stopping, the jobs handed over are still run: their pictures are waited for.
            if (jobs_.empty()) return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    unsigned idle_ = 0;
    unsigned started_ = 0;
    bool stop_ = false;
};

// Made at the first use and never destroyed: stopping is StopDecodeWorkers' work.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

}  // namespace

unsigned DecodeWorkers() {
    const unsigned hardware = std::thread::hardware_concurrency();
    return std::clamp(hardware > 1 ? hardware - 1 : 1u, 1u, 4u);
}

void PostDecodeJob(std::function<void()> job) { ThePool().Post(std::move(job)); }

void StopDecodeWorkers() { ThePool().Stop(); }

unsigned DecodeThreadsStarted() { return ThePool().Started(); }

}  // namespace Gpu
