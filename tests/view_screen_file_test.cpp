/*
 * Checks how a BSAVE screen dump becomes a bitmap of whole lines plus a palette, and which message
 * refuses a bad file. The tests build files in memory with bsaveFile, change or append bytes, and
 * hand them to readScreenBitmap. A refusal arrives as a Failure, whose text must start with the
 * file name passed in. Body offsets are shifted by the 7-byte header, so body byte n sits at
 * file[7 + n]. The last test covers the step before parsing, where a source is read into bytes up
 * to a fixed limit.
 */
#include "support/bsave_builder.h"
#include "view/screen_file.h"
#include "core/failure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

// An accepted file gives nullopt, which equals no Message, so a caller comparing with the expected
// message fails by itself. The prefix check is non-fatal, so the message is still returned.
std::optional<Message> refusal(const std::vector<std::uint8_t>& file)
{
    try {
        readScreenBitmap(file, "PIC.SC8", Screen::Sc8);
    } catch (const Failure& error) {
        EXPECT_TRUE(previewerLine(error).starts_with("PIC.SC8: ")) << error.what();
        return error.message();
    }
    return std::nullopt;
}

TEST(ReadScreenBitmap, ShowsTheLinesTheEndAddressCovers)
{
    struct Case {
        std::uint16_t end;
        std::uint16_t lines;
    };
    // The end address is inclusive: the body holds end + 1 bytes, and a started line of 256 counts
    // as a line. End 0x0100 means 257 bytes, so 2 lines; 0xD3FF means 54272 bytes, exactly 212
    // lines, and higher ends stay at 212.
    const Case cases[] = {
        {0x0000, 1}, {0x00FF, 1}, {0x0100, 2}, {0xC7FF, 200}, {0xD3FF, 212}, {0xD400, 212}, {0xFFFF, 212},
    };
    for (const Case& testCase : cases) {
        const std::size_t body = std::size_t{testCase.end} + 1;
        const ScreenBitmap bitmap = readScreenBitmap(bsaveFile(0, testCase.end, body, 0xAA), "PIC.SC8", Screen::Sc8);
        EXPECT_EQ(bitmap.lines, testCase.lines) << testCase.end;
        // The bitmap is whole lines even when the body is not: end 0x0000 has one body byte but
        // yields 256.
        EXPECT_EQ(bitmap.bytes.size(), std::size_t{testCase.lines} * 256) << testCase.end;
    }
}

// SCREEN 5 lines are 128 bytes; its file, and those of SCREEN 10 and 11, reach their palette table.
TEST(ReadScreenBitmap, ScreenFiveLinesAndThePaletteTable)
{
    struct Case {
        Screen screen;
        std::uint16_t end;
        std::uint16_t lines;
    };
    // The table takes 32 bytes, two for each of 16 colours. For SCREEN 5 it starts at 0x7680, so
    // 0x769F is the lowest end address that includes it; for SCREEN 10 and 11 it runs from 0xFA80
    // to 0xFA9F.
    const Case cases[] = {
        {Screen::Sc5, 0x769F, 212}, {Screen::Sc5, 0xFFFF, 212}, {Screen::Sc10, 0xFA9F, 212}, {Screen::Sc11, 0xFA9F, 212}};
    for (const Case& test : cases) {
        std::vector<std::uint8_t> file = bsaveFile(0, test.end, std::size_t{test.end} + 1, 0);
        const std::size_t table = 7 + *paletteTableAddress(test.screen);
        file[7 + 129] = 0x42;  // line 1 of SCREEN 5, line 0 of the others
        // Colour n starts at table + 2n, with red in the high nibble and blue in the low one;
        // green is in the next byte. PaletteLevels lists them as red, green, blue, hence {5, 6,
        // 3}.
        file[table + 2] = 0x53;  // colour 1: red 5, blue 3
        file[table + 3] = 0x06;  // green 6
        const ScreenBitmap bitmap = readScreenBitmap(file, "PIC", test.screen);
        EXPECT_EQ(bitmap.lines, test.lines);
        EXPECT_EQ(bitmap.bytes.size(), std::size_t{test.lines} * lineBytesOf(test.screen));
        EXPECT_EQ(bitmap.bytes[129], 0x42);
        EXPECT_EQ(bitmap.palette[1], (PaletteLevels{5, 6, 3}));
        EXPECT_EQ(bitmap.palette[0], PaletteLevels{});
    }
    // The first end cuts off just the last table byte. The other two stop right after 212 full
    // lines (212 x 128 = 0x6A00, 212 x 256 = 0xD400), so the pixels are complete and the palette
    // alone is missing.
    const std::pair<Screen, std::uint16_t> short_[] = {{Screen::Sc5, 0x769E}, {Screen::Sc5, 0x69FF}, {Screen::Sc10, 0xD3FF}};
    for (const auto& [screen, end] : short_) {
        try {
            readScreenBitmap(bsaveFile(0, end, std::size_t{end} + 1), "PIC", screen);
            ADD_FAILURE() << "a file without its palette table was taken, end " << end;
        } catch (const Failure& error) {
            EXPECT_EQ(previewerLine(error), "PIC: the file ends before its palette table (at 0x" +
                                                std::string(screen == Screen::Sc5 ? "7680" : "FA80") + ")");
        }
    }
}

