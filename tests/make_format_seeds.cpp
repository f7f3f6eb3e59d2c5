// Writes one small valid picture of each input form into the directory named on the command
// line, as seeds for a fuzz corpus: PNG (plain, interlaced, with an EXIF orientation), JPEG
// (sequential, progressive, Adobe CMYK, with an EXIF orientation), GIF (plain, and an interlaced
// frame with transparency inside a larger screen), WebP (lossy, lossless with alpha, with an EXIF
// orientation, an animation), RLE4, RLE8 (as encoders write them and padded past the width), a
// top-down BMP, 16- and 32-bit BMPs with each kind of channel masks and alpha, core and OS/2
// headers, and 2 bits per pixel.
#include "support/bmp_builder.h"
#include "support/bmp_headers.h"
#include "support/picture_writers.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file of the same name is replaced, so a second run into the same directory refreshes the
// seeds. Binary mode keeps 0x0A bytes from being expanded where the platform translates line ends.
void save(const std::filesystem::path& directory, const std::string& name, const Bytes& bytes)
{
    std::ofstream out(directory / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Fills the whole palette, 2 to the power of bitCount entries. Red and blue wrap at 256 (index 17
// gives red 272 - 256 = 16), but green, 255 - index, differs for every entry, so no two colours
// are equal.
BmpBuilder indexed(std::uint32_t width, std::uint32_t height, std::uint8_t bitCount)
{
    BmpBuilder builder(width, height, bitCount);
    for (std::size_t index = 0; index < (std::size_t{1} << bitCount); ++index) {
        builder.colour(index, Colour{static_cast<std::uint8_t>(index * 16), static_cast<std::uint8_t>(255 - index),
                                        static_cast<std::uint8_t>(index * 3)});
    }
    return builder;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    // Must come before the first save, since opening an output stream creates no directories.
    std::filesystem::create_directories(directory);

    PngPicture png;
    png.width = 5;
    png.height = 3;
    png.colourType = PngColourType::RgbAlpha;
    for (std::uint16_t i = 0; i < 5 * 3 * 4; ++i) {
        png.samples.push_back(static_cast<std::uint16_t>(i * 37 % 256));
    }
    save(directory, "seed.png", writePng(png));
    png.interlaced = true;
    save(directory, "seed-interlaced.png", writePng(png));
    // The interlaced flag is still set, so the orientation chunk goes into an interlaced picture.
    save(directory, "seed-exif.png", withChunkAfterHeader(writePng(png), "eXIf", exifBlock(8, true), false));

    JpegPicture jpeg;
    jpeg.width = 9;
    jpeg.height = 5;
    for (std::uint32_t i = 0; i < 9 * 5 * 3; ++i) {
        jpeg.samples.push_back(static_cast<std::uint8_t>(i * 11));
    }
    save(directory, "seed.jpg", writeJpeg(jpeg));
    jpeg.progressive = true;
    save(directory, "seed-progressive.jpg", writeJpeg(jpeg));
    // Still progressive: the orientation is combined with several scans.
    save(directory, "seed-exif.jpg", withJpegExif(writeJpeg(jpeg), exifBlock(6)));
    jpeg.progressive = false;
    jpeg.colours = JpegColours::AdobeCmyk;
    // Four samples a pixel now instead of three. The 135 old values stay and regroup into 33 whole
    // pixels and three samples of the next; the 45 added ones are 40.
    jpeg.samples.resize(9 * 5 * 4, 40);
    save(directory, "seed-cmyk.jpg", writeJpeg(jpeg));

    GifPicture gif{6, 4, {}, {}};
    for (std::uint8_t index = 0; index < 8; ++index) {
        gif.globalTable.push_back(Colour{static_cast<std::uint8_t>(index * 30), 200, static_cast<std::uint8_t>(255 - index)});
    }
    GifFrame frame{0, 0, 6, 4, false, {}, -1, {}};
    // The remainder keeps each index inside the global table of 8 colours.
    for (std::uint8_t i = 0; i < 6 * 4; ++i) {
        frame.indexes.push_back(i % 8);
    }
    gif.frames = {frame};
    save(directory, "seed.gif", writeGif(gif));
    frame.left = 1;
    frame.top = 2;
    frame.interlaced = true;
    // Index 2 stands at positions 2, 10 and 18 of the frame, so three pixels become transparent.
    frame.transparentIndex = 2;
    gif.screenHeight = 7;
    gif.frames = {frame};
    save(directory, "seed-interlaced.gif", writeGif(gif));

    WebpPicture webp{5, 3, false, false, {}};
    for (std::uint32_t i = 0; i < 5 * 3 * 3; ++i) {
        webp.samples.push_back(static_cast<std::uint8_t>(i * 17));
    }
    const Bytes lossy = writeWebp(webp);
    save(directory, "seed.wbp", lossy);
    save(directory, "seed-exif.wbp", withWebpExif(lossy, exifBlock(5)));
    webp.lossless = true;
    webp.alpha = true;
    // The 45 old samples regroup by four: eleven pixels and one sample of the twelfth keep varied
    // values, and the rest is 128.
    webp.samples.resize(5 * 3 * 4, 128);
    const Bytes lossless = writeWebp(webp);
    save(directory, "seed-lossless.wbp", lossless);
    // Both frames are 5 x 3 and stay on the 8 x 6 canvas, as 2 + 5 = 7 and 2 + 3 = 5. WebP stores
    // frame offsets halved, so they have to be even.
    save(directory, "seed-animation.wbp", writeWebpAnimation(8, 6, {{lossless, 2, 2}, {lossy, 0, 0}}));

    // 6 x 3: an encoded run, an absolute run with padding, end of line, delta, end of picture.
    const Bytes rle8{0x02, 0x05, 0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0x01, 0x04, 0x00, 0x00,
                     0x00, 0x02, 0x02, 0x01, 0x03, 0x07, 0x00, 0x01};
    // The bottom row becomes 5 5 1 2 3 4. The delta then moves two right and one up from the start
    // of the second row, so that row is never written, and the run of three 7s fills columns 2 to
    // 4 of the third.
    save(directory, "seed-rle8.bmp", withRleStream(indexed(6, 3, 8).bytes(), rle8));
    const Bytes rle4{0x03, 0x12, 0x00, 0x03, 0x34, 0x50, 0x00, 0x00, 0x00, 0x02, 0x01, 0x01, 0x05, 0x67, 0x00, 0x01};
    // Runs alternate two nibbles: 03 12 gives 1 2 1. The absolute run 3 4 5 takes two bytes and
    // needs no padding; after the delta, 05 67 writes 6 7 6 7 6 from column 1.
    save(directory, "seed-rle4.bmp", withRleStream(indexed(6, 3, 4).bytes(), rle4));

    BmpBuilder topDown = indexed(7, 4, 8);
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 7; ++x) {
            // With y below 4, x * 4 + y is different for every pixel, 27 at most, so a swapped row
            // or column shows.
            topDown.index(x, y, static_cast<std::uint8_t>(x * 4 + y));
        }
    }
    save(directory, "seed-topdown.bmp", storedTopDown(topDown.bytes()));

    // 5 x 2, every row one run over its 8 stored pixels.
    const Bytes padded{0x08, 0x01, 0x00, 0x00, 0x08, 0x02, 0x00, 0x00, 0x00, 0x01};
    save(directory, "seed-rle8-padded.bmp", withRleStream(indexed(5, 2, 8).bytes(), padded));
    // The same stream suits both depths, since five pixels are padded to 8 in either. Here the
    // byte 01 means alternating 0 and 1, not a row of 1s.
    save(directory, "seed-rle4-padded.bmp", withRleStream(indexed(5, 2, 4).bytes(), padded));

    // Empty masks go with BMP_RGB, whose channel layout is fixed. With an infoSize of 40 the masks
    // follow the header; the larger headers hold them inside.
    struct MaskSeed {
        const char* name;
        std::uint8_t bitCount;
        std::uint32_t compression;
        std::uint32_t infoSize;
        ChannelMasks masks;
    };
    const MaskSeed maskSeeds[] = {
        {"seed-16-555.bmp", 16, BMP_RGB, 40, {}},
        {"seed-16-565.bmp", 16, BMP_BITFIELDS, 40, {0xF800, 0x07E0, 0x001F, 0}},
        {"seed-16-4444.bmp", 16, BMP_ALPHABITFIELDS, 40, {0x0F00, 0x00F0, 0x000F, 0xF000}},
        {"seed-32-x888.bmp", 32, BMP_RGB, 40, {}},
        {"seed-32-rgbx.bmp", 32, BMP_BITFIELDS, 56, {0xFF, 0xFF00, 0xFF0000, 0}},
        {"seed-32-argb-v5.bmp", 32, BMP_BITFIELDS, 124, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
        {"seed-32-alphabitfields.bmp", 32, BMP_ALPHABITFIELDS, 40, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
        {"seed-32-1010102.bmp", 32, BMP_BITFIELDS, 108, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}},
    };
    for (const MaskSeed& seed : maskSeeds) {
        BitfieldBmp picture{7, 3, seed.bitCount, seed.compression, seed.infoSize, seed.masks, {}};
        for (std::uint32_t i = 0; i < 7 * 3; ++i) {
            // The unsigned product wraps at 32 bits, which spreads set bits over all the channels:
            // i = 2 gives 0x3C6EF372. The multiplier is odd, so the 21 values differ.
            picture.pixels.push_back(i * 0x9E3779B9U);
        }
        save(directory, seed.name, writeBitfieldBmp(picture));
    }

    BmpBuilder twoBits = indexed(9, 3, 2);
    for (std::uint32_t x = 0; x < 9; ++x) {
        // Sets one pixel a column, going down the three rows in turn. Nine pixels take 18 bits, so
        // each row ends inside a byte.
        twoBits.index(x, x % 3, static_cast<std::uint8_t>(x % 4));
    }
    save(directory, "seed-2bit.bmp", twoBits.bytes());
    save(directory, "seed-core8.bmp", withCoreHeader(topDown.bytes()));
    save(directory, "seed-core24.bmp", withCoreHeader(BmpBuilder(5, 3, 24).bytes()));
    // A 16-byte header ends after the bit count, so a reader must take the compression and palette
    // size as defaults.
    save(directory, "seed-os2-16.bmp", withOs2Header(topDown.bytes(), 16));
    save(directory, "seed-os2-64.bmp", withOs2Header(twoBits.bytes(), 64));
    return 0;
}
