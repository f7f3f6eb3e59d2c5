#include "resample/fast_accumulate_row.h"

#include "picture/picture_limits.h"
#include "resample/accumulate_row.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kavrilo {

namespace {

// 65535 / 255: the rows of 255 that a 16-bit column sum holds.
constexpr std::uint32_t BYTE_COLUMN_ROWS = 257;
// The rows that an 8-bit counter of set pixels holds.
constexpr std::uint32_t BIT_PLANE_ROWS = 255;

// The bit planes of the 1-bit column counters: bit k of plane p is bit p of the counter of one
// pixel, so BIT_PLANES planes count up to BIT_PLANE_ROWS.
constexpr std::size_t BIT_PLANES = 8;
// The 64-pixel words of a plane for the widest row.
constexpr std::size_t MAX_PLANE_WORDS = (MAX_PICTURE_SIZE + 63) / 64;

// A word of a 1-bit row loaded as it lies in memory has pixel j in bit 8 x (j / 8) + 7 - j % 8;
// with its bytes reversed pixel j is bit 63 - j, and a run of pixels is a run of bits.
std::uint64_t inPixelOrder(std::uint64_t word)
{
    std::uint64_t reversed = 0;
    for (int byte = 0; byte < 8; ++byte, word >>= 8) {
        reversed = reversed << 8 | (word & 0xFF);
    }
    return reversed;
}

// The bits of pixels from .. to - 1 (0 <= from < to <= 64) of a word in pixel order.
std::uint64_t pixelMask(std::uint32_t from, std::uint32_t to)
{
    const std::uint64_t fromOn = ~std::uint64_t{0} >> from;
    return to == 64 ? fromOn : fromOn & ~(~std::uint64_t{0} >> to);
}

// The bits set in a word, by summing neighbouring fields of growing width. std::popcount would
// do, but without a popcount instruction in the baseline instruction set it becomes a library
// call that costs more than these few operations.
std::uint32_t onesIn(std::uint64_t word)
{
    word -= (word >> 1) & 0x5555555555555555;
    word = (word & 0x3333333333333333) + ((word >> 2) & 0x3333333333333333);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<std::uint32_t>((word * 0x0101010101010101) >> 56);
}

// All bits set when the condition holds, none otherwise.
PackedColour maskWhen(std::uint32_t condition)
{
    return PackedColour{0} - PackedColour{condition};
}

template <std::uint8_t BITS>
std::uint8_t paletteIndex(const std::uint8_t* row, std::uint32_t x)
{
    if constexpr (BITS == 8) {
        return row[x];
    } else {
        return static_cast<std::uint8_t>(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
    }
}

}  // namespace

FastRowAccumulator::FastRowAccumulator(const Picture& picture, const ScalePlan& plan)
    : picture_(picture), plan_(plan), spans_(planCellSpans(plan, picture.sizeX))
{
    std::uint32_t widestCell = 1;
    for (std::uint16_t x = 0; x < spans_.outWidth; ++x) {
        const CellSpan& span = spans_.cells[x];
        widestCell = std::max(widestCell, span.count + span.lastPixelRepeats);
        if (span.count != 0) {
            pixelsUsed_ = std::max(pixelsUsed_, span.first + span.count);
        }
        // The tick before the source index reaches sizeX samples pixel sizeX - 1 once, so the
        // re-sampled last pixel lies within pixelsUsed_ too.
        if (span.lastPixelRepeats != 0) {
            lastPixelCells_.push_back(x);
        }
    }
    for (std::size_t index = 0; index < palette_.size(); ++index) {
        const Colour& entry = picture.palette[index];
        palette_[index] = packColour(entry.red, entry.green, entry.blue);
    }
    switch (picture.rowForm) {
    case RowForm::Indexed1:
        method_ = Method::BitPlanes;
        rowsPerFlush_ = BIT_PLANE_ROWS;
        planeWords_ = (pixelsUsed_ + 63) / 64;
        bitPlanes_.assign(BIT_PLANES * planeWords_, 0);
        break;
    case RowForm::RedGreenBlue:
    case RowForm::BlueGreenRed:
    case RowForm::BlueGreenRedUnused:
        method_ = Method::TrueColourColumns;
        rowsPerFlush_ = BYTE_COLUMN_ROWS;
        byteColumns_.assign(trueColourPixelBytes(picture.rowForm) * std::size_t{pixelsUsed_}, 0);
        break;
    case RowForm::Indexed4:
    case RowForm::Indexed8:
        if (widestCell > PACKED_SAMPLES_MAX) {
            break;
        }
        method_ = Method::Palette;
        rowsPerFlush_ = PACKED_SAMPLES_MAX / widestCell;
        for (std::size_t byte = 0; byte < nibblePairs_.size(); ++byte) {
            nibblePairs_[byte] = palette_[byte >> 4] + palette_[byte & 0x0F];
        }
        break;
    }
}

void FastRowAccumulator::accumulateRow(std::span<const std::uint8_t> rowBuffer, AccumulatorRow& cells)
{
    const std::uint8_t* row = rowBuffer.data();
    switch (method_) {
    // Only the bytes read are handed on, so that a checked build catches a fetch beyond them.
    case Method::Reference: kavrilo::accumulateRow(rowBuffer.first(plan_.readBytes), picture_, plan_, cells); return;
    case Method::Palette: picture_.rowForm == RowForm::Indexed8 ? addEightBitRow(row) : addFourBitRow(row); break;
    case Method::TrueColourColumns: addTrueColourRow(row); break;
    case Method::BitPlanes: addBitRow(row); break;
    }
    if (++rowsPending_ == rowsPerFlush_) {
        flush(cells);
    }
}

void FastRowAccumulator::finishLine(AccumulatorRow& cells)
{
    if (rowsPending_ != 0) {
        flush(cells);
    }
}

void FastRowAccumulator::addEightBitRow(const std::uint8_t* row)
{
    for (std::uint16_t x = 0; x < spans_.outWidth; ++x) {
        const std::uint8_t* const pixels = row + spans_.cells[x].first;
        pendingSums_[x] += sumLookups(palette_, pixels, pixels + spans_.cells[x].count);
    }
    for (const std::uint16_t x : lastPixelCells_) {
        pendingSums_[x] += spans_.cells[x].lastPixelRepeats * palette_[paletteIndex<8>(row, picture_.sizeX - 1)];
    }
}

void FastRowAccumulator::addFourBitRow(const std::uint8_t* row)
{
    for (std::uint16_t x = 0; x < spans_.outWidth; ++x) {
        const std::uint32_t first = spans_.cells[x].first;
        const std::uint32_t end = first + spans_.cells[x].count;
        // A span may start on the low nibble of a byte and end on the high nibble of one; both
        // edge bytes are read every time and masked, which keeps the branches out. The bytes
        // between hold two pixels of the span each.
        const PackedColour edges = (palette_[row[first / 2] & 0x0F] & maskWhen(first & 1)) +
                                   (palette_[row[end / 2] >> 4] & maskWhen(end & 1));
        pendingSums_[x] += edges + sumLookups(nibblePairs_, row + (first + 1) / 2, row + end / 2);
    }
    for (const std::uint16_t x : lastPixelCells_) {
        pendingSums_[x] += spans_.cells[x].lastPixelRepeats * palette_[paletteIndex<4>(row, picture_.sizeX - 1)];
    }
}

void FastRowAccumulator::addTrueColourRow(const std::uint8_t* row)
{
    std::uint16_t* const columns = byteColumns_.data();
    const std::size_t bytes = byteColumns_.size();
    for (std::size_t i = 0; i < bytes; ++i) {
        columns[i] = static_cast<std::uint16_t>(columns[i] + row[i]);
    }
}

// Adds each pixel's bit into its counter, held across BIT_PLANES planes: each plane keeps the
// sum bits and passes the carries on, 64 pixels per operation. The last word may reach past
// the pixels of the row, into bits that no span reads.
void FastRowAccumulator::addBitRow(const std::uint8_t* row)
{
    // The carries in a local array, which the compiler knows no store to the planes can touch,
    // so that each plane is one loop of word operations that it can vectorize.
    std::array<std::uint64_t, MAX_PLANE_WORDS> carries;
    const std::size_t words = planeWords_;
    std::memcpy(carries.data(), row, 8 * words);
    // With this row no counter exceeds rowsPending_ + 1, so no carry reaches the planes above.
    const auto planesReached = static_cast<std::size_t>(std::bit_width(rowsPending_ + 1));
    for (std::size_t plane = 0; plane < planesReached; ++plane) {
        std::uint64_t* const bits = bitPlanes_.data() + plane * words;
        for (std::size_t word = 0; word < words; ++word) {
            const std::uint64_t next = bits[word] & carries[word];
            bits[word] ^= carries[word];
            carries[word] = next;
        }
    }
}

void FastRowAccumulator::flush(AccumulatorRow& cells)
{
    switch (method_) {
    case Method::Reference: break;
    case Method::Palette: flushPalette(cells); break;
    case Method::TrueColourColumns: flushTrueColourColumns(cells); break;
    case Method::BitPlanes: flushBitPlanes(cells); break;
    }
    for (std::uint16_t x = 0; x < spans_.outWidth; ++x) {
        const CellSpan& span = spans_.cells[x];
        cells[x].count = static_cast<std::uint16_t>(cells[x].count + rowsPending_ * (span.count + span.lastPixelRepeats));
    }
    rowsPending_ = 0;
}

void FastRowAccumulator::flushPalette(AccumulatorRow& cells)
{
    for (std::uint16_t x = 0; x < spans_.outWidth; ++x) {
        addPacked(cells[x], pendingSums_[x]);
    }
    pendingSums_.fill(0);
}

void FastRowAccumulator::flushTrueColourColumns(AccumulatorRow& cells)
{
    const std::size_t pixelBytes = trueColourPixelBytes(picture_.rowForm);
    const auto columnsOf = [&](std::uint32_t pixel) { return byteColumns_.data() + pixelBytes * pixel; };
    const SampleOrder order = sampleOrder(picture_.rowForm);
    for (std::uint16_t x = 0; x < spans_.outWidth; ++x) {
        const CellSpan& span = spans_.cells[x];
        std::uint32_t blue = 0;
        std::uint32_t green = 0;
        std::uint32_t red = 0;
        for (const std::uint16_t* column = columnsOf(span.first); column != columnsOf(span.first + span.count);
             column += pixelBytes) {
            red += column[order.red];
            green += column[order.green];
            blue += column[order.blue];
        }
        if (span.lastPixelRepeats != 0) {
            const std::uint16_t* last = columnsOf(picture_.sizeX - 1);
            red += span.lastPixelRepeats * last[order.red];
            green += span.lastPixelRepeats * last[order.green];
            blue += span.lastPixelRepeats * last[order.blue];
        }
        cells[x].red += red;
        cells[x].green += green;
        cells[x].blue += blue;
    }
    std::fill(byteColumns_.begin(), byteColumns_.end(), 0);
}

void FastRowAccumulator::flushBitPlanes(AccumulatorRow& cells)
{
    for (std::uint64_t& bits : bitPlanes_) {
        bits = inPixelOrder(bits);
    }
    const auto planeWord = [this](std::size_t plane, std::uint32_t word) { return bitPlanes_[plane * planeWords_ + word]; };
    const auto counterAt = [&](std::uint32_t pixel) {
        std::uint32_t counter = 0;
        for (std::size_t plane = 0; plane < BIT_PLANES; ++plane) {
            counter |= static_cast<std::uint32_t>((planeWord(plane, pixel / 64) >> (63 - pixel % 64)) & 1) << plane;
        }
        return counter;
    };
    const Colour& zero = picture_.palette[0];
    const Colour& one = picture_.palette[1];
    for (std::uint16_t x = 0; x < spans_.outWidth; ++x) {
        const CellSpan& span = spans_.cells[x];
        const std::uint32_t end = span.first + span.count;
        std::uint32_t ones = 0;
        for (std::uint32_t word = span.first / 64; span.count != 0 && word <= (end - 1) / 64; ++word) {
            const std::uint64_t mask = pixelMask(std::max(span.first, 64 * word) - 64 * word,
                                                 std::min(end, 64 * word + 64) - 64 * word);
            for (std::size_t plane = 0; plane < BIT_PLANES; ++plane) {
                ones += onesIn(planeWord(plane, word) & mask) << plane;
            }
        }
        if (span.lastPixelRepeats != 0) {
            ones += span.lastPixelRepeats * counterAt(picture_.sizeX - 1);
        }
        const std::uint32_t zeros = rowsPending_ * (span.count + span.lastPixelRepeats) - ones;
        cells[x].red += ones * one.red + zeros * zero.red;
        cells[x].green += ones * one.green + zeros * zero.green;
        cells[x].blue += ones * one.blue + zeros * zero.blue;
    }
    std::fill(bitPlanes_.begin(), bitPlanes_.end(), 0);
}

}  // namespace kavrilo