TEST(ReadScreenBitmap, BytesAfterTheEndAddressAreNotShown)
{
    // The body ends inside line 1; the file goes on with bytes that are not part of it.
    std::vector<std::uint8_t> file = bsaveFile(0, 300, 301, 0xAA);
    file.resize(file.size() + 1000, 0x55);
    const ScreenBitmap bitmap = readScreenBitmap(file, "PIC.SC8", Screen::Sc8);
    // Fatal, because the loop below reads up to offset 511 and needs both lines present.
    ASSERT_EQ(bitmap.lines, 2);
    EXPECT_EQ(bitmap.bytes[0], 0xAA);
    EXPECT_EQ(bitmap.bytes[300], 0xAA);
    for (std::size_t offset = 301; offset < 512; ++offset) {
        ASSERT_EQ(bitmap.bytes[offset], 0) << offset;
    }
}

TEST(ReadScreenBitmap, BodyStartsRightAfterTheHeader)
{
    std::vector<std::uint8_t> file = bsaveFile(0, 0x01FF, 512);
    file[7] = 0x11;
    file[7 + 256 + 3] = 0x22;
    file.back() = 0x33;
    const ScreenBitmap bitmap = readScreenBitmap(file, "PIC.SC8", Screen::Sc8);
    EXPECT_EQ(bitmap.bytes[0], 0x11);
    EXPECT_EQ(bitmap.bytes[259], 0x22);
    EXPECT_EQ(bitmap.bytes[511], 0x33);
}

TEST(ReadScreenBitmap, RefusesWhatIsNotAWholeScreenFile)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        Message message;
    };
    const std::vector<std::uint8_t> header = bsaveFile(0, 255, 0);
    // Some cases fix which check wins. "end below start" also has a non-zero start, yet the end is
    // reported. The 64 KiB case holds all 212 visible lines but is refused, since the body must
    // reach the announced end address.
    const Case cases[] = {
        {"empty", {}, Message::ViewTruncatedHeader},
        {"six bytes", {header.begin(), header.begin() + 6}, Message::ViewTruncatedHeader},
        {"a BMP", {'B', 'M', 0, 0, 0, 0, 0, 0, 0}, Message::ViewNotBsave},
        {"type 0xFD", bsaveFile(0, 255, 256, 0, 0xFD), Message::ViewNotBsave},
        {"end below start", bsaveFile(0x0200, 0x01FF, 256), Message::ViewEndBelowStart},
        {"start 0x100", bsaveFile(0x0100, 0x01FF, 256), Message::ViewStartNotZero},
        {"start 1", bsaveFile(1, 1, 1), Message::ViewStartNotZero},
        {"header only", header, Message::ViewShortBody},
        {"one byte short", bsaveFile(0, 255, 255), Message::ViewShortBody},
        {"212 lines of 64 KiB", bsaveFile(0, 0xFFFF, 212 * 256), Message::ViewShortBody},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(refusal(testCase.file), testCase.message) << testCase.what;
    }
}

TEST(ReadScreenBitmap, MessagesNameWhatWasFound)
{
    try {
        readScreenBitmap(bsaveFile(0, 0xD3FF, 1000), "dir/PIC.SC8", Screen::Sc8);
        FAIL() << "a short body was accepted";
    } catch (const Failure& error) {
        // Both counts leave out the header: 1000 body bytes are present, and 0xD3FF + 1 = 54272
        // are announced.
        EXPECT_EQ(previewerLine(error), "dir/PIC.SC8: the file is shorter than its header announces (1000 of 54272 bytes)");
    }
    try {
        readScreenBitmap(bsaveFile(0, 255, 256, 0, 0x42), "PIC.SC8", Screen::Sc8);
        FAIL() << "a wrong type byte was accepted";
    } catch (const Failure& error) {
        EXPECT_EQ(previewerLine(error), "PIC.SC8: not a BSAVE file: the first byte is not 0xFE (it is 0x42)");
    }
}

TEST(ReadScreenFileBytes, StopsAfterTheLongestBodyAnAddressCanName)
{
    MemorySource large(std::vector<std::uint8_t>(LONGEST_SCREEN_FILE + 500, 7));
    EXPECT_EQ(readScreenFileBytes(large).size(), LONGEST_SCREEN_FILE);
    // 263 bytes are the header and one 256-byte line; a source below the limit comes back whole,
    // without padding.
    MemorySource small(std::vector<std::uint8_t>(263, 7));
    EXPECT_EQ(readScreenFileBytes(small), std::vector<std::uint8_t>(263, 7));
}

}  // namespace
