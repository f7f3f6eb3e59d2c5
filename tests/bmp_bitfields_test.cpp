// 16- and 32-bit BMPs: the channel masks in every place the headers put them, the scaling of
// each channel to 8 bits, alpha, and what stays refused. Each converts like its twin: the same
// pixels as a plain 24-bit BMP, or with alpha the same pixels as an RGBA PNG.
#include "bmp/bmp_image.h"
#include "support/bmp_builder.h"
#include "support/bmp_headers.h"
#include "support/conversion_run.h"
#include "support/picture_writers.h"
#include "support/test_names.h"
#include "support/twin_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- 16 and 32 bits ----

struct Field {
    // Lowest bit of the channel, which takes up bits shift to shift + bits - 1 of the pixel.
    unsigned shift = 0;
    unsigned bits = 0;  // 0: no such channel

    // Worked in 64 bits, so that even a field of 32 bits does not shift by the full width of its
    // type. Shift 5 and 6 bits give (64 - 1) << 5 = 0x07E0. An absent channel gives 0, which is
    // how a header says there is none.
    std::uint32_t mask() const { return bits == 0 ? 0 : static_cast<std::uint32_t>(((std::uint64_t{1} << bits) - 1) << shift); }
    // The value that scales to 255: 31 for 5 bits, 1023 for 10.
    std::uint32_t largest() const { return static_cast<std::uint32_t>((std::uint64_t{1} << bits) - 1); }
};

// One pixel format. Its masks go into the file, while its shifts and widths build the pixel words
// and the expected levels, so both sides of a comparison come from the same four fields.
struct Layout {
    Field red;
    Field green;
    Field blue;
    Field alpha;

    ChannelMasks masks() const { return {red.mask(), green.mask(), blue.mask(), alpha.mask()}; }
};

// An n-bit value scaled to 8 bits in floating point, as the BMP Suite's reference pictures are.
std::uint8_t level(std::uint32_t value, const Field& field)
{
    // Rounded to the nearest level, not cut down: 16 of 31 is 131.6 and gives 132.
    return static_cast<std::uint8_t>(std::lround(value * 255.0 / field.largest()));
}

// The values of every channel of every pixel, extremes included, and bits outside the masks set
// at random, which the reader must ignore.
struct PixelValues {
    // The first four are channel values before scaling; word is the whole pixel as the file stores
    // it, stray bits included.
    std::uint32_t red, green, blue, alpha, word;
};

// Depends on nothing but its arguments, so the picture and its twin can each call it for the same
// x and y and agree without sharing any pixels.
PixelValues valuesAt(const Layout& layout, std::uint8_t bitCount, std::uint32_t x, std::uint32_t y)
{
    // Mixes the position and the channel number into one value and keeps the low bits that fit the
    // field. The channel term stops the colours from all following one pattern. At x = 3, 10, 17
    // and so on, each channel present is at its largest, so the full level is sure to be tested.
    // The unsigned products may wrap, which gives the same result everywhere.
    const auto spread = [&](std::uint32_t channel, const Field& field) {
        const std::uint32_t value = (x * 2654435761U + y * 40503U + channel * 977U + x * y * 131U) >> 7;
        return field.bits == 0 ? 0 : x % 7 == 3 ? field.largest() : value & field.largest();
    };
    PixelValues values{spread(0, layout.red), spread(1, layout.green), spread(2, layout.blue), spread(3, layout.alpha), 0};
    const ChannelMasks masks = layout.masks();
    // The bits of the pixel that belong to no channel. For 5-5-5 at 16 bits that is 0x8000; the
    // size mask keeps a 16-bit word from gaining anything above bit 15.
    const std::uint32_t unused = ~(masks.red | masks.green | masks.blue | masks.alpha) &
                                 (bitCount == 32 ? 0xFFFFFFFFU : 0xFFFFU);
    // An absent channel has value 0 and adds nothing. The stray bits go only where no mask
    // reaches, so they cannot change a level that the twin expects.
    values.word = values.red << layout.red.shift | values.green << layout.green.shift |
                  values.blue << layout.blue.shift | values.alpha << layout.alpha.shift |
                  ((x * 0x9E3779B9U + y) & unused);
    return values;
}

