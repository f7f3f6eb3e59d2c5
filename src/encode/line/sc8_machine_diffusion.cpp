/*
 * Converts a line to linear light, then has the light diffusion choose each byte from the machine
 * palette and update the carry.
 */
#include "encode/line/sc8_machine_diffusion.h"

#include "encode/diffusion/light_diffusion.h"
#include "encode/palette/sc8_machine_palette.h"
#include "perception/colour_space.h"

#include <array>
#include <cstddef>

namespace kavrilo {

void encodeSc8MachineDiffusion(std::span<const Colour> colours, LinePlace place, OutputLine& line, CarriedError& carry,
                               Dither dither)
{
    // Room for the longest line; only the first colours.size() entries are filled and passed on.
    std::array<FloatColour, LINE_BYTES> averages;
    for (std::size_t x = 0; x < colours.size(); ++x) {
        averages[x] = lightOf(colours[x]);
    }
    diffuseLineInLight(std::span(averages).first(colours.size()), place, carry,
                       LightDiffusion{1, dither == Dither::Diffuse}, sc8MachinePalette(),
                       std::span(line).first(colours.size()));
}

}  // namespace kavrilo
