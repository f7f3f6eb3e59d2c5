// averageCells, the one step from the resampler's sums to the colours every encoder takes.
#include "resample/average_cells.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kavrilo;

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST(AverageCells, IsTheRoundedDownMeanOfEachComponent)
{
    AccumulatorRow cells;
    cells[0] = PixelSum{61, 0, 765, 3};
    // The most samples a cell can collect, each component one short of the next level.
    cells[1] = PixelSum{255 * 54288U, 254 * 54288U + 54287, 0, 54288};
    std::vector<Colour> colours(2);
    averageCells(cells, colours);
    EXPECT_EQ(colours, (std::vector<Colour>{{20, 0, 255}, {255, 254, 0}}));
}

// Each empty cell of the picture's width is told once and is black; the cells behind the width
// are not the picture's, so whatever they hold is neither told nor averaged.
TEST(AverageCells, AnEmptyCellIsToldOnceAndAveragesToBlack)
{
    AccumulatorRow cells;
    cells[1] = PixelSum{765, 765, 765, 3};
    cells[5] = PixelSum{300, 300, 300, 1};
    std::vector<Colour> colours(4, Colour{1, 2, 3});
    CaptureStdout();
    averageCells(cells, colours);
    EXPECT_EQ(GetCapturedStdout(), "Division by 0.\nDivision by 0.\nDivision by 0.\n");
    EXPECT_EQ(colours, (std::vector<Colour>{{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}}));
}

}  // namespace
