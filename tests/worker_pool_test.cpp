// The pool the whole-screen encoders split their steps on.
#include "threads/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <vector>

using namespace kavrilo;

namespace {

// When above 0, the allocation that brings it to 0 fails: a failure injected into whatever the
// test runs next, on any thread.
std::atomic<int> allocationsBeforeFailure = 0;

}  // namespace

void* operator new(std::size_t size)
{
    int left = allocationsBeforeFailure.load();
    while (left > 0 && !allocationsBeforeFailure.compare_exchange_weak(left, left - 1)) {
    }
    if (left != 1) {
        if (void* bytes = std::malloc(size == 0 ? 1 : size)) {
            return bytes;
        }
    }
    throw std::bad_alloc();
}

// The replacements pair with each other, but inlined where the compiler still sees the standard
// pair it warns of a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void operator delete(void* bytes) noexcept
{
    std::free(bytes);
}

void operator delete(void* bytes, std::size_t) noexcept
{
    std::free(bytes);
}

#pragma GCC diagnostic pop

namespace {

TEST(WorkerPool, EveryRunCallsEachThreadOnceAndWaitsForAll)
{
    WorkerPool pool(4);
    ASSERT_GE(pool.threads(), 1U);
    ASSERT_LE(pool.threads(), 4U);
    std::vector<std::atomic<int>> calls(pool.threads());
    for (int run = 1; run <= 50; ++run) {
        pool.run([&](unsigned t) { ++calls[t]; });
        for (unsigned t = 0; t < pool.threads(); ++t) {
            ASSERT_EQ(calls[t], run) << "thread " << t;
        }
    }
}

// A failure on any thread goes on from run once every call has ended, and the pool serves on.
TEST(WorkerPool, AFailureGoesOnFromRun)
{
    WorkerPool pool(3);
    const unsigned failing = pool.threads() - 1;
    std::atomic<unsigned> ended = 0;
    EXPECT_THROW(pool.run([&](unsigned t) {
        ++ended;
        if (t == failing) {
            throw std::runtime_error("failed");
        }
    }),
                 std::runtime_error);
    EXPECT_EQ(ended, pool.threads());
    std::atomic<unsigned> calls = 0;
    pool.run([&](unsigned) { ++calls; });
    EXPECT_EQ(calls, pool.threads());
}

// The first allocations of a pool are its room for the threads and then each thread's start:
// whichever of them fails, the pool ends with that failure and with every thread it started
// joined (one left unjoined would end the process), or is whole and serves.
TEST(WorkerPool, AFailedStartJoinsTheThreadsStartedBefore)
{
    for (int failing = 1; failing <= 6; ++failing) {
        SCOPED_TRACE(testing::Message() << "allocation " << failing << " fails");
        allocationsBeforeFailure = failing;
        try {
            WorkerPool pool(4);
            allocationsBeforeFailure = 0;
            std::atomic<unsigned> calls = 0;
            pool.run([&](unsigned) { ++calls; });
            EXPECT_EQ(calls, pool.threads());
        } catch (const std::bad_alloc&) {
            allocationsBeforeFailure = 0;
        }
    }
}

}  // namespace
