// The out-of-order path must leave in every cell exactly what the line loop leaves there: the
// same pixels added by runs in any order and direction (rows, interlaced passes, columns, either
// way) against walkRows with the plain accumulateRow, in every mode and for sizes that enlarge,
// reduce and re-sample the last row and column.
#include "picture/pixel_runs.h"
#include "resample/accumulate_row.h"
#include "resample/row_walk.h"
#include "resample/sample_map.h"
#include "resample/scale_plan.h"
#include "resample/screen_accumulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

// A picture held whole in memory, red-green-blue or 8-bit indexes.
struct TestPicture {
    Picture picture;
    std::vector<std::uint8_t> pixels;  // top row first, no padding

    std::size_t bytesPerPixel() const { return picture.rowForm == RowForm::Indexed8 ? 1 : 3; }
    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const
    {
        return pixels.data() + (std::size_t{y} * picture.sizeX + x) * bytesPerPixel();
    }
};

TestPicture makePicture(std::uint32_t width, std::uint32_t height, RowForm form)
{
    TestPicture made;
    made.picture.sizeX = width;
    made.picture.sizeY = height;
    made.picture.rowForm = form;
    for (std::size_t index = 0; index < 256; ++index) {
        made.picture.palette[index] = Colour{static_cast<std::uint8_t>(index * 7), static_cast<std::uint8_t>(255 - index),
                                             static_cast<std::uint8_t>(index * index)};
    }
    std::mt19937 random(width * 131 + height);
    made.pixels.resize(std::size_t{width} * height * made.bytesPerPixel());
    for (std::uint8_t& byte : made.pixels) {
        byte = static_cast<std::uint8_t>(random());
    }
    return made;
}

std::vector<AccumulatorRow> lineLoopCells(const TestPicture& made, const ScalePlan& plan)
{
    std::vector<AccumulatorRow> lines;
    AccumulatorRow cells;
    std::uint32_t row = 0;
    walkRows(
        plan, made.picture.sizeY, [&](std::uint32_t r) { row = r; },
        [&] {
            const std::span<const std::uint8_t> bytes(made.at(0, row), made.picture.sizeX * made.bytesPerPixel());
            accumulateRow(bytes, made.picture, plan, cells);
        },
        [&](std::uint16_t) {
            lines.push_back(cells);
            cells.clear();
        });
    return lines;
}

// Every pixel once, as runs of one kind, the runs in a shuffled order.
enum class Runs { Rows, ReversedRows, InterlacedPasses, Adam7Passes, Columns, ReversedColumns };

struct RunBytes {
    PixelRun run;
    std::vector<std::uint8_t> bytes;
};

std::vector<RunBytes> runsOf(const TestPicture& made, Runs kind)
{
    const std::uint32_t sizeX = made.picture.sizeX;
    const std::uint32_t sizeY = made.picture.sizeY;
    std::vector<RunBytes> runs;
    const auto add = [&](std::uint32_t x, std::uint32_t y, std::int32_t stepX, std::int32_t stepY, std::uint32_t count) {
        RunBytes run{PixelRun{x, y, stepX, stepY, count}, {}};
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint8_t* pixel = made.at(x + k * static_cast<std::uint32_t>(stepX), y + k * static_cast<std::uint32_t>(stepY));
            run.bytes.insert(run.bytes.end(), pixel, pixel + made.bytesPerPixel());
        }
        runs.push_back(std::move(run));
    };
    switch (kind) {
    case Runs::Rows:
        for (std::uint32_t y = 0; y < sizeY; ++y) {
            add(0, y, 1, 0, sizeX);
        }
        break;
    case Runs::ReversedRows:
        for (std::uint32_t y = 0; y < sizeY; ++y) {
            add(sizeX - 1, y, -1, 0, sizeX);
        }
        break;
    case Runs::InterlacedPasses:
        // Every third pixel from a start of 0, 1 or 2, in rows of every second row.
        for (std::uint32_t start = 0; start < 3; ++start) {
            for (std::uint32_t y = start % 2; y < sizeY; y += 2) {
                if (start < sizeX) {
                    add(start, y, 3, 0, (sizeX - start + 2) / 3);
                }
            }
            for (std::uint32_t y = 1 - start % 2; y < sizeY; y += 2) {
                if (start < sizeX) {
                    add(start, y, 3, 0, (sizeX - start + 2) / 3);
                }
            }
        }
        break;
    case Runs::Adam7Passes: {
        // The seven passes of PNG: every eighth, fourth, second pixel or every pixel of a row.
        struct Pass {
            std::uint32_t row, column, rowStep, columnStep;
        };
        for (const Pass pass : {Pass{0, 0, 8, 8}, Pass{0, 4, 8, 8}, Pass{4, 0, 8, 4}, Pass{0, 2, 4, 4},
                                Pass{2, 0, 4, 2}, Pass{0, 1, 2, 2}, Pass{1, 0, 2, 1}}) {
            for (std::uint32_t y = pass.row; y < sizeY && pass.column < sizeX; y += pass.rowStep) {
                add(pass.column, y, static_cast<std::int32_t>(pass.columnStep), 0,
                    (sizeX - pass.column + pass.columnStep - 1) / pass.columnStep);
            }
        }
        break;
    }
    case Runs::Columns:
        for (std::uint32_t x = 0; x < sizeX; ++x) {
            add(x, 0, 0, 1, sizeY);
        }
        break;
    case Runs::ReversedColumns:
        for (std::uint32_t x = 0; x < sizeX; ++x) {
            add(x, sizeY - 1, 0, -1, sizeY);
        }
        break;
    }
    std::mt19937 random(static_cast<unsigned>(kind) + sizeX);
    std::shuffle(runs.begin(), runs.end(), random);
    return runs;
}

