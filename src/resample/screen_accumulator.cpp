/*
 * Adds runs of pixels, in whatever order they come, into the cells of all lines. The constructor
 * prepares the column and row maps, the cell spans and the packed palette; addRun then checks a
 * run, looks up the targets of its fixed coordinate and takes one of two ways. Either packed
 * palette sums go straight into the lines, or sumIntoStrip gathers the run in strip_, whose used
 * part addRun spreads over the targets and clears again for the next run.
 */
#include "resample/screen_accumulator.h"

#include "core/failure.h"
#include "resample/read_pixel.h"

#include <algorithm>
#include <bit>

namespace kavrilo {

namespace {

// Tests only the two ends, since the positions between them are evenly spaced: start 5, step -2
// and count 3 end at 1. The count must be at least 1.
bool liesWithin(std::uint32_t start, std::int32_t step, std::uint32_t count, std::uint32_t size)
{
    const std::int64_t last = std::int64_t{start} + std::int64_t{step} * (std::int64_t{count} - 1);
    return start < size && last >= 0 && last < std::int64_t{size};
}

}  // namespace

ScreenAccumulator::ScreenAccumulator(const Picture& picture, const ScalePlan& plan)
    : picture_(picture),
      columns_(plan.srcStepX, plan.dstStepX, picture.sizeX, plan.outWidth),
      rows_(plan.srcStepY, plan.dstStepY, picture.sizeY, plan.outLines),
      lines_(plan.outLines),
      spans_(planCellSpans(plan, picture.sizeX))
{
    for (std::size_t index = 0; index < packedPalette_.size(); ++index) {
        const Colour& entry = picture.palette[index];
        packedPalette_[index] = packColour(entry.red, entry.green, entry.blue);
    }
    // A run gives a cell at most the samples that a whole row gives it, so one test of the widest
    // cell covers every run.
    std::uint32_t widestCell = 0;
    for (std::uint16_t x = 0; x < spans_.outWidth; ++x) {
        widestCell = std::max(widestCell, spans_.cells[x].count + spans_.cells[x].lastPixelRepeats);
    }
    packedFits_ = widestCell <= PACKED_SAMPLES_MAX;
}

void ScreenAccumulator::addRun(const PixelRun& run, std::span<const std::uint8_t> pixels)
{
    if (run.count == 0) {
        return;
    }
    const bool alongRow = run.stepY == 0;
    const bool oneStep = alongRow ? run.stepX != 0 : run.stepX == 0;
    const std::uint32_t bytes = packedRowBytes(run.count, bitsPerPixel(picture_.rowForm));
    if (!oneStep || !liesWithin(run.x, run.stepX, run.count, picture_.sizeX) ||
        !liesWithin(run.y, run.stepY, run.count, picture_.sizeY) || pixels.size() < bytes) {
        fail(Message::Unreachable);
    }
    // The coordinate that stays the same along the run settles its targets; with none, no pixel
    // need be read.
    const std::span<const SampleTarget> fixed = alongRow ? rows_.targetsOf(run.y) : columns_.targetsOf(run.x);
    if (fixed.empty()) {
        return;
    }
    if (picture_.rowForm == RowForm::Indexed8 && alongRow && run.stepX > 0 &&
        std::has_single_bit(static_cast<std::uint32_t>(run.stepX)) && packedFits_) {
        for (const SampleTarget& target : fixed) {
            addIndexesAlongRow(run, pixels, lines_[target.destination], target.samples);
        }
        return;
    }
    withRowForm(picture_.rowForm, [&](auto form) {
        if (alongRow) {
            sumIntoStrip<form.value>(columns_, run.x, run.stepX, run.count, pixels);
        } else {
            sumIntoStrip<form.value>(rows_, run.y, run.stepY, run.count, pixels);
        }
    });
    for (const SampleTarget& target : fixed) {
        for (std::uint32_t at = stripFrom_; at < stripTo_; ++at) {
            // The strip runs over cells for a run along a row and over lines for one along a
            // column, so the two indexes change places.
            PixelSum& cell = alongRow ? lines_[target.destination][at] : lines_[at][target.destination];
            cell.add(strip_[at], target.samples);
        }
    }
    // sumIntoStrip adds to what the strip holds, so leftovers would enter the next run's cells.
    std::fill(strip_.begin() + stripFrom_, strip_.begin() + stripTo_, PixelSum{});
}

template <RowForm FORM>
void ScreenAccumulator::sumIntoStrip(const SampleMap& along, std::uint32_t start, std::int32_t step,
                                     std::uint32_t count, std::span<const std::uint8_t> pixels)
{
    // With a reduction, neighbouring pixels mostly share their cell: they are summed in registers
    // and go into the strip when the cell changes.
    constexpr std::uint32_t NONE = WIDE_LINE_PIXELS;
    std::uint32_t pendingAt = NONE;
    PixelSum pending;
    stripFrom_ = NONE;
    stripTo_ = 0;
    std::uint32_t position = start;
    // A negative step works through unsigned wrap-around: adding -1 as 0xFFFFFFFF takes position 5
    // to 4.
    for (std::uint32_t k = 0; k < count; ++k, position += static_cast<std::uint32_t>(step)) {
        // NOT_SOLE equals no cell, so an element with several samples takes the longer way below.
        if (along.soleDestination(position) == pendingAt) {
            pending.add(pixelOf<FORM>(pixels, picture_, k));
            continue;
        }
        const std::span<const SampleTarget> targets = along.targetsOf(position);
        if (targets.empty()) {
            continue;
        }
        const Colour colour = pixelOf<FORM>(pixels, picture_, k);
        for (const SampleTarget& target : targets) {
            // An enlarged element with targets 4 and 5 writes out cell 4 and leaves 5 pending,
            // where the next element may go on adding.
            if (target.destination != pendingAt) {
                if (pendingAt != NONE) {
                    strip_[pendingAt].add(pending, 1);
                }
                pendingAt = target.destination;
                pending = PixelSum{};
                stripFrom_ = std::min(stripFrom_, pendingAt);
                stripTo_ = std::max(stripTo_, pendingAt + 1);
            }
            pending.add(colour, target.samples);
        }
    }
    if (pendingAt != NONE) {
        strip_[pendingAt].add(pending, 1);
    }
    // If nothing was sampled, stripFrom_ is still NONE and stripTo_ 0; both are then 0, an empty
    // range for the caller's loop and fill.
    stripFrom_ = std::min(stripFrom_, stripTo_);
}

void ScreenAccumulator::addIndexesAlongRow(const PixelRun& run, std::span<const std::uint8_t> pixels,
                                           AccumulatorRow& cells, std::uint32_t times) const
{
    const auto step = static_cast<std::uint32_t>(run.stepX);
    const auto shift = static_cast<unsigned>(std::countr_zero(step));
    // The first pixel of the run at or right of a column.
    const auto firstFrom = [&](std::uint32_t column) {
        // Rounds up to the next pixel: with run.x 4, step 8 and column 13, (13 - 4 + 7) >> 3 gives
        // pixel 2, at column 20.
        return column <= run.x ? 0 : std::min(run.count, (column - run.x + step - 1) >> shift);
    };
    const std::uint32_t last = picture_.sizeX - 1;
    // A cell may sample the picture's last column again, and only the run that holds this column
    // can add those repeats.
    const bool holdsLast = (last - run.x) % step == 0 && (last - run.x) / step < run.count;
    for (std::uint16_t x = 0; x < spans_.outWidth; ++x) {
        const CellSpan& span = spans_.cells[x];
        const std::uint32_t from = firstFrom(span.first);
        const std::uint32_t to = firstFrom(span.first + span.count);
        // The run's pixels are adjacent bytes however far apart their columns are, so a cell's
        // share is one unbroken stretch.
        PackedColour sum = sumLookups(packedPalette_, pixels.data() + from, pixels.data() + to);
        std::uint32_t samples = to - from;
        if (span.lastPixelRepeats != 0 && holdsLast) {
            sum += span.lastPixelRepeats * packedPalette_[pixels[(last - run.x) / step]];
            samples += span.lastPixelRepeats;
        }
        if (samples != 0) {
            PixelSum cellSum;
            addPacked(cellSum, sum);
            cellSum.count = static_cast<std::uint16_t>(samples);
            cells[x].add(cellSum, times);
        }
    }
}

}  // namespace kavrilo
