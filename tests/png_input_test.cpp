// PNG input: every colour type and depth, transparency and interlacing read as the same pixels
// as a plain 24-bit BMP; damaged files and the size limits.
#include "png/png_reader.h"
#include "support/bmp_builder.h"
#include "support/conversion_run.h"
#include "support/picture_writers.h"
#include "support/twin_check.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A deterministic spread of values below `limit`, different in every pixel and channel.
std::uint16_t spread(std::uint32_t x, std::uint32_t y, std::uint32_t channel, std::uint32_t limit)
{
    // The sum is unsigned and wraps modulo 2^32, which is well defined, so the values are the same
    // on every run. The limit must not be 0. For x = 1, y = 0, channel 0 and limit 256 the result
    // is 2654435761 % 256 = 177.
    return static_cast<std::uint16_t>((x * 2654435761U + y * 40503U + channel * 977U + x * y * 131U) % limit);
}

// Colour levels that a 0, 85, 170 or 255 alpha scales exactly (multiples of 15), and those alphas,
// so that the composite onto black has one right answer whatever the rounding.
std::uint8_t colourLevel(std::uint32_t x, std::uint32_t y, std::uint32_t channel)
{
    // The spread gives 0 to 17, so the level runs from 0 to 15 * 17 = 255 and always fits the
    // byte.
    return static_cast<std::uint8_t>(15 * spread(x, y, channel, 18));
}

std::uint8_t alphaLevel(std::uint32_t x, std::uint32_t y)
{
    // The spread gives 0 to 3, hence 0, 85, 170 or 255. Channel 7 keeps the alpha pattern apart
    // from the colour channels 0 to 2.
    return static_cast<std::uint8_t>(85 * spread(x, y, 7, 4));
}

// A multiple of 15 times a multiple of 85 is a multiple of 1275 = 5 * 255, so the division leaves
// no remainder: 45 at alpha 85 is 3825 / 255 = 15.
std::uint8_t overBlack(std::uint8_t colour, std::uint8_t alpha)
{
    return static_cast<std::uint8_t>(colour * alpha / 255);  // exact for the levels above
}

// One row of the format table. The name ends up in the test's name, so it must be unique and hold
// only letters, digits or underscores.
struct PngCase {
    const char* name;
    PngColourType colourType;
    int bitDepth;
    bool interlaced = false;
    bool transparency = false;  // tRNS for grey, RGB and palette pictures
};

// The PNG and its 24-bit twin, made side by side from the same values.
struct PngAndTwin {
    Bytes png;
    Bytes twin;
};

