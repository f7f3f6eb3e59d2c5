// JPEG input: grey, colour and CMYK pictures, sequential and progressive, read as the pixels
// that libjpeg decodes; damaged files, unsupported kinds and the size limits.
#include "jpeg/jpeg_reader.h"
#include "support/bmp_builder.h"
#include "support/conversion_run.h"
#include "support/picture_writers.h"
#include "support/twin_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint8_t spread(std::uint32_t x, std::uint32_t y, std::uint32_t channel)
{
    // Smooth enough to survive compression recognisably, with some detail.
    return static_cast<std::uint8_t>((x * 9 + y * 5 + channel * 80 + ((x * y) % 7) * 6) % 256);
}

JpegPicture makeJpeg(JpegColours colours, std::uint32_t width, std::uint32_t height, bool progressive = false)
{
    JpegPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colours = colours;
    picture.progressive = progressive;
    const std::uint32_t channels = colours == JpegColours::Grey ? 1 : colours == JpegColours::Colour ? 3 : 4;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                picture.samples.push_back(spread(x, y, c));
            }
        }
    }
    return picture;
}

// The light through an ink, the nearest whole value of the product of the two fractions.
std::uint8_t inkLight(std::uint8_t ink, std::uint8_t black)
{
    return static_cast<std::uint8_t>(((255 - ink) * (255 - black) + 127) / 255);
}

// The 24-bit twin of the pixels that libjpeg decodes from the file.
Bytes decodedTwin(const Bytes& jpeg, const JpegPicture& picture)
{
    const Bytes decoded = decodeJpeg(jpeg);
    const bool inks = picture.colours == JpegColours::Cmyk || picture.colours == JpegColours::AdobeCmyk;
    BmpBuilder twin(picture.width, picture.height, 24);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const std::size_t pixel = std::size_t{y} * picture.width + x;
            if (!inks) {
                const std::uint8_t* rgb = decoded.data() + 3 * pixel;
                twin.pixel(x, y, Colour{rgb[0], rgb[1], rgb[2]});
                continue;
            }
            // Decoded as stored: an Adobe file holds the inks inverted.
            std::array<std::uint8_t, 4> ink{};
            for (std::size_t c = 0; c < 4; ++c) {
                const std::uint8_t stored = decoded[4 * pixel + c];
                ink[c] = picture.colours == JpegColours::AdobeCmyk ? static_cast<std::uint8_t>(255 - stored) : stored;
            }
            twin.pixel(x, y, Colour{inkLight(ink[0], ink[3]), inkLight(ink[1], ink[3]), inkLight(ink[2], ink[3])});
        }
    }
    return twin.bytes();
}

// Where the frame header (SOF0 or SOF2) starts: FF C0 or FF C2, length, precision, height, width.
std::size_t frameHeader(const Bytes& jpeg)
{
    for (std::size_t at = 2; at + 1 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && (jpeg[at + 1] == 0xC0 || jpeg[at + 1] == 0xC2)) {
            return at;
        }
    }
    throw std::runtime_error("no frame header");
}

// Where the entropy-coded data of the first scan starts: just after the SOS segment.
std::size_t scanData(const Bytes& jpeg)
{
    for (std::size_t at = 2; at + 3 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA) {
            return at + 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
        }
    }
    throw std::runtime_error("no scan");
}

struct JpegCase {
    const char* name;
    JpegColours colours;
    bool progressive;
};

}  // namespace

class JpegKinds : public testing::TestWithParam<JpegCase> {};

