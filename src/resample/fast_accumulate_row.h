// FastRowAccumulator: the sums and counts of accumulateRow, built for large pictures. Sums of
// integers do not depend on the order of the additions, so the work is arranged around the
// cheapest order for each kind of row; what the cells hold once a line is finished is exactly
// what accumulateRow would have left there.
//
// Once per plan the stepper's run over a row is kept as the span of pixels of each cell
// (CellSpans); no stepper runs per row. Then, by bit depth:
//   8 and 4 bits: the palette is expanded into PackedColour words, so one addition adds all
//     three components; for 4 bits a table gives the packed sum of the two pixels of each byte
//     value. Each row adds, cell by cell, its packed span sum into a pending word per cell.
//   true colour: nothing is looked up, so the rows of a line are first added byte by byte into
//     16-bit column sums (a loop the compiler turns into vector additions), the unused byte of
//     a 32-bit pixel too, which costs less than skipping it; the columns are gathered into the
//     cells' spans only when the line is finished.
//   1 bit: the same, with a counter of set pixels per column, kept as eight bit planes so that
//     one word operation adds 64 pixels; a cell's sum is ones x entry 1 + zeros x entry 0.
// Pending sums go into the cells before they could overflow and when the line is finished.
// A plan whose spans are too long for the packed words is left to accumulateRow.
#pragma once

#include "picture/picture.h"
#include "resample/accumulator_row.h"
#include "resample/cell_spans.h"
#include "resample/scale_plan.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kavrilo {

// Blue in bits 0-20, green in bits 21-41, red in bits 42-62.
using PackedColour = std::uint64_t;

inline constexpr unsigned PACKED_GREEN_SHIFT = 21;
inline constexpr unsigned PACKED_RED_SHIFT = 42;
inline constexpr PackedColour PACKED_FIELD_MASK = (PackedColour{1} << PACKED_GREEN_SHIFT) - 1;
// The most samples of 255 that one packed field holds.
inline constexpr std::uint32_t PACKED_SAMPLES_MAX = static_cast<std::uint32_t>(PACKED_FIELD_MASK / 255);

constexpr PackedColour packColour(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return PackedColour{blue} | PackedColour{green} << PACKED_GREEN_SHIFT | PackedColour{red} << PACKED_RED_SHIFT;
}

// The packed sum of the table entries that the bytes from .. to - 1 select.
inline PackedColour sumLookups(const std::array<PackedColour, 256>& table, const std::uint8_t* from,
                               const std::uint8_t* to)
{
    // Four sums, so that the table loads do not wait on one chain of additions.
    PackedColour sums[4] = {};
    for (; to - from >= 4; from += 4) {
        sums[0] += table[from[0]];
        sums[1] += table[from[1]];
        sums[2] += table[from[2]];
        sums[3] += table[from[3]];
    }
    for (; from < to; ++from) {
        sums[0] += table[*from];
    }
    return sums[0] + sums[1] + sums[2] + sums[3];
}

// Adds the three sums of a packed word to those of the cell; its count is the caller's.
inline void addPacked(PixelSum& cell, PackedColour sum)
{
    cell.red += static_cast<std::uint32_t>(sum >> PACKED_RED_SHIFT);
    cell.green += static_cast<std::uint32_t>((sum >> PACKED_GREEN_SHIFT) & PACKED_FIELD_MASK);
    cell.blue += static_cast<std::uint32_t>(sum & PACKED_FIELD_MASK);
}

class FastRowAccumulator {
public:
    FastRowAccumulator(const Picture& picture, const ScalePlan& plan);

    // Adds the row at the start of rowBuffer into the cells of the line being built. Part of the
    // sums may wait inside until finishLine. The whole buffer, at least ROW_BUFFER_SIZE bytes, is
    // passed because the 1- and 4-bit loops read up to a word past the bytes of the row, whose
    // values they then discard.
    void accumulateRow(std::span<const std::uint8_t> rowBuffer, AccumulatorRow& cells);

    // Adds everything that still waits into cells, which then hold the complete sums and counts
    // of the rows added since the previous finishLine.
    void finishLine(AccumulatorRow& cells);

private:
    enum class Method { Reference, Palette, TrueColourColumns, BitPlanes };

    void addEightBitRow(const std::uint8_t* row);
    void addFourBitRow(const std::uint8_t* row);
    void addTrueColourRow(const std::uint8_t* row);
    void addBitRow(const std::uint8_t* row);
    void flush(AccumulatorRow& cells);
    void flushPalette(AccumulatorRow& cells);
    void flushTrueColourColumns(AccumulatorRow& cells);
    void flushBitPlanes(AccumulatorRow& cells);

    const Picture& picture_;
    const ScalePlan& plan_;
    CellSpans spans_;
    Method method_ = Method::Reference;
    std::vector<std::uint16_t> lastPixelCells_;  // cells whose span ends with lastPixelRepeats
    std::uint32_t pixelsUsed_ = 0;               // pixels 0 .. pixelsUsed_ - 1 hold every sample
    std::uint32_t rowsPerFlush_ = 1;             // rows that the pending sums hold safely
    std::uint32_t rowsPending_ = 0;
    std::array<PackedColour, 256> palette_{};
    std::array<PackedColour, 256> nibblePairs_{};
    std::array<PackedColour, WIDE_LINE_PIXELS> pendingSums_{};
    std::vector<std::uint16_t> byteColumns_;  // true colour: one sum per byte of the row
    std::vector<std::uint64_t> bitPlanes_;    // 1 bit: counters of set pixels, as bit planes
    std::size_t planeWords_ = 0;              // 64-pixel words in each plane
};

}  // namespace kavrilo
