#include "app/conversion.h"

#include "core/messages.h"
#include "encode/encode_line.h"
#include "resample/row_walk.h"
#include "resample/screen_accumulator.h"

#include <algorithm>
#include <cstdio>

namespace kavrilo {

Conversion::Conversion(const Settings& settings, const Picture& picture, const ScalePlan& plan)
    : settings_(settings),
      picture_(picture),
      plan_(plan),
      accumulator_(picture, plan),
      rowBuffer_(std::max(ROW_BUFFER_SIZE, plan.readBytes))
{
}

void Conversion::convertLines(PictureReader& rows, std::vector<std::uint8_t>& file)
{
    if (rows.pixelOrder() == PixelOrder::InRuns) {
        convertRuns(rows, file);
        return;
    }
    walkRows(
        plan_, picture_.sizeY, [&](std::uint32_t r) { rows.readSourceRow(r, rowBuffer_); },
        [&] { accumulator_.accumulateRow(rowBuffer_, cells_); },
        [&](std::uint16_t lineIndex) { completeLine(lineIndex, file); });
}

void Conversion::convertRuns(PictureReader& runs, std::vector<std::uint8_t>& file)
{
    ScreenAccumulator screen(picture_, plan_);
    runs.readRuns(screen);
    for (std::uint16_t lineIndex = 0; lineIndex < plan_.outLines; ++lineIndex) {
        writeLine(lineIndex, screen.line(lineIndex), file);
    }
}

void Conversion::completeLine(std::uint16_t lineIndex, std::vector<std::uint8_t>& file)
{
    accumulator_.finishLine(cells_);
    writeLine(lineIndex, cells_, file);
    cells_.clear();
}

void Conversion::writeLine(std::uint16_t lineIndex, AccumulatorRow& cells, std::vector<std::uint8_t>& file)
{
    const auto lineParity = static_cast<std::uint8_t>(lineIndex & 1);
    encodeLine(settings_.quality, lineParity, plan_.outWidth, LineEncoderBuffers{cells, line_, carry_});
    file.insert(file.end(), line_.begin(), line_.end());
    if (settings_.showProgress == 1) {
        std::fputs(progressText(lineIndex + 1, plan_.outLines).c_str(), stdout);
    }
}

}  // namespace kavrilo