// One way of storing pixels. With BMP_RGB the layout has to be the format's default for that bit
// count, because masks in the file do not count there, but twinOf still needs it to work out the
// colours.
struct MaskCase {
    const char* name;
    std::uint8_t bitCount;
    std::uint32_t compression;
    // Size of the information header. After 40 bytes the masks follow the header; from 52 bytes on
    // the header holds them itself, with a place for alpha from 56.
    std::uint32_t infoSize;
    Layout layout;
};

// Pixels are added from the top row down and from left to right, so pixel (x, y) is at y * width +
// x. The alpha tests rely on that when they change a single word.
BitfieldBmp bitfieldPicture(const MaskCase& form, std::uint32_t width, std::uint32_t height)
{
    BitfieldBmp picture{width, height, form.bitCount, form.compression, form.infoSize, form.layout.masks(), {}};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            picture.pixels.push_back(valuesAt(form.layout, form.bitCount, x, y).word);
        }
    }
    return picture;
}

// The plain 24-bit BMP of the scaled levels, or with alpha the RGBA PNG of them.
Bytes twinOf(const MaskCase& form, std::uint32_t width, std::uint32_t height)
{
    const Layout& layout = form.layout;
    // Without alpha a 24-bit BMP can hold the expected colours exactly. With alpha the twin has to
    // carry it too, so that the compositing of both pictures is left to the program and not
    // repeated here.
    if (layout.alpha.bits == 0) {
        return BmpBuilder(width, height, 24)
            .fill([&](std::uint32_t x, std::uint32_t y) {
                const PixelValues values = valuesAt(layout, form.bitCount, x, y);
                return Colour{level(values.red, layout.red), level(values.green, layout.green),
                              level(values.blue, layout.blue)};
            })
            .bytes();
    }
    PngPicture png;
    png.width = width;
    png.height = height;
    png.colourType = PngColourType::RgbAlpha;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const PixelValues values = valuesAt(layout, form.bitCount, x, y);
            // Alpha is scaled just as a colour is: 1 bit becomes 0 or 255, and 2 bits become 0,
            // 85, 170 or 255.
            png.samples.insert(png.samples.end(), {level(values.red, layout.red), level(values.green, layout.green),
                                                   level(values.blue, layout.blue), level(values.alpha, layout.alpha)});
        }
    }
    return writePng(png);
}

// With no bits its mask is 0, and valuesAt gives it the value 0.
constexpr Field NONE{};

