// The line loop: walks the picture rows from the top down by the vertical ratio stepper, adds
// each sampled row into the AccumulatorRow, and whenever an output line is complete encodes it,
// appends its 256 bytes to the screen file and clears the AccumulatorRow. A reader whose pixels
// come in runs of any order fills the cells of every line at once (ScreenAccumulator) instead;
// the lines are then encoded in the same order. Where the encoder costs about as much as reading
// a large picture (encodesBesideReading), a second thread encodes the lines, in their order,
// while the first goes on reading: the file is the same as one thread writes. The conversion owns
// the working buffers; only the AccumulatorRow is cleared between lines, so the OutputLine, the
// DiffusionCarry and the CarriedError carry over from line to line.
// The screens whose palette is chosen for each picture (encode/screen/encode_screen.h) take the averages
// of every line first, and then encode the whole screen at once, on the threads of the machine.
#pragma once

#include "app/settings.h"
#include "encode/diffusion/carried_error.h"
#include "encode/line/diffusion_carry.h"
#include "core/output_line.h"
#include "picture/picture_reader.h"
#include "resample/accumulator_row.h"
#include "resample/fast_accumulate_row.h"
#include "resample/scale_plan.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace kavrilo {

class Conversion {
public:
    // The progress lines of /D1 go to progress.
    Conversion(const Settings& settings, const Picture& picture, const ScalePlan& plan, std::FILE* progress = stdout);

    // Appends the body to file: the outLines lines, or for a screen encoded whole its whole body;
    // with showProgress 1 prints a progress line after each line, which overwrites the one before.
    // When the reader fails, the lines finished before are still written (unless the screen is
    // encoded whole) and counted, and its failure then goes on.
    void convertLines(PictureReader& rows, std::vector<std::uint8_t>& file);

private:
    // Accumulates each line and hands it on as handOn(lineIndex, cells), then clears it.
    template <typename HandOn>
    void readLines(PictureReader& rows, HandOn handOn);

    // The lines encoded on a second thread while this one reads; false, before anything is read,
    // when no thread can be started, so that the lines are encoded on this one instead.
    bool convertOnTwoThreads(PictureReader& rows, std::vector<std::uint8_t>& file);

    // Every line's averages, then the whole screen's body.
    void convertWholeScreen(PictureReader& rows, std::vector<std::uint8_t>& file);

    // Encodes one line and appends it to the file.
    void writeLine(std::uint16_t lineIndex, AccumulatorRow& cells, std::vector<std::uint8_t>& file);

    void showProgress(std::uint16_t lineIndex) const;

    const Settings& settings_;
    const Picture& picture_;
    const ScalePlan& plan_;
    std::FILE* progress_;
    FastRowAccumulator accumulator_;
    std::vector<std::uint8_t> rowBuffer_;
    AccumulatorRow cells_;
    OutputLine line_{};
    DiffusionCarry carry_;
    CarriedError carriedError_;
};

}  // namespace kavrilo
