// LineHandOver: the finished lines of a conversion on their way from the thread that reads and
// accumulates the picture to the thread that encodes them, in order, through a ring of
// LINES_AHEAD rows (so the memory stays the same whatever the picture). The reader waits while
// the ring is full, the encoder while it is empty; a waiting side is woken once BATCH lines can
// pass, not for each line, since on a busy machine every wake-up costs tens of microseconds.
// Either side may close the hand-over: the reader when the picture is done or has failed (the
// encoder still takes every line put before), the encoder when it has failed (the reader's later
// lines are then dropped).
#pragma once

#include "resample/accumulator_row.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace kavrilo {

class LineHandOver {
public:
    static constexpr std::size_t LINES_AHEAD = 16;
    static constexpr std::size_t BATCH = 8;

    void put(const AccumulatorRow& cells);

    // The next line, or nullptr once the hand-over is closed and every line put has been taken.
    // The row is the encoder's until its next call.
    AccumulatorRow* take();

    void close();

private:
    std::size_t waiting() const { return put_ - taken_; }  // the line held included

    std::mutex mutex_;
    std::condition_variable changed_;  // only one side can be waiting at a time
    std::array<AccumulatorRow, LINES_AHEAD> ring_;
    std::size_t put_ = 0;
    std::size_t taken_ = 0;  // lines the encoder is done with
    bool holding_ = false;   // the encoder holds line taken_
    bool closed_ = false;
};

}  // namespace kavrilo
