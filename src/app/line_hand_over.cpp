/*
 * Passes rows between two threads through a ring guarded by one mutex, where put_ and taken_ only
 * grow and their remainder picks the slot.
 */
#include "app/line_hand_over.h"

namespace kavrilo {

void LineHandOver::put(const AccumulatorRow& cells)
{
    std::unique_lock lock(mutex_);
    if (waiting() == LINES_AHEAD) {
        // Once full at 16, the reader sleeps until 8 or fewer remain.
        changed_.wait(lock, [this] { return waiting() <= LINES_AHEAD - BATCH || closed_; });
    }
    if (closed_) {
        return;
    }
    ring_[put_ % LINES_AHEAD] = cells;
    ++put_;
    // The count moves one step at a time, so testing for equality wakes the other side just once
    // per crossing.
    if (waiting() == BATCH) {
        changed_.notify_one();
    }
}

AccumulatorRow* LineHandOver::take()
{
    std::unique_lock lock(mutex_);
    if (holding_) {
        // The row handed out last is released only now, so put cannot overwrite it while the
        // encoder reads it.
        holding_ = false;
        ++taken_;
        if (waiting() == LINES_AHEAD - BATCH) {
            changed_.notify_one();
        }
    }
    if (waiting() == 0) {
        changed_.wait(lock, [this] { return waiting() >= BATCH || closed_; });
    }
    // Still empty after the wait means closed; leftover rows below a full batch are handed out
    // first.
    if (waiting() == 0) {
        return nullptr;
    }
    holding_ = true;
    return &ring_[taken_ % LINES_AHEAD];
}

void LineHandOver::close()
{
    const std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_one();
}

}  // namespace kavrilo
