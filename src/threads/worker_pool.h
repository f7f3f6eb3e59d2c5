// WorkerPool: threads that live as long as the pool, for the encoders that split a step of their
// work into parts of equal kind (the moves of a palette search, the lines of a screen).
// run(work) calls work(t) once for each t below threads(), t = 0 on the caller's own thread, and
// returns when every call has returned. Work split by t alone, part i on t = i % threads(), gives
// results that do not depend on the number of threads. Starting threads for each step instead
// would cost about a millisecond a step on a busy machine, as much as scoring a palette.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kavrilo {

class WorkerPool {
public:
    // At most `threads` (at least 1); fewer when the system has no more to give. Any other
    // failure to start one goes on from here, the threads started before joined.
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }

    // The first failure of a call goes on from here, once every call has ended.
    void run(const std::function<void(unsigned)>& work);

private:
    // Ends and joins every thread.
    void stop();
    void serve(unsigned t);
    void finished(std::exception_ptr failure);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(unsigned)>* work_ = nullptr;
    std::uint64_t generation_ = 0;
    unsigned pending_ = 0;
    std::exception_ptr failure_;
    bool stopping_ = false;
};

// The cores that this process may run on (its affinity, which taskset and container limits
// narrow), at least 1.
unsigned usableCores();

// The threads an encoder may use: one for each usable core, at most maxThreads.
unsigned encoderThreads(unsigned maxThreads);

}  // namespace kavrilo
