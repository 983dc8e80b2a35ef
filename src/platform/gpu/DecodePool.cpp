// The bounded pool of decode workers (DecodePool.h).
#include "platform/gpu/DecodePool.h"

#include <algorithm>
#include <chrono>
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
            if (jobs_.size() > idle_ && workers_ < DecodeWorkers()) {
                ++workers_;
                ++started_;
                threads_.emplace_back([this, generation = generation_] { Run(generation); });
            }
        }
        wake_.notify_one();
    }

    void Stop(std::chrono::milliseconds wait) {
        std::vector<std::thread> threads;
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The jobs not started are dropped; the workers of this generation end after the
            // job they hold, and a later job starts workers of the next one.
            dropped.swap(jobs_);
            threads.swap(threads_);
            ++generation_;
            workers_ = 0;
            idle_ = 0;
        }
        wake_.notify_all();
        // A job that runs on (a picture of hundreds of megabytes) is not waited for beyond
        // `wait`: its worker is let go and ends by itself; it holds all it uses.
        const auto deadline = std::chrono::steady_clock::now() + wait;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ended_.wait_until(lock, deadline, [&] { return running_ == 0; });
        }
        for (std::thread& t : threads) {
            std::unique_lock<std::mutex> lock(mutex_);
            if (running_ == 0) {
                lock.unlock();
                t.join();
            } else {
                t.detach();
            }
        }
    }

    unsigned Started() {
        std::lock_guard<std::mutex> lock(mutex_);
        return started_;
    }

private:
    void Run(unsigned generation) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++running_;
        for (;;) {
            ++idle_;
            wake_.wait(lock, [&] { return generation != generation_ || !jobs_.empty(); });
            if (generation != generation_) break;
            --idle_;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            if (generation != generation_) break;
        }
        --running_;
        ended_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable ended_;  // a worker of an ended generation returned
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    unsigned workers_ = 0;  // of the current generation
    unsigned running_ = 0;  // all generations': the threads not yet returned
    unsigned generation_ = 0;
    unsigned idle_ = 0;
    unsigned started_ = 0;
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

void StopDecodeWorkers(std::chrono::milliseconds wait) { ThePool().Stop(wait); }

unsigned DecodeThreadsStarted() { return ThePool().Started(); }

}  // namespace Gpu
