// LineHandOver: lines on their way from the thread that makes them to the thread that uses them,
// in order, through a ring of LINES_AHEAD lines (so the memory stays the same whatever the
// picture). The maker waits while the ring is full, the user while it is empty, each on its own
// condition; a waiting side is woken once BATCH lines can pass, not for each line, since on a
// busy machine every wake-up costs tens of microseconds. Either side may close the hand-over: the
// maker when it is done or has failed (the user still takes every line put before), the user when
// it has failed (put then tells the maker so).
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace kavrilo {

template <typename Line>
class LineHandOver {
public:
    static constexpr std::size_t LINES_AHEAD = 16;
    static constexpr std::size_t BATCH = 8;

    // False, the line dropped, once the hand-over is closed.
    bool put(const Line& line)
    {
        std::unique_lock lock(mutex_);
        if (waiting() == LINES_AHEAD) {
            notFull_.wait(lock, [this] { return waiting() <= LINES_AHEAD - BATCH || closed_; });
        }
        if (closed_) {
            return false;
        }
        ring_[put_ % LINES_AHEAD] = line;
        ++put_;
        if (waiting() == BATCH) {
            notEmpty_.notify_one();
        }
        return true;
    }

    // The next line, or nullptr once the hand-over is closed and every line put has been taken.
    // The line is the user's until its next call.
    const Line* take()
    {
        std::unique_lock lock(mutex_);
        if (holding_) {
            holding_ = false;
            ++taken_;
            if (waiting() == LINES_AHEAD - BATCH) {
                notFull_.notify_one();
            }
        }
        if (waiting() == 0) {
            notEmpty_.wait(lock, [this] { return waiting() >= BATCH || closed_; });
        }
        if (waiting() == 0) {
            return nullptr;
        }
        holding_ = true;
        return &ring_[taken_ % LINES_AHEAD];
    }

    void close()
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        notFull_.notify_all();
        notEmpty_.notify_all();
    }

private:
    std::size_t waiting() const { return put_ - taken_; }  // the line held included

    std::mutex mutex_;
    std::condition_variable notFull_;   // the maker waits on it
    std::condition_variable notEmpty_;  // the user waits on it
    std::array<Line, LINES_AHEAD> ring_{};
    std::size_t put_ = 0;
    std::size_t taken_ = 0;  // lines the user is done with
    bool holding_ = false;   // the user holds line taken_
    bool closed_ = false;
};

}  // namespace kavrilo
