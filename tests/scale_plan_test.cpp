/*
 * Checks the arithmetic that maps source pixels and rows onto output cells and lines. A plan is
 * computed from the fitting settings and the picture's size and row form; its step pairs then
 * drive a stepper, and the tests look at which source elements land in which destination. A pair
 * stands for a ratio: the destination moves on by dstStep / srcStep of an element for each source
 * element. Since output sizes are rounded up, the stepper can run past the end of the source, and
 * much of the checking is about what the last destination then receives.
 */
#include "resample/ratio_stepper.h"
#include "resample/scale_plan.h"

#include "support/index_range.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kavrilo;

namespace {

using Samples = std::vector<std::vector<std::uint32_t>>;  // source elements of each destination

// Runs the stepper as both resampling loops do, by the same boundary rule.
Samples runStepper(std::uint32_t sourceStep, std::uint32_t destinationStep, std::uint16_t destinations,
                   std::uint32_t sources, std::uint32_t* ticks = nullptr)
{
    // One list per destination; a list left empty means that the stepper passed that destination
    // without a sample.
    Samples samples(destinations);
    RatioStepper stepper(sourceStep, destinationStep);
    std::uint32_t tickCount = 0;
    while (stepper.destinationIndex < destinations) {
        // The sample is taken before either index moves, so tick 0 puts element 0 into destination
        // 0. The loop ends on the destination count alone, which is why the source index can reach
        // or pass the number of sources and has to be classified on each tick.
        switch (sampleOfTick(stepper.sourceIndex, sources)) {
        case TickSample::Element: samples[stepper.destinationIndex].push_back(stepper.sourceIndex); break;
        case TickSample::LastElementAgain: samples[stepper.destinationIndex].push_back(sources - 1); break;
        case TickSample::Nothing: break;
        }
        stepper.advanceSource();
        stepper.advanceDestination();
        ++tickCount;
    }
    if (ticks) {
        *ticks = tickCount;
    }
    return samples;
}

Picture picture(std::uint32_t width, std::uint32_t height, std::uint8_t bitCount = 24)
{
    Picture image;
    image.sizeX = width;
    image.sizeY = height;
    // 1 and 8 bits select the indexed forms and any other count the three-byte form, so the
    // default of 24 gives 3 bytes a pixel.
    image.rowForm = bitCount == 1 ? RowForm::Indexed1 : bitCount == 8 ? RowForm::Indexed8 : RowForm::BlueGreenRed;
    return image;
}

Fitting options(std::uint8_t mode, std::uint8_t aspectX = 5, std::uint8_t aspectY = 4)
{
    // Lines and width stay at the defaults of Fitting, which the plans below show to be 212 lines
    // of 256 pixels.
    return Fitting{mode, aspectX, aspectY};
}

// SCREEN 6 and 7: lines of 512 pixels.
Fitting wide(std::uint8_t mode, std::uint8_t aspectX = 5, std::uint8_t aspectY = 4)
{
    return Fitting{mode, aspectX, aspectY, SCREEN_LINES, WIDE_LINE_PIXELS};
}

// 424 lines interlaced: lines half as tall, 256 or 512 pixels a line.
Fitting interlaced(std::uint8_t mode, std::uint16_t width = LINE_BYTES)
{
    return Fitting{mode, 5, 4, 2 * SCREEN_LINES, width, 2};
}

TEST(RatioStepper, WorkedExamples)
{
    std::uint32_t ticks = 0;
    // The larger step, 320, advances the source on every tick, and the destination of tick t is t
    // * 256 / 320 rounded down. Ticks 0 and 1 give 0, tick 2 gives 1, and ticks 5 and 6 give 4, so
    // one destination in four takes two sources.
    const Samples reduce = runStepper(320, 256, 256, 320, &ticks);
    EXPECT_EQ(ticks, 320U);
    EXPECT_EQ(reduce[0], range(0, 1));
    EXPECT_EQ(reduce[1], range(2, 2));
    EXPECT_EQ(reduce[3], range(4, 4));
    EXPECT_EQ(reduce[4], range(5, 6));
    EXPECT_EQ(reduce[5], range(7, 7));
    EXPECT_EQ(reduce[255], range(319, 319));

    // When enlarging, the roles swap: the destination advances on every tick, so there are as many
    // ticks as destinations and each holds a single, often repeated, source.
    const Samples enlarge = runStepper(100, 256, 256, 100, &ticks);
    EXPECT_EQ(ticks, 256U);
    for (std::uint32_t k = 0; k < 256; ++k) {
        EXPECT_EQ(enlarge[k], std::vector<std::uint32_t>{k * 100 / 256}) << k;
    }

    const Samples rows = runStepper(200, 212, 212, 200);
    EXPECT_EQ(rows[0], range(0, 0));
    EXPECT_EQ(rows[1], range(0, 0));
    EXPECT_EQ(rows[2], range(1, 1));
    EXPECT_EQ(rows[210], range(198, 198));
    EXPECT_EQ(rows[211], range(199, 199));

    // Equal steps must map one to one whatever their common value is.
    for (const auto& [step, count] : {std::pair{1U, 212}, std::pair{256U, 256}}) {
        const Samples equal = runStepper(step, step, static_cast<std::uint16_t>(count), static_cast<std::uint32_t>(count));
        for (std::uint32_t k = 0; k < equal.size(); ++k) {
            EXPECT_EQ(equal[k], std::vector<std::uint32_t>{k});
        }
    }
}

TEST(ScalePlan, OneToOneShowsTheTopLeftPart)
{
    const ScalePlan small = planScaling(options(1), picture(100, 50));
    EXPECT_EQ(small.outWidth, 100);
    EXPECT_EQ(small.outLines, 50);
    EXPECT_EQ(small.srcStepX * small.dstStepX * small.srcStepY * small.dstStepY, 1U);

    const ScalePlan wide = planScaling(options(1), picture(16383, 300));
    // The plan cuts the used width to the line's 256 pixels, so 256 * 3 = 768 bytes of a row are
    // read, not the whole row.
    EXPECT_EQ(wide.usedWidth, 256U);
    EXPECT_EQ(wide.outWidth, 256);
    EXPECT_EQ(wide.outLines, 212);
    EXPECT_EQ(wide.readBytes, 768U);
}

TEST(ScalePlan, RowBytesAreTheStoredLengthOfTheUsedPixels)
{
    // Lengths are rounded up to a multiple of 4: 5461 * 3 = 16383 becomes 16384, and 5462 * 3 =
    // 16386 becomes 16388. At 1 bit, 16383 pixels take 2048 bytes, already a multiple of 4.
    EXPECT_EQ(planScaling(options(2), picture(5461, 10)).readBytes, 16384U);
    EXPECT_EQ(planScaling(options(2), picture(5462, 10)).readBytes, 16388U);
    EXPECT_EQ(planScaling(options(2), picture(16383, 10, 8)).readBytes, 16384U);
    EXPECT_EQ(planScaling(options(3), picture(16383, 16383, 1)).readBytes, 2048U);
}

TEST(ScalePlan, PlansOfEveryMode)
{
    // Mode 3 fills the height if the width then fits, else the width. For 640 x 480 at 5:4 the
    // steps across are 480 * 5 = 2400 and 212 * 4 = 848, and 640 * 848 / 2400 = 226.1 is rounded
    // up to 227 cells. For 640 x 401 that way would need 271 cells, so the width is filled: the
    // steps down are 640 * 4 = 2560 and 256 * 5 = 1280, and 401 / 2 is rounded up to 201 lines.
    struct Case {
        Fitting settings;
        Picture image;
        ScalePlan expected;
    };
    // srcStepX, dstStepX, srcStepY, dstStepY, usedWidth, outWidth, outLines, readBytes
    const Case cases[] = {
        {options(2), picture(320, 200), {320, 256, 200, 212, 320, 256, 212, 960}},
        {options(3), picture(640, 480), {2400, 848, 480, 212, 640, 227, 212, 1920}},
        {options(3, 1, 1), picture(640, 480), {640, 256, 640, 256, 640, 256, 192, 1920}},
        {options(3), picture(640, 401), {640, 256, 2560, 1280, 640, 256, 201, 1920}},
        {options(3), picture(512, 300), {512, 256, 2048, 1280, 512, 256, 188, 1536}},
        {options(3, 1, 1), picture(256, 212), {212, 212, 212, 212, 256, 256, 212, 768}},  // a tie fills the height
        {options(3, 9, 1), picture(16383, 1, 8), {16383, 256, 16383, 2304, 16383, 256, 1, 16384}},
        {options(3, 1, 9), picture(1, 16383, 8), {16383, 1908, 16383, 212, 1, 1, 212, 4}},
        {options(3, 9, 1), picture(16383, 16383, 8), {147447, 212, 16383, 212, 16383, 24, 212, 16384}},
        {options(3, 1, 9), picture(300, 100), {300, 256, 2700, 256, 300, 256, 10, 900}},
        // 512 wide: twice the cells across, the same lines, so the picture covers the same glass.
        {wide(1), picture(640, 480), {1, 1, 1, 1, 512, 512, 212, 1536}},
        {wide(2), picture(320, 200), {320, 512, 200, 212, 320, 512, 212, 960}},
        {wide(3), picture(640, 480), {2400, 1696, 480, 212, 640, 453, 212, 1920}},
        {wide(3), picture(640, 401), {640, 512, 2560, 1280, 640, 512, 201, 1920}},
        {wide(3, 1, 9), picture(1, 16383, 8), {16383, 3816, 16383, 212, 1, 1, 212, 4}},
        // 424 lines: twice the lines over the same glass, as wide as 212 lines make the picture.
        {interlaced(2), picture(320, 200), {320, 256, 200, 424, 320, 256, 424, 960}},
        {interlaced(3), picture(640, 480), {4800, 1696, 480, 424, 640, 227, 424, 1920}},
        {interlaced(3), picture(640, 401), {640, 256, 2560, 2560, 640, 256, 401, 1920}},
        {interlaced(3, WIDE_LINE_PIXELS), picture(640, 480), {4800, 3392, 480, 424, 640, 453, 424, 1920}},
    };
    for (const Case& test : cases) {
        const ScalePlan plan = planScaling(test.settings, test.image);
        const std::string name = std::to_string(test.image.sizeX) + " x " + std::to_string(test.image.sizeY);
        EXPECT_EQ(plan.srcStepX, test.expected.srcStepX) << name;
        EXPECT_EQ(plan.dstStepX, test.expected.dstStepX) << name;
        EXPECT_EQ(plan.srcStepY, test.expected.srcStepY) << name;
        EXPECT_EQ(plan.dstStepY, test.expected.dstStepY) << name;
        EXPECT_EQ(plan.usedWidth, test.expected.usedWidth) << name;
        EXPECT_EQ(plan.outWidth, test.expected.outWidth) << name;
        EXPECT_EQ(plan.outLines, test.expected.outLines) << name;
        EXPECT_EQ(plan.readBytes, test.expected.readBytes) << name;
    }
}

TEST(ScalePlan, AspectKeptPlansResampleTheLastElementOnce)
{
    // 640 x 480, 5:4, height-filling: 643 ticks across a row.
    const ScalePlan plan = planScaling(options(3), picture(640, 480));
    // Cell 226 begins at tick 640, after the last pixel was taken at tick 639. Sampling pixel 639
    // again on that tick is what keeps the cell from staying empty; ticks 641 and 642 add nothing.
    std::uint32_t ticks = 0;
    const Samples across = runStepper(plan.srcStepX, plan.dstStepX, plan.outWidth, 640, &ticks);
    EXPECT_EQ(ticks, 643U);
    EXPECT_EQ(across[0], range(0, 2));
    EXPECT_EQ(across[1], range(3, 5));
    EXPECT_EQ(across[225], range(637, 639));
    EXPECT_EQ(across[226], range(639, 639));
    const Samples down = runStepper(plan.srcStepY, plan.dstStepY, plan.outLines, 480);
    EXPECT_EQ(down[0], range(0, 2));
    EXPECT_EQ(down[1], range(3, 4));
    EXPECT_EQ(down[2], range(5, 6));
    EXPECT_EQ(down[3], range(7, 9));
    EXPECT_EQ(down[211], range(478, 479));

    // 640 x 401, width-filling: line 200 receives row 400 twice.
    const ScalePlan tall = planScaling(options(3), picture(640, 401));
    const Samples rows = runStepper(tall.srcStepY, tall.dstStepY, tall.outLines, 401, &ticks);
    EXPECT_EQ(ticks, 402U);
    EXPECT_EQ(rows[200], (std::vector<std::uint32_t>{400, 400}));

    // 16383 x 1 with 9:1: eight ticks, row 0 twice.
    const ScalePlan flat = planScaling(options(3, 9, 1), picture(16383, 1, 8));
    // One line lasts 16383 / 2304 = 7.1 ticks, rounded up to 8. Tick 0 samples row 0, tick 1
    // samples it again, and the other six add nothing.
    EXPECT_EQ(runStepper(flat.srcStepY, flat.dstStepY, flat.outLines, 1, &ticks)[0],
              (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(ticks, 8U);

    // 1 x 16383 with 1:9: nine ticks across, pixel 0 twice.
    const ScalePlan narrow = planScaling(options(3, 1, 9), picture(1, 16383, 8));
    // The same across: 16383 / 1908 = 8.6 gives 9 ticks, of which the first two take the pixel.
    EXPECT_EQ(runStepper(narrow.srcStepX, narrow.dstStepX, narrow.outWidth, 1, &ticks)[0],
              (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(ticks, 9U);

    // 16383 x 16383 with 9:1: 16,693 ticks, the last cell takes 15,997..16,382 and 16,382 again.
    const ScalePlan huge = planScaling(options(3, 9, 1), picture(16383, 16383, 8));
    const Samples cells = runStepper(huge.srcStepX, huge.dstStepX, huge.outWidth, 16383, &ticks);
    EXPECT_EQ(ticks, 16693U);
    for (std::size_t k = 0; k < 23; ++k) {
        // A cell lasts 147447 / 212 = 695.5 ticks, so full cells alternate between the two whole
        // counts around it.
        EXPECT_TRUE(cells[k].size() == 695 || cells[k].size() == 696) << k;
    }
    // 386 pixels are left for the last cell, and the repeated one makes 387.
    EXPECT_EQ(cells[23].size(), 387U);
    EXPECT_EQ(cells[23].front(), 15997U);
    EXPECT_EQ(cells[23][385], 16382U);
    EXPECT_EQ(cells[23][386], 16382U);
}

TEST(ScalePlan, EveryOutputElementReceivesASampleInEveryPlan)
{
    // The sizes sit on and beside the limits of 212 lines and 256 pixels, where rounding up or a
    // change of the filled side could leave a destination without a sample.
    const std::uint32_t sizes[] = {1, 2, 3, 7, 100, 211, 212, 213, 255, 256, 257, 640, 1000, 5461, 16383};
    for (const std::uint32_t width : sizes) {
        for (const std::uint32_t height : sizes) {
            for (const std::uint8_t mode : {1, 2, 3}) {
                for (const auto& [aspectX, aspectY] : {std::pair{5, 4}, std::pair{1, 9}, std::pair{9, 1}}) {
                    for (const Fitting& settings :
                         {options(mode, static_cast<std::uint8_t>(aspectX), static_cast<std::uint8_t>(aspectY)),
                          wide(mode, static_cast<std::uint8_t>(aspectX), static_cast<std::uint8_t>(aspectY))}) {
                    const ScalePlan plan = planScaling(settings, picture(width, height, 8));
                    // In mode 1 the columns beyond the used width are not part of the source, so
                    // the end of the row lies at the used width.
                    const std::uint32_t sourceWidth = mode == 1 ? plan.usedWidth : width;
                    const Samples across = runStepper(plan.srcStepX, plan.dstStepX, plan.outWidth, sourceWidth);
                    const Samples down = runStepper(plan.srcStepY, plan.dstStepY, plan.outLines, height);
                    for (const Samples* samples : {&across, &down}) {
                        for (const auto& element : *samples) {
                            ASSERT_FALSE(element.empty()) << width << " x " << height << " /M" << int{mode};
                        }
                    }
                    }
                }
            }
        }
    }
}

}  // namespace
