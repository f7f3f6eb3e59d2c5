// The vertical walk of the line loop, apart from the buffers it fills, so that which rows are
// fetched and which rows each output line receives can be seen on their own; and the same walk
// over a band of the output lines alone, for the threads that each build their own band.
#pragma once

#include "resample/ratio_stepper.h"
#include "resample/scale_plan.h"

#include <algorithm>
#include <cstdint>

namespace kavrilo {

// fetch(r): bring picture row r (0 = top) into the row buffer; each row is fetched once, in
// order. sample(): add the row in the buffer into the line being built. completeLine(k): output
// line k has received all its rows. At row index sizeY the buffer still holds the last row,
// which is so sampled once more.
template <typename Fetch, typename Sample, typename CompleteLine>
void walkRows(const ScalePlan& plan, std::uint32_t sizeY, Fetch fetch, Sample sample, CompleteLine completeLine)
{
    RatioStepper stepper(plan.srcStepY, plan.dstStepY);
    fetch(std::uint32_t{0});
    while (stepper.destinationIndex < plan.outLines) {
        if (sampleOfTick(stepper.sourceIndex, sizeY) != TickSample::Nothing) {
            sample();
        }
        if (stepper.advanceSource() && sampleOfTick(stepper.sourceIndex, sizeY) == TickSample::Element) {
            fetch(stepper.sourceIndex);
        }
        if (stepper.advanceDestination()) {
            completeLine(static_cast<std::uint16_t>(stepper.destinationIndex - 1));
        }
    }
}

// walkRows over output lines firstLine .. endLine - 1 alone: the ticks of those lines, with the
// rows they sample, in the same order. The stepper starts at the first tick of line firstLine,
// t = ceil(firstLine x m / dstStepY), where each side has moved floor(t x step / m) times, and
// the row that walkRows would hold there is that of the source index, or the last row once the
// index has passed it. A row is fetched just before its first sample, so that a band fetches no
// row that only the next band samples.
template <typename Fetch, typename Sample, typename CompleteLine>
void walkLineBand(const ScalePlan& plan, std::uint32_t sizeY, std::uint16_t firstLine, std::uint16_t endLine,
                  Fetch fetch, Sample sample, CompleteLine completeLine)
{
    RatioStepper stepper(plan.srcStepY, plan.dstStepY);
    const std::uint64_t larger = stepper.larger;
    const std::uint64_t tick = (std::uint64_t{firstLine} * larger + plan.dstStepY - 1) / plan.dstStepY;
    stepper.sourceIndex = static_cast<std::uint32_t>(tick * plan.srcStepY / larger);
    stepper.sourceAccumulator = static_cast<std::uint32_t>(tick * plan.srcStepY % larger);
    stepper.destinationIndex = static_cast<std::uint16_t>(tick * plan.dstStepY / larger);
    stepper.destinationAccumulator = static_cast<std::uint32_t>(tick * plan.dstStepY % larger);
    std::uint32_t held = std::min(stepper.sourceIndex, sizeY - 1);
    bool fetched = false;
    while (stepper.destinationIndex < endLine) {
        if (sampleOfTick(stepper.sourceIndex, sizeY) != TickSample::Nothing) {
            if (!fetched) {
                fetch(held);
                fetched = true;
            }
            sample();
        }
        if (stepper.advanceSource() && sampleOfTick(stepper.sourceIndex, sizeY) == TickSample::Element) {
            held = stepper.sourceIndex;
            fetched = false;
        }
        if (stepper.advanceDestination()) {
            completeLine(static_cast<std::uint16_t>(stepper.destinationIndex - 1));
        }
    }
}

}  // namespace kavrilo
