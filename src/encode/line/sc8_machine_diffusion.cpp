#include "encode/line/sc8_machine_diffusion.h"

#include "core/sc8_byte.h"
#include "perception/colour_space.h"
#include "encode/diffusion/light_diffusion.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kavrilo {

namespace {

// The 256 colours as an MSX2 shows them, in linear light and in CIELAB, and the bytes in the
// order of their L*.
class MachinePalette {
public:
    MachinePalette()
    {
        for (int byte = 0; byte < 256; ++byte) {
            const Colour shown = sc8Colour(static_cast<std::uint8_t>(byte), Machine::Msx2);
            light_[byte] = lightOf(shown);
            lab_[byte] = labOfLinear(light_[byte].red, light_[byte].green, light_[byte].blue);
            byLightness_[byte] = static_cast<std::uint8_t>(byte);
        }
        std::sort(byLightness_.begin(), byLightness_.end(),
                  [this](std::uint8_t one, std::uint8_t two) { return lab_[one].lightness < lab_[two].lightness; });
    }

    const FloatColour& light(std::uint8_t byte) const { return light_[byte]; }

    // The same byte as trying all 256: the walk goes out from the wanted L* both ways and stops on
    // a side once the difference of L* alone exceeds the best distance found.
    std::uint8_t nearest(const FloatColour& light) const
    {
        const Lab wanted = labOfLinear(light.red, light.green, light.blue);
        int up = static_cast<int>(std::lower_bound(byLightness_.begin(), byLightness_.end(), wanted.lightness,
                                                   [this](std::uint8_t byte, double lightness) {
                                                       return lab_[byte].lightness < lightness;
                                                   }) -
                                  byLightness_.begin());
        int down = up - 1;
        int best = 0;
        double bestDistance = std::numeric_limits<double>::infinity();
        const auto consider = [&](int byte) {
            const double distance = squaredDistance(lab_[byte], wanted);
            if (distance < bestDistance || (distance == bestDistance && byte < best)) {
                bestDistance = distance;
                best = byte;
            }
        };
        const auto lightnessGap = [&](int position) {
            const double gap = lab_[byLightness_[position]].lightness - wanted.lightness;
            return gap * gap;
        };
        while (up < 256 || down >= 0) {
            if (up < 256) {
                if (lightnessGap(up) > bestDistance) {
                    up = 256;
                } else {
                    consider(byLightness_[up++]);
                }
            }
            if (down >= 0) {
                if (lightnessGap(down) > bestDistance) {
                    down = -1;
                } else {
                    consider(byLightness_[down--]);
                }
            }
        }
        return static_cast<std::uint8_t>(best);
    }

private:
    std::array<FloatColour, 256> light_{};
    std::array<Lab, 256> lab_{};
    std::array<std::uint8_t, 256> byLightness_{};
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
