#include "app/conversion.h"

#include "app/line_hand_over.h"
#include "core/messages.h"
#include "encode/line/encode_line.h"
#include "encode/screen/encode_screen.h"
#include "core/qualities.h"
#include "resample/row_walk.h"
#include "resample/screen_accumulator.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

namespace kavrilo {

Conversion::Conversion(const Settings& settings, const Picture& picture, const ScalePlan& plan)
    : settings_(settings),
      picture_(picture),
      plan_(plan),
      accumulator_(picture, plan),
      rowBuffer_(std::max(ROW_BUFFER_SIZE, plan.readBytes))
{
}

namespace {

// The encoding thread beside the reading one. However the reading ends, the hand-over is closed
// and the thread has encoded every line put before it ends.
class EncodingThread {
public:
    template <typename Encode>
    EncodingThread(LineHandOver& handOver, Encode encode) : handOver_(handOver), thread_(encode)
    {
    }

    EncodingThread(const EncodingThread&) = delete;
    EncodingThread& operator=(const EncodingThread&) = delete;

    ~EncodingThread()
    {
        handOver_.close();
        thread_.join();
    }

private:
    LineHandOver& handOver_;
    std::thread thread_;
};

}  // namespace

template <typename HandOn>
void Conversion::readLines(PictureReader& rows, HandOn handOn)
{
    if (rows.pixelOrder() == PixelOrder::InRuns) {
        // Every pixel comes before any line is complete: the cells of the whole screen first.
        ScreenAccumulator screen(picture_, plan_);
        rows.readRuns(screen);
        for (std::uint16_t lineIndex = 0; lineIndex < plan_.outLines; ++lineIndex) {
            handOn(lineIndex, screen.line(lineIndex));
        }
        return;
    }
    walkRows(
        plan_, picture_.sizeY, [&](std::uint32_t r) { rows.readSourceRow(r, rowBuffer_); },
        [&] { accumulator_.accumulateRow(rowBuffer_, cells_); },
        [&](std::uint16_t lineIndex) {
            accumulator_.finishLine(cells_);
            handOn(lineIndex, cells_);
            cells_.clear();
        });
}

void Conversion::convertLines(PictureReader& rows, std::vector<std::uint8_t>& file)
{
    if (encodesWholeScreen(settings_.screenWritten())) {
        convertWholeScreen(rows, file);
        return;
    }
    if (encodesBesideReading(settings_.quality) && convertOnTwoThreads(rows, file)) {
        return;
    }
    readLines(rows, [&](std::uint16_t lineIndex, AccumulatorRow& cells) { writeLine(lineIndex, cells, file); });
}

bool Conversion::convertOnTwoThreads(PictureReader& rows, std::vector<std::uint8_t>& file)
{
    LineHandOver handOver;
    std::exception_ptr encodingFailure;
    std::optional<EncodingThread> encoding;
    try {
        encoding.emplace(handOver, [&] {
            try {
                std::uint16_t lineIndex = 0;
                for (AccumulatorRow* cells = handOver.take(); cells != nullptr; cells = handOver.take()) {
                    writeLine(lineIndex++, *cells, file);
                }
            } catch (...) {
                encodingFailure = std::current_exception();
                handOver.close();
            }
        });
    } catch (const std::system_error&) {
        return false;  // the system has no thread to spare
    }
    readLines(rows, [&](std::uint16_t, const AccumulatorRow& cells) { handOver.put(cells); });
    encoding.reset();
    if (encodingFailure) {
        std::rethrow_exception(encodingFailure);
    }
    return true;
}

void Conversion::convertWholeScreen(PictureReader& rows, std::vector<std::uint8_t>& file)
{
    ScreenAverages averages(plan_.outWidth, plan_.outLines);
    readLines(rows, [&](std::uint16_t lineIndex, AccumulatorRow& cells) {
        averages.setLine(lineIndex, cells);
        showProgress(lineIndex);
    });
    const std::vector<std::uint8_t> body =
        encodeScreen(settings_.screenWritten(), settings_.dither, averages, threadsWorthUsing(averages), settings_.machine);
    file.insert(file.end(), body.begin(), body.end());
}

void Conversion::writeLine(std::uint16_t lineIndex, AccumulatorRow& cells, std::vector<std::uint8_t>& file)
{
    const LinePlace place{static_cast<std::uint8_t>(lineIndex & 1), lineIndex + 1 == plan_.outLines};
    encodeLine(settings_.quality, settings_.dither, place, plan_.outWidth,
               LineEncoderBuffers{cells, line_, carry_, carriedError_});
    file.insert(file.end(), line_.begin(), line_.end());
    showProgress(lineIndex);
}

void Conversion::showProgress(std::uint16_t lineIndex) const
{
    if (settings_.showProgress == 1) {
        std::fputs(progressText(lineIndex + 1, plan_.outLines).c_str(), stdout);
    }
}

}  // namespace kavrilo
