// GIF input: the first frame over the logical screen (uncovered and transparent pixels black),
// global and local colour tables, interlaced frames, read as the same pixels as a plain 24-bit
// BMP; damaged files and the size limits.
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

std::vector<Colour> table(std::size_t entries, std::uint32_t seed)
{
    std::vector<Colour> colours;
    for (std::uint32_t index = 0; index < entries; ++index) {
        colours.push_back(Colour{static_cast<std::uint8_t>(index * 37 + seed), static_cast<std::uint8_t>(200 - index * 11),
                                 static_cast<std::uint8_t>(index * index + 1)});
    }
    return colours;
}

GifFrame frame(std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height, std::uint32_t indexes)
{
    GifFrame made;
    made.left = left;
    made.top = top;
    made.width = width;
    made.height = height;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            made.indexes.push_back(static_cast<std::uint8_t>((x * 7 + y * 3 + x * y) % indexes));
        }
    }
    return made;
}

// The picture as a viewer shows the first frame: its pixels through its table where it lies,
// black where it does not, at its transparent index, and past the end of its table. At 8 bits
// (for a table of fewer than 256 entries) the twin holds the same indexes, uncovered pixels the
// first index past the table.
Bytes twinOf(const GifPicture& gif, std::uint8_t bitCount = 24)
{
    const GifFrame& first = gif.frames.at(0);
    const std::uint32_t width = std::max(gif.screenWidth, first.left + first.width);
    const std::uint32_t height = std::max(gif.screenHeight, first.top + first.height);
    const std::vector<Colour>& colours = first.localTable.empty() ? gif.globalTable : first.localTable;
    BmpBuilder twin(width, height, bitCount);
    for (std::size_t index = 0; bitCount == 8 && index < colours.size(); ++index) {
        twin.colour(index, static_cast<int>(index) == first.transparentIndex ? Colour{} : colours[index]);
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const bool inFrame = x >= first.left && x < first.left + first.width && y >= first.top && y < first.top + first.height;
            const std::size_t index = inFrame ? first.indexes[(y - first.top) * first.width + x - first.left] : colours.size();
            const bool shown = static_cast<int>(index) != first.transparentIndex && index < colours.size();
            if (bitCount == 8) {
                twin.index(x, y, static_cast<std::uint8_t>(index));
            } else {
                twin.pixel(x, y, shown ? colours[index] : Colour{});
            }
        }
    }
    return twin.bytes();
}

// A GIF whose global table of 8 entries is cut to its first 4 (or to none), which giflib cannot
// write itself: the frame's indexes 4 to 7 (or all) then lie past the table. Bits 0-2 of byte 10
// give the table's size, bit 7 says whether there is one; the table follows the 13 bytes of
// signature and screen.
Bytes withGlobalTableCut(Bytes gif, std::size_t entries)
{
    gif.erase(gif.begin() + 13 + 3 * static_cast<std::ptrdiff_t>(entries), gif.begin() + 13 + 3 * 8);
    gif[10] = static_cast<std::uint8_t>(entries == 0 ? gif[10] & 0x78 : (gif[10] & 0xF8) | 1);
    return gif;
}

struct GifCase {
    const char* name;
    GifPicture gif;
};

std::vector<GifCase> cases()
{
    std::vector<GifCase> all;
    const auto add = [&](const char* name, std::uint32_t screenWidth, std::uint32_t screenHeight,
                         std::vector<Colour> global, std::vector<GifFrame> frames) {
        all.push_back(GifCase{name, GifPicture{screenWidth, screenHeight, std::move(global), std::move(frames)}});
    };
    add("globalTable", 13, 11, table(16, 1), {frame(0, 0, 13, 11, 16)});
    GifFrame local = frame(0, 0, 13, 11, 4);
    local.localTable = table(4, 90);
    add("localTableOverGlobal", 13, 11, table(4, 1), {local});
    for (const std::uint32_t height : {1U, 2U, 3U, 5U, 9U, 11U, 250U}) {
        GifFrame interlaced = frame(0, 0, 13, height, 16);
        interlaced.interlaced = true;
        all.push_back(GifCase{"interlaced", GifPicture{13, height, table(16, 5), {interlaced}}});
    }
    GifFrame transparent = frame(0, 0, 13, 11, 8);
    transparent.transparentIndex = 3;
    add("transparentIndex", 13, 11, table(8, 7), {transparent});
    // Uncovered pixels take the first index past an 8-entry table.
    add("frameInsideTheScreen", 20, 15, table(8, 3), {frame(3, 4, 10, 6, 8)});
    // A full table without black: the rows are then read as colours.
    add("fullTableWithoutBlack", 20, 15, table(256, 9), {frame(3, 4, 10, 6, 256)});
    std::vector<Colour> withBlack = table(256, 9);
    withBlack[200] = Colour{};
    add("fullTableWithBlack", 20, 15, withBlack, {frame(3, 4, 10, 6, 256)});
    add("frameWidensTheScreen", 10, 10, table(16, 2), {frame(5, 6, 10, 9, 16)});
    GifFrame everything = frame(2, 1, 9, 7, 8);
    everything.interlaced = true;
    everything.transparentIndex = 5;
    everything.localTable = table(8, 60);
    add("interlacedTransparentLocalInside", 13, 11, table(256, 9), {everything});
    add("onlyTheFirstFrame", 13, 11, table(16, 1), {frame(0, 0, 13, 11, 16), frame(0, 0, 13, 11, 3)});
    return all;
}

}  // namespace

