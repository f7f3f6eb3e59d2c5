// runToOneLine, the one way out of both programs: whatever the body throws ends in exactly one
// report and status 1.
#include "core/failure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

using namespace kavrilo;

namespace {

// Both report callbacks append to the same list, so a body reported twice, or not at all, shows in
// its length as well as its text.
struct Reports {
    std::vector<std::string> lines;
    int status = 0;
};

Reports run(const std::function<int()>& body)
{
    Reports reports;
    // A Failure is worded by converterLine, and memory exhaustion gets a fixed text.
    // Message::UnexpectedError words other exceptions around their what(): out_of_range("at")
    // gives "Unexpected error (at)."
    reports.status = runToOneLine(
        body, [&](const Failure& failure) { reports.lines.push_back(converterLine(failure)); },
        [&] { reports.lines.emplace_back("out of memory"); }, Message::UnexpectedError);
    return reports;
}

TEST(RunToOneLine, GivesTheBodysStatusWhenNothingIsThrown)
{
    EXPECT_EQ(run([] { return 0; }).status, 0);
    EXPECT_EQ(run([] { return 1; }).status, 1);
    EXPECT_TRUE(run([] { return 0; }).lines.empty());
}

TEST(RunToOneLine, TurnsEveryExceptionIntoOneReportAndFailure)
{
    struct Case {
        std::string name;
        std::function<int()> body;
        std::string line;
    };
    // std::bad_array_new_length derives from std::bad_alloc, so it must take the out-of-memory
    // report too. The words after "open: " come from the standard library's generic error
    // category, not from this program.
    const Case cases[] = {
        {"Failure", []() -> int { fail(Message::FileReadError); }, "File read error."},
        {"BadOption", []() -> int { fail(Message::BadOption, "/Q0"); }, "Bad Option '/Q0'."},
        {"BadAlloc", []() -> int { throw std::bad_alloc(); }, "out of memory"},
        {"BadArrayLength", []() -> int { throw std::bad_array_new_length(); }, "out of memory"},
        {"LengthError", []() -> int { throw std::length_error("vector::reserve"); }, "Unexpected error (vector::reserve)."},
        {"OutOfRange", []() -> int { throw std::out_of_range("at"); }, "Unexpected error (at)."},
        {"SystemError",
         []() -> int { throw std::system_error(std::make_error_code(std::errc::io_error), "open"); },
         "Unexpected error (open: Input/output error)."},
    };
    for (const Case& test : cases) {
        const Reports reports = run(test.body);
        EXPECT_EQ(reports.status, EXIT_STATUS_FAILURE) << test.name;
        EXPECT_EQ(reports.lines, std::vector<std::string>{test.line}) << test.name;
    }
}

TEST(RunToOneLine, AnAllocationFailureWhileWordingAFailureIsStillOneLine)
{
    std::vector<std::string> lines;
    // The first callback throws before it adds a line, so the one line expected can only come from
    // the second.
    const int status = runToOneLine([]() -> int { fail(Message::FileReadError); },
                                    [](const Failure&) { throw std::bad_alloc(); },
                                    [&] { lines.emplace_back("out of memory"); }, Message::UnexpectedError);
    EXPECT_EQ(status, EXIT_STATUS_FAILURE);
    EXPECT_EQ(lines, std::vector<std::string>{"out of memory"});
}

// Two threads whose allocations fail at once both run the new-handler: the memory held back is
// given back once (freed twice, the heap is corrupt and the process ends), and both fail.
TEST(HoldMemoryForFailures, TwoThreadsFailingAtOnceGiveTheMemoryBackOnce)
{
    // Whether the two calls overlap depends on scheduling, so one round proves little.
    for (int round = 0; round < 500; ++round) {
        ASSERT_TRUE(holdMemoryForFailures());
        // Fetched once, before the threads start: after the calls no handler is installed, so a
        // thread asking for it later could get null.
        const std::new_handler giveBack = std::get_new_handler();
        ASSERT_NE(giveBack, nullptr);
        std::atomic<int> started = 0;
        std::atomic<int> failed = 0;
        const auto allocationFails = [&] {
            ++started;
            // Each thread spins until both have counted themselves, so neither can finish the
            // handler before the other has started.
            while (started < 2) {
            }
            try {
                giveBack();
            } catch (const std::bad_alloc&) {
                // A handler that simply returned would leave this count below 2.
                ++failed;
            }
        };
        std::thread one(allocationFails);
        std::thread two(allocationFails);
        // Both joins come before the assertions, because a failed ASSERT returns at once and
        // destroying a joinable std::thread ends the process.
        one.join();
        two.join();
        ASSERT_EQ(failed, 2);
        ASSERT_EQ(std::get_new_handler(), nullptr);
    }
}

}  // namespace