// Fills the palette and the transparent value first, because the pixel loop reads them back. The
// loop then goes row by row, appends each pixel's raw samples for the PNG and works out, without
// any PNG code, the colour that pixel must have on black for the twin.
PngAndTwin makePicture(const PngCase& format, std::uint32_t width, std::uint32_t height)
{
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colourType = format.colourType;
    picture.bitDepth = format.bitDepth;
    picture.interlaced = format.interlaced;
    const std::uint32_t levels = 1U << format.bitDepth;
    const bool wide = format.bitDepth == 16;
    // A 16-bit sample: the level in the high byte, noise in the low one, which must be dropped.
    const auto sample = [&](std::uint8_t level, std::uint32_t x, std::uint32_t y, std::uint32_t channel) {
        // Level 0x5A with noise 0x33 becomes 0x5A33, whose high byte is the level again. The noise
        // uses channel + 11, so it does not follow the level's own pattern.
        return wide ? static_cast<std::uint16_t>(level << 8 | spread(x, y, channel + 11, 256)) : std::uint16_t{level};
    };
    if (format.colourType == PngColourType::Palette) {
        // The palette has an entry for every index the depth can hold, so no pixel here points
        // past its end. With transparency the alpha list is just as long.
        for (std::uint32_t index = 0; index < levels; ++index) {
            picture.palette.push_back(Colour{colourLevel(index, 1, 0), colourLevel(index, 2, 1), colourLevel(index, 3, 2)});
            if (format.transparency) {
                picture.paletteAlpha.push_back(alphaLevel(index, 0));
            }
        }
    }
    const auto greyAt = [&](std::uint32_t x, std::uint32_t y) {
        // A 16-bit grey is built from an 8-bit level and noise; a shallower one is the raw sample
        // itself, from 0 to levels - 1.
        return wide ? sample(static_cast<std::uint8_t>(spread(x, y, 0, 256)), x, y, 0) : spread(x, y, 0, levels);
    };
    // Pixel (1, 0) always carries the tRNS value or colour itself.
    const std::uint16_t transparentGrey = greyAt(1, 0);
    if (format.transparency && format.colourType == PngColourType::Grey) {
        // A grey picture has a single transparent value, held in the first of the three places.
        picture.transparent = std::array<std::uint16_t, 3>{transparentGrey, 0, 0};
    }
    std::array<std::uint16_t, 3> transparentRgb{};
    if (format.transparency && format.colourType == PngColourType::Rgb) {
        for (std::uint32_t c = 0; c < 3; ++c) {
            // This is the same expression that the pixel loop evaluates for pixel (1, 0), so at
            // least that pixel matches in all three channels, low bytes included.
            transparentRgb[c] = sample(colourLevel(1, 0, c), 1, 0, c);
        }
        picture.transparent = transparentRgb;
    }

    BmpBuilder twin(width, height, 24);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            Colour colour;
            switch (format.colourType) {
            case PngColourType::Grey: {
                const std::uint16_t grey = greyAt(x, y);
                picture.samples.push_back(grey);
                // Lower depths stretch to 8 bits by repeating their bits: 1 of 1 bit and 3 of 2
                // bits are 255, 1 of 2 bits is 85.
                const std::uint8_t eight = wide ? static_cast<std::uint8_t>(grey >> 8)
                                                : static_cast<std::uint8_t>(grey * (255 / (levels - 1)));
                // The comparison is on the whole sample. In 16 bits, a grey with the same high
                // byte but another low byte stays visible.
                const bool hidden = picture.transparent && grey == transparentGrey;
                colour = hidden ? Colour{} : Colour{eight, eight, eight};
                break;
            }
            case PngColourType::Palette: {
                const std::uint16_t index = spread(x, y, 0, levels);
                picture.samples.push_back(index);
                colour = picture.palette[index];
                if (format.transparency) {
                    const std::uint8_t alpha = picture.paletteAlpha[index];
                    colour = Colour{overBlack(colour.red, alpha), overBlack(colour.green, alpha), overBlack(colour.blue, alpha)};
                }
                break;
            }
            case PngColourType::Rgb:
            case PngColourType::RgbAlpha:
            case PngColourType::GreyAlpha: {
                const bool grey = format.colourType == PngColourType::GreyAlpha;
                const bool alpha = format.colourType != PngColourType::Rgb;
                std::array<std::uint8_t, 3> levelsOf{};
                // A grey pixel with alpha stores one level before its alpha, the RGB forms store
                // three, in the order red, green, blue.
                for (std::uint32_t c = 0; c < (grey ? 1U : 3U); ++c) {
                    levelsOf[c] = colourLevel(x, y, c);
                    picture.samples.push_back(sample(levelsOf[c], x, y, c));
                }
                if (grey) {
                    // The copy comes after the samples are stored, so the PNG still gets one grey
                    // sample while the twin gets three equal channels.
                    levelsOf[1] = levelsOf[2] = levelsOf[0];
                }
                std::uint8_t opacity = 255;
                if (alpha) {
                    opacity = alphaLevel(x, y);
                    // The alpha goes through the same widening as the colours, so a 16-bit alpha
                    // carries noise in its low byte too.
                    picture.samples.push_back(sample(opacity, x, y, 3));
                } else if (picture.transparent) {
                    bool same = true;
                    for (std::uint32_t c = 0; c < 3; ++c) {
                        // Without an alpha channel the last three samples are exactly this
                        // pixel's. All three must match in full for the pixel to be transparent;
                        // one or two equal channels leave it opaque.
                        same = same && picture.samples[picture.samples.size() - 3 + c] == transparentRgb[c];
                    }
                    opacity = same ? 0 : 255;
                }
                // At opacity 255 the levels come through unchanged, so opaque and transparent
                // pixels share this line. Opacity 0 gives black.
                colour = Colour{overBlack(levelsOf[0], opacity), overBlack(levelsOf[1], opacity),
                                   overBlack(levelsOf[2], opacity)};
                break;
            }
            }
            twin.pixel(x, y, colour);
        }
    }
    return PngAndTwin{writePng(picture), twin.bytes()};
}

