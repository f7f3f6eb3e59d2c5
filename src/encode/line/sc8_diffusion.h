// /Q3, SCREEN 8 error diffusion: every component of every pixel is rounded to the nearest of
// the screen levels (8 for red and green, standing for k * 255 / 7; 4 for blue, standing for
// k * 255 / 3), and the rounding error goes on to three pixels not yet encoded: 3/8 to the next
// pixel of the line, 3/8 to the pixel below and 2/8 to the pixel below and to the right. The
// shares are arithmetic right shifts, so they round toward minus infinity; the error is taken
// after clamping, so what the clamp cuts off is not passed on.
//
// The shares wait in the two rows of the DiffusionCarry: row 1 - lineParity is the current row,
// read and then cleared by this line; row lineParity is the next row, which the following line
// reads. The carry is never reset between lines, so the error travels down the whole picture;
// lines are scanned left to right whatever their parity.
#pragma once

#include "encode/line/diffusion_carry.h"
#include "core/output_line.h"
#include "core/colour.h"

#include <cstdint>
#include <span>

namespace kavrilo {

// What one component of one pixel becomes.
struct DiffusedComponent {
    std::int16_t value = 0;  // the average plus its carry, clamped to 0..255
    std::uint8_t level = 0;
    std::int16_t error = 0;  // value minus the colour its level stands for
    std::int16_t s = 0;      // floor(3 * error / 8), to the next pixel and to the pixel below
    std::int16_t t = 0;      // floor(error / 4), to the pixel below and to the right

    friend bool operator==(const DiffusedComponent&, const DiffusedComponent&) = default;
};

// topLevel is 7 for red and green and 3 for blue.
DiffusedComponent diffuseComponent(std::int16_t average, std::int16_t carry, std::uint8_t topLevel);

// Writes bytes 0 to colours.size() - 1, one for each colour.
void encodeSc8Diffusion(std::span<const Colour> colours, std::uint8_t lineParity, OutputLine& line,
                        DiffusionCarry& carry);

}  // namespace kavrilo
