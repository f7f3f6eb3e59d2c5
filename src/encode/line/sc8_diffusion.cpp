#include "encode/line/sc8_diffusion.h"

#include "core/sc8_byte.h"

#include <array>
#include <cstddef>

namespace kavrilo {

namespace {

using CarryRow = std::array<CarryCell, CARRY_CELLS>;

// A cell collects at most three shares, so it stays far inside 16 bits.
void addShare(std::int16_t& cell, std::int16_t share)
{
    cell = static_cast<std::int16_t>(cell + share);
}

// Encodes one component of pixel x and hands its shares on; cell x + 1 of either row may be
// outWidth, which receives but is never read, so what passes the right edge is lost.
std::uint8_t diffuseInto(std::uint8_t average, std::int16_t CarryCell::*component, std::uint8_t topLevel,
                         CarryRow& current, CarryRow& next, std::size_t x)
{
    const DiffusedComponent result = diffuseComponent(average, current[x].*component, topLevel);
    addShare(current[x + 1].*component, result.s);
    addShare(next[x].*component, result.s);
    addShare(next[x + 1].*component, result.t);
    return result.level;
}

}  // namespace

DiffusedComponent diffuseComponent(std::int16_t average, std::int16_t carry, std::uint8_t topLevel)
{
    DiffusedComponent result;
    int value = average + carry;
    if (value < 0) {
        value = 0;
    } else if (value > 255) {
        value = 255;
    }
    result.value = static_cast<std::int16_t>(value);
    result.level = static_cast<std::uint8_t>((topLevel * value + 128) / 255);
    result.error = static_cast<std::int16_t>(value - result.level * 255 / topLevel);
    // Right shifts of negative values are arithmetic: -1 gives -1 for both shares, not 0.
    result.s = static_cast<std::int16_t>((3 * result.error) >> 3);
    result.t = static_cast<std::int16_t>(result.error >> 2);
    return result;
}

void encodeSc8Diffusion(std::span<const Colour> colours, std::uint8_t lineParity, OutputLine& line,
                        DiffusionCarry& carry)
{
    CarryRow& current = carry.rows[1 - lineParity];
    CarryRow& next = carry.rows[lineParity];
    for (std::size_t x = 0; x < colours.size(); ++x) {
        const Colour colour = colours[x];
        const std::uint8_t red = diffuseInto(colour.red, &CarryCell::red, 7, current, next, x);
        const std::uint8_t green = diffuseInto(colour.green, &CarryCell::green, 7, current, next, x);
        const std::uint8_t blue = diffuseInto(colour.blue, &CarryCell::blue, 3, current, next, x);
        line[x] = packSc8(red, green, blue);
    }
    // Emptied here, this row is the next row of the following line.
    current.fill(CarryCell{});
}

}  // namespace kavrilo