// Each layout lists red, green, blue and alpha as {lowest bit, number of bits}: {11, 5}, {5, 6},
// {0, 5} stand for the masks 0xF800, 0x07E0 and 0x001F. The fields of a new row must not overlap
// and must lie within the bit count, or valuesAt would mix channels in one word. Its name must
// differ from the others, since the test's name is made from it and gtest refuses duplicates.
const MaskCase MASK_CASES[] = {
    {"16 bits, default 5-5-5", 16, BMP_RGB, 40, {{10, 5}, {5, 5}, {0, 5}, NONE}},
    {"16 bits, 5-6-5 after a 40-byte header", 16, BMP_BITFIELDS, 40, {{11, 5}, {5, 6}, {0, 5}, NONE}},
    {"16 bits, 5-6-5 in a V4 header", 16, BMP_BITFIELDS, 108, {{11, 5}, {5, 6}, {0, 5}, NONE}},
    {"16 bits, 4-4-4 under 4 unused bits", 16, BMP_BITFIELDS, 52, {{8, 4}, {4, 4}, {0, 4}, NONE}},
    {"16 bits, 2-3-1 of the BMP Suite", 16, BMP_BITFIELDS, 40, {{4, 2}, {1, 3}, {0, 1}, NONE}},
    {"16 bits, no green", 16, BMP_BITFIELDS, 40, {{10, 5}, NONE, {0, 5}, NONE}},
    {"16 bits, 1-5-5-5 alpha in a V5 header", 16, BMP_BITFIELDS, 124, {{10, 5}, {5, 5}, {0, 5}, {15, 1}}},
    {"16 bits, 4-4-4-4 alpha after a 40-byte header", 16, BMP_ALPHABITFIELDS, 40, {{8, 4}, {4, 4}, {0, 4}, {12, 4}}},
    {"32 bits, default x8-8-8-8", 32, BMP_RGB, 40, {{16, 8}, {8, 8}, {0, 8}, NONE}},
    {"32 bits, BGRX after a 40-byte header", 32, BMP_BITFIELDS, 40, {{16, 8}, {8, 8}, {0, 8}, NONE}},
    {"32 bits, RGBX in a V2 header", 32, BMP_BITFIELDS, 52, {{0, 8}, {8, 8}, {16, 8}, NONE}},
    {"32 bits, XBGR in a V3 header", 32, BMP_BITFIELDS, 56, {{24, 8}, {16, 8}, {8, 8}, NONE}},
    {"32 bits, XRGB in a V4 header", 32, BMP_BITFIELDS, 108, {{8, 8}, {16, 8}, {24, 8}, NONE}},
    {"32 bits, bytes in no row form's order", 32, BMP_BITFIELDS, 40, {{8, 8}, {0, 8}, {16, 8}, NONE}},
    {"32 bits, 11-11-10", 32, BMP_BITFIELDS, 40, {{21, 11}, {10, 11}, {0, 10}, NONE}},
    {"32 bits, a 20-bit channel", 32, BMP_BITFIELDS, 40, {{12, 20}, {4, 8}, {0, 4}, NONE}},
    {"32 bits, 8-8-8-8 alpha in a V5 header", 32, BMP_BITFIELDS, 124, {{16, 8}, {8, 8}, {0, 8}, {24, 8}}},
    {"32 bits, 8-8-8-8 alpha in a V3 header", 32, BMP_BITFIELDS, 56, {{16, 8}, {8, 8}, {0, 8}, {24, 8}}},
    {"32 bits, BI_ALPHABITFIELDS after a 40-byte header", 32, BMP_ALPHABITFIELDS, 40, {{16, 8}, {8, 8}, {0, 8}, {24, 8}}},
    {"32 bits, 10-10-10-2 alpha", 32, BMP_BITFIELDS, 124, {{20, 10}, {10, 10}, {0, 10}, {30, 2}}},
    {"32 bits, alpha below the colours", 32, BMP_BITFIELDS, 124, {{24, 8}, {16, 8}, {8, 8}, {0, 8}}},
};

// gtest prints the case name on failure; the fields would only be noise.
void PrintTo(const MaskCase& form, std::ostream* stream) { *stream << form.name; }

class MaskForms : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskForms, ConvertLikeTheirTwin)
{
    const MaskCase& form = GetParam();
    // At 16 bits, 37 pixels take 74 bytes and the row is padded to 76, so this width also checks
    // that padding is not taken for pixels.
    expectTwins(writeBitfieldBmp(bitfieldPicture(form, 37, 23)), twinOf(form, 37, 23));
    // Reduced from a wider picture in every quality.
    const Bytes wide = writeBitfieldBmp(bitfieldPicture(form, 301, 250));
    const Bytes wideTwin = twinOf(form, 301, 250);
    for (const std::uint8_t quality : {2, 3, 4, 5, 6}) {
        expectTwins(wide, wideTwin, {3}, quality);
    }
    // The twin stays as it is, because the order in which the file stores its rows must not change
    // the picture.
    expectTwins(storedTopDown(wide), wideTwin, {1, 2});
}

INSTANTIATE_TEST_SUITE_P(Table, MaskForms, testing::ValuesIn(MASK_CASES),
                         [](const testing::TestParamInfo<MaskCase>& info) { return testName(info.param.name); });

