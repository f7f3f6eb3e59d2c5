// FastRowAccumulator: the same sums and counts as accumulateRow, built for large pictures.
//
// What it does once per plan, so that the per-row work is only additions:
//   - the span of source pixels of each cell (CellSpans), so no stepper runs per row;
//   - the palette expanded into PackedColour words, so one addition adds all three components
//     of a pixel into the cell's partial sum for the row;
//   - for 4 bits, the packed sum of the two pixels of every byte value;
//   - for 1 bit nothing: a cell's sum is ones x entry 1 + zeros x entry 0, and the ones are
//     counted a byte or a word at a time.
//   - for 24 bits nothing: eight pixels are summed three words at a time.
// The bit depth is chosen once per row, not per pixel. Each partial sum is unpacked into the
// cell's PixelSum at the end of the span, so the 32-bit sums and 16-bit counts end up exactly as
// accumulateRow leaves them.
#pragma once

#include "bmp/bmp_image.h"
#include "resample/accumulator_row.h"
#include "resample/cell_spans.h"
#include "resample/scale_plan.h"

#include <array>
#include <cstdint>
#include <span>

// Blue in bits 0-20, green in bits 21-41, red in bits 42-62.
using PackedColour = std::uint64_t;

inline constexpr unsigned PACKED_GREEN_SHIFT = 21;
inline constexpr unsigned PACKED_RED_SHIFT = 42;
inline constexpr PackedColour PACKED_FIELD_MASK = (PackedColour{1} << PACKED_GREEN_SHIFT) - 1;
// The most pixels of one row that the fast path sums for one cell: a packed field holds 8224
// pixels of 255, the 16-bit lanes of the 24-bit sums 1024. No plan of planScaling gives a cell
// more than 697 pixels of a row; a plan with longer spans is left to accumulateRow.
inline constexpr std::uint32_t FAST_SPAN_PIXELS_MAX = 1024;

constexpr PackedColour packColour(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return PackedColour{blue} | PackedColour{green} << PACKED_GREEN_SHIFT | PackedColour{red} << PACKED_RED_SHIFT;
}

class FastRowAccumulator {
public:
    // Ends the run with "???" for a bit count other than 1, 4, 8 and 24, as the first fetch of
    // accumulateRow would.
    FastRowAccumulator(const BmpImage& image, const ScalePlan& plan);

    // Adds one row, laid out as a stored BMP row, into cells 0 to outWidth - 1.
    void accumulateRow(std::span<const std::uint8_t> row, AccumulatorRow& cells) const;

private:
    template <std::uint8_t BITS>
    void accumulateCells(const std::uint8_t* row, AccumulatorRow& cells) const;
    template <std::uint8_t BITS>
    PackedColour sumPixels(const std::uint8_t* row, std::uint32_t first, std::uint32_t count) const;

    const BmpImage& image_;
    const ScalePlan& plan_;
    CellSpans spans_;
    bool spansFit_ = true;  // no span longer than FAST_SPAN_PIXELS_MAX
    std::array<PackedColour, 256> palette_{};
    std::array<PackedColour, 256> nibblePairs_{};
};
