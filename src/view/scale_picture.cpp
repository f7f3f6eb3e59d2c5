/*
 * Enlarges a picture by picking, for each output column, one source pixel, and by repeating whole
 * rows downwards. The aspect correction therefore changes only the width here, or the number of
 * row copies for wide pictures, and no colours are mixed.
 */
#include "view/scale_picture.h"

#include "core/screen_geometry.h"

#include <algorithm>

namespace kavrilo {

std::uint32_t scaledWidth(std::uint32_t width, unsigned scale, bool aspect)
{
    const std::uint32_t repeated = width * scale;
    if (!aspect) {
        return repeated;
    }
    // Adding half the divisor rounds to nearest in whole numbers: 256 pixels at scale 1 give 4103
    // / 14 = 293.
    return (2 * repeated * ASPECT_WIDTH + ASPECT_HEIGHT) / (2 * ASPECT_HEIGHT);
}

RgbPicture scalePicture(const RgbPicture& picture, unsigned scale, bool aspect, bool halfHeightLines)
{
    const unsigned lineCopies = aspect && picture.width == WIDE_LINE_PIXELS && !halfHeightLines ? 2 * scale : scale;
    RgbPicture scaled(scaledWidth(picture.width, scale, aspect), picture.height * lineCopies);
    constexpr std::size_t SAMPLES = 3;
    // One row is built and then copied for each repeat, so the column search runs once per source
    // line.
    std::vector<std::uint8_t> row(std::size_t{scaled.width} * SAMPLES);
    for (std::uint32_t sourceY = 0; sourceY < picture.height; ++sourceY) {
        const std::uint8_t* sourceRow = picture.samples.data() + std::size_t{sourceY} * picture.width * SAMPLES;
        // The centre lies below the scaled width, so the source column stays inside the picture:
        // from 256 to 293 columns, x = 292 gives 585 * 256 / 586 = 255.
        for (std::uint32_t x = 0; x < scaled.width; ++x) {
            // (2x + 1) / 2 is the centre of column x; with a whole scale this is x / scale.
            const auto sourceX = static_cast<std::uint32_t>(
                (std::uint64_t{2} * x + 1) * picture.width / (std::uint64_t{2} * scaled.width));
            std::copy_n(sourceRow + std::size_t{sourceX} * SAMPLES, SAMPLES, row.begin() + std::size_t{x} * SAMPLES);
        }
        for (unsigned copy = 0; copy < lineCopies; ++copy) {
            const std::size_t y = std::size_t{sourceY} * lineCopies + copy;
            std::copy(row.begin(), row.end(), scaled.samples.begin() + static_cast<std::ptrdiff_t>(y * row.size()));
        }
    }
    return scaled;
}

RgbPicture twiceAcross(const RgbPicture& picture)
{
    RgbPicture wide(2 * picture.width, picture.height);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < wide.width; ++x) {
            // Columns 0 and 1 both take source pixel 0, columns 2 and 3 take pixel 1.
            wide.set(x, y, picture.at(x / 2, y));
        }
    }
    return wide;
}

}  // namespace kavrilo
