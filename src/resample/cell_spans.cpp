#include "resample/cell_spans.h"

#include "resample/ratio_stepper.h"

CellSpans planCellSpans(const ScalePlan& plan, std::uint32_t sizeX)
{
    CellSpans spans;
    spans.outWidth = plan.outWidth;
    RatioStepper stepper(plan.srcStepX, plan.dstStepX);
    while (stepper.destinationIndex < plan.outWidth) {
        CellSpan& cell = spans.cells[stepper.destinationIndex];
        if (stepper.sourceIndex < sizeX) {
            if (cell.count == 0) {
                cell.first = stepper.sourceIndex;
            }
            ++cell.count;
        } else if (stepper.sourceIndex == sizeX) {
            ++cell.lastPixelRepeats;
        }
        stepper.advanceSource();
        stepper.advanceDestination();
    }
    return spans;
}