TEST_P(JpegKinds, ReadAsTheDecodedPixels)
{
    for (const auto& [width, height] : {std::pair{13U, 7U}, std::pair{1U, 1U}, std::pair{300U, 250U}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const JpegPicture picture = makeJpeg(GetParam().colours, width, height, GetParam().progressive);
        const Bytes jpeg = writeJpeg(picture);
        expectTwins(jpeg, decodedTwin(jpeg, picture));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, JpegKinds,
                         testing::Values(JpegCase{"grey", JpegColours::Grey, false},
                                         JpegCase{"colour", JpegColours::Colour, false},
                                         JpegCase{"cmyk", JpegColours::Cmyk, false},
                                         JpegCase{"adobeCmyk", JpegColours::AdobeCmyk, false},
                                         JpegCase{"progressiveGrey", JpegColours::Grey, true},
                                         JpegCase{"progressiveColour", JpegColours::Colour, true},
                                         JpegCase{"progressiveAdobeCmyk", JpegColours::AdobeCmyk, true}),
                         [](const testing::TestParamInfo<JpegCase>& info) { return std::string(info.param.name); });

TEST(JpegCmyk, PlainAndAdobeInksGiveTheColoursTheyMean)
{
    // Blocks of one ink mix each, aligned to the 8 x 8 blocks of the coding, so that they decode
    // exactly: no ink, magenta and yellow, cyan, all black.
    const std::array<std::array<std::uint8_t, 4>, 4> inks{{{0, 0, 0, 0}, {0, 255, 255, 0}, {255, 0, 0, 0}, {0, 0, 0, 255}}};
    const std::array<Colour, 4> colours{{{255, 255, 255}, {255, 0, 0}, {0, 255, 255}, {0, 0, 0}}};
    BmpBuilder twin(32, 8, 24);
    for (const JpegColours kind : {JpegColours::Cmyk, JpegColours::AdobeCmyk}) {
        JpegPicture picture;
        picture.width = 32;
        picture.height = 8;
        picture.colours = kind;
        picture.quality = 100;
        for (std::uint32_t y = 0; y < 8; ++y) {
            for (std::uint32_t x = 0; x < 32; ++x) {
                picture.samples.insert(picture.samples.end(), inks[x / 8].begin(), inks[x / 8].end());
                twin.pixel(x, y, colours[x / 8]);
            }
        }
        expectTwins(writeJpeg(picture), twin.bytes());
    }
}

TEST(JpegSizes, A16383PixelWidePictureConvertsInEveryMode)
{
    // Wider than a 24-bit BMP row may be; the twin is an 8-bit BMP with a grey palette.
    const JpegPicture picture = makeJpeg(JpegColours::Grey, 16383, 9);
    const Bytes jpeg = writeJpeg(picture);
    const Bytes grey = decodeJpeg(jpeg);
    BmpBuilder twin(16383, 9, 8);
    for (std::uint32_t index = 0; index < 256; ++index) {
        const auto level = static_cast<std::uint8_t>(index);
        twin.colour(index, Colour{level, level, level});
    }
    for (std::uint32_t y = 0; y < 9; ++y) {
        for (std::uint32_t x = 0; x < 16383; ++x) {
            twin.index(x, y, grey[3 * (std::size_t{y} * 16383 + x)]);
        }
    }
    expectTwins(jpeg, twin.bytes());
}

TEST(JpegSizes, HaveTheLimitsAndMessagesOfBmp)
{
    EXPECT_EQ(messageOf(writeJpeg(makeJpeg(JpegColours::Grey, 16384, 1))), "Too large sizeX.");
    EXPECT_EQ(messageOf(writeJpeg(makeJpeg(JpegColours::Grey, 1, 16384))), "Too large sizeY.");
    const Bytes small = writeJpeg(makeJpeg(JpegColours::Colour, 8, 8));
    EXPECT_EQ(messageOf(withJpegSizes(small, 0, 8)), "SizeX is zero.");
    EXPECT_EQ(messageOf(withJpegSizes(small, 8, 0)), "SizeY is zero.");
    EXPECT_EQ(messageOf(withJpegSizes(small, 0, 20000)), "Too large sizeY.");
}

TEST(JpegKinds, TwelveBitSamplesAreNotSupported)
{
    Bytes jpeg = writeJpeg(makeJpeg(JpegColours::Grey, 8, 8));
    jpeg[frameHeader(jpeg) + 4] = 12;
    EXPECT_EQ(messageOf(jpeg), "Not supported color mode.");
}

TEST(DamagedJpeg, IsAReadError)
{
    const Bytes good = writeJpeg(makeJpeg(JpegColours::Colour, 40, 24));
    const Bytes progressive = writeJpeg(makeJpeg(JpegColours::Colour, 40, 24, true));
    const std::size_t scan = scanData(good);
    std::vector<std::pair<const char*, Bytes>> cases;
    cases.emplace_back("start of picture only", Bytes(good.begin(), good.begin() + 3));
    cases.emplace_back("cut inside the headers", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(frameHeader(good)) + 6));
    cases.emplace_back("cut inside the scan", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(scan) + 40));
    cases.emplace_back("end marker missing", Bytes(good.begin(), good.end() - 2));
    Bytes cutComment(good.begin(), good.end() - 2);
    cutComment.insert(cutComment.end(), {0xFF, 0xFE, 0x00, 0x10, 'a'});  // 14 bytes of text promised
    cases.emplace_back("cut inside a segment after the pixels", cutComment);
    Bytes ended(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(scan) + 40);
    ended.insert(ended.end(), {0xFF, 0xD9});
    cases.emplace_back("scan cut short by the end marker", ended);
    cases.emplace_back("progressive, cut inside the scans",
                       Bytes(progressive.begin(), progressive.begin() + static_cast<std::ptrdiff_t>(progressive.size() / 2)));
    for (const auto& [what, jpeg] : cases) {
        EXPECT_EQ(messageOf(jpeg), "File read error.") << what;
    }
}