// Compares single pixels with levels worked out by hand. The twin tests take their levels from
// level(), so a mistake made both there and in the reader would only show here.
TEST(ChannelLevels, FollowTheWorkedValues)
{
    struct Case {
        std::uint8_t bitCount;
        Layout layout;
        std::uint32_t word;
        Colour colour;
    };
    const Layout rgb555{{10, 5}, {5, 5}, {0, 5}, NONE};
    const Layout rgb565{{11, 5}, {5, 6}, {0, 5}, NONE};
    const Layout rgb1010102{{20, 10}, {10, 10}, {0, 10}, NONE};
    // Six bits in all: 0x1F is red 1, green 7 and blue 1, while 0x20 is red 2 of 3, hence 170.
    const Layout rgb231{{4, 2}, {1, 3}, {0, 1}, NONE};
    // The colours expected for this layout are already composited over black: red 255 at alpha 128
    // becomes 255 * 128 / 255 = 128.
    const Layout argb8888{{16, 8}, {8, 8}, {0, 8}, {24, 8}};
    const Case cases[] = {
        {16, rgb555, 0x7FFF, {255, 255, 255}},
        {16, rgb555, 0xFFFF, {255, 255, 255}},  // the unused top bit
        {16, rgb555, 0x0421, {8, 8, 8}},        // 1 of 31: 8.2
        {16, rgb555, 0x4210, {132, 132, 132}},  // 16 of 31: 131.6
        {16, rgb565, 0x8410, {132, 130, 132}},  // green 32 of 63: 129.5
        {16, rgb565, 0x0020, {0, 4, 0}},        // green 1 of 63: 4.05
        {32, rgb1010102, 0x20080001, {128, 128, 0}},  // 512 of 1023: 127.6; 1: 0.25
        {32, rgb1010102, 0x00300C03, {1, 1, 1}},       // 3 of 1023: 0.75
        {16, rgb231, 0x001F, {85, 255, 255}},  // red 1 of 3, green 7 of 7, blue 1 of 1
        {16, rgb231, 0x0020, {170, 0, 0}},
        {32, argb8888, 0x80FF8000, {128, 64, 0}},  // alpha 128: 255 to 128, 128 to 64
        {32, argb8888, 0x01FFFFFF, {1, 1, 1}},
    };
    for (const Case& test : cases) {
        // Two pixels, so that the alpha of the other one (opaque white) is not zero.
        const std::uint32_t otherPixel = test.bitCount == 16 ? 0xFFFF : 0xFFFFFFFF;
        // The masks are written out even for 5-5-5, which is also a default. The word under test
        // is the left pixel, so it comes first in the colours compared below.
        const BitfieldBmp picture{2, 1, test.bitCount, BMP_BITFIELDS, 124, test.layout.masks(), {test.word, otherPixel}};
        EXPECT_EQ(pictureColours(writeBitfieldBmp(picture)).front(), test.colour) << std::hex << test.word;
    }
}

TEST(ChannelMasks, OfPlainRowsAreTheDefaultsWhateverTheHeaderSays)
{
    // BI_RGB in a V5 header whose mask fields say RGBA: the pixels are x8-8-8-8 all the same.
    const MaskCase form{"", 32, BMP_RGB, 124, {{16, 8}, {8, 8}, {0, 8}, NONE}};
    BitfieldBmp picture = bitfieldPicture(form, 9, 5);
    // Only the header changes; the words were built for x8-8-8-8. Obeying these masks would swap
    // red and blue and take the random top byte for alpha, and either would make the twins differ.
    picture.masks = ChannelMasks{0xFF, 0xFF00, 0xFF0000, 0xFF000000};
    expectTwins(writeBitfieldBmp(picture), twinOf(form, 9, 5));
}

// ---- alpha zero everywhere ----

