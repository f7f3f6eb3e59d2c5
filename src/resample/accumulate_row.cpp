#include "resample/accumulate_row.h"

#include "core/failure.h"
#include "resample/ratio_stepper.h"

namespace kavrilo {

Colour readPixel(std::span<const std::uint8_t> row, const Picture& picture, std::uint32_t x)
{
    switch (picture.rowForm) {
    case RowForm::Indexed1: return picture.palette[(row[x / 8] >> (7 - x % 8)) & 1];
    case RowForm::Indexed4: return picture.palette[x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F];
    case RowForm::Indexed8: return picture.palette[row[x]];
    case RowForm::RedGreenBlue:
    case RowForm::BlueGreenRed: {
        const SampleOrder order = sampleOrder(picture.rowForm);
        const std::uint8_t* pixel = &row[3 * std::size_t{x}];
        return Colour{pixel[order.red], pixel[order.green], pixel[order.blue]};
    }
    }
    fail(Message::Unreachable);
}

void accumulateRow(std::span<const std::uint8_t> row, const Picture& picture, const ScalePlan& plan,
                   AccumulatorRow& cells)
{
    RatioStepper stepper(plan.srcStepX, plan.dstStepX);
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
