#include "resample/fast_accumulate_row.h"

#include "app/fatal.h"
#include "resample/accumulate_row.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint64_t loadWord(const std::uint8_t* bytes)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The bits set in a word, by summing neighbouring fields of growing width. std::popcount would
// do, but without a popcount instruction in the baseline instruction set it becomes a library
// call that costs more than these few operations.
constexpr std::uint32_t onesIn(std::uint64_t word)
{
    word -= (word >> 1) & 0x5555555555555555;
    word = (word & 0x3333333333333333) + ((word >> 2) & 0x3333333333333333);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<std::uint32_t>((word * 0x0101010101010101) >> 56);
}

// The pixels set among first .. first + count - 1 of a 1-bit row, whose leftmost pixel is the
// most significant bit of its byte: the whole bytes from the one holding pixel first up to the
// one holding pixel end, less the pixels of the first byte before first, plus those of the last
// byte before end. Only bytes holding pixels of the span are read.
std::uint32_t countOnes(const std::uint8_t* row, std::uint32_t first, std::uint32_t count)
{
    const std::uint32_t end = first + count;
    const std::uint32_t endByte = end / 8;
    std::uint32_t byte = first / 8;
    std::uint32_t ones = 0;
    if (first % 8 != 0) {
        ones -= onesIn(row[byte] >> (8 - first % 8));
    }
    for (; byte + 8 <= endByte; byte += 8) {
        ones += onesIn(loadWord(row + byte));
    }
    std::uint64_t rest = 0;
    for (unsigned shift = 0; byte < endByte; ++byte, shift += 8) {
        rest |= std::uint64_t{row[byte]} << shift;
    }
    ones += onesIn(rest);
    if (end % 8 != 0) {
        ones += onesIn(row[endByte] >> (8 - end % 8));
    }
    return ones;
}

std::uint32_t lane(std::uint64_t lanes, unsigned index)
{
    return static_cast<std::uint32_t>(lanes >> (16 * index)) & 0xFFFF;
}

// Adds count 24-bit pixels from pixel first on. Eight pixels are three words; the even and the
// odd bytes of each word, spread into four 16-bit lanes, hold the components in a pattern that
// repeats every three words:
//   even bytes of word 0 and odd bytes of word 1: blue, red, green, blue
//   even bytes of word 1 and odd bytes of word 2: red, green, blue, red
//   even bytes of word 2 and odd bytes of word 0: green, blue, red, green
// Each lane gains at most 2 x 255 per eight pixels, so it holds 1024 pixels (FAST_SPAN_PIXELS_MAX).
void addTrueColourPixels(PixelSum& cell, const std::uint8_t* row, std::uint32_t first, std::uint32_t count)
{
    constexpr std::uint64_t EVEN_BYTES = 0x00FF00FF00FF00FF;
    const std::uint8_t* pixel = row + 3 * std::size_t{first};
    std::uint64_t blueFirst = 0;
    std::uint64_t redFirst = 0;
    std::uint64_t greenFirst = 0;
    std::uint32_t left = count;
    for (; left >= 8; left -= 8, pixel += 24) {
        const std::uint64_t word0 = loadWord(pixel);
        const std::uint64_t word1 = loadWord(pixel + 8);
        const std::uint64_t word2 = loadWord(pixel + 16);
        blueFirst += (word0 & EVEN_BYTES) + ((word1 >> 8) & EVEN_BYTES);
        redFirst += (word1 & EVEN_BYTES) + ((word2 >> 8) & EVEN_BYTES);
        greenFirst += (word2 & EVEN_BYTES) + ((word0 >> 8) & EVEN_BYTES);
    }
    std::uint32_t blue = lane(blueFirst, 0) + lane(blueFirst, 3) + lane(redFirst, 2) + lane(greenFirst, 1);
    std::uint32_t green = lane(blueFirst, 2) + lane(redFirst, 1) + lane(greenFirst, 0) + lane(greenFirst, 3);
    std::uint32_t red = lane(blueFirst, 1) + lane(redFirst, 0) + lane(redFirst, 3) + lane(greenFirst, 2);
    for (; left > 0; --left, pixel += 3) {
        blue += pixel[0];
        green += pixel[1];
        red += pixel[2];
    }
    cell.red += red;
    cell.green += green;
    cell.blue += blue;
}

void addPacked(PixelSum& cell, PackedColour sum)
{
    cell.red += static_cast<std::uint32_t>(sum >> PACKED_RED_SHIFT);
    cell.green += static_cast<std::uint32_t>((sum >> PACKED_GREEN_SHIFT) & PACKED_FIELD_MASK);
    cell.blue += static_cast<std::uint32_t>(sum & PACKED_FIELD_MASK);
}

}  // namespace

