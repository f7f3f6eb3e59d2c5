// The vertical walk of the line loop, apart from the buffers it fills, so that which rows are
// fetched and which rows each output line receives can be seen on their own.
#pragma once

#include "resample/ratio_stepper.h"
#include "resample/scale_plan.h"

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

}  // namespace kavrilo
