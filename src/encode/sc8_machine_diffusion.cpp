/*
 * Encodes one SCREEN 8 line by error diffusion against a table of the 256 colours as the machine
 * shows them. For each pixel, the average plus the carried error becomes a target in linear light,
 * the table is searched in CIELAB for the nearest byte, and the remaining difference goes to
 * neighbours through ErrorShares. The two rows of the carry link the calls: what one line leaves
 * in its next row is read by the following line, so lines must come in order with alternating
 * parity.
 */
#include "encode/sc8_machine_diffusion.h"

#include "core/sc8_byte.h"
#include "encode/average_pixel.h"
#include "encode/colour_space.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kavrilo {

namespace {

constexpr float TARGET_MARGIN = 0.5f;

// The 256 colours as an MSX2 shows them, in linear light and in CIELAB, and the bytes in the
// order of their L*.
class MachinePalette {
public:
    // The sort comes after the loop because its comparison reads lab_, which must be complete by
    // then.
    MachinePalette()
    {
        for (int byte = 0; byte < 256; ++byte) {
            const Colour shown = sc8Colour(static_cast<std::uint8_t>(byte), Machine::Msx2);
            light_[byte] = {linearLight(shown.red), linearLight(shown.green), linearLight(shown.blue)};
            lab_[byte] = labOfLinear(light_[byte].red, light_[byte].green, light_[byte].blue);
            byLightness_[byte] = static_cast<std::uint8_t>(byte);
        }
        std::sort(byLightness_.begin(), byLightness_.end(),
                  [this](std::uint8_t one, std::uint8_t two) { return lab_[one].lightness < lab_[two].lightness; });
    }

    const FloatColour& light(std::uint8_t byte) const { return light_[byte]; }

    // The same byte as trying all 256: the walk goes out from the wanted L* both ways and stops on
    // a side once the difference of L* alone exceeds the best distance found.
    std::uint8_t nearest(const Lab& wanted) const
    {
        const auto squaredDistance = [&](int byte) {
            const Lab& have = lab_[byte];
            return (have.lightness - wanted.lightness) * (have.lightness - wanted.lightness) +
                   (have.a - wanted.a) * (have.a - wanted.a) + (have.b - wanted.b) * (have.b - wanted.b);
        };
        // `up` is the first position not darker than the wanted colour and `down` the one before
        // it. If all are darker, up is 256 and only the downward walk runs; if none is, down is
        // -1.
        int up = static_cast<int>(std::lower_bound(byLightness_.begin(), byLightness_.end(), wanted.lightness,
                                                   [this](std::uint8_t byte, double lightness) {
                                                       return lab_[byte].lightness < lightness;
                                                   }) -
                                  byLightness_.begin());
        int down = up - 1;
        int best = 0;
        double bestDistance = std::numeric_limits<double>::infinity();
        const auto consider = [&](int byte) {
            const double distance = squaredDistance(byte);
            // The walk does not meet the bytes in numeric order, so equal distances need the
            // explicit test for the lower byte.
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
                // Positions are sorted by L*, so all further ones on this side are at least as far
                // off. With a best squared distance of 25, a gap of 6 (36) ends the side, but a
                // gap of 5 does not: an equally distant lower byte may still win.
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
    // Built at the first call and kept for the later ones, since filling and sorting the table for
    // each line would be wasted work.
    static const MachinePalette palette;
    return palette;
}

// A sample of light 1 with 0.8 carried to it gives 1.5, not 1.8.
float limitedTarget(std::uint8_t sample, float carried)
{
    return std::clamp(linearLight(sample) + carried, -TARGET_MARGIN, 1 + TARGET_MARGIN);
}

}  // namespace

void encodeSc8MachineDiffusion(AccumulatorRow& cells, LinePlace place, std::uint16_t outWidth, OutputLine& line,
                               CarriedError& carry)
{
    const MachinePalette& palette = machinePalette();
    // A line of parity 0 reads row 1 and fills row 0, which the next line, of parity 1, then reads
    // as its current row.
    CarriedErrorRow& current = carry.rows[1 - place.parity];
    CarriedErrorRow& next = carry.rows[place.parity];
    const bool leftToRight = place.parity == 0;
    const int ahead = leftToRight ? 1 : -1;
    for (int step = 0; step < outWidth; ++step) {
        const int x = leftToRight ? step : outWidth - 1 - step;
        const Colour average = averagePixel(cells, static_cast<std::uint16_t>(x));
        const FloatColour& carried = current[x];
        const FloatColour target{limitedTarget(average.red, carried.red), limitedTarget(average.green, carried.green),
                                 limitedTarget(average.blue, carried.blue)};
        // Only the search sees the target limited to 0 .. 1. The error below is taken from the
        // wider target, so 1.2 shown as 1 still passes on 0.2.
        const std::uint8_t byte = palette.nearest(labOfLinear(
            std::clamp(target.red, 0.f, 1.f), std::clamp(target.green, 0.f, 1.f), std::clamp(target.blue, 0.f, 1.f)));
        line[x] = byte;

        const FloatColour& shown = palette.light(byte);
        const FloatColour error{target.red - shown.red, target.green - shown.green, target.blue - shown.blue};
        ErrorShares shares(outWidth);
        // The weights add up to 16: in the middle of a line an error of 0.16 gives 0.07 to the
        // next pixel and 0.03, 0.05 and 0.01 to the line below.
        shares.add(current, x + ahead, 7);
        shares.addNextLine(next, place.last, x, ahead, {3, 5, 1});
        shares.spread(error);
    }
    // This row is the one the following line adds its errors to, so anything left in it would be
    // counted a second time.
    current.fill(FloatColour{});
}

}  // namespace kavrilo
