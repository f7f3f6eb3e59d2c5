// Picture: what every reader tells of its picture, whatever its form on disk: the size, and the
// form in which it hands out its rows. Indexed rows hold palette indexes packed from the high
// bits of each byte, as stored; true-colour rows hold three bytes a pixel in the order the
// reader has them at hand (or four, as a 32-bit BMP stores them), so that neither kind is
// converted on the way.
#pragma once

#include "core/colour.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kavrilo {

enum class RowForm : std::uint8_t {
    Indexed1,
    Indexed4,
    Indexed8,
    RedGreenBlue,
    BlueGreenRed,
    BlueGreenRedUnused,  // blue, green, red and a byte left unused, four bytes a pixel
};

struct Picture {
    std::uint32_t sizeX = 0;
    std::uint32_t sizeY = 0;
    RowForm rowForm = RowForm::RedGreenBlue;
    std::array<Colour, 256> palette{};  // the indexed forms; entries the picture lacks are black
    std::uint16_t paletteEntries = 0;   // the entries the file holds, where its reader tells them (PNG)
};

constexpr std::uint32_t bitsPerPixel(RowForm form)
{
    switch (form) {
    case RowForm::Indexed1: return 1;
    case RowForm::Indexed4: return 4;
    case RowForm::Indexed8: return 8;
    case RowForm::RedGreenBlue:
    case RowForm::BlueGreenRed: return 24;
    case RowForm::BlueGreenRedUnused: return 32;
    }
    return 0;
}

// Where red, green and blue sit in the three bytes of a true-colour pixel.
struct SampleOrder {
    std::uint8_t red = 0;
    std::uint8_t green = 1;
    std::uint8_t blue = 2;
};

constexpr SampleOrder sampleOrder(RowForm form)
{
    return form == RowForm::RedGreenBlue ? SampleOrder{0, 1, 2} : SampleOrder{2, 1, 0};
}

// The bytes of a true-colour pixel.
constexpr std::uint32_t trueColourPixelBytes(RowForm form)
{
    return bitsPerPixel(form) / 8;
}

// The bytes that hold that many pixels, packed, the last byte perhaps in part.
constexpr std::uint32_t packedRowBytes(std::uint32_t pixels, std::uint32_t bitCount)
{
    return (pixels * bitCount + 7) / 8;
}

// The length of a row of that many pixels, rounded up to a multiple of 4 bytes.
constexpr std::uint32_t paddedRowBytes(std::uint32_t pixels, std::uint32_t bitCount)
{
    return ((pixels * bitCount + 31) >> 3) & ~3U;
}

// The whole pixels of a row of the picture that lie in its first `bytes` bytes, in its row form.
constexpr std::uint32_t pixelsWithin(const Picture& picture, std::uint32_t bytes)
{
    return std::min(picture.sizeX, bytes * 8 / bitsPerPixel(picture.rowForm));
}

}  // namespace kavrilo
