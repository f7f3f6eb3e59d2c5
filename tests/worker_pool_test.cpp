// The pool the whole-screen encoders split their steps on.
#include "threads/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

using namespace kavrilo;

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

}  // namespace
