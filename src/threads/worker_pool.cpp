#include "threads/worker_pool.h"

#include <algorithm>
#include <sched.h>
#include <system_error>

namespace kavrilo {

WorkerPool::WorkerPool(unsigned threads)
{
    // Room for every thread before the first starts, so that only the start of a thread can fail
    // once one runs; whatever fails then, the threads started are stopped and joined, since a
    // thread destroyed unjoined ends the process.
    workers_.reserve(std::max(threads, 1U) - 1);
    try {
        for (unsigned t = 1; t < threads; ++t) {
            try {
                workers_.emplace_back([this, t] { serve(t); });
            } catch (const std::system_error&) {
                break;  // the system has no thread to spare: the work is split among fewer
            }
        }
    } catch (...) {
        stop();
        throw;
    }
}

WorkerPool::~WorkerPool()
{
    stop();
}

void WorkerPool::stop()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

void WorkerPool::run(const std::function<void(unsigned)>& work)
{
    {
        const std::lock_guard lock(mutex_);
        work_ = &work;
        pending_ = threads();
        failure_ = nullptr;
        ++generation_;
    }
    wake_.notify_all();
    std::exception_ptr failure;
    try {
        work(0);
    } catch (...) {
        failure = std::current_exception();
    }
    finished(failure);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void WorkerPool::serve(unsigned t)
{
    std::uint64_t seen = 0;
    for (;;) {
        const std::function<void(unsigned)>* work = nullptr;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) {
                return;
            }
            seen = generation_;
            work = work_;
        }
        std::exception_ptr failure;
        try {
            (*work)(t);
        } catch (...) {
            failure = std::current_exception();
        }
        finished(failure);
    }
}

void WorkerPool::finished(std::exception_ptr failure)
{
    const std::lock_guard lock(mutex_);
    if (failure && !failure_) {
        failure_ = failure;
    }
    if (--pending_ == 0) {
        done_.notify_one();
    }
}

unsigned usableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) {
        return std::max(std::thread::hardware_concurrency(), 1U);
    }
    return static_cast<unsigned>(std::max(CPU_COUNT(&cores), 1));
}

unsigned encoderThreads(unsigned maxThreads)
{
    return std::clamp(usableCores(), 1U, maxThreads);
}

}  // namespace kavrilo