TEST(Alpha, ZeroEverywhereIsOpaque)
{
    const MaskCase forms[] = {
        {"", 32, BMP_BITFIELDS, 124, {{16, 8}, {8, 8}, {0, 8}, {24, 8}}},
        {"", 32, BMP_ALPHABITFIELDS, 40, {{0, 8}, {8, 8}, {16, 8}, {24, 8}}},
        {"", 16, BMP_BITFIELDS, 56, {{10, 5}, {5, 5}, {0, 5}, {15, 1}}},
    };
    for (const MaskCase& form : forms) {
        SCOPED_TRACE(std::to_string(form.bitCount) + " bits, compression " + std::to_string(form.compression));
        BitfieldBmp picture = bitfieldPicture(form, 41, 30);
        const std::uint32_t alphaMask = form.layout.masks().alpha;
        for (std::uint32_t& word : picture.pixels) {
            // Colour and stray bits stay, so a picture that was composited after all would come
            // out black instead of matching the twin.
            word &= ~alphaMask;
        }
        // Dropping alpha from the layout leaves the colour values as they were, because valuesAt
        // works out each channel by itself, and it makes twinOf return the 24-bit BMP.
        MaskCase opaque = form;
        opaque.layout.alpha = NONE;
        const Bytes twin = twinOf(opaque, 41, 30);
        expectTwins(writeBitfieldBmp(picture), twin);
        expectTwins(storedTopDown(writeBitfieldBmp(picture)), twin);

        // One pixel of alpha, in the top row (stored last), makes the whole picture composited.
        picture.pixels[39] |= alphaMask;
        // All the other pixels still have alpha 0, so once the picture counts as composited they
        // turn black.
        std::vector<Colour> expected(41 * 30, Colour{0, 0, 0});
        // Index 39 is column 39 of the top row. With all its alpha bits set the pixel is fully
        // opaque and keeps the colour it has in the opaque twin.
        expected[39] = pictureColours(twin)[39];
        EXPECT_EQ(pictureColours(writeBitfieldBmp(picture)), expected);
    }
}

TEST(Alpha, NeedsTheWholePictureEvenInModeOne)
{
    // Whether the picture is opaque depends on every pixel, so /M1 reads them all too.
    const MaskCase form{"", 32, BMP_BITFIELDS, 124, {{16, 8}, {8, 8}, {0, 8}, {24, 8}}};
    const Bytes picture = writeBitfieldBmp(bitfieldPicture(form, 300, 250));
    // The missing byte is the alpha of the top right pixel. Its column, 299, lies outside the 256
    // that /M1 shows, so the loss matters only because the alpha of the whole picture is examined.
    const Bytes cut(picture.begin(), picture.end() - 1);
    EXPECT_EQ(messageOf(picture, 1), "");
    EXPECT_EQ(messageOf(cut, 1), "File read error.");
    // Without an alpha mask, /M1 needs only the part it shows, as for every BMP.
    MaskCase opaque = form;
    opaque.layout.alpha = NONE;
    const Bytes opaquePicture = writeBitfieldBmp(bitfieldPicture(opaque, 300, 250));
    // The top row is stored last, and /M1 reads 256 of its 300 pixels. The other 44, at 4 bytes
    // each, may be missing.
    EXPECT_EQ(messageOf(Bytes(opaquePicture.begin(), opaquePicture.end() - 4 * 44), 1), "");
    // One byte more takes the unused top byte of pixel 255. It holds no colour, but it belongs to
    // the part that is read.
    EXPECT_EQ(messageOf(Bytes(opaquePicture.begin(), opaquePicture.end() - 4 * 44 - 1), 1), "File read error.");
}

TEST(MaskForms, ConvertAtTheWidestWidth)
{
    const MaskCase forms[] = {
        {"", 32, BMP_RGB, 40, {{16, 8}, {8, 8}, {0, 8}, NONE}},
        {"", 32, BMP_ALPHABITFIELDS, 40, {{8, 8}, {16, 8}, {24, 8}, {0, 8}}},
        {"", 16, BMP_BITFIELDS, 40, {{11, 5}, {5, 6}, {0, 5}, NONE}},
    };
    for (const MaskCase& form : forms) {
        SCOPED_TRACE(std::to_string(form.bitCount) + " bits, compression " + std::to_string(form.compression));
        // 16383 is the largest width the header rules accept. A row is then 65532 bytes at 32
        // bits, and at 16 bits 32766 bytes padded to 32768.
        expectTwins(writeBitfieldBmp(bitfieldPicture(form, 16383, 3)), twinOf(form, 16383, 3));
    }
}

// ---- what stays refused ----

struct Refusal {
    // The test's name is made from this, so no two may be the same.
    const char* what;
    Bytes picture;
    const char* message;
};

Bytes plain24() { return BmpBuilder(4, 3, 24).bytes(); }

Bytes masked(std::uint8_t bitCount, std::uint32_t compression, std::uint32_t infoSize, ChannelMasks masks)
{
    // Twelve words, one for each pixel of 4 x 3. Their value does not matter, because these files
    // are refused for their header or their length.
    return writeBitfieldBmp(BitfieldBmp{4, 3, bitCount, compression, infoSize, masks, std::vector<std::uint32_t>(12, 0x1234)});
}

