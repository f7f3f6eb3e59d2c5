/*
 * Checks the reading of BMP files step by step, without converting a picture. Small files are
 * built in memory, single header fields are overwritten at their byte offsets, and the result is
 * read through a MemorySource. readBmpHeader turns the bytes into a BmpImage, from which the tests
 * check stride, palette and offsets, and checkPictureComplete compares such an image with a file
 * size. BmpReader delivers pixel rows, numbered from the top, once prepareRows has been told how
 * many bytes of each are wanted. Refusals arrive as Failure exceptions, whose text is part of what
 * is tested.
 */
#include "core/failure.h"
#include "bmp/bmp_header.h"
#include "bmp/bmp_reader.h"
#include "support/bmp_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kavrilo;

namespace {

// The message with which reading the header ends, or "" when it passes.
std::string headerOutcome(const std::vector<std::uint8_t>& bytes)
{
    MemorySource source(bytes);
    try {
        // The image is dropped, as only passing or failing counts here. An exception of another
        // type is not caught and fails the test.
        readBmpHeader(source);
    } catch (const Failure& failure) {
        return std::string(failure.what());
    }
    return "";
}

// Overwrites the fields of a 1 x 1 file without adding any pixels or palette, so cases that pass
// also show that reading the header does not ask for them. At 16383 x 16383 the file still has
// just 4 bytes after its headers; whether a picture is complete is for checkPictureComplete to
// say.
std::vector<std::uint8_t> bmpWithFields(std::uint32_t width, std::uint32_t height, std::uint16_t bitCount)
{
    std::vector<std::uint8_t> bytes = BmpBuilder(1, 1, 24).bytes();
    put32le(bytes, 18, width);
    put32le(bytes, 22, height);
    put16le(bytes, 28, bitCount);
    return bytes;
}

TEST(BmpHeader, TestsRunInOrderAndTheFirstFailureNamesItself)
{
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        std::uint16_t bitCount;
        std::string message;
    };
    // Cases that break two rules at once fix the order: bit count, upper limits, then zero width
    // before zero height. The height is signed, so 0xFFFFC000 is -16384, but the width is not, so
    // 0xFFFFFFF6 is a huge width and not -10.
    const Case cases[] = {
        {16383, 16383, 24, ""},
        {16384, 1, 24, "Too large sizeX."},
        {1, 16384, 24, "Too large sizeY."},
        {0, 0, 24, "SizeX is zero."},
        {1, 0, 24, "SizeY is zero."},
        {0, 20000, 24, "Too large sizeY."},         // both upper limits come before the zero tests
        {20000, 1, 64, "Not supported color mode."},  // the bit count comes before the sizes
        {1, 0xFFFFC000, 24, "Too large sizeY."},     // a top-down height of 16384
        {0xFFFFFFF6, 1, 24, "Too large sizeX."},
        {5, 5, 0x0101, ""},                          // only the low byte counts: 257 is 1 bit
        {5, 5, 2, ""},
        {5, 5, 16, ""},
        {5, 5, 32, ""},
        {5, 5, 0, "Not supported color mode."},
        {5, 5, 3, "Not supported color mode."},
        {5, 5, 48, "Not supported color mode."},
        {5, 5, 64, "Not supported color mode."},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(headerOutcome(bmpWithFields(test.width, test.height, test.bitCount)), test.message)
            << test.width << " x " << test.height << " at " << test.bitCount;
    }
}

TEST(BmpHeader, RefusesWhatIsNotAPlainBmp)
{
    std::vector<std::uint8_t> bytes = BmpBuilder(2, 2, 8).bytes();
    // 53 bytes is one short of the 14-byte file header and the 40-byte information header.
    EXPECT_EQ(headerOutcome(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 53)), "This is not BMP file.");
    EXPECT_EQ(headerOutcome({}), "This is not BMP file.");

    std::vector<std::uint8_t> wrongSignature = bytes;
    wrongSignature[1] = 'A';
    EXPECT_EQ(headerOutcome(wrongSignature), "This is not BMP file.");

    std::vector<std::uint8_t> compressed = bytes;
    put32le(compressed, 30, 2);  // run-length encoding of 4-bit pixels, at 8 bits
    put32le(compressed, 22, 0);  // compression is tested before the sizes
    EXPECT_EQ(headerOutcome(compressed), "Not supported color mode.");

    std::vector<std::uint8_t> badSignatureAndDepth = bytes;
    badSignatureAndDepth[0] = 'X';
    put16le(badSignatureAndDepth, 28, 16);
    EXPECT_EQ(headerOutcome(badSignatureAndDepth), "This is not BMP file.");
}

