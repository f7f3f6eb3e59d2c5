#include "app/conversion.h"

#include "core/messages.h"
#include "encode/encode_line.h"
#include "resample/row_walk.h"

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
    walkRows(
        plan_, picture_.sizeY, [&](std::uint32_t r) { rows.readSourceRow(r, rowBuffer_); },
        [&] { accumulator_.accumulateRow(rowBuffer_, cells_); },
        [&](std::uint16_t lineIndex) { completeLine(lineIndex, file); });
}

void Conversion::completeLine(std::uint16_t lineIndex, std::vector<std::uint8_t>& file)
{
    const auto lineParity = static_cast<std::uint8_t>(lineIndex & 1);
    accumulator_.finishLine(cells_);
    encodeLine(settings_.quality, lineParity, plan_.outWidth, LineEncoderBuffers{cells_, line_, carry_});
    file.insert(file.end(), line_.begin(), line_.end());
    cells_.clear();
    if (settings_.showProgress == 1) {
        std::fputs(progressText(lineIndex + 1, plan_.outLines).c_str(), stdout);
    }
}

}  // namespace kavrilo
