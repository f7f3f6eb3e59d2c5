#include "support/encoder_fixtures.h"

#include "app/convert_picture.h"
#include "bmp/byte_source.h"
#include "bsave/byte_sink.h"

#include <algorithm>

AccumulatorRow uniformCells(Colour colour, std::uint16_t width)
{
    AccumulatorRow cells;
    for (std::uint16_t x = 0; x < width; ++x) {
        cells[x].add(colour);
    }
    return cells;
}

Settings settingsFor(std::uint8_t mode, std::uint8_t quality)
{
    Settings settings;
    settings.mode = mode;
    settings.quality = quality;
    return settings;
}

std::vector<std::uint8_t> convertInMemory(const Settings& settings, std::vector<std::uint8_t> bmp)
{
    MemorySource input(std::move(bmp));
    const PreparedPicture picture = preparePicture(settings, input);
    MemorySink output;
    convertPicture(settings, picture, input, output);
    return output.bytes();
}

std::vector<std::uint8_t> expectedScreenFile(const std::vector<std::vector<std::uint8_t>>& lines)
{
    const auto endAddress = static_cast<std::uint16_t>(lines.size() * 256 - 1);
    std::vector<std::uint8_t> file{0xFE, 0x00, 0x00, static_cast<std::uint8_t>(endAddress & 0xFF),
                                   static_cast<std::uint8_t>(endAddress >> 8), 0x00, 0x00};
    for (const std::vector<std::uint8_t>& line : lines) {
        std::vector<std::uint8_t> padded(256, 0x00);
        std::copy(line.begin(), line.end(), padded.begin());
        file.insert(file.end(), padded.begin(), padded.end());
    }
    return file;
}
