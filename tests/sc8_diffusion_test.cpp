#include "encode/line/sc8_diffusion.h"

#include "app/settings.h"
#include "support/bmp_builder.h"
#include "support/conversion_run.h"
#include "support/encoder_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

using namespace kavrilo;

void PrintTo(const CarryCell& cell, std::ostream* out)
{
    *out << "(" << cell.red << ", " << cell.green << ", " << cell.blue << ")";
}

void PrintTo(const DiffusedComponent& component, std::ostream* out)
{
    *out << "{value " << component.value << ", level " << int{component.level} << ", error " << component.error
         << ", s " << component.s << ", t " << component.t << "}";
}

namespace {

// (red, green, blue), as the tables list them.
using Triple = CarryCell;

struct ComponentOf {
    std::int16_t Triple::*field;
    std::uint8_t topLevel;
    const char* name;
};

const ComponentOf COMPONENTS[] = {{&Triple::red, 7, "red"}, {&Triple::green, 7, "green"}, {&Triple::blue, 3, "blue"}};

// The worked example: four pixels of the uniform average (100, 100, 100), from a cleared carry.
struct WorkedPixel {
    Triple carryIn;
    Triple value;
    Triple levels;
    std::uint8_t byte;
    Triple error;
    Triple s;
    Triple t;
};

struct WorkedLine {
    std::array<WorkedPixel, 4> pixels;
    std::array<Triple, 5> nextRow;  // cells 0 to 4 of the next row once the line is done
};

const WorkedLine WORKED_LINES[] = {
    {{{
         {{0, 0, 0}, {100, 100, 100}, {3, 3, 1}, 0x6D, {-9, -9, 15}, {-4, -4, 5}, {-3, -3, 3}},
         {{-4, -4, 5}, {96, 96, 105}, {3, 3, 1}, 0x6D, {-13, -13, 20}, {-5, -5, 7}, {-4, -4, 5}},
         {{-5, -5, 7}, {95, 95, 107}, {3, 3, 1}, 0x6D, {-14, -14, 22}, {-6, -6, 8}, {-4, -4, 5}},
         {{-6, -6, 8}, {94, 94, 108}, {3, 3, 1}, 0x6D, {-15, -15, 23}, {-6, -6, 8}, {-4, -4, 5}},
     }},
     {{{-4, -4, 5}, {-8, -8, 10}, {-10, -10, 13}, {-10, -10, 13}, {-4, -4, 5}}}},
    {{{
         {{-4, -4, 5}, {96, 96, 105}, {3, 3, 1}, 0x6D, {-13, -13, 20}, {-5, -5, 7}, {-4, -4, 5}},
         {{-13, -13, 17}, {87, 87, 117}, {2, 2, 1}, 0x49, {15, 15, 32}, {5, 5, 12}, {3, 3, 8}},
         {{-5, -5, 25}, {95, 95, 125}, {3, 3, 1}, 0x6D, {-14, -14, 40}, {-6, -6, 15}, {-4, -4, 10}},
         {{-16, -16, 28}, {84, 84, 128}, {2, 2, 2}, 0x4A, {12, 12, -42}, {4, 4, -16}, {3, 3, -11}},
     }},
     {{{-5, -5, 7}, {1, 1, 17}, {-3, -3, 23}, {0, 0, -6}, {3, 3, -11}}}},
    // A third line, worked by hand from line 1's next row: back on row 1 as the current row.
    {{{
         {{-5, -5, 7}, {95, 95, 107}, {3, 3, 1}, 0x6D, {-14, -14, 22}, {-6, -6, 8}, {-4, -4, 5}},
         {{-5, -5, 25}, {95, 95, 125}, {3, 3, 1}, 0x6D, {-14, -14, 40}, {-6, -6, 15}, {-4, -4, 10}},
         {{-9, -9, 38}, {91, 91, 138}, {3, 3, 2}, 0x6E, {-18, -18, -32}, {-7, -7, -12}, {-5, -5, -8}},
         {{-7, -7, -18}, {93, 93, 82}, {3, 3, 1}, 0x6D, {-16, -16, -3}, {-6, -6, -2}, {-4, -4, -1}},
     }},
     {{{-6, -6, 8}, {-10, -10, 20}, {-11, -11, -2}, {-11, -11, -10}, {-4, -4, -1}}}},
};

TEST(Sc8Diffusion, WorkedExamplePixelByPixel)
{
    for (std::size_t lineIndex = 0; lineIndex < std::size(WORKED_LINES); ++lineIndex) {
        for (std::size_t x = 0; x < 4; ++x) {
            const WorkedPixel& pixel = WORKED_LINES[lineIndex].pixels[x];
            for (const ComponentOf& component : COMPONENTS) {
                SCOPED_TRACE(testing::Message() << "line " << lineIndex << ", x " << x << ", " << component.name);
                const DiffusedComponent expected{pixel.value.*component.field,
                                                 static_cast<std::uint8_t>(pixel.levels.*component.field),
                                                 pixel.error.*component.field, pixel.s.*component.field,
                                                 pixel.t.*component.field};
                EXPECT_EQ(diffuseComponent(100, pixel.carryIn.*component.field, component.topLevel), expected);
            }
        }
    }
}

// Line 1 differs from line 0 only through the carry, so this also shows that the carry is not
// reset between lines and that the two rows swap roles by the parity.
TEST(Sc8Diffusion, WorkedExampleLineByLineWithBothCarryRows)
{
    const std::vector<Colour> colours = uniformColours({100, 100, 100}, 4);
    OutputLine line{};
    DiffusionCarry carry;
    for (std::size_t lineIndex = 0; lineIndex < std::size(WORKED_LINES); ++lineIndex) {
        SCOPED_TRACE(testing::Message() << "line " << lineIndex);
        const auto lineParity = static_cast<std::uint8_t>(lineIndex & 1);
        encodeSc8Diffusion(colours, lineParity, line, carry);
        const WorkedLine& worked = WORKED_LINES[lineIndex];
        for (std::size_t x = 0; x < LINE_BYTES; ++x) {
            EXPECT_EQ(line[x], x < 4 ? worked.pixels[x].byte : 0x00) << "byte " << x;
        }
        for (std::size_t x = 0; x < CARRY_CELLS; ++x) {
            EXPECT_EQ(carry.rows[lineParity][x], x < 5 ? worked.nextRow[x] : Triple{}) << "next row, cell " << x;
            EXPECT_EQ(carry.rows[1 - lineParity][x], Triple{}) << "current row, cell " << x;
        }
    }
}

struct LevelRange {
    int level;
    int lowest;
    int highest;
};

const LevelRange RED_GREEN_LEVELS[] = {{0, 0, 18},    {1, 19, 54},    {2, 55, 90},    {3, 91, 127},
                                       {4, 128, 163}, {5, 164, 200}, {6, 201, 236}, {7, 237, 255}};
const LevelRange BLUE_LEVELS[] = {{0, 0, 42}, {1, 43, 127}, {2, 128, 212}, {3, 213, 255}};
const int RED_GREEN_STANDS_FOR[] = {0, 36, 72, 109, 145, 182, 218, 255};
const int BLUE_STANDS_FOR[] = {0, 85, 170, 255};

template <typename Ranges, typename StandsFor>
void expectLevelsAndErrors(const Ranges& ranges, const StandsFor& standsFor, std::uint8_t topLevel)
{
    for (const LevelRange& range : ranges) {
        for (int value = range.lowest; value <= range.highest; ++value) {
            const DiffusedComponent result = diffuseComponent(static_cast<std::int16_t>(value), 0, topLevel);
            EXPECT_EQ(result.level, range.level) << "value " << value << ", top level " << int{topLevel};
            EXPECT_EQ(result.error, value - standsFor[range.level]) << "value " << value;
        }
    }
}

TEST(Sc8Diffusion, LevelRangesAndTheColoursTheyStandFor)
{
    expectLevelsAndErrors(RED_GREEN_LEVELS, RED_GREEN_STANDS_FOR, 7);
    expectLevelsAndErrors(BLUE_LEVELS, BLUE_STANDS_FOR, 3);
}

struct ComponentCase {
    std::int16_t average;
    std::int16_t carry;
    std::uint8_t topLevel;
    DiffusedComponent expected;
};

const ComponentCase CLAMP_AND_SHARE_CASES[] = {
    // Clamped before the error is taken: nothing that the clamp cut off is passed on.
    {250, 20, 7, {255, 7, 0, 0, 0}},
    {250, 20, 3, {255, 3, 0, 0, 0}},
    {5, -16, 7, {0, 0, 0, 0, 0}},
    {10, -43, 3, {0, 0, 0, 0, 0}},
    // The largest errors on either side of the first level boundary.
    {18, 0, 7, {18, 0, 18, 6, 4}},
    {42, 0, 3, {42, 0, 42, 15, 10}},
    {19, 0, 7, {19, 1, -17, -7, -5}},
    {43, 0, 3, {43, 1, -42, -16, -11}},
    // The shares round toward minus infinity: -1 passes -1 three times, +1 passes nothing.
    {35, 0, 7, {35, 1, -1, -1, -1}},
    {84, 0, 3, {84, 1, -1, -1, -1}},
    {37, 0, 7, {37, 1, 1, 0, 0}},
    {39, 0, 7, {39, 1, 3, 1, 0}},
};

TEST(Sc8Diffusion, ClampAndShareEdgeCases)
{
    for (const ComponentCase& component : CLAMP_AND_SHARE_CASES) {
        EXPECT_EQ(diffuseComponent(component.average, component.carry, component.topLevel), component.expected)
            << "average " << component.average << ", carry " << component.carry << ", top level "
            << int{component.topLevel};
    }
}

struct SinglePixel {
    Colour average;
    std::uint8_t byte;
    Triple s;
    Triple t;
};

const SinglePixel SINGLE_PIXELS[] = {
    {{18, 18, 42}, 0x00, {6, 6, 15}, {4, 4, 10}},
    {{19, 19, 43}, 0x25, {-7, -7, -16}, {-5, -5, -11}},
    {{255, 0, 128}, 0x1E, {0, 0, -16}, {0, 0, -11}},
};

// The share to the right lands in the current row and is cleared with it; the pixel below gets
// s and the one below and to the right t, and nothing goes below and to the left.
TEST(Sc8Diffusion, OnePixelLineSendsItsSharesDown)
{
    for (const SinglePixel& pixel : SINGLE_PIXELS) {
        const std::vector<Colour> colours = uniformColours(pixel.average, 1);
        OutputLine line{};
        DiffusionCarry carry;
        encodeSc8Diffusion(colours, 0, line, carry);
        EXPECT_EQ(line[0], pixel.byte);
        EXPECT_EQ(carry.rows[0][0], pixel.s);
        EXPECT_EQ(carry.rows[0][1], pixel.t);
        for (std::size_t x = 2; x < CARRY_CELLS; ++x) {
            EXPECT_EQ(carry.rows[0][x], Triple{}) << "cell " << x;
        }
        for (std::size_t x = 0; x < CARRY_CELLS; ++x) {
            EXPECT_EQ(carry.rows[1][x], Triple{}) << "cell " << x;
        }
    }
}

// Cell outWidth collects the shares that pass the right edge; the following line must not read
// it, and cell 257 is never touched, even with a full line.
TEST(Sc8Diffusion, SharesPastTheRightEdgeAreLost)
{
    for (const std::uint16_t outWidth : {std::uint16_t{4}, LINE_BYTES}) {
        SCOPED_TRACE(testing::Message() << "outWidth " << outWidth);
        const std::vector<Colour> colours = uniformColours({100, 100, 100}, outWidth);
        OutputLine line{};
        DiffusionCarry carry;
        encodeSc8Diffusion(colours, 0, line, carry);
        EXPECT_EQ(carry.rows[0][CARRY_CELLS - 1], Triple{});

        OutputLine disturbedLine = line;
        DiffusionCarry disturbed = carry;
        disturbed.rows[0][outWidth] = Triple{100, -100, 100};
        encodeSc8Diffusion(colours, 1, line, carry);
        encodeSc8Diffusion(colours, 1, disturbedLine, disturbed);
        EXPECT_EQ(disturbedLine, line);
        EXPECT_EQ(disturbed.rows, carry.rows);
        EXPECT_EQ(carry.rows[1][CARRY_CELLS - 1], Triple{});
    }
}

TEST(Sc8Diffusion, BytesFromOutWidthOnKeepWhatTheyHeld)
{
    const std::vector<Colour> colours = uniformColours({255, 255, 255}, 3);
    OutputLine line;
    line.fill(0xAB);
    DiffusionCarry carry;
    encodeSc8Diffusion(colours, 0, line, carry);
    for (std::size_t x = 0; x < LINE_BYTES; ++x) {
        EXPECT_EQ(line[x], x < 3 ? 0xFF : 0xAB) << "x " << x;
    }
}

// Were the carry reset between lines, or the rows not swapped, every line would repeat line 0.
TEST(Sc8Diffusion, WritesTheErrorCarriedDownThePicture)
{
    const std::vector<std::uint8_t> bmp =
        BmpBuilder(4, 3, 24).fill([](std::uint32_t, std::uint32_t) { return Colour{100, 100, 100}; }).bytes();
    EXPECT_EQ(convertToScreenFile(conversionSettings(1, 3), bmp).file,  // /M1 /Q3
              expectedScreenFile({{0x6D, 0x6D, 0x6D, 0x6D}, {0x6D, 0x49, 0x6D, 0x4A}, {0x6D, 0x6D, 0x6E, 0x6D}}));
}

}  // namespace
