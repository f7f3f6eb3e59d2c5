#include "encode/line/sc8_machine_diffusion.h"

#include "core/sc8_byte.h"
#include "perception/colour_space.h"
#include "encode/diffusion/light_diffusion.h"
#include "encode/palette/nearest_colour.h"

#include <array>
#include <cstddef>

namespace kavrilo {

namespace {

// The 256 colours as an MSX2 shows them, in linear light and in CIELAB.
class MachinePalette {
public:
    MachinePalette() : light_(shownLight()), nearest_(labsOf(light_)) {}

    const FloatColour& light(std::uint8_t byte) const { return light_[byte]; }

    // Light outside 0..1 too: CIELAB's straight part near black goes on below it.
    std::uint8_t nearest(const FloatColour& light) const
    {
        return nearest_.nearest(labOfLinear(light.red, light.green, light.blue));
    }

private:
    static std::array<FloatColour, 256> shownLight()
    {
        std::array<FloatColour, 256> light;
        for (std::size_t byte = 0; byte < 256; ++byte) {
            light[byte] = lightOf(sc8Colour(static_cast<std::uint8_t>(byte), Machine::Msx2));
        }
        return light;
    }

    static std::array<Lab, 256> labsOf(const std::array<FloatColour, 256>& light)
    {
        std::array<Lab, 256> labs;
        for (std::size_t byte = 0; byte < 256; ++byte) {
            labs[byte] = labOfLinear(light[byte].red, light[byte].green, light[byte].blue);
        }
        return labs;
    }

    std::array<FloatColour, 256> light_;  // before nearest_, which is made from it
    NearestColour<Lab> nearest_;
};

const MachinePalette& machinePalette()
{
    static const MachinePalette palette;
    return palette;
}

}  // namespace

void encodeSc8MachineDiffusion(std::span<const Colour> colours, LinePlace place, OutputLine& line, CarriedError& carry,
                               Dither dither)
{
    std::array<FloatColour, LINE_BYTES> averages;
    for (std::size_t x = 0; x < colours.size(); ++x) {
        averages[x] = lightOf(colours[x]);
    }
    diffuseLineInLight(std::span(averages).first(colours.size()), place, carry,
                       LightDiffusion{1, dither == Dither::Diffuse}, machinePalette(),
                       std::span(line).first(colours.size()));
}

}  // namespace kavrilo