TEST(GifFrames, ReadAsTheSamePixelsAsA24BitBmp)
{
    for (const GifCase& gif : cases()) {
        SCOPED_TRACE(std::string(gif.name) + ", height " + std::to_string(gif.gif.screenHeight));
        expectTwins(writeGif(gif.gif), twinOf(gif.gif));
    }
}

TEST(GifFrames, IndexesPastTheTableAreBlack)
{
    const GifPicture written{13, 11, table(8, 4), {frame(0, 0, 13, 11, 8)}};
    GifPicture shortTable = written;
    shortTable.globalTable.resize(4);
    expectTwins(withGlobalTableCut(writeGif(written), 4), twinOf(shortTable));
    GifPicture noTable = written;
    noTable.globalTable.clear();
    expectTwins(withGlobalTableCut(writeGif(written), 0), twinOf(noTable));
}

TEST(GifFrames, LargeOnesKeepTheTwinRule)
{
    // Wider than a 24-bit BMP row may be: the twins are 8-bit BMPs with the same table.
    for (const bool interlaced : {false, true}) {
        GifFrame wide = frame(0, 0, 16383, 3, 128);
        wide.interlaced = interlaced;
        const GifPicture widest{16383, 3, table(128, 1), {wide}};
        expectTwins(writeGif(widest), twinOf(widest, 8));
        GifFrame tall = frame(1, 7, 300, 700, 128);
        tall.interlaced = interlaced;
        tall.transparentIndex = 9;
        const GifPicture taller{9000, 707, table(128, 1), {tall}};
        expectTwins(writeGif(taller), twinOf(taller, 8));
    }
}

TEST(GifSizes, HaveTheLimitsAndMessagesOfBmp)
{
    EXPECT_EQ(messageOf(writeGif(GifPicture{16384, 1, table(2, 0), {frame(0, 0, 1, 1, 2)}})), "Too large sizeX.");
    EXPECT_EQ(messageOf(writeGif(GifPicture{1, 16384, table(2, 0), {frame(0, 0, 1, 1, 2)}})), "Too large sizeY.");
    EXPECT_EQ(messageOf(writeGif(GifPicture{100, 1, table(2, 0), {frame(16380, 0, 4, 1, 2)}})), "Too large sizeX.");
    EXPECT_EQ(messageOf(writeGif(GifPicture{0, 5, table(2, 0), {frame(0, 0, 0, 0, 2)}})), "SizeX is zero.");
    EXPECT_EQ(messageOf(writeGif(GifPicture{5, 0, table(2, 0), {frame(0, 0, 0, 0, 2)}})), "SizeY is zero.");
}

TEST(DamagedGif, IsAReadError)
{
    GifFrame interlaced = frame(0, 0, 40, 30, 16);
    interlaced.interlaced = true;
    for (const GifFrame& first : {frame(0, 0, 40, 30, 16), interlaced}) {
        const Bytes good = writeGif(GifPicture{40, 30, table(16, 1), {first}});
        const std::size_t screen = 13 + 3 * 16;  // signature, screen descriptor, global table
        std::vector<std::pair<const char*, Bytes>> damaged;
        damaged.emplace_back("cut inside the screen descriptor", Bytes(good.begin(), good.begin() + 9));
        damaged.emplace_back("cut before the frame", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(screen)));
        Bytes noFrame(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(screen));
        noFrame.push_back(0x3B);  // the trailer
        damaged.emplace_back("no frame", noFrame);
        damaged.emplace_back("cut inside the pixel data", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)));
        Bytes unknownBlock(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(screen));
        unknownBlock.push_back(0x42);
        damaged.emplace_back("unknown block", unknownBlock);
        for (const auto& [what, gif] : damaged) {
            EXPECT_EQ(messageOf(gif), "File read error.") << what << (first.interlaced ? ", interlaced" : "");
        }
    }
}

TEST(DamagedGif, NothingAfterTheFirstFrameIsRead)
{
    const GifPicture two{40, 30, table(16, 1), {frame(0, 0, 40, 30, 16), frame(0, 0, 40, 30, 16)}};
    const Bytes whole = writeGif(two);
    const Bytes cut(whole.begin(), whole.end() - 50);  // inside the second frame
    const Converted expected = convertToScreenFile(conversionSettings(2), whole);
    const Converted converted = convertToScreenFile(conversionSettings(2), cut);
    EXPECT_EQ(converted.message, "");
    EXPECT_TRUE(converted.file == expected.file);
}
