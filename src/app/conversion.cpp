#include "app/conversion.h"

#include "app/row_walk.h"
#include "encode/encode_line.h"

#include <algorithm>
#include <cstdio>

Conversion::Conversion(const Settings& settings, const BmpImage& image, const ScalePlan& plan)
    : settings_(settings),
      image_(image),
      plan_(plan),
      accumulator_(image, plan),
      rowBuffer_(std::max(ROW_BUFFER_SIZE, plan.readBytes))
{
}

void Conversion::convertLines(RowSource& rows, ByteSink& output)
{
    walkRows(
        plan_, image_.sizeY, [&](std::uint32_t r) { rows.readSourceRow(r, rowBuffer_); },
        [&] { accumulator_.accumulateRow(rowBuffer_, cells_); },
        [&](std::uint16_t lineIndex) { completeLine(lineIndex, output); });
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
