#include "resample/accumulate_row.h"

#include "app/fatal.h"
#include "resample/ratio_stepper.h"

namespace {

Colour paletteColour(const BmpImage& image, std::uint8_t index)
{
    const PaletteEntry& entry = image.palette[index];
    return Colour{entry.red, entry.green, entry.blue};
}

}  // namespace

Colour readPixel(std::span<const std::uint8_t> row, const BmpImage& image, std::uint32_t x)
{
    switch (image.bitCount) {
    case 1:
        return paletteColour(image, static_cast<std::uint8_t>((row[x / 8] >> (7 - x % 8)) & 1));
    case 4:
        return paletteColour(image, static_cast<std::uint8_t>(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F));
    case 8:
        return paletteColour(image, row[x]);
    case 24:
        return Colour{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    default:
        fatal(Message::Unreachable);
    }
}

void accumulateRow(std::span<const std::uint8_t> row, const BmpImage& image, const ScalePlan& plan,
                   AccumulatorRow& cells)
{
    RatioStepper stepper(plan.srcStepX, plan.dstStepX);
    Colour colour;
    while (stepper.destinationIndex < plan.outWidth) {
        if (stepper.sourceIndex < image.sizeX) {
            colour = readPixel(row, image, stepper.sourceIndex);
        }
        if (stepper.sourceIndex <= image.sizeX) {
            cells[stepper.destinationIndex].add(colour);
        }
        stepper.advanceSource();
        stepper.advanceDestination();
    }
}