TEST(DamagedJpeg, StrayBytesBetweenSegmentsOnlyWarn)
{
    // libjpeg warns about bytes that belong to no segment and skips them; the pixels are whole.
    const Bytes good = writeJpeg(makeJpeg(JpegColours::Colour, 40, 24));
    Bytes stray = good;
    const std::size_t frame = frameHeader(stray);
    stray.insert(stray.begin() + static_cast<std::ptrdiff_t>(frame), {0x00, 0x12, 0x34});
    const Converted expected = convertToScreenFile(conversionSettings(2), good);
    const Converted converted = convertToScreenFile(conversionSettings(2), stray);
    EXPECT_EQ(converted.message, "");
    EXPECT_TRUE(converted.file == expected.file);
}

TEST(JpegScans, RepeatsOfAScanConvertAsTheOriginalUpToTheLimit)
{
    // One DC scan and one AC scan for each of the three components, then the repeats.
    const JpegPicture picture = makeJpeg(JpegColours::Colour, 40, 24);
    const Converted original = convertToScreenFile(conversionSettings(2), writeJpegWithRepeatedScan(picture, 0));
    ASSERT_EQ(original.message, "");
    const Converted atTheLimit =
        convertToScreenFile(conversionSettings(2), writeJpegWithRepeatedScan(picture, JPEG_MAX_SCANS - 4));
    EXPECT_EQ(atTheLimit.message, "");
    EXPECT_TRUE(atTheLimit.file == original.file);
    EXPECT_EQ(messageOf(writeJpegWithRepeatedScan(picture, JPEG_MAX_SCANS - 3)), "File read error.");
    EXPECT_EQ(messageOf(writeJpegWithRepeatedScan(picture, 5000)), "File read error.");
}

TEST(JpegMemory, APictureWhoseCoefficientsExceedTheCeilingIsRefusedBeforeDecoding)
{
    // Every block of every component kept at 2 bytes a coefficient: 16384 x 16384 x 3 x 2 bytes,
    // 1.5 GiB, for full chroma; the file holds the scans of 16 x 16 only.
    JpegPicture picture = makeJpeg(JpegColours::Colour, 16, 16, true);
    picture.fullChroma = true;
    EXPECT_EQ(messageOf(withJpegSizes(writeJpeg(picture), 16383, 16383)), "Not enough memory.");
    // The same for a sequential picture decodes row by row in a few rows of memory.
    picture.progressive = false;
    EXPECT_EQ(messageOf(withJpegSizes(writeJpeg(picture), 16383, 16383)), "File read error.");
}