std::vector<Refusal> refusals()
{
    // Valid masks, so that a file made from bitfields16 is refused for what is changed or cut
    // afterwards.
    const ChannelMasks rgb565{0xF800, 0x07E0, 0x001F, 0};
    const Bytes bitfields16 = masked(16, BMP_BITFIELDS, 40, rgb565);
    // Offset 18 is the width, 28 the bit count and 30 the compression. Masks after a 40-byte
    // header start at 54, so 63 bytes end inside the third mask and 69 bytes lack the last byte of
    // the alpha mask. The two cases of width 0 fix the order of the tests: with good masks the
    // zero width is reported, but a mask of 5, binary 101, is refused first.
    return {
        {"embedded JPEG", with32(plain24(), 30, 4), "Not supported color mode."},
        {"embedded PNG", with32(plain24(), 30, 5), "Not supported color mode."},
        {"embedded PNG of bit count 0", with16(with32(plain24(), 30, 5), 28, 0), "Not supported color mode."},
        {"CMYK", with32(plain24(), 30, 11), "Not supported color mode."},
        {"unknown compression", with32(bitfields16, 30, 7), "Not supported color mode."},
        {"64 bits", with16(plain24(), 28, 64), "Not supported color mode."},
        {"bit fields at 8 bits", with32(BmpBuilder(4, 3, 8).bytes(), 30, BMP_BITFIELDS), "Not supported color mode."},
        {"bit fields at 24 bits", with32(plain24(), 30, BMP_BITFIELDS), "Not supported color mode."},
        {"alpha bit fields at 24 bits", with32(plain24(), 30, BMP_ALPHABITFIELDS), "Not supported color mode."},
        {"a mask in two runs", masked(16, BMP_BITFIELDS, 40, {0xF0F0, 0x0F00, 0x000F, 0}), "Not supported color mode."},
        {"a mask past a 16-bit pixel", masked(16, BMP_BITFIELDS, 40, {0x1F000, 0x07E0, 0x001F, 0}), "Not supported color mode."},
        {"an alpha mask in two runs", masked(32, BMP_BITFIELDS, 56, {0xFF0000, 0xFF00, 0xFF, 0x81000000}), "Not supported color mode."},
        {"masks before the sizes", with32(masked(32, BMP_BITFIELDS, 40, {3, 12, 0x30, 5}), 18, 0), "SizeX is zero."},
        {"bad masks before the sizes", with32(masked(16, BMP_BITFIELDS, 40, {5, 0, 0, 0}), 18, 0), "Not supported color mode."},
        {"masks cut off", cut(bitfields16, 63), "File read error."},
        {"alpha mask cut off", cut(masked(32, BMP_ALPHABITFIELDS, 40, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}), 69),
         "File read error."},
        // OS/2 2.x headers use 3 and 4 for Huffman coding and RLE24.
        {"Huffman coding", with32(withOs2Header(BmpBuilder(8, 2, 1).bytes(), 64), 30, 3), "Not supported color mode."},
        {"RLE24", with32(withOs2Header(plain24(), 64), 30, 4), "Not supported color mode."},
        {"core header too wide", [] {
             Bytes bmp = withCoreHeader(plain24());
             // The core header keeps the width in 16 bits, and 16384 is one more than the limit.
             put16le(bmp, 18, 16384);
             return bmp;
         }(), "Too large sizeX."},
        {"core header cut short", cut(withCoreHeader(plain24()), 25), "This is not BMP file."},
        {"OS/2 header cut short", cut(withOs2Header(plain24(), 16), 29), "This is not BMP file."},
    };
}

// gtest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Refusal.
void PrintTo(const Refusal& refusal, std::ostream* stream) { *stream << refusal.what; }

class StaysRefused : public testing::TestWithParam<Refusal> {};

TEST_P(StaysRefused, WithTheSameMessage)
{
    EXPECT_EQ(messageOf(GetParam().picture), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Table, StaysRefused, testing::ValuesIn(refusals()),
                         [](const testing::TestParamInfo<Refusal>& info) { return testName(info.param.what); });

}  // namespace
