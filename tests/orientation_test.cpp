// EXIF orientation: the tag read from the TIFF structure in either byte order and refused
// wherever the structure is damaged, and every form that carries it (JPEG's APP1, PNG's eXIf,
// WebP's EXIF chunk) converted as the plain BMP of the upright picture, in every mode.
#include "picture/exif_orientation.h"
#include "support/bmp_builder.h"
#include "support/conversion_run.h"
#include "support/picture_writers.h"
#include "support/twin_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;

bool operator==(const Orientation& a, const Orientation& b)
{
    return a.mirrorX == b.mirrorX && a.mirrorY == b.mirrorY && a.swapAxes == b.swapAxes;
}

TEST(ExifOrientation, IsReadInEitherByteOrder)
{
    for (std::uint16_t value = 1; value <= 8; ++value) {
        for (const bool bigEndian : {false, true}) {
            EXPECT_TRUE(exifOrientation(exifBlock(value, bigEndian)) == orientationFromExif(value))
                << value << (bigEndian ? " MM" : " II");
        }
        Bytes prefixed{'E', 'x', 'i', 'f', 0, 0};
        const Bytes block = exifBlock(value);
        prefixed.insert(prefixed.end(), block.begin(), block.end());
        EXPECT_TRUE(exifOrientation(prefixed) == orientationFromExif(value)) << value << " after Exif\\0\\0";
    }
    EXPECT_TRUE(orientationFromExif(6) == (Orientation{false, true, true}));
    EXPECT_TRUE(orientationFromExif(8) == (Orientation{true, false, true}));
}

TEST(ExifOrientation, ADamagedOrMissingTagLeavesThePictureAsStored)
{
    // exifBlock(6), little-endian: IFD0 at 8 with 3 entries, the orientation entry at 22: tag,
    // type at 24, count at 26, value at 30.
    const Bytes good = exifBlock(6);
    const auto with = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        Bytes changed = good;
        std::copy(bytes.begin(), bytes.end(), changed.begin() + static_cast<std::ptrdiff_t>(at));
        return changed;
    };
    const std::vector<std::pair<const char*, Bytes>> cases{
        {"empty", {}},
        {"header only", Bytes(good.begin(), good.begin() + 8)},
        {"unknown byte order", with(0, {'I', 'M'})},
        {"wrong magic", with(2, {43, 0})},
        {"directory past the end", with(4, {0xF0, 0xFF, 0xFF, 0xFF})},
        {"directory cut", Bytes(good.begin(), good.begin() + 30)},
        {"counted entries end before it", with(8, {1, 0})},
        {"no orientation entry", with(22, {0x13, 0x01})},
        {"type LONG", with(24, {4, 0})},
        {"count 2", with(26, {2, 0, 0, 0})},
        {"value 0", with(30, {0, 0})},
        {"value 9", with(30, {9, 0})},
    };
    for (const auto& [what, block] : cases) {
        EXPECT_TRUE(exifOrientation(block).isUpright()) << what;
    }
    EXPECT_FALSE(exifOrientation(good).isUpright());
}

// Where pixel (x, y) of the upright picture lies in the stored one, in the tag's own terms: which
// sides the stored 0th row and 0th column show on (1 top and left, 2 top and right, 3 bottom and
// right, 4 bottom and left, 5 left and top, 6 right and top, 7 right and bottom, 8 left and bottom).
std::pair<std::uint32_t, std::uint32_t> storedPixelOf(std::uint16_t orientation, std::uint32_t x, std::uint32_t y,
                                                      std::uint32_t storedWidth, std::uint32_t storedHeight)
{
    const std::uint32_t w = storedWidth - 1;
    const std::uint32_t h = storedHeight - 1;
    switch (orientation) {
    case 2: return {w - x, y};
    case 3: return {w - x, h - y};
    case 4: return {x, h - y};
    case 5: return {y, x};
    case 6: return {y, h - x};
    case 7: return {w - y, h - x};
    case 8: return {w - y, x};
    default: return {x, y};
    }
}

// The plain BMP of the upright picture, from the stored colours (top row first).
Bytes uprightTwin(const std::vector<Colour>& stored, std::uint32_t width, std::uint32_t height, std::uint16_t orientation)
{
    const bool swapped = orientation >= 5;
    const std::uint32_t uprightWidth = swapped ? height : width;
    const std::uint32_t uprightHeight = swapped ? width : height;
    BmpBuilder twin(uprightWidth, uprightHeight, 24);
    for (std::uint32_t y = 0; y < uprightHeight; ++y) {
        for (std::uint32_t x = 0; x < uprightWidth; ++x) {
            const auto [storedX, storedY] = storedPixelOf(orientation, x, y, width, height);
            twin.pixel(x, y, stored.at(std::size_t{storedY} * width + storedX));
        }
    }
    return twin.bytes();
}

Colour colourAt(std::uint32_t x, std::uint32_t y)
{
    return Colour{static_cast<std::uint8_t>(x * 9 + y * 2), static_cast<std::uint8_t>(y * 13 + x / 3),
                  static_cast<std::uint8_t>(250 - x * y % 200)};
}

std::vector<std::uint8_t> rgbSamples(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> samples;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const Colour colour = colourAt(x, y);
            samples.insert(samples.end(), {colour.red, colour.green, colour.blue});
        }
    }
    return samples;
}

std::vector<Colour> coloursOf(const std::vector<std::uint8_t>& samples)
{
    std::vector<Colour> colours;
    for (std::size_t at = 0; at + 2 < samples.size(); at += 3) {
        colours.push_back(Colour{samples[at], samples[at + 1], samples[at + 2]});
    }
    return colours;
}

