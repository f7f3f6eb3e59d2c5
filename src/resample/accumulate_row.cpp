/*
 * Walks the stepper along one row until every output cell is complete; with steps 2 and 1, pixels
 * 0 and 1 both go into cell 0.
 */
#include "resample/accumulate_row.h"

#include "resample/ratio_stepper.h"
#include "resample/read_pixel.h"

namespace kavrilo {

void accumulateRow(std::span<const std::uint8_t> row, const Picture& picture, const ScalePlan& plan,
                   AccumulatorRow& cells)
{
    RatioStepper stepper(plan.srcStepX, plan.dstStepX);
    // Declared outside the loop because LastElementAgain adds the previously fetched pixel again,
    // without reading the row at index sizeX.
    Colour colour;
    while (stepper.destinationIndex < plan.outWidth) {
        switch (sampleOfTick(stepper.sourceIndex, picture.sizeX)) {
        case TickSample::Element:
            colour = readPixel(row, picture, stepper.sourceIndex);
            cells[stepper.destinationIndex].add(colour);
            break;
        case TickSample::LastElementAgain: cells[stepper.destinationIndex].add(colour); break;
        case TickSample::Nothing: break;
        }
        stepper.advanceSource();
        stepper.advanceDestination();
    }
}

}  // namespace kavrilo