struct Size {
    std::uint32_t width;
    std::uint32_t height;
};

TEST(ScreenAccumulator, HoldsWhatTheLineLoopHoldsWhateverTheOrderOfThePixels)
{
    const Size sizes[] = {{1, 1}, {3, 250}, {300, 5}, {257, 213}, {600, 431}, {37, 23}};
    const Fitting fittings[] = {{1, 5, 4}, {2, 5, 4}, {3, 5, 4}, {3, 9, 1}, {3, 1, 9},
                                {1, 5, 4, SCREEN_LINES, WIDE_LINE_PIXELS}, {3, 5, 4, SCREEN_LINES, WIDE_LINE_PIXELS}};
    for (const RowForm form : {RowForm::RedGreenBlue, RowForm::Indexed8}) {
        for (const Size& size : sizes) {
            const TestPicture made = makePicture(size.width, size.height, form);
            for (const Fitting& fitting : fittings) {
                const ScalePlan plan = planScaling(fitting, made.picture);
                const std::vector<AccumulatorRow> expected = lineLoopCells(made, plan);
                ASSERT_EQ(expected.size(), plan.outLines);
                for (const Runs kind : {Runs::Rows, Runs::ReversedRows, Runs::InterlacedPasses, Runs::Adam7Passes,
                                        Runs::Columns, Runs::ReversedColumns}) {
                    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", /M" +
                                 std::to_string(fitting.mode) + " /X" + std::to_string(fitting.aspectX) + " /Y" +
                                 std::to_string(fitting.aspectY) + ", " + std::to_string(fitting.width) + " wide, runs " +
                                 std::to_string(static_cast<int>(kind)));
                    ScreenAccumulator screen(made.picture, plan);
                    for (const RunBytes& run : runsOf(made, kind)) {
                        screen.addRun(run.run, run.bytes);
                    }
                    for (std::uint16_t line = 0; line < plan.outLines; ++line) {
                        ASSERT_TRUE(screen.line(line).cells == expected[line].cells) << "line " << line;
                    }
                }
            }
        }
    }
}

std::vector<SampleTarget> targets(const SampleMap& map, std::uint32_t source)
{
    return {map.targetsOf(source).begin(), map.targetsOf(source).end()};
}

TEST(SampleMap, CountsTheLastElementAgainWhereTheStepperReachesTheEnd)
{
    // 4 sources onto 2 with steps 3 and 1 (m = 3): ticks 0-2 sample elements 0-2 into
    // destination 0, tick 3 element 3 into 1, and tick 4, source index 4, element 3 once more.
    const SampleMap twiceInOne(3, 1, 4, 2);
    EXPECT_EQ(targets(twiceInOne, 2), (std::vector<SampleTarget>{{0, 1}}));
    EXPECT_EQ(targets(twiceInOne, 3), (std::vector<SampleTarget>{{1, 2}}));
    EXPECT_EQ(twiceInOne.soleDestination(2), 0);
    EXPECT_EQ(twiceInOne.soleDestination(3), SampleMap::NOT_SOLE);
    // 3 sources onto 2 with steps 5 and 2: the re-sampling tick falls into the next destination.
    const SampleMap intoTheNext(5, 2, 3, 2);
    EXPECT_EQ(targets(intoTheNext, 2), (std::vector<SampleTarget>{{0, 1}, {1, 1}}));
    // Enlarging 2 onto 5: element 0 into 0, 1, 2 and element 1 into 3, 4.
    const SampleMap enlarging(2, 5, 2, 5);
    EXPECT_EQ(targets(enlarging, 0), (std::vector<SampleTarget>{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(targets(enlarging, 1), (std::vector<SampleTarget>{{3, 1}, {4, 1}}));
    // One to one over the first 3 of 6: the others are sampled nowhere.
    const SampleMap oneToOne(1, 1, 6, 3);
    EXPECT_TRUE(oneToOne.targetsOf(3).empty());
    EXPECT_TRUE(oneToOne.targetsOf(5).empty());
    EXPECT_EQ(oneToOne.soleDestination(2), 2);
    EXPECT_EQ(oneToOne.soleDestination(5), SampleMap::NOT_SOLE);
}

}  // namespace