FastRowAccumulator::FastRowAccumulator(const BmpImage& image, const ScalePlan& plan)
    : image_(image), plan_(plan), spans_(planCellSpans(plan, image.sizeX))
{
    if (image.bitCount != 1 && image.bitCount != 4 && image.bitCount != 8 && image.bitCount != 24) {
        fatal(Message::Unreachable);
    }
    spansFit_ = std::all_of(spans_.cells.begin(), spans_.cells.end(),
                            [](const CellSpan& span) { return span.count <= FAST_SPAN_PIXELS_MAX; });
    for (std::size_t index = 0; index < palette_.size(); ++index) {
        const PaletteEntry& entry = image.palette[index];
        palette_[index] = packColour(entry.red, entry.green, entry.blue);
    }
    for (std::size_t byte = 0; byte < nibblePairs_.size(); ++byte) {
        nibblePairs_[byte] = palette_[byte >> 4] + palette_[byte & 0x0F];
    }
}

template <>
PackedColour FastRowAccumulator::sumPixels<1>(const std::uint8_t* row, std::uint32_t first, std::uint32_t count) const
{
    const std::uint32_t ones = countOnes(row, first, count);
    return ones * palette_[1] + (count - ones) * palette_[0];
}

template <>
PackedColour FastRowAccumulator::sumPixels<4>(const std::uint8_t* row, std::uint32_t first, std::uint32_t count) const
{
    std::uint32_t x = first;
    const std::uint32_t end = first + count;
    PackedColour sum = 0;
    if (x % 2 != 0 && x < end) {
        sum += palette_[row[x / 2] & 0x0F];
        ++x;
    }
    // Two independent sums keep the table loads from waiting on each other's additions.
    PackedColour other = 0;
    for (; x + 4 <= end; x += 4) {
        sum += nibblePairs_[row[x / 2]];
        other += nibblePairs_[row[x / 2 + 1]];
    }
    if (x + 2 <= end) {
        sum += nibblePairs_[row[x / 2]];
        x += 2;
    }
    if (x < end) {
        sum += palette_[row[x / 2] >> 4];
    }
    return sum + other;
}

template <>
PackedColour FastRowAccumulator::sumPixels<8>(const std::uint8_t* row, std::uint32_t first, std::uint32_t count) const
{
    const std::uint8_t* pixel = row + first;
    const std::uint8_t* const end = pixel + count;
    PackedColour sums[4] = {};
    for (; end - pixel >= 4; pixel += 4) {
        sums[0] += palette_[pixel[0]];
        sums[1] += palette_[pixel[1]];
        sums[2] += palette_[pixel[2]];
        sums[3] += palette_[pixel[3]];
    }
    for (; pixel < end; ++pixel) {
        sums[0] += palette_[*pixel];
    }
    return sums[0] + sums[1] + sums[2] + sums[3];
}

template <std::uint8_t BITS>
void FastRowAccumulator::accumulateCells(const std::uint8_t* row, AccumulatorRow& cells) const
{
    for (std::uint16_t x = 0; x < spans_.outWidth; ++x) {
        const CellSpan& span = spans_.cells[x];
        PixelSum& cell = cells[x];
        if constexpr (BITS == 24) {
            addTrueColourPixels(cell, row, span.first, span.count);
        } else {
            addPacked(cell, sumPixels<BITS>(row, span.first, span.count));
        }
        // Only the last cell of a height-filling /M3 row gets here, once per row.
        if (span.lastPixelRepeats != 0) {
            const Colour last = readPixel(std::span(row, ROW_BUFFER_SIZE), image_, image_.sizeX - 1);
            cell.red += last.red * span.lastPixelRepeats;
            cell.green += last.green * span.lastPixelRepeats;
            cell.blue += last.blue * span.lastPixelRepeats;
        }
        cell.count = static_cast<std::uint16_t>(cell.count + span.count + span.lastPixelRepeats);
    }
}

void FastRowAccumulator::accumulateRow(std::span<const std::uint8_t> row, AccumulatorRow& cells) const
{
    if (!spansFit_) {
        ::accumulateRow(row, image_, plan_, cells);
        return;
    }
    switch (image_.bitCount) {
    case 1: accumulateCells<1>(row.data(), cells); break;
    case 4: accumulateCells<4>(row.data(), cells); break;
    case 8: accumulateCells<8>(row.data(), cells); break;
    default: accumulateCells<24>(row.data(), cells); break;
    }
}
