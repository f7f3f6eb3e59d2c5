/*
 * Repeats accumulateRow's stepper loop but counts samples instead of adding colours, so the two
 * loops must treat each tick alike.
 */
#include "resample/cell_spans.h"

#include "resample/ratio_stepper.h"

namespace kavrilo {

CellSpans planCellSpans(const ScalePlan& plan, std::uint32_t sizeX)
{
    CellSpans spans;
    spans.outWidth = plan.outWidth;
    RatioStepper stepper(plan.srcStepX, plan.dstStepX);
    while (stepper.destinationIndex < plan.outWidth) {
        CellSpan& cell = spans.cells[stepper.destinationIndex];
        switch (sampleOfTick(stepper.sourceIndex, sizeX)) {
        case TickSample::Element:
            // Only a cell's first Element tick sets its start; with steps 3 and 1, ticks 0 to 2
            // fill cell 0 and tick 3 starts cell 1 at pixel 3.
            if (cell.count == 0) {
                cell.first = stepper.sourceIndex;
            }
            ++cell.count;
            break;
        case TickSample::LastElementAgain: ++cell.lastPixelRepeats; break;
        case TickSample::Nothing: break;
        }
        stepper.advanceSource();
        stepper.advanceDestination();
    }
    return spans;
}

}  // namespace kavrilo
