#include "core/failure.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>

namespace kavrilo {

namespace {

// Enough for the exception, the unwinding and the line, with room to spare.
constexpr std::size_t HELD_BYTES = 64 * 1024;

// Given back at the end of the program too, so that a memory checker finds nothing left. Atomic,
// since two threads whose allocations fail at once both call the new-handler: only the one that
// takes the bytes out frees them.
struct HeldMemory {
    std::atomic<void*> bytes = nullptr;

    ~HeldMemory() { std::free(bytes.exchange(nullptr)); }
};

HeldMemory heldMemory;

// The allocation fails all the same: the memory given back is there for the exception, the
// unwinding and the line, not for the rest of the run.
void giveBackHeldMemory()
{
    std::free(heldMemory.bytes.exchange(nullptr));
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}

}  // namespace

bool holdMemoryForFailures()
{
    if (heldMemory.bytes.load() == nullptr) {
        // Not new (std::nothrow), which itself throws and catches inside, and so would end the
        // process for want of memory for the exception.
        heldMemory.bytes = std::malloc(HELD_BYTES);
        if (heldMemory.bytes.load() == nullptr) {
            return false;
        }
    }
    std::set_new_handler(giveBackHeldMemory);
    return true;
}

Failure::Failure(Message message, std::string_view subject, std::string_view detail)
    : std::runtime_error(std::string(messageText(message))), message_(message), subject_(subject), detail_(detail)
{
}

void fail(Message message, std::string_view subject, std::string_view detail)
{
    throw Failure(message, subject, detail);
}

}  // namespace kavrilo