TEST(BmpHeader, RowStrideIsTheStoredRowRoundedUpToFourBytes)
{
    struct Case {
        std::uint32_t width;
        std::uint8_t bitCount;
        std::uint32_t stride;
    };
    // Bits are rounded up to bytes first and then to a multiple of four: 17 pixels at 2 bits are
    // 34 bits, so 5 bytes and a stride of 8. 640 at 8 bits is already a multiple and gains
    // nothing.
    for (const Case& test : {Case{1, 24, 4}, Case{5, 24, 16}, Case{100, 1, 16}, Case{3, 4, 4}, Case{640, 8, 640},
                             Case{16383, 1, 2048}, Case{16383, 8, 16384}, Case{17, 2, 8}, Case{3, 16, 8},
                             Case{16383, 32, 65532}}) {
        MemorySource source(BmpBuilder(test.width, 1, test.bitCount).bytes());
        EXPECT_EQ(readBmpHeader(source).rowStride, test.stride) << test.width << " at " << int{test.bitCount};
    }
}

TEST(BmpHeader, ReadsThePaletteAfterTheInformationHeader)
{
    BmpBuilder builder(2, 1, 1);
    builder.colour(0, {10, 20, 30}).colour(1, {40, 50, 60});
    MemorySource plain(builder.bytes());
    const BmpImage image = readBmpHeader(plain);
    EXPECT_EQ(image.paletteSize, 2U);
    // The file stores an entry as blue, green, red and a spare byte, so three different values
    // show whether the order was turned round.
    EXPECT_EQ(image.palette[1].red, 40);
    EXPECT_EQ(image.palette[1].green, 50);
    EXPECT_EQ(image.palette[1].blue, 60);
    // The 54 bytes of headers and two entries of 4 bytes.
    EXPECT_EQ(image.headerEnd, 62U);

    // A 124-byte information header moves the palette to offset 138.
    std::vector<std::uint8_t> longHeader = builder.bytes();
    // 84 is 124 - 40. The filler is not zero, so a palette wrongly read from offset 54 would show
    // 0xEE. The 8 bytes of palette now end at 146.
    longHeader.insert(longHeader.begin() + 54, 84, 0xEE);
    put32le(longHeader, 14, 124);
    MemorySource modern(longHeader);
    const BmpImage modernImage = readBmpHeader(modern);
    EXPECT_EQ(modernImage.palette[0].red, 10);
    EXPECT_EQ(modernImage.palette[1].blue, 60);
    EXPECT_EQ(modernImage.headerEnd, 146U);

    // Headers claiming fewer than 40 bytes, but for the core and OS/2 headers, are not trusted:
    // the palette stays at 54.
    std::vector<std::uint8_t> shortClaim = builder.bytes();
    put32le(shortClaim, 14, 8);
    MemorySource shortSource(shortClaim);
    EXPECT_EQ(readBmpHeader(shortSource).palette[1].red, 40);
}

TEST(BmpHeader, ColoursUsedShortensThePaletteAndTheRestStaysBlack)
{
    BmpBuilder builder(4, 1, 8);
    for (std::size_t entry = 0; entry < 256; ++entry) {
        // Green is 1 in each entry, so even entry 0, whose red is 0, can be told from an entry
        // that was not read.
        builder.colour(entry, {static_cast<std::uint8_t>(entry), 1, 2});
    }
    // Pairs of the stored count and the entries read: 0 stands for the full 256, and a count above
    // 256 is held to 256.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 256}, {3, 3}, {255, 255}, {256, 256}, {0xFFFFFFFF, 256}};
    for (const auto& [colorsUsed, entriesRead] : cases) {
        std::vector<std::uint8_t> bytes = builder.bytes();
        put32le(bytes, 46, colorsUsed);
        MemorySource source(bytes);
        const BmpImage image = readBmpHeader(source);
        EXPECT_EQ(image.headerEnd, 54 + 4 * std::uint64_t{entriesRead}) << colorsUsed;
        EXPECT_EQ(image.palette[entriesRead - 1].green, 1) << colorsUsed;
        // With all 256 entries read there is no next one to look at.
        if (entriesRead < 256) {
            EXPECT_EQ(image.palette[entriesRead].green, 0) << colorsUsed;
        }
    }
}

