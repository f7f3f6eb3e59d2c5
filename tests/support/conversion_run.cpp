#include "support/conversion_run.h"

#include "app/convert_picture.h"
#include "app/fatal.h"
#include "bsave/byte_sink.h"
#include "resample/accumulate_row.h"

#include <algorithm>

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
    MemorySink output;
    try {
        const PreparedPicture prepared = preparePicture(settings, input);
        convertPicture(settings, prepared, input, output);
    } catch (const ProgramExit& exit) {
        return Converted{{}, std::string(exit.text())};
    }
    return Converted{output.bytes(), {}};
}

std::vector<Colour> pictureColours(const std::vector<std::uint8_t>& picture)
{
    MemorySource input(picture);
    const PreparedPicture prepared = preparePicture(conversionSettings(2), input);
    const auto rows = openRowSource(prepared, input);
    std::vector<std::uint8_t> row(std::max(ROW_BUFFER_SIZE, prepared.plan.readBytes));
    std::vector<Colour> colours;
    for (std::uint32_t r = 0; r < prepared.image.sizeY; ++r) {
        rows->readSourceRow(r, row);
        for (std::uint32_t x = 0; x < prepared.image.sizeX; ++x) {
            colours.push_back(readPixel(row, prepared.image, x));
        }
    }
    return colours;
}
