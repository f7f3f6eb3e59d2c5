// The line loop: walks the picture rows from the top down by the vertical ratio stepper, adds
// each sampled row into the AccumulatorRow, and whenever an output line is complete averages its
// cells once (resample/average_cells.h), hands its colours on, prints its progress and clears the
// AccumulatorRow. A large BMP is read by several threads instead, each its own band of lines
// (app/band_reading.h); its lines are handed on in order once all are read. A reader whose
// pixels come in runs of any order fills the cells of every line at once (ScreenAccumulator)
// instead; the lines are then handed on in the same order.
// The colours go to one of two sinks:
// - a line sink, the LineEncoder of the quality, which appends each line's 256 bytes to the file
//   as it comes; where the encoder costs about as much as reading a large picture
//   (encodesBesideReading), it runs on a second thread while this one goes on reading, and the
//   file is the same as one thread writes; /Q9 takes the colours of every line first and then
//   searches the groups of the whole screen at once on the threads of the machine
//   (encodeSc12BestLines), which writes the lines of its line encoder;
// - a screen sink, for the screens whose palette is chosen for each picture
//   (encode/screen/encode_screen.h): the colours of every line go into ScreenAverages, and the
//   whole screen is then encoded at once, on the threads of the machine.
#pragma once

#include "app/settings.h"
#include "core/colour_line.h"
#include "core/screen_averages.h"
#include "picture/picture_reader.h"
#include "resample/accumulator_row.h"
#include "resample/fast_accumulate_row.h"
#include "resample/scale_plan.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace kavrilo {

// Told after each line of the picture is read, as (lines read, lines): the one point of a
// conversion that comes often and cheaply. What it throws ends the conversion at that line.
using LineWatch = std::function<void(std::uint16_t linesRead, std::uint16_t lines)>;

class Conversion {
public:
    // The progress lines of /D1 go to progress. With readingThreads 0 the size of the picture and
    // the usable cores tell how many threads read it (readingThreadsWorthUsing), and with
    // encodingThreads 0 how many encode it; the file is the same for any number.
    Conversion(const Settings& settings, const Picture& picture, const ScalePlan& plan, std::FILE* progress = stdout,
               unsigned readingThreads = 0, unsigned encodingThreads = 0, LineWatch watch = {});

    // Appends the body to file: the outLines lines, or for a screen encoded whole its whole body
    // (for 424 lines interlaced, the woven body of core/interlace.h);
    // with showProgress 1 prints a progress line after each line read, which overwrites the one
    // before. A failure of the reader or of an encoder goes on from here; what the file holds
    // then is of no use, and no screen file is written.
    void convertLines(PictureReader& rows, std::vector<std::uint8_t>& file);

    // The colours of every pixel of the picture's part of the screen, which the encoders are given:
    // what a screen file is measured against, and what a batch's shared palette is chosen from.
    ScreenAverages readAverages(PictureReader& rows);

private:
    // Hands the colours of each line on as takeLine(lineIndex, colours), in order, pixels 0 to
    // outWidth - 1 of colours being the picture's.
    template <typename TakeLine>
    void readLines(PictureReader& rows, const TakeLine& takeLine);

    void encodeLines(PictureReader& rows, std::vector<std::uint8_t>& file);
    void encodeBestGroups(PictureReader& rows, std::vector<std::uint8_t>& file);
    void encodeWholeScreen(PictureReader& rows, std::vector<std::uint8_t>& file);

    void showProgress(std::uint16_t lineIndex) const;

    const Settings& settings_;
    const Picture& picture_;
    const ScalePlan& plan_;
    std::FILE* progress_;
    unsigned readingThreads_;
    unsigned encodingThreads_;
    LineWatch watch_;
    FastRowAccumulator accumulator_;
    std::vector<std::uint8_t> rowBuffer_;
    AccumulatorRow cells_;
    ColourLine colours_{};
};

// The second half of a screen encoded whole: its body appended to file, in settings.imposedPalette
// where one is given; threads 0 takes as many as are worth using.
void encodeAveragesInto(const Settings& settings, const ScreenAverages& averages, std::vector<std::uint8_t>& file,
                        unsigned threads = 0);

}  // namespace kavrilo
