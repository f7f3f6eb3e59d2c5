#include "app/conversion.h"

#include "encode/encode_line.h"
#include "resample/ratio_stepper.h"

#include <cstdio>

Conversion::Conversion(const Settings& settings, const BmpImage& image, const ScalePlan& plan)
    : settings_(settings), image_(image), plan_(plan), accumulator_(image, plan), rowBuffer_(ROW_BUFFER_SIZE)
{
}

void Conversion::convertLines(RowSource& rows, ByteSink& output)
{
    RatioStepper stepper(plan_.srcStepY, plan_.dstStepY);
    rows.readSourceRow(0, rowBuffer_);
    while (stepper.destinationIndex < plan_.outLines) {
        // At row index sizeY no such row exists and rowBuffer still holds the last one, which is
        // so added once more; past it nothing is added.
        if (stepper.sourceIndex <= image_.sizeY) {
            accumulator_.accumulateRow(std::span<const std::uint8_t, ROW_BUFFER_SIZE>(rowBuffer_.data(), ROW_BUFFER_SIZE), cells_);
        }
        if (stepper.advanceSource() && stepper.sourceIndex < image_.sizeY) {
            rows.readSourceRow(stepper.sourceIndex, rowBuffer_);
        }
        if (stepper.advanceDestination()) {
            completeLine(static_cast<std::uint16_t>(stepper.destinationIndex - 1), output);
        }
    }
}

void Conversion::completeLine(std::uint16_t lineIndex, ByteSink& output)
{
    const auto lineParity = static_cast<std::uint8_t>(lineIndex & 1);
    accumulator_.finishLine(cells_);
    encodeLine(settings_.quality, lineParity, plan_.outWidth, LineEncoderBuffers{cells_, line_, carry_});
    output.write(line_);
    cells_.clear();
    if (settings_.showProgress == 1) {
        std::printf("output: %d / %d line(s)\n\x1b[1A", lineIndex + 1, static_cast<int>(plan_.outLines));
    }
}