// A form that carries the tag: the file with the block, and the stored colours it decodes to.
struct Carrier {
    const char* name;
    std::function<Bytes(std::uint32_t, std::uint32_t, const Bytes&)> write;
    std::function<std::vector<Colour>(const Bytes&, std::uint32_t, std::uint32_t)> storedColours;
};

std::vector<Carrier> carriers()
{
    const auto exact = [](const Bytes&, std::uint32_t width, std::uint32_t height) {
        return coloursOf(rgbSamples(width, height));
    };
    const auto png = [](bool interlaced) {
        return [interlaced](std::uint32_t width, std::uint32_t height, const Bytes& block) {
            PngPicture picture;
            picture.width = width;
            picture.height = height;
            picture.interlaced = interlaced;
            const Bytes samples = rgbSamples(width, height);
            picture.samples.assign(samples.begin(), samples.end());
            return withChunkAfterHeader(writePng(picture), "eXIf", block, false);
        };
    };
    const auto jpeg = [](bool progressive) {
        return [progressive](std::uint32_t width, std::uint32_t height, const Bytes& block) {
            return withJpegExif(writeJpeg(JpegPicture{width, height, JpegColours::Colour, progressive, 90,
                                                      rgbSamples(width, height)}),
                                block);
        };
    };
    const auto decodedJpeg = [](const Bytes& jpeg, std::uint32_t, std::uint32_t) { return coloursOf(decodeJpeg(jpeg)); };
    return {
        {"jpeg", jpeg(false), decodedJpeg},
        {"progressiveJpeg", jpeg(true), decodedJpeg},
        {"png", png(false), exact},
        {"interlacedPng", png(true), exact},
        {"webp",
         [](std::uint32_t width, std::uint32_t height, const Bytes& block) {
             return withWebpExif(writeWebp(WebpPicture{width, height, true, false, rgbSamples(width, height)}), block);
         },
         exact},
    };
}

}  // namespace

TEST(Orientation, EveryFormConvertsAsThePlainBmpOfTheUprightPicture)
{
    for (const Carrier& carrier : carriers()) {
        for (const auto& [width, height] : {std::pair{13U, 7U}, std::pair{300U, 230U}}) {
            for (std::uint16_t orientation = 1; orientation <= 8; ++orientation) {
                SCOPED_TRACE(std::string(carrier.name) + " " + std::to_string(width) + " x " + std::to_string(height) +
                             ", orientation " + std::to_string(orientation));
                const Bytes file = carrier.write(width, height, exifBlock(orientation, orientation % 2 == 0));
                expectTwins(file, uprightTwin(carrier.storedColours(file, width, height), width, height, orientation));
            }
        }
    }
}

TEST(Orientation, OnlyTheFirstExifBlockOfAJpegCounts)
{
    const Bytes plain = writeJpeg(JpegPicture{13, 7, JpegColours::Colour, false, 90, rgbSamples(13, 7)});
    // Blocks are inserted at the front, so the one inserted last comes first.
    const Bytes twice = withJpegExif(withJpegExif(plain, exifBlock(3)), exifBlock(6));
    expectTwins(twice, uprightTwin(coloursOf(decodeJpeg(plain)), 13, 7, 6));
    // An APP1 segment of another kind (XMP) before it does not hide it.
    Bytes xmp{0xFF, 0xE1, 0x00, 0x0C, 'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.'};
    Bytes afterXmp = withJpegExif(plain, exifBlock(8));
    afterXmp.insert(afterXmp.begin() + 2, xmp.begin(), xmp.end());
    expectTwins(afterXmp, uprightTwin(coloursOf(decodeJpeg(plain)), 13, 7, 8));
}

TEST(Orientation, OnlyTheFirstWholeExifChunkOfAPngBeforeThePixelsCounts)
{
    PngPicture picture;
    picture.width = 13;
    picture.height = 7;
    const Bytes samples = rgbSamples(13, 7);
    picture.samples.assign(samples.begin(), samples.end());
    const Bytes plain = writePng(picture);
    const auto turned = [&](std::uint16_t orientation) { return uprightTwin(coloursOf(samples), 13, 7, orientation); };
    // Chunks are inserted right after the header, so the one inserted last comes first.
    const auto twoChunks = [&](std::uint16_t first, bool firstDamaged, std::uint16_t second) {
        return withChunkAfterHeader(withChunkAfterHeader(plain, "eXIf", exifBlock(second), false), "eXIf",
                                    exifBlock(first), firstDamaged);
    };
    Bytes longBlock = exifBlock(6);
    longBlock.resize(EXIF_BYTES_READ + 1000, 0);
    // A block whose directory, with the orientation alone, lies right after what is read.
    Bytes farOrientation{'I', 'I', 42, 0};
    for (int shift = 0; shift < 32; shift += 8) {
        farOrientation.push_back(static_cast<std::uint8_t>(EXIF_BYTES_READ >> shift));
    }
    farOrientation.resize(EXIF_BYTES_READ, 0);
    farOrientation.insert(farOrientation.end(), {1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0});
    const std::vector<std::tuple<const char*, Bytes, std::uint16_t>> cases{
        {"first of two", twoChunks(6, false, 3), 6},
        {"first damaged, the second counts", twoChunks(6, true, 3), 3},
        {"after the pixels", withChunkBeforeEnd(plain, "eXIf", exifBlock(6), false), 1},
        {"longer than what is read", withChunkAfterHeader(plain, "eXIf", longBlock, false), 6},
        {"orientation past what is read", withChunkAfterHeader(plain, "eXIf", farOrientation, false), 1},
    };
    for (const auto& [what, png, orientation] : cases) {
        SCOPED_TRACE(what);
        expectTwins(png, turned(orientation));
    }
}
