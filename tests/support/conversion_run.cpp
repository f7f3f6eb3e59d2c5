#include "support/conversion_run.h"

#include "app/convert_picture.h"
#include "core/failure.h"
#include "resample/accumulate_row.h"

#include <algorithm>

namespace kavrilo {

Settings conversionSettings(std::uint8_t mode, std::uint8_t quality)
{
    Settings settings;
    settings.mode = mode;
    settings.quality = quality;
    return settings;
}

Converted convertToScreenFile(const Settings& settings, const std::vector<std::uint8_t>& picture)
{
    MemorySource input(picture);
    try {
        PreparedPicture prepared(settings, input);
        return Converted{convertPicture(settings, prepared), {}};
    } catch (const Failure& failure) {
        return Converted{{}, converterLine(failure)};
    }
}

std::vector<Colour> pictureColours(const std::vector<std::uint8_t>& picture)
{
    MemorySource input(picture);
    PreparedPicture prepared(conversionSettings(2), input);
    std::vector<std::uint8_t> row(std::max(ROW_BUFFER_SIZE, prepared.plan().readBytes));
    std::vector<Colour> colours;
    for (std::uint32_t r = 0; r < prepared.picture().sizeY; ++r) {
        prepared.reader().readSourceRow(r, row);
        for (std::uint32_t x = 0; x < prepared.picture().sizeX; ++x) {
            colours.push_back(readPixel(row, prepared.picture(), x));
        }
    }
    return colours;
}

}  // namespace kavrilo
