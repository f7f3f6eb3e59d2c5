// The line loop: walks the picture rows from the top down by the vertical ratio stepper, adds
// each sampled row into the AccumulatorRow, and whenever an output line is complete encodes it,
// appends its 256 bytes to the screen file and clears the AccumulatorRow. The conversion owns
// the working buffers; only the AccumulatorRow is cleared between lines, so the OutputLine and
// the DiffusionCarry carry over from line to line.
// A reader whose pixels come in runs of any order fills the cells of every line at once
// (ScreenAccumulator) instead; the lines are then encoded in the same order.
#pragma once

#include "app/settings.h"
#include "encode/diffusion_carry.h"
#include "encode/output_line.h"
#include "picture/picture_reader.h"
#include "resample/accumulator_row.h"
#include "resample/fast_accumulate_row.h"
#include "resample/scale_plan.h"

#include <cstdint>
#include <vector>

namespace kavrilo {

class Conversion {
public:
    Conversion(const Settings& settings, const Picture& picture, const ScalePlan& plan);

    // Appends the outLines lines of the body to file; with showProgress 1 prints a progress
    // line after each, which overwrites the one before.
    void convertLines(PictureReader& rows, std::vector<std::uint8_t>& file);

private:
    void convertRuns(PictureReader& runs, std::vector<std::uint8_t>& file);
    void completeLine(std::uint16_t lineIndex, std::vector<std::uint8_t>& file);
    void writeLine(std::uint16_t lineIndex, AccumulatorRow& cells, std::vector<std::uint8_t>& file);

    const Settings& settings_;
    const Picture& picture_;
    const ScalePlan& plan_;
    FastRowAccumulator accumulator_;
    std::vector<std::uint8_t> rowBuffer_;
    AccumulatorRow cells_;
    OutputLine line_{};
    DiffusionCarry carry_;
};

}  // namespace kavrilo
