// The hand-over of lines from one thread to another, and the two-thread run built on it: every
// line arrives once and in order however the two sides keep pace, and a failure on either side
// ends the run with that failure instead of leaving a side waiting.
#include "threads/line_hand_over.h"
#include "threads/second_thread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

using namespace kavrilo;

namespace {

// Many times the ring, so that both the full and the empty ring are met often.
constexpr int LINES = 5000;

// Every few lines one side yields, so that now the maker, now the user runs ahead.
void sometimesYield(int line, int every)
{
    if (line % every == 0) {
        std::this_thread::yield();
    }
}

TEST(LineHandOver, EveryLineArrivesOnceInOrder)
{
    for (const int makerYields : {3, 1000}) {
        LineHandOver<int> handOver;
        std::vector<int> taken;
        std::thread user([&] {
            int line = 0;
            for (const int* value = handOver.take(); value != nullptr; value = handOver.take()) {
                taken.push_back(*value);
                sometimesYield(++line, 1003 - makerYields);
            }
        });
        for (int line = 0; line < LINES; ++line) {
            ASSERT_TRUE(handOver.put(line));
            sometimesYield(line, makerYields);
        }
        handOver.close();
        user.join();
        ASSERT_EQ(taken.size(), std::size_t{LINES});
        for (int line = 0; line < LINES; ++line) {
            ASSERT_EQ(taken[line], line);
        }
    }
}

// Fewer lines than a batch: the user is woken by the close, and still gets them.
TEST(LineHandOver, AClosedHandOverStillGivesTheLinesPutBefore)
{
    LineHandOver<int> handOver;
    std::vector<int> taken;
    std::thread user([&] {
        for (const int* value = handOver.take(); value != nullptr; value = handOver.take()) {
            taken.push_back(*value);
        }
    });
    for (int line = 0; line < 3; ++line) {
        ASSERT_TRUE(handOver.put(line));
    }
    handOver.close();
    user.join();
    EXPECT_EQ(taken, (std::vector<int>{0, 1, 2}));
}

// The maker waits on a full ring; the user's close must wake it, and its lines are dropped.
TEST(LineHandOver, ClosingWakesAMakerWaitingOnAFullRing)
{
    LineHandOver<int> handOver;
    for (std::size_t line = 0; line < LineHandOver<int>::LINES_AHEAD; ++line) {
        ASSERT_TRUE(handOver.put(0));
    }
    std::thread user([&] { handOver.close(); });
    EXPECT_FALSE(handOver.put(1));
    user.join();
}

TEST(RunWithSecondThread, ConsumesEveryLineInOrder)
{
    std::vector<int> consumed;
    const bool ran = runWithSecondThread<int>(
        [](const auto& put) {
            for (int line = 0; line < LINES; ++line) {
                put(line);
            }
        },
        [&](int line) { consumed.push_back(line); });
    if (!ran) {
        GTEST_SKIP() << "no thread to spare";
    }
    ASSERT_EQ(consumed.size(), std::size_t{LINES});
    for (int line = 0; line < LINES; ++line) {
        ASSERT_EQ(consumed[line], line);
    }
}

// A failing consumer stops the producer at its next put, not at the end of its lines.
TEST(RunWithSecondThread, AConsumerFailureStopsTheProducer)
{
    int produced = 0;
    try {
        runWithSecondThread<int>(
            [&](const auto& put) {
                for (; produced < LINES; ++produced) {
                    put(produced);
                }
            },
            [](int line) {
                if (line == 20) {
                    throw std::runtime_error("consumer");
                }
            });
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "consumer");
    }
    EXPECT_LT(produced, LINES);
}

// A failing producer ends the run with its own failure, once the lines put before are consumed.
TEST(RunWithSecondThread, AProducerFailureGoesOnAfterTheLinesPutBefore)
{
    std::vector<int> consumed;
    try {
        runWithSecondThread<int>(
            [](const auto& put) {
                for (int line = 0; line < 5; ++line) {
                    put(line);
                }
                throw std::runtime_error("producer");
            },
            [&](int line) { consumed.push_back(line); });
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "producer");
    }
    EXPECT_EQ(consumed, (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
