// The ratio stepper: the integer rule by which both resampling loops (pixels across a row,
// rows down the picture) advance. Per tick the caller samples source element sourceIndex into
// destination element destinationIndex, then advances the source side, then the destination
// side. With m the larger step, on tick t sourceIndex = floor(t * S / m) and
// destinationIndex = floor(t * D / m); each side moves at most once per tick.
#pragma once

#include <cstdint>

namespace kavrilo {

struct RatioStepper {
    RatioStepper(std::uint32_t sourceStep, std::uint32_t destinationStep)
        : sourceStep(sourceStep),
          destinationStep(destinationStep),
          larger(destinationStep >= sourceStep ? destinationStep : sourceStep)
    {
    }

    // True when the source index moved on.
    bool advanceSource()
    {
        sourceAccumulator += sourceStep;
        if (sourceAccumulator < larger) {
            return false;
        }
        sourceAccumulator -= larger;
        ++sourceIndex;
        return true;
    }

    // True when destination element destinationIndex - 1 has just been completed.
    bool advanceDestination()
    {
        destinationAccumulator += destinationStep;
        if (destinationAccumulator < larger) {
            return false;
        }
        destinationAccumulator -= larger;
        ++destinationIndex;
        return true;
    }

    std::uint32_t sourceStep;
    std::uint32_t destinationStep;
    std::uint32_t larger;  // m
    std::uint32_t sourceAccumulator = 0;
    std::uint32_t destinationAccumulator = 0;
    std::uint32_t sourceIndex = 0;
    std::uint16_t destinationIndex = 0;
};

// What the tick with source index i samples, of a source of n elements. Both loops run until
// every destination element is complete, which can take the source index to n and beyond: the
// tick on which it equals n samples element n - 1 once more (both loops keep the element they
// fetched last), and the ticks past n sample nothing.
enum class TickSample { Element, LastElementAgain, Nothing };

constexpr TickSample sampleOfTick(std::uint32_t sourceIndex, std::uint32_t sources)
{
    if (sourceIndex < sources) {
        return TickSample::Element;
    }
    return sourceIndex == sources ? TickSample::LastElementAgain : TickSample::Nothing;
}

}  // namespace kavrilo