TEST(BmpRows, AreFetchedFromTheBottomUpStorage)
{
    // 3 rows of 5 pixels at 8 bits: stride 8; row r holds the value 10 * r + x.
    BmpBuilder builder(5, 3, 8);
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 5; ++x) {
            builder.index(x, y, static_cast<std::uint8_t>(10 * y + x));
        }
    }
    MemorySource source(builder.bytes());
    BmpReader reader(source);
    // Asks for 4 of the 5 pixel bytes in each row, so the fifth byte of the buffer must keep its
    // 0xAA.
    reader.prepareRows(4);
    std::vector<std::uint8_t> buffer(ROW_BUFFER_SIZE, 0xAA);
    for (std::uint32_t r = 0; r < 3; ++r) {
        // Row 0 is the top row but is stored last, two strides of 8 bytes after the start of the
        // pixels. For r = 2, stored first, the buffer begins 20, 21, 22, 23, 0xAA.
        reader.readSourceRow(r, buffer);
        const auto first = static_cast<std::uint8_t>(10 * r);
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 5),
                  (std::vector<std::uint8_t>{first, std::uint8_t(first + 1), std::uint8_t(first + 2),
                                             std::uint8_t(first + 3), 0xAA}));
    }
}

// A file that loses bytes after it was tested, as a file being overwritten does.
class ShrinkingSource : public ByteSource {
public:
    explicit ShrinkingSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    // The count must not exceed the present size, or the unsigned subtraction wraps.
    void shrinkBy(std::size_t count) { bytes_.resize(bytes_.size() - count); }

    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> destination) override
    {
        // Wraps the bytes afresh for each call, so a read after shrinkBy meets the shorter file.
        return MemorySource(bytes_).readAt(offset, destination);
    }

private:
    std::vector<std::uint8_t> bytes_;
};

TEST(BmpRows, AShortReadEndsTheRun)
{
    ShrinkingSource source(BmpBuilder(4, 2, 24).bytes());
    BmpReader reader(source);
    // Has to come before shrinkBy, so that the loss falls between preparing and reading. A row is
    // 4 * 3 = 12 bytes with no padding, so the lost byte is one that is wanted.
    reader.prepareRows(12);
    source.shrinkBy(1);  // the top row, stored last, loses its final byte
    std::vector<std::uint8_t> buffer(ROW_BUFFER_SIZE);
    // The bottom row is stored first and is still whole, so this read must pass.
    reader.readSourceRow(1, buffer);
    EXPECT_THROW(reader.readSourceRow(0, buffer), Failure);
}

TEST(BmpCompleteness, TheFileMustHoldThePaletteAndEveryPixelByteRead)
{
    BmpBuilder builder(640, 3, 8);
    const std::vector<std::uint8_t> bytes = builder.bytes();
    MemorySource source(bytes);
    const BmpImage image = readBmpHeader(source);
    // 54 bytes of headers and 256 palette entries of 4 bytes. Three rows of 640 make the file 2998
    // bytes long.
    EXPECT_EQ(image.dataOffset, 1078U);
    const std::uint64_t size = bytes.size();

    EXPECT_NO_THROW(checkPictureComplete(image, 640, size));
    EXPECT_THROW(checkPictureComplete(image, 640, size - 1), Failure);
    // Only the bytes that are read count: /M1 reads 256 of the 640.
    EXPECT_NO_THROW(checkPictureComplete(image, 256, size - 384));

    BmpImage farOffset = image;
    // Added in 32 bits, this offset and the 1920 pixel bytes would wrap to 1919, which lies inside
    // the file.
    farOffset.dataOffset = 0xFFFFFFFF;  // no wrap-around to a small offset
    EXPECT_THROW(checkPictureComplete(farOffset, 640, size), Failure);

    BmpImage shortPalette = image;
    // The pixels asked for still fit, so only the palette's end, one byte past the file, can cause
    // the failure.
    shortPalette.headerEnd = size + 1;
    EXPECT_THROW(checkPictureComplete(shortPalette, 4, size), Failure);
}

}  // namespace
