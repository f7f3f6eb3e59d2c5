// Fixture writers for the input formats: PNG through libpng, JPEG through libjpeg, GIF through
// giflib, WebP through libwebp and its muxer, EXIF blocks by hand, and the BMP variants
// (top-down rows, run-length-encoded pixel data) made from a plain BmpBuilder file.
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
    std::vector<std::uint16_t> samples;                     // top row first, every channel of a pixel; none: all 0
};

std::vector<std::uint8_t> writePng(const PngPicture& picture);

// Puts a chunk right after IHDR, with a correct CRC or a wrong one.
std::vector<std::uint8_t> withChunkAfterHeader(std::vector<std::uint8_t> png, const std::string& type,
                                               const std::vector<std::uint8_t>& data, bool damagedCrc);

// Puts a chunk right before IEND, after the pixels.
std::vector<std::uint8_t> withChunkBeforeEnd(std::vector<std::uint8_t> png, const std::string& type,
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
    bool fullChroma = false;            // colour: chroma sampled at every pixel, not every second
};

std::vector<std::uint8_t> writeJpeg(const JpegPicture& picture);

// A progressive JPEG whose scans each code their coefficients whole (one DC scan, then one AC scan
// a component), the last scan written `repeats` more times: every repeat decodes to the same
// coefficients, so the picture stays the same whatever the count.
std::vector<std::uint8_t> writeJpegWithRepeatedScan(JpegPicture picture, int repeats);

// The JPEG with other sizes in its frame header (SOF0 or SOF2), its scans left as they are.
std::vector<std::uint8_t> withJpegSizes(std::vector<std::uint8_t> jpeg, std::uint16_t width, std::uint16_t height);

// The JPEG with an APP1 segment holding the EXIF block right after its start marker.
std::vector<std::uint8_t> withJpegExif(std::vector<std::uint8_t> jpeg, const std::vector<std::uint8_t>& block);

// The samples that libjpeg decodes: red, green, blue for grey and colour pictures, the stored
// four values for CMYK ones. Top row first.
std::vector<std::uint8_t> decodeJpeg(const std::vector<std::uint8_t>& jpeg);

// An EXIF block (a TIFF structure, as cameras write it: a few entries before and after the
// orientation entry, and a second directory) in either byte order, with orientation `value`.
std::vector<std::uint8_t> exifBlock(std::uint16_t value, bool bigEndian = false);

struct GifFrame {
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    bool interlaced = false;
    std::vector<Colour> localTable;  // 2, 4, ... 256 entries, or none
    int transparentIndex = -1;       // a graphic control block when 0 or more
    std::vector<std::uint8_t> indexes;  // top row first; none: all 0
    int disposal = 0;                // a graphic control block when not 0: 2 background, 3 previous
};

struct GifPicture {
    std::uint32_t screenWidth = 1;
    std::uint32_t screenHeight = 1;
    std::vector<Colour> globalTable;  // 2, 4, ... 256 entries, or none
    std::vector<GifFrame> frames;
};

std::vector<std::uint8_t> writeGif(const GifPicture& picture);

struct WebpPicture {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    bool lossless = false;
    bool alpha = false;
    std::vector<std::uint8_t> samples;  // red, green, blue (and alpha) of every pixel, top row first
};

std::vector<std::uint8_t> writeWebp(const WebpPicture& picture);

struct WebPSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

WebPSize webpSize(const std::vector<std::uint8_t>& webp);

// What libwebp decodes: red, green, blue (and alpha, when it has any) of every pixel.
std::vector<std::uint8_t> decodeWebp(const std::vector<std::uint8_t>& webp);

// A simple lossless WebP with other sizes in its bitstream header, its pixels left as they are.
std::vector<std::uint8_t> withLosslessWebpSizes(std::vector<std::uint8_t> webp, std::uint32_t width, std::uint32_t height);

// A black lossless WebP whose entropy image gives its blocks of 4 x 4 pixels `groups` groups of
// prefix codes (at most 65536 and the blocks; a power of two), each of five codes of one symbol:
// a bitstream of a few bits a block and 20 bits a group, for which libwebp builds some 12 KB of
// tables a group, up to 20 KB with the colour cache of 2^cacheBits entries (0 for none).
std::vector<std::uint8_t> losslessWebpWithGroups(std::uint32_t width, std::uint32_t height, std::uint32_t groups,
                                                 std::uint32_t cacheBits);

// The WebP with an EXIF chunk holding the block.
std::vector<std::uint8_t> withWebpExif(const std::vector<std::uint8_t>& webp, const std::vector<std::uint8_t>& block);

struct WebpFrame {
    std::vector<std::uint8_t> webp;  // a still WebP file
    std::uint32_t left = 0;          // even
    std::uint32_t top = 0;           // even
};

// An animation over a canvas of that size.
std::vector<std::uint8_t> writeWebpAnimation(std::uint32_t canvasWidth, std::uint32_t canvasHeight,
                                             const std::vector<WebpFrame>& frames);

// A plain bottom-up BMP stored top-down: the rows reversed and biHeight negated.
std::vector<std::uint8_t> storedTopDown(std::vector<std::uint8_t> bmp);

// A plain BMP with its pixel data replaced by a run-length-encoded stream: RLE8 for 8 bits per
// pixel, RLE4 for 4 bits.
std::vector<std::uint8_t> withRleStream(std::vector<std::uint8_t> bmp, const std::vector<std::uint8_t>& stream);

}  // namespace kavrilo
