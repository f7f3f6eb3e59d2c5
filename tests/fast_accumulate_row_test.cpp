// The fast row accumulation against the plain per-tick accumulateRow: on plans of every mode,
// enlarging and reducing, odd widths, the re-sampled last pixel and every bit depth, the cells
// must hold the same sums and counts after every line.
#include "picture/picture_limits.h"
#include "picture/picture_reader.h"
#include "resample/accumulate_row.h"
#include "resample/cell_spans.h"
#include "resample/fast_accumulate_row.h"
#include "resample/scale_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

// Room for the widest row of every form: 16383 pixels of 32 bits.
using RowBuffer = std::array<std::uint8_t, std::max(ROW_BUFFER_SIZE, paddedRowBytes(MAX_PICTURE_SIZE, 32))>;

// Every row form, the true-colour ones in both sample orders and with an unused fourth byte.
constexpr RowForm ROW_FORMS[] = {RowForm::Indexed1,     RowForm::Indexed4,     RowForm::Indexed8,
                                 RowForm::BlueGreenRed, RowForm::RedGreenBlue, RowForm::BlueGreenRedUnused};

Picture randomImage(std::uint32_t sizeX, std::uint32_t sizeY, RowForm form, std::mt19937& random)
{
    Picture image;
    image.sizeX = sizeX;
    image.sizeY = sizeY;
    image.rowForm = form;
    for (Colour& entry : image.palette) {
        entry = Colour{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                       static_cast<std::uint8_t>(random())};
    }
    return image;
}

// The whole buffer is random, bytes past readBytes included: whatever the fast loops read there
// and discard must not show in the sums.
std::vector<RowBuffer> randomRows(std::size_t count, std::mt19937& random)
{
    std::vector<RowBuffer> rows(count);
    for (RowBuffer& row : rows) {
        for (std::uint8_t& byte : row) {
            byte = static_cast<std::uint8_t>(random());
        }
    }
    return rows;
}

const std::vector<RowBuffer>& rowPool()
{
    static const std::vector<RowBuffer> rows = [] {
        std::mt19937 random(12345);
        return randomRows(37, random);
    }();
    return rows;
}

// Every byte 0xFF: the largest sums, which overflow any pending sum kept a row too long.
const std::vector<RowBuffer>& saturatedRows()
{
    static const std::vector<RowBuffer> rows = [] {
        std::vector<RowBuffer> row(1);
        row[0].fill(0xFF);
        return row;
    }();
    return rows;
}

// Lines of the given numbers of rows, through both paths; every cell of every line must match.
void expectSameLines(const Picture& image, const ScalePlan& plan, const std::vector<std::size_t>& rowsPerLine,
                     const std::string& label, const std::vector<RowBuffer>& pool = rowPool())
{
    FastRowAccumulator fast(image, plan);
    std::size_t next = 0;
    for (std::size_t line = 0; line < rowsPerLine.size(); ++line) {
        AccumulatorRow expected;
        AccumulatorRow actual;
        for (std::size_t n = 0; n < rowsPerLine[line]; ++n, ++next) {
            const RowBuffer& row = pool[next % pool.size()];
            accumulateRow(row, image, plan, expected);
            fast.accumulateRow(row, actual);
        }
        fast.finishLine(actual);
        for (std::size_t x = 0; x < LINE_BYTES; ++x) {
            ASSERT_EQ(actual[x], expected[x]) << label << ", line " << line << ", cell " << x;
        }
    }
}

struct PictureCase {
    std::uint32_t sizeX;
    std::uint32_t sizeY;
    std::uint8_t mode;
    std::uint8_t aspectX;
    std::uint8_t aspectY;
};

std::string describe(const PictureCase& picture, RowForm form)
{
    return std::to_string(picture.sizeX) + " x " + std::to_string(picture.sizeY) + " in row form " +
           std::to_string(static_cast<int>(form)) + ", /M" + std::to_string(picture.mode) + " /X" +
           std::to_string(picture.aspectX) + " /Y" + std::to_string(picture.aspectY);
}

// Widths and heights that reduce, enlarge, keep 1:1, fill the width or the height in /M3, and
// give a cell the last pixel once more (height-filling /M3 when the width does not divide).
const PictureCase PICTURES[] = {
    {1, 1, 2, 5, 4},        {1, 16383, 3, 1, 9},    {2, 3, 3, 5, 4},        {3, 7, 2, 5, 4},
    {7, 5, 3, 9, 1},        {100, 50, 1, 5, 4},     {100, 50, 2, 5, 4},     {255, 212, 3, 1, 1},
    {256, 212, 3, 1, 1},    {257, 213, 2, 5, 4},    {300, 100, 3, 1, 9},    {320, 240, 1, 5, 4},
    {320, 200, 2, 5, 4},    {333, 999, 3, 5, 4},    {512, 300, 3, 5, 4},    {640, 401, 3, 5, 4},
    {640, 480, 3, 5, 4},    {640, 480, 3, 1, 1},    {1001, 77, 3, 2, 7},    {1023, 4097, 3, 9, 1},
    {4001, 3000, 3, 5, 4},  {5461, 12000, 2, 5, 4}, {5461, 12000, 3, 5, 4}, {5462, 12000, 2, 5, 4},
    {6000, 4000, 2, 5, 4},  {6000, 4000, 3, 5, 4},  {10000, 10000, 3, 9, 1}, {16383, 100, 2, 5, 4},
    {16383, 16383, 1, 5, 4}, {16383, 16383, 2, 5, 4}, {16383, 16383, 3, 9, 1}, {16383, 16383, 3, 1, 9},
    {16383, 1, 3, 9, 1},
};

