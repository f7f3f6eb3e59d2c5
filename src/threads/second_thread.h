// runWithSecondThread: a producer on the calling thread and a consumer on a second one, joined by
// a LineHandOver, for work whose two halves cost about the same (reading a picture, and the
// slowest line encoders). The lines reach the consumer in the order they are put, so the outcome
// is the same as the two halves in turn on one thread.
#pragma once

#include "threads/line_hand_over.h"

#include <exception>
#include <system_error>
#include <thread>

namespace kavrilo {

// produce(put) on this thread, put(line) handing each line on; consume(line) on the second
// thread for every line put. False, before produce is called, when the system has no thread to
// spare. A failure of produce goes on once the consumer has taken the lines put before it; a
// failure of consume ends the hand-over, and goes on from the put that finds it ended, or from
// here.
template <typename Line, typename Produce, typename Consume>
bool runWithSecondThread(const Produce& produce, const Consume& consume)
{
    LineHandOver<Line> handOver;
    std::exception_ptr consumeFailure;
    std::thread consumer;
    try {
        consumer = std::thread([&] {
            try {
                for (const Line* line = handOver.take(); line != nullptr; line = handOver.take()) {
                    consume(*line);
                }
            } catch (...) {
                consumeFailure = std::current_exception();
                handOver.close();
            }
        });
    } catch (const std::system_error&) {
        return false;
    }
    // However produce ends, the consumer is done with every line before this frame goes.
    struct JoinAtEnd {
        LineHandOver<Line>& handOver;
        std::thread& consumer;

        ~JoinAtEnd()
        {
            handOver.close();
            consumer.join();
        }
    };
    {
        const JoinAtEnd joinAtEnd{handOver, consumer};
        produce([&](const Line& line) {
            if (!handOver.put(line)) {
                // Only the consumer closes the hand-over before produce ends, and it keeps its
                // failure before it takes the lock to close.
                std::rethrow_exception(consumeFailure);
            }
        });
    }
    if (consumeFailure) {
        std::rethrow_exception(consumeFailure);
    }
    return true;
}

}  // namespace kavrilo