std::uint32_t get32be(const Bytes& bytes, std::size_t offset)
{
    // Each of the upper bytes is widened before its shift: a byte of 0x80 or more, promoted to int
    // and shifted by 24, would reach the sign bit. The caller must make sure that four bytes are
    // there.
    return static_cast<std::uint32_t>(bytes[offset]) << 24 | static_cast<std::uint32_t>(bytes[offset + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 8 | bytes[offset + 3];
}

// The signature and an IHDR chunk with the given sizes, nothing more: enough for the size tests.
Bytes headerOnly(std::uint32_t width, std::uint32_t height)
{
    PngPicture tiny;
    tiny.samples = {0, 0, 0};
    Bytes png = writePng(tiny);
    // The signature takes 8 bytes, the chunk's length, type and CRC 12, and the IHDR data 13: 33
    // bytes in all.
    png.resize(8 + 12 + 13);
    for (int i = 0; i < 4; ++i) {
        // The IHDR data starts at 16, after the signature, the length and the type; the width
        // comes first and the height at 20, high byte first. A width of 16384 is written as 00 00
        // 40 00.
        png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    return png;
}

// Where the data of the first chunk of a type starts.
std::size_t chunkData(const Bytes& png, const std::string& type)
{
    // Starts behind the signature and steps over length, type, data and CRC. IHDR at 8 has 13 data
    // bytes, so the next chunk is at 8 + 12 + 13 = 33. The condition keeps the length and type
    // reads inside the file.
    for (std::size_t at = 8; at + 8 <= png.size(); at += 12 + get32be(png, at)) {
        if (std::string(png.begin() + static_cast<std::ptrdiff_t>(at) + 4, png.begin() + static_cast<std::ptrdiff_t>(at) + 8) == type) {
            return at + 8;
        }
    }
    // Throwing ends the calling test at once, where an invented offset would damage some other
    // byte.
    throw std::runtime_error("no " + type + " chunk");
}

// Changes one byte of a chunk's data and gives the chunk the CRC that matches again, so that
// only the meaning of the data is wrong.
Bytes withByte(Bytes png, std::size_t dataStart, std::size_t at, std::uint8_t value)
{
    // The file is taken by value, so the caller's good copy can serve for the next case.
    png[dataStart + at] = value;
    const std::uint32_t length = get32be(png, dataStart - 8);
    // A PNG chunk's CRC covers the type and the data but not the length: it starts 4 bytes before
    // the data and spans length + 4 bytes. It is stored directly behind the data, high byte first.
    const auto crc = static_cast<std::uint32_t>(crc32(0, png.data() + dataStart - 4, length + 4));
    for (int i = 0; i < 4; ++i) {
        png[dataStart + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
    return png;
}

}  // namespace

class PngFormats : public testing::TestWithParam<PngCase> {};

TEST_P(PngFormats, ReadAsTheSamePixelsAsA24BitBmp)
{
    // With 13 pixels in a row, the depths 1, 2 and 4 need 13, 26 and 52 bits, so each row ends in
    // a partly used byte. Neither side is a multiple of 8, which leaves incomplete blocks for
    // interlacing.
    const PngAndTwin picture = makePicture(GetParam(), 13, 11);
    expectTwins(picture.png, picture.twin);
}

// The two flags at the end of a case are interlaced, then transparency; a case that leaves them
// out has neither.
INSTANTIATE_TEST_SUITE_P(
    EveryColourType, PngFormats,
    testing::Values(PngCase{"grey1", PngColourType::Grey, 1}, PngCase{"grey2", PngColourType::Grey, 2},
                    PngCase{"grey4", PngColourType::Grey, 4}, PngCase{"grey8", PngColourType::Grey, 8},
                    PngCase{"grey16", PngColourType::Grey, 16}, PngCase{"palette1", PngColourType::Palette, 1},
                    PngCase{"palette2", PngColourType::Palette, 2}, PngCase{"palette4", PngColourType::Palette, 4},
                    PngCase{"palette8", PngColourType::Palette, 8}, PngCase{"rgb8", PngColourType::Rgb, 8},
                    PngCase{"rgb16", PngColourType::Rgb, 16}, PngCase{"greyAlpha8", PngColourType::GreyAlpha, 8},
                    PngCase{"greyAlpha16", PngColourType::GreyAlpha, 16},
                    PngCase{"rgbAlpha8", PngColourType::RgbAlpha, 8},
                    PngCase{"rgbAlpha16", PngColourType::RgbAlpha, 16},
                    PngCase{"paletteTrns", PngColourType::Palette, 8, false, true},
                    PngCase{"grey4Trns", PngColourType::Grey, 4, false, true},
                    PngCase{"grey16Trns", PngColourType::Grey, 16, false, true},
                    PngCase{"rgb8Trns", PngColourType::Rgb, 8, false, true},
                    PngCase{"rgb16Trns", PngColourType::Rgb, 16, false, true},
                    PngCase{"interlacedRgb8", PngColourType::Rgb, 8, true},
                    PngCase{"interlacedPalette2", PngColourType::Palette, 2, true},
                    PngCase{"interlacedGreyAlpha16", PngColourType::GreyAlpha, 16, true},
                    PngCase{"interlacedPaletteTrns", PngColourType::Palette, 4, true, true}),
    [](const testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

// A plain TEST does not use the fixture class of the same name. The parameterised tests run under
// the prefix EveryColourType/, so the two suites stay apart.
TEST(PngFormats, OddSizesAndReductionKeepTheTwinRule)
{
    // A picture 1 or 3 pixels wide leaves some interlace passes empty, as the second one starts at
    // column 4. The others are wider than 256 pixels, and 250 and 257 rows are more than the 212
    // lines of a screen.
    for (const auto& [width, height] : {std::pair{1U, 1U}, std::pair{3U, 250U}, std::pair{300U, 5U}, std::pair{301U, 257U}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const PngAndTwin picture = makePicture(PngCase{"rgb8", PngColourType::Rgb, 8}, width, height);
        expectTwins(picture.png, picture.twin);
        const PngAndTwin interlaced = makePicture(PngCase{"rgbAlpha8", PngColourType::RgbAlpha, 8, true}, width, height);
        expectTwins(interlaced.png, interlaced.twin);
    }
}

TEST(PngSizes, A16383PixelWidePictureConvertsInEveryMode)
{
    // Wider than a 24-bit BMP row may be; the twin is an 8-bit BMP with the same colours.
    PngPicture picture;
    // This is the largest width accepted: the size table below has 16384 refused.
    picture.width = 16383;
    picture.height = 3;
    picture.colourType = PngColourType::Palette;
    BmpBuilder twin(16383, 3, 8);
    for (std::uint32_t index = 0; index < 256; ++index) {
        // The green product wraps at 256: entry 37 gets 259 - 256 = 3. Red is the index itself, so
        // no two entries are equal and a wrong index shows up as a wrong colour.
        picture.palette.push_back(Colour{static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index * 7),
                                            static_cast<std::uint8_t>(255 - index)});
        twin.colour(index, picture.palette.back());
    }
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 16383; ++x) {
            const auto index = static_cast<std::uint8_t>(spread(x, y, 0, 256));
            // Both files store the same index for the pixel, and their palettes were filled from
            // the same entries.
            picture.samples.push_back(index);
            twin.index(x, y, index);
        }
    }
    expectTwins(writePng(picture), twin.bytes());
}

// A pair of header sizes and the exact message they must give.
struct SizeCase {
    std::uint32_t width;
    std::uint32_t height;
    const char* message;
};

class PngSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(PngSizes, HaveTheLimitsAndMessagesOfBmp)
{
    EXPECT_EQ(messageOf(headerOnly(GetParam().width, GetParam().height)), GetParam().message);
}

// 16384 is the first size refused. 0x80000000 would be negative in a signed 32-bit reading, yet
// must count as too large. In the last case both sides are wrong, and the height over the limit is
// named before the zero width.
INSTANTIATE_TEST_SUITE_P(Table, PngSizes,
                         testing::Values(SizeCase{16384, 1, "Too large sizeX."}, SizeCase{1, 16384, "Too large sizeY."},
                                         SizeCase{0x80000000U, 1, "Too large sizeX."},
                                         SizeCase{0, 1, "SizeX is zero."}, SizeCase{1, 0, "SizeY is zero."},
                                         SizeCase{0, 20000, "Too large sizeY."}));

// A palette picture is read as its indexes, the palette laid onto black: an entry past tRNS is
// opaque and an index past PLTE black, as libpng's own expansion to RGB has them.
TEST(PngPalette, EntriesPastTrnsAreOpaqueAndIndexesPastThePaletteBlack)
{
    for (const bool interlaced : {false, true}) {
        // Two bits allow the indexes 0 to 3, but the palette gets three colours and the alpha list
        // only two, so both kinds of missing entry occur.
        PngPicture picture{7, 5, PngColourType::Palette, 2, interlaced, {}, {}, {}, {}};
        picture.palette = {Colour{40, 50, 60}, Colour{255, 0, 255}, Colour{10, 200, 30}};
        picture.paletteAlpha = {0, 128};
        // Entry 0 has alpha 0 and turns black; entry 1 is 255 * 128 / 255 = 128 in red and blue;
        // entry 2 has no alpha and stays as it is; index 3 has no colour and is black.
        const std::vector<Colour> shown = {Colour{}, Colour{128, 0, 128}, Colour{10, 200, 30}, Colour{}};
        std::vector<Colour> expected;
        for (std::uint32_t y = 0; y < picture.height; ++y) {
            for (std::uint32_t x = 0; x < picture.width; ++x) {
                // Rows are 7 pixels wide and the index rises by one per pixel, so every row
                // contains all four indexes.
                picture.samples.push_back(static_cast<std::uint16_t>((x + 2 * y) % 4));
                expected.push_back(shown[(x + 2 * y) % 4]);
            }
        }
        const Bytes png = writePng(picture);
        EXPECT_EQ(pictureColours(png), expected) << (interlaced ? "interlaced" : "not interlaced");
        MemorySource source(png);
        // The colours alone could also come from rows expanded to RGB; this checks that the reader
        // hands out indexes.
        EXPECT_EQ(PngReader(source).picture().rowForm, RowForm::Indexed8);
    }
}

TEST(DamagedPng, IsAReadError)
{
    const Bytes good = makePicture(PngCase{"rgb8", PngColourType::Rgb, 8}, 13, 11).png;
    const std::size_t idat = chunkData(good, "IDAT");
    std::vector<std::pair<const char*, Bytes>> cases;
    cases.emplace_back("signature only", Bytes(good.begin(), good.begin() + 8));
    // The header chunk ends at byte 33 and its data at 29, so the cut at 30 falls inside its CRC.
    cases.emplace_back("cut inside the header", Bytes(good.begin(), good.begin() + 30));
    cases.emplace_back("cut inside the pixel data", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(idat) + 20));
    // An end chunk has no data and takes 12 bytes. All pixel data is still there, and the file
    // must be refused all the same.
    cases.emplace_back("end chunk missing", Bytes(good.begin(), good.end() - 12));
    Bytes badCrc = good;
    // One bit is flipped and the CRC left alone, unlike in withByte, so the checksum has to catch
    // it.
    badCrc[idat + 5] ^= 0x40;
    cases.emplace_back("pixel data CRC wrong", badCrc);
    cases.emplace_back("compressed data damaged", withByte(good, idat, 0, 0x7F));  // not a zlib header
    // The IHDR data starts at 16. Its byte 8, behind the two 4-byte sizes, is the bit depth; byte
    // 11, used in the next case, is the filter method for the whole picture, of which PNG defines
    // only 0.
    cases.emplace_back("bit depth 3", withByte(good, 16, 8, 3));
    cases.emplace_back("filter type 9", withByte(good, 16, 11, 9));
    for (const auto& [what, png] : cases) {
        EXPECT_EQ(messageOf(png), "File read error.") << what;
    }
}

TEST(DamagedPng, AWarningOnlyLeavesThePictureAsItIs)
{
    // An ancillary chunk with a wrong CRC is a warning for libpng, and the chunk is dropped.
    const Bytes good = makePicture(PngCase{"rgb8", PngColourType::Rgb, 8}, 13, 11).png;
    // The data is a valid text chunk, a keyword, a zero and a text, so the CRC is the only thing
    // wrong with it.
    const Bytes warned = withChunkAfterHeader(good, "tEXt", {'a', 0, 'b'}, true);
    const Converted expected = convertToScreenFile(conversionSettings(2), good);
    const Converted converted = convertToScreenFile(conversionSettings(2), warned);
    // The warning must not reach the user as a message, and the screen file must equal that of the
    // undamaged picture.
    EXPECT_EQ(converted.message, "");
    EXPECT_TRUE(converted.file == expected.file);
}
