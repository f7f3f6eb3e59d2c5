/*
 * Estimates how many threads a picture's size justifies, then sums its rows into output lines on a
 * pool of that many or fewer. Each thread owns its reader, accumulator and row buffer; the shared
 * result needs no lock because the line ranges are disjoint.
 */
#include "app/band_reading.h"

#include "resample/fast_accumulate_row.h"
#include "resample/row_walk.h"
#include "threads/worker_pool.h"

#include <algorithm>
#include <memory>

namespace kavrilo {

namespace {

constexpr std::uint64_t BYTES_A_THREAD = std::uint64_t{2} << 20;

// The rows that the walk samples: those that the lines reach, the last one perhaps twice.
std::uint64_t rowsRead(const Picture& picture, const ScalePlan& plan)
{
    // The cap matters at the bottom edge: 212 lines at a step of 3/1 give 637, but a picture of
    // 636 rows counts 636.
    return std::min<std::uint64_t>(picture.sizeY, std::uint64_t{plan.outLines} * plan.srcStepY / plan.dstStepY + 1);
}

}  // namespace

unsigned readingThreadsWorthUsing(const Picture& picture, const ScalePlan& plan)
{
    // The division rounds down: 3 MiB gives 1, 4 MiB gives 2, and a 0 is raised to 1 below.
    const std::uint64_t worth = rowsRead(picture, plan) * plan.readBytes / BYTES_A_THREAD;
    return static_cast<unsigned>(std::clamp<std::uint64_t>(worth, 1, std::min(usableCores(), MAX_READING_THREADS)));
}

std::vector<AccumulatorRow> readInBands(const PictureReader& rows, const ScalePlan& plan, unsigned threads)
{
    const unsigned bands = std::clamp(threads, 1U, unsigned{plan.outLines});
    std::vector<std::unique_ptr<PictureReader>> readers;
    for (unsigned band = 0; band < bands; ++band) {
        readers.push_back(rows.bandReader());
        if (!readers.back()) {
            return {};
        }
    }
    const Picture& picture = rows.picture();
    std::vector<AccumulatorRow> lines(plan.outLines);
    WorkerPool pool(bands);
    // The lines are cut by the pool's own count, not by bands, so that the ranges of the threads
    // that run cover every line.
    const unsigned used = pool.threads();
    pool.run([&](unsigned t) {
        // One band's end is the next one's start by the same formula: 212 lines on 5 threads start
        // at 0, 42, 84, 127 and 169.
        const auto firstLine = static_cast<std::uint16_t>(std::uint32_t{plan.outLines} * t / used);
        const auto endLine = static_cast<std::uint16_t>(std::uint32_t{plan.outLines} * (t + 1) / used);
        PictureReader& reader = *readers[t];
        FastRowAccumulator accumulator(picture, plan);
        std::vector<std::uint8_t> rowBuffer(std::max(ROW_BUFFER_SIZE, plan.readBytes));
        std::uint16_t building = firstLine;
        walkLineBand(
            plan, picture.sizeY, firstLine, endLine, [&](std::uint32_t r) { reader.readSourceRow(r, rowBuffer); },
            [&] { accumulator.accumulateRow(rowBuffer, lines[building]); },
            [&](std::uint16_t lineIndex) {
                accumulator.finishLine(lines[lineIndex]);
                building = static_cast<std::uint16_t>(lineIndex + 1);
            });
    });
    return lines;
}

}  // namespace kavrilo
