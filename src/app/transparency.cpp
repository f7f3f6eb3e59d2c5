/*
 * Compares each cell's average over black with the one over white, and either marks the cell
 * transparent or restores the colour of its opaque part, in place in overBlack.
 */
#include "app/transparency.h"

#include <algorithm>

namespace kavrilo {

namespace {

constexpr unsigned TRANSPARENT_FROM = 128;

std::uint8_t ofOpaquePart(std::uint8_t overBlack, unsigned opacity)
{
    // Rounds to nearest: 100 at opacity 200 becomes 128. The caller's opacity is at least 128, so
    // nothing divides by zero; the cap holds averages that rounding pushed too high.
    return static_cast<std::uint8_t>(std::min(255U, (overBlack * 255U + opacity / 2) / opacity));
}

}  // namespace

void markTransparency(ScreenAverages& overBlack, const ScreenAverages& overWhite)
{
    for (std::uint16_t y = 0; y < overBlack.lines(); ++y) {
        for (std::uint16_t x = 0; x < overBlack.width(); ++x) {
            Colour& black = overBlack.line(y)[x];
            const Colour white = overWhite.at(x, y);
            const unsigned shownThrough =
                (white.red - black.red + white.green - black.green + white.blue - black.blue + 1U) / 3;
            if (shownThrough >= TRANSPARENT_FROM) {
                overBlack.markTransparent(x, y);
                black = Colour{};
                continue;
            }
            const unsigned opacity = 255 - shownThrough;
            black = Colour{ofOpaquePart(black.red, opacity), ofOpaquePart(black.green, opacity),
                           ofOpaquePart(black.blue, opacity)};
        }
    }
}

}  // namespace kavrilo
