/*
 * Turns the rows of a picture into the body of a screen file. One private template reads the
 * picture in one of three ways and hands each finished line to a callback, in order from the top,
 * so the encoders need not know how it was read. The callback either encodes the line at once or
 * stores it in a ScreenAverages for an encoder that needs the whole screen. The encoders add to
 * the end of the caller's vector, after whatever it already holds.
 */
#include "app/conversion.h"

#include "app/band_reading.h"
#include "core/messages.h"
#include "core/qualities.h"
#include "encode/line/encode_line.h"
#include "encode/line/sc12_best_line.h"
#include "encode/screen/encode_screen.h"
#include "resample/average_cells.h"
#include "resample/row_walk.h"
#include "resample/screen_accumulator.h"
#include "threads/second_thread.h"
#include "threads/worker_pool.h"

#include <algorithm>
#include <cstdio>
#include <span>

namespace kavrilo {

namespace {

// The threads of the best group search: the machine's, up to 16.
constexpr unsigned GROUP_SEARCH_THREADS = 16;

}  // namespace

// The settings, picture and plan are kept by reference and must outlive this object. A
// readingThreads of 0 is settled here, but an encodingThreads of 0 stays 0 until encoding, where
// each path picks its own number. The row buffer holds at least plan.readBytes, however long a
// source row is.
Conversion::Conversion(const Settings& settings, const Picture& picture, const ScalePlan& plan, std::FILE* progress,
                       unsigned readingThreads, unsigned encodingThreads, LineWatch watch)
    : settings_(settings),
      picture_(picture),
      plan_(plan),
      progress_(progress),
      readingThreads_(readingThreads != 0 ? readingThreads : readingThreadsWorthUsing(picture, plan)),
      encodingThreads_(encodingThreads),
      watch_(std::move(watch)),
      accumulator_(picture, plan),
      rowBuffer_(std::max(ROW_BUFFER_SIZE, plan.readBytes))
{
}

template <typename TakeLine>
void Conversion::readLines(PictureReader& rows, const TakeLine& takeLine)
{
    // All three ways of reading end here. The one colours_ buffer is overwritten by the next line,
    // so takeLine must use or store the colours before it returns. Progress comes last, so a watch
    // that throws does so after its line was handed on.
    const auto handOn = [&](std::uint16_t lineIndex, const AccumulatorRow& cells) {
        averageCells(cells, std::span(colours_).first(plan_.outWidth));
        takeLine(lineIndex, colours_);
        showProgress(lineIndex);
    };
    if (rows.pixelOrder() == PixelOrder::InRuns) {
        // Every pixel comes before any line is complete: the cells of the whole screen first.
        ScreenAccumulator screen(picture_, plan_);
        rows.readRuns(screen);
        for (std::uint16_t lineIndex = 0; lineIndex < plan_.outLines; ++lineIndex) {
            handOn(lineIndex, screen.line(lineIndex));
        }
        return;
    }
    if (readingThreads_ > 1) {
        const std::vector<AccumulatorRow> lines = readInBands(rows, plan_, readingThreads_);
        for (std::uint16_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
            handOn(lineIndex, lines[lineIndex]);
        }
        // An empty result means that the bands gave no lines, and the row walk below then does the
        // reading.
        if (!lines.empty()) {
            return;
        }
    }
    walkRows(
        plan_, picture_.sizeY, [&](std::uint32_t r) { rows.readSourceRow(r, rowBuffer_); },
        [&] { accumulator_.accumulateRow(rowBuffer_, cells_); },
        [&](std::uint16_t lineIndex) {
            // The line must be finished before it is averaged, and the cells cleared after, or its
            // sums would run into the next line.
            accumulator_.finishLine(cells_);
            handOn(lineIndex, cells_);
            cells_.clear();
        });
}

void Conversion::convertLines(PictureReader& rows, std::vector<std::uint8_t>& file)
{
    if (encodesWholeScreen(settings_.screenWritten(), settings_.dither)) {
        encodeWholeScreen(rows, file);
    } else if (searchesGroupsApart(settings_.quality, settings_.dither)) {
        encodeBestGroups(rows, file);
    } else {
        encodeLines(rows, file);
    }
}

ScreenAverages Conversion::readAverages(PictureReader& rows)
{
    ScreenAverages averages(plan_.outWidth, plan_.outLines);
    readLines(rows, [&](std::uint16_t lineIndex, const ColourLine& colours) { averages.setLine(lineIndex, colours); });
    return averages;
}

void Conversion::encodeLines(PictureReader& rows, std::vector<std::uint8_t>& file)
{
    LineEncoder encoder(settings_.quality, settings_.dither, plan_.outLines);
    const auto encode = [&](const ColourLine& colours) {
        const OutputLine& line = encoder.encode(std::span(colours).first(plan_.outWidth));
        file.insert(file.end(), line.begin(), line.end());
    };
    // A false result leads to a complete second reading below, so it must mean that nothing was
    // appended, or lines would appear twice.
    if (encodesBesideReading(settings_.quality) &&
        runWithSecondThread<ColourLine>(
            [&](const auto& put) { readLines(rows, [&](std::uint16_t, const ColourLine& colours) { put(colours); }); },
            encode)) {
        return;
    }
    readLines(rows, [&](std::uint16_t, const ColourLine& colours) { encode(colours); });
}

void Conversion::encodeBestGroups(PictureReader& rows, std::vector<std::uint8_t>& file)
{
    const ScreenAverages averages = readAverages(rows);
    WorkerPool pool(encodingThreads_ != 0 ? encodingThreads_ : encoderThreads(GROUP_SEARCH_THREADS));
    const std::size_t start = file.size();
    // Room for every line is made before the span is taken, since resizing can move the storage.
    // With 7 bytes already present and 212 lines of 256 bytes, the lines fill bytes 7 to 54278.
    file.resize(start + std::size_t{LINE_BYTES} * plan_.outLines);
    encodeSc12BestLines(averages, pool, std::span(file).subspan(start));
}

void encodeAveragesInto(const Settings& settings, const ScreenAverages& averages, std::vector<std::uint8_t>& file,
                        unsigned threads)
{
    const unsigned used = threads != 0 ? threads : threadsWorthUsing(averages);
    const std::vector<std::uint8_t> body =
        settings.interlaced ? encodeWovenScreen(settings.screenWritten(), settings.dither, averages, used,
                                                settings.imposedPalette, settings.compressible)
                            : encodeScreen(settings.screenWritten(), settings.dither, averages, used, settings.machine,
                                           settings.imposedPalette, settings.compressible);
    file.insert(file.end(), body.begin(), body.end());
}

void Conversion::encodeWholeScreen(PictureReader& rows, std::vector<std::uint8_t>& file)
{
    encodeAveragesInto(settings_, readAverages(rows), file, encodingThreads_);
}

void Conversion::showProgress(std::uint16_t lineIndex) const
{
    if (settings_.showProgress == 1) {
        std::fputs(progressText(lineIndex + 1, plan_.outLines).c_str(), progress_);
    }
    if (watch_) {
        // The index counts from 0 but the watch is told lines done: index 211 of 212 reports 212.
        watch_(static_cast<std::uint16_t>(lineIndex + 1), plan_.outLines);
    }
}

}  // namespace kavrilo