TEST(FastRowAccumulator, MatchesAccumulateRowOnEveryPlanAndBitDepth)
{
    std::mt19937 random(2024);
    for (const RowForm form : ROW_FORMS) {
        for (const PictureCase& picture : PICTURES) {
            const Picture image = randomImage(picture.sizeX, picture.sizeY, form, random);
            // The lines of 256 cells, and of SCREEN 6 and 7's 512.
            for (const std::uint16_t width : {LINE_BYTES, WIDE_LINE_PIXELS}) {
                const ScalePlan plan =
                    planScaling(Fitting{picture.mode, picture.aspectX, picture.aspectY, SCREEN_LINES, width}, image);
                const std::string name = describe(picture, form) + ", " + std::to_string(width) + " wide";
                // A single row, a few, and a line long enough that the pending sums must go into
                // the cells part-way (after 11 rows for the widest cells, 255 for 1 bit, 257 for 24).
                expectSameLines(image, plan, {1, 5, 300}, name);
                expectSameLines(image, plan, {300}, name + ", saturated", saturatedRows());
            }
        }
    }
}

TEST(FastRowAccumulator, MatchesAccumulateRowOnPlansThatPlanScalingDoesNotMake)
{
    std::mt19937 random(7);
    struct StepCase {
        std::uint32_t sizeX;
        std::uint32_t srcStepX;
        std::uint32_t dstStepX;
        std::uint16_t outWidth;
    };
    const StepCase cases[] = {
        {10, 1, 4, 44},         // enlarging past the end: four cells re-sample the last pixel
        {50, 7, 3, 200},        // reducing past the end: most ticks add nothing, cells stay empty
        {16383, 16383, 1, 1},   // one cell of 16383 pixels, too many for a packed sum
        {9000, 9000, 1, 1},     // just above what a packed field holds
        {8000, 8000, 1, 1},     // just below
        {777, 3, 3, 256},       // equal steps
    };
    for (const RowForm form : ROW_FORMS) {
        const std::uint32_t bitCount = bitsPerPixel(form);
        for (const StepCase& steps : cases) {
            const Picture image = randomImage(steps.sizeX, 1, form, random);
            ScalePlan plan;
            plan.srcStepX = steps.srcStepX;
            plan.dstStepX = steps.dstStepX;
            plan.outWidth = steps.outWidth;
            plan.usedWidth = steps.sizeX;
            plan.readBytes = paddedRowBytes(steps.sizeX, bitCount);
            expectSameLines(image, plan, {3, 40},
                            std::to_string(steps.sizeX) + " pixels, steps " + std::to_string(steps.srcStepX) + ":" +
                                std::to_string(steps.dstStepX) + " in row form " +
                                std::to_string(static_cast<int>(form)));
        }
    }
}

TEST(FastRowAccumulator, FinishLineAddsTheWaitingSumsOnce)
{
    std::mt19937 random(99);
    const Picture image = randomImage(640, 480, RowForm::BlueGreenRed, random);
    const ScalePlan plan = planScaling(Fitting{2, 5, 4}, image);
    FastRowAccumulator fast(image, plan);
    const std::vector<RowBuffer>& rows = rowPool();
    AccumulatorRow expected;
    accumulateRow(rows[0], image, plan, expected);
    accumulateRow(rows[1], image, plan, expected);

    AccumulatorRow actual;
    fast.accumulateRow(rows[0], actual);
    fast.accumulateRow(rows[1], actual);
    fast.finishLine(actual);
    fast.finishLine(actual);
    EXPECT_EQ(actual.cells, expected.cells);
}

TEST(CellSpans, FollowTheStepperOnTheWorkedExamples)
{
    ScalePlan plan;
    plan.outWidth = 227;  // 640 x 480, /M3 /X5 /Y4: steps 2400 and 848
    plan.srcStepX = 2400;
    plan.dstStepX = 848;
    CellSpans spans = planCellSpans(plan, 640);
    EXPECT_EQ(spans.cells[0], (CellSpan{0, 3, 0}));
    EXPECT_EQ(spans.cells[1], (CellSpan{3, 3, 0}));
    EXPECT_EQ(spans.cells[225], (CellSpan{637, 3, 0}));
    EXPECT_EQ(spans.cells[226], (CellSpan{0, 0, 1}));  // only pixel 639 once more
    EXPECT_EQ(spans.cells[227], CellSpan{});

    plan.outWidth = 256;  // 320 wide, /M2: the 5-to-4 pattern
    plan.srcStepX = 320;
    plan.dstStepX = 256;
    spans = planCellSpans(plan, 320);
    EXPECT_EQ(spans.cells[0], (CellSpan{0, 2, 0}));
    EXPECT_EQ(spans.cells[1], (CellSpan{2, 1, 0}));
    EXPECT_EQ(spans.cells[4], (CellSpan{5, 2, 0}));
    EXPECT_EQ(spans.cells[255], (CellSpan{319, 1, 0}));

    plan.srcStepX = 100;  // 100 wide, /M2: cells 0 to 2 all take pixel 0
    plan.dstStepX = 256;
    spans = planCellSpans(plan, 100);
    EXPECT_EQ(spans.cells[2], (CellSpan{0, 1, 0}));
    EXPECT_EQ(spans.cells[3], (CellSpan{1, 1, 0}));
    EXPECT_EQ(spans.cells[255], (CellSpan{99, 1, 0}));

    plan.outWidth = 24;  // 16383 x 16383, /M3 /X9 /Y1
    plan.srcStepX = 147447;
    plan.dstStepX = 212;
    spans = planCellSpans(plan, 16383);
    EXPECT_EQ(spans.cells[23], (CellSpan{15997, 386, 1}));
}

}  // namespace
