// Fixture writers for the input formats: PNG through libpng, JPEG through libjpeg, and the BMP
// variants (top-down rows, run-length-encoded pixel data) made from a plain BmpBuilder file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/bmp_builder.h"

namespace kavrilo {

// The PNG colour type values.
enum class PngColourType : int { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, RgbAlpha = 6 };

struct PngPicture {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    PngColourType colourType = PngColourType::Rgb;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<Colour> palette;
    std::vector<std::uint8_t> paletteAlpha;                 // tRNS of a palette picture
    std::optional<std::array<std::uint16_t, 3>> transparent;  // tRNS of grey (first value) or RGB
    std::vector<std::uint16_t> samples;                     // top row first, every channel of a pixel
};

std::vector<std::uint8_t> writePng(const PngPicture& picture);

// Puts a chunk right after IHDR, with a correct CRC or a wrong one.
std::vector<std::uint8_t> withChunkAfterHeader(std::vector<std::uint8_t> png, const std::string& type,
                                               const std::vector<std::uint8_t>& data, bool damagedCrc);

enum class JpegColours {
    Grey,       // samples: one grey value a pixel
    Colour,     // samples: red, green, blue; stored as YCbCr
    Cmyk,       // samples: cyan, magenta, yellow, black inks; stored as they are, no APP14
    AdobeCmyk,  // the same samples stored inverted with Adobe's APP14 segment
};

struct JpegPicture {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    JpegColours colours = JpegColours::Colour;
    bool progressive = false;
    int quality = 90;
    std::vector<std::uint8_t> samples;  // top row first
};

std::vector<std::uint8_t> writeJpeg(const JpegPicture& picture);

// The samples that libjpeg decodes: red, green, blue for grey and colour pictures, the stored
// four values for CMYK ones. Top row first.
std::vector<std::uint8_t> decodeJpeg(const std::vector<std::uint8_t>& jpeg);

// A plain bottom-up BMP stored top-down: the rows reversed and biHeight negated.
std::vector<std::uint8_t> storedTopDown(std::vector<std::uint8_t> bmp);

// A plain BMP with its pixel data replaced by a run-length-encoded stream: RLE8 for 8 bits per
// pixel, RLE4 for 4 bits.
std::vector<std::uint8_t> withRleStream(std::vector<std::uint8_t> bmp, const std::vector<std::uint8_t>& stream);

}  // namespace kavrilo
