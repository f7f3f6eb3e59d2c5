// ScreenAccumulator: the cells of every line of the screen at once, for pictures whose pixels do
// not arrive row by row from the top. Each cell is a sum, and a sum does not depend on the order
// of its terms: a pixel is added, wherever it arrives from, into each cell that the two
// SampleMaps give for its column and its row, as often as the two steppers together sample it
// there. Once every pixel has been added, the cells hold what the line loop would have left in
// them line by line; the lines are then encoded in order.
//
// A run lies along a row (or a column), whose lines (or cells) are the same for all its pixels. So
// its pixels are first summed into a strip of one sum per cell (or per line), consecutive pixels
// of the same cell in a local sum; the strip is then added, times the samples of each, into the
// lines (or cells) of the row (or column).
//
// Pixels of 8-bit palette indexes along a row from left to right, every first, second, fourth or
// eighth pixel (the passes of an interlaced palette picture), are summed cell by cell over the
// cell's span of columns (CellSpans) as packed words (fast_accumulate_row.h), one addition a
// pixel, and go straight into the lines of their row; where a cell spans more pixels than a
// packed field holds, they take the general way.
//
// The cells of 212 lines of 256 take 848 KiB, whatever the size of the picture.
#pragma once

#include "core/screen_geometry.h"
#include "picture/picture.h"
#include "picture/pixel_runs.h"
#include "resample/accumulator_row.h"
#include "resample/cell_spans.h"
#include "resample/fast_accumulate_row.h"
#include "resample/sample_map.h"
#include "resample/scale_plan.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kavrilo {

class ScreenAccumulator : public PixelRunSink {
public:
    ScreenAccumulator(const Picture& picture, const ScalePlan& plan);

    // Adds the pixels of a run that lies inside the picture; a run reaching outside it is a fault
    // of its reader.
    void addRun(const PixelRun& run, std::span<const std::uint8_t> pixels) override;

    AccumulatorRow& line(std::uint16_t index) { return lines_[index]; }

private:
    template <RowForm FORM>
    void sumIntoStrip(const SampleMap& along, std::uint32_t start, std::int32_t step, std::uint32_t count,
                      std::span<const std::uint8_t> pixels);
    // Adds the run's pixels, times over, straight into the cells of a line.
    void addIndexesAlongRow(const PixelRun& run, std::span<const std::uint8_t> pixels, AccumulatorRow& cells,
                            std::uint32_t times) const;

    const Picture& picture_;
    SampleMap columns_;
    SampleMap rows_;
    std::vector<AccumulatorRow> lines_;
    std::array<PixelSum, WIDE_LINE_PIXELS> strip_{};  // a run's sums by cell, or by line (never more lines than that)
    std::uint32_t stripFrom_ = 0;               // the strip's entries in use
    std::uint32_t stripTo_ = 0;
    CellSpans spans_;
    std::array<PackedColour, 256> packedPalette_{};
    bool packedFits_ = false;  // every cell's samples of a row fit into a packed word
};

}  // namespace kavrilo
