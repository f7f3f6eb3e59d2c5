// NearestColour: which of a set of colours lies nearest to a wanted one by the CIE76 distance in
// CIELAB, ties to the lowest index: the lookup of every diffusion toward a fixed set of colours,
// SCREEN 5's palette of 15 (FloatLab, encode/palette/palette_lookup.h) and /Q7's 256 SCREEN 8
// colours (Lab, encode/line/sc8_machine_diffusion.cpp).
//
// The colours are sorted by L* and cut into blocks of 16, the lanes of each block in the order of
// their indexes, so that within a block the first of the nearest lanes is the lowest index. A
// block is tried whole, all 16 distances at once and the least taken without a branch, which
// would mispredict on every other pixel of a dither. The blocks are visited outward
// from the one that holds the wanted L*, and a side stops once the difference of L* alone to its
// next block exceeds the best distance found: no colour there can be as near. Up to 16 colours
// are one block, tried once; of the 16 blocks of 256 colours a colour drawn at random visits 4.8.
//
// The distance is (colour - wanted) squared, L* + a* + b* in that order, in the precision of the
// Lab type; adding squares never makes a sum smaller, so the stop is exact and the index the same
// as trying every colour in turn and keeping the first of the nearest.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <span>
#include <vector>

namespace kavrilo {

// AnyLab: FloatLab or Lab (perception/colour_space.h).
template <typename AnyLab>
class NearestColour {
public:
    using Scalar = decltype(AnyLab::lightness);

    // At most 256 colours, their index their place in the span.
    explicit NearestColour(std::span<const AnyLab> colours)
    {
        std::vector<std::uint8_t> byLightness(colours.size());
        std::iota(byLightness.begin(), byLightness.end(), std::uint8_t{0});
        std::stable_sort(byLightness.begin(), byLightness.end(), [&](std::uint8_t one, std::uint8_t two) {
            return colours[one].lightness < colours[two].lightness;
        });
        for (std::size_t first = 0; first < byLightness.size(); first += LANES) {
            const std::size_t count = std::min(LANES, byLightness.size() - first);
            const auto from = byLightness.begin() + static_cast<std::ptrdiff_t>(first);
            std::vector<std::uint8_t> lanes(from, from + static_cast<std::ptrdiff_t>(count));
            std::sort(lanes.begin(), lanes.end());
            Block& block = blocks_.emplace_back();
            block.lowest = colours[byLightness[first]].lightness;
            block.highest = colours[byLightness[first + count - 1]].lightness;
            for (std::size_t lane = 0; lane < LANES; ++lane) {
                // Lanes past the colours lie out of reach of any wanted colour.
                const AnyLab colour = lane < count ? colours[lanes[lane]] : AnyLab{OUT_OF_REACH, OUT_OF_REACH, OUT_OF_REACH};
                block.lightness[lane] = colour.lightness;
                block.a[lane] = colour.a;
                block.b[lane] = colour.b;
                block.index[lane] = lane < count ? lanes[lane] : 0;
            }
        }
    }

    std::uint8_t nearest(const AnyLab& wanted) const
    {
        const std::size_t blocks = blocks_.size();
        std::size_t up = static_cast<std::size_t>(
            std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& block) { return block.highest >= wanted.lightness; }) -
            blocks_.begin());
        std::ptrdiff_t down = static_cast<std::ptrdiff_t>(up) - 1;
        Best best;
        while (up < blocks || down >= 0) {
            if (up < blocks) {
                const Scalar gap = std::max(blocks_[up].lowest - wanted.lightness, Scalar{0});
                if (gap * gap > best.distance) {
                    up = blocks;
                } else {
                    tryBlock(blocks_[up++], wanted, best);
                }
            }
            if (down >= 0) {
                const Scalar gap = wanted.lightness - blocks_[static_cast<std::size_t>(down)].highest;
                if (gap * gap > best.distance) {
                    down = -1;
                } else {
                    tryBlock(blocks_[static_cast<std::size_t>(down--)], wanted, best);
                }
            }
        }
        return best.index;
    }

private:
    static constexpr std::size_t LANES = 16;
    static constexpr Scalar OUT_OF_REACH = 1e6;

    struct Block {
        alignas(32) std::array<Scalar, LANES> lightness{};
        alignas(32) std::array<Scalar, LANES> a{};
        alignas(32) std::array<Scalar, LANES> b{};
        std::array<std::uint8_t, LANES> index{};
        Scalar lowest = 0;  // L* of the block's colours, from the least to the greatest
        Scalar highest = 0;
    };

    struct Best {
        Scalar distance = std::numeric_limits<Scalar>::infinity();
        std::uint8_t index = 0;
    };

    static void tryBlock(const Block& block, const AnyLab& wanted, Best& best)
    {
        alignas(32) std::array<Scalar, LANES> distance;
        for (std::size_t lane = 0; lane < LANES; ++lane) {
            distance[lane] = (block.lightness[lane] - wanted.lightness) * (block.lightness[lane] - wanted.lightness) +
                             (block.a[lane] - wanted.a) * (block.a[lane] - wanted.a) +
                             (block.b[lane] - wanted.b) * (block.b[lane] - wanted.b);
        }
        Scalar least = distance[0];
        std::size_t nearestLane = 0;
        for (std::size_t lane = 1; lane < LANES; ++lane) {
            const bool nearer = distance[lane] < least;
            least = nearer ? distance[lane] : least;
            nearestLane = nearer ? lane : nearestLane;
        }
        const std::uint8_t index = block.index[nearestLane];
        if (least < best.distance || (least == best.distance && index < best.index)) {
            best = {least, index};
        }
    }

    std::vector<Block> blocks_;
};

}  // namespace kavrilo
