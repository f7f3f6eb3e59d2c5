#include "encode/search/sc2_best_pair.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <utility>
#include <limits>

namespace kavrilo {

namespace {

// Green weighs most and blue least, as they do in the light's luminance, but less unevenly, so
// that a blue or red cast still costs enough to be avoided.
constexpr float RED_WEIGHT = 0.3f;
constexpr float GREEN_WEIGHT = 0.45f;
constexpr float BLUE_WEIGHT = 0.25f;

// Each channel's weight is also divided by the square root of the run's mean light in it, mixed
// with the run's luminance, and DARK_LIGHT_FLOOR keeps a black run's weights finite. Without the
// luminance a pure red weighs its green and blue errors 7 times its red: the error that no colour
// of the machine can pay back builds up there to its limit, and the red shows as blocks of black
// (the sample's colour chart); with 0.3 of it they are 3 times.
constexpr float DARK_LIGHT_FLOOR = 0.02f;
constexpr float LUMINANCE_SHARE = 0.3f;

// Inlined by hand where the walks call it: it runs for every node of every walk.
[[gnu::always_inline]] inline FloatColour targetOf(const RunPixels& pixels, unsigned k, const FloatColour& incoming)
{
    const FloatColour& light = pixels.light[k];
    const FloatColour& carried = pixels.carried[k];
    return {limitedTarget(light.red + carried.red + incoming.red),
            limitedTarget(light.green + carried.green + incoming.green),
            limitedTarget(light.blue + carried.blue + incoming.blue)};
}

FloatColour forwardError(const FloatColour& target, const FloatColour& shown, float part)
{
    return {part * (target.red - shown.red), part * (target.green - shown.green), part * (target.blue - shown.blue)};
}

// What a pair's pixels cost, each alone, bounds what the walk can reach: with d_k the distance of
// pixel k's own target from the nearer colour and c_k that of its walked target from the colour
// it shows (norms of the weighted distance), the error passed in, f c_(k-1) at most with f the
// part that runs ahead, moves the target by no more than itself, so d_k <= c_k + f c_(k-1) and
// d_k^2 <= (1 + f)(c_k^2 + f c_(k-1)^2). Summed over the pixels after k, whose alone costs add
// up to A, the walked costs R after k keep (1 + f) R + f c_k^2 >= A / (1 + f); before the
// first pixel (c_k = 0, A the whole run's) the walk costs at least A / (1 + f)^2.
class WalkBound {
public:
    explicit WalkBound(float forwardPart)
        : forwardPart_(forwardPart), share_((1 - MARGIN) / (1 + forwardPart))
    {
    }

    // The least that the pixels after one costing pixelCost can add, their alone costs summing
    // to aloneAfter.
    float after(float aloneAfter, float pixelCost) const
    {
        return std::max(0.f, (aloneAfter * share_ - forwardPart_ * pixelCost) * share_);
    }

private:
    // Keeps rounding from leaving out a pattern that would win by a hair.
    static constexpr float MARGIN = 1e-4f;
    float forwardPart_;
    float share_;
};

// The depth-first walk over the choices of one pair; best holds the best run of every pair so far.
class PairWalk {
public:
    // aloneAfter[k]: the alone costs of the pixels after k, summed.
    PairWalk(const RunPixels& pixels, const FloatColour& weights, float forwardPart, const WalkBound& bound,
             const std::array<float, MOST_RUN_PIXELS>& aloneAfter, const FloatColour& first,
             const FloatColour& second, BestPair& best)
        : pixels_(pixels), weights_(weights), forwardPart_(forwardPart), bound_(bound), aloneAfter_(aloneAfter),
          first_(first), second_(second), best_(best)
    {
    }

    bool walk(unsigned k, const FloatColour& incoming, float costSoFar, std::uint8_t choices)
    {
        if (k == pixels_.count) {
            best_.cost = costSoFar;
            best_.choices = choices;
            return true;
        }
        const FloatColour target = targetOf(pixels_, k, incoming);
        const float firstCost = runPixelCost(target, first_, weights_);
        const float secondCost = runPixelCost(target, second_, weights_);
        const auto tryChoice = [&](bool second) {
            const float pixelCost = second ? secondCost : firstCost;
            const float cost = costSoFar + pixelCost;
            if (cost >= best_.cost || cost + bound_.after(aloneAfter_[k], pixelCost) >= best_.cost) {
                return false;
            }
            const FloatColour error = forwardError(target, second ? second_ : first_, forwardPart_);
            return walk(k + 1, error, cost, static_cast<std::uint8_t>(choices | (second ? 1U << k : 0U)));
        };
        const bool secondFirst = secondCost < firstCost;
        const bool found = tryChoice(secondFirst);
        return tryChoice(!secondFirst) || found;
    }

private:
    const RunPixels& pixels_;
    const FloatColour& weights_;
    float forwardPart_;
    const WalkBound& bound_;
    const std::array<float, MOST_RUN_PIXELS>& aloneAfter_;
    const FloatColour& first_;
    const FloatColour& second_;
    BestPair& best_;
};

}  // namespace

float luminanceOf(const FloatColour& light)
{
    return 0.2126f * light.red + 0.7152f * light.green + 0.0722f * light.blue;
}

float limitedTarget(float value)
{
    constexpr float TARGET_MARGIN = 0.5f;
    return std::clamp(value, -TARGET_MARGIN, 1 + TARGET_MARGIN);
}

FloatColour runChannelWeights(const RunPixels& pixels)
{
    FloatColour sum;
    for (unsigned k = 0; k < pixels.count; ++k) {
        sum.red += pixels.light[k].red;
        sum.green += pixels.light[k].green;
        sum.blue += pixels.light[k].blue;
    }
    const float luminance = luminanceOf(sum);
    const auto weight = [&](float base, float total) {
        const float light = (1 - LUMINANCE_SHARE) * total + LUMINANCE_SHARE * luminance;
        return base / std::sqrt(std::max(0.f, light / static_cast<float>(pixels.count)) + DARK_LIGHT_FLOOR);
    };
    return {weight(RED_WEIGHT, sum.red), weight(GREEN_WEIGHT, sum.green), weight(BLUE_WEIGHT, sum.blue)};
}

float runPixelCost(const FloatColour& target, const FloatColour& shown, const FloatColour& weights)
{
    const float red = target.red - shown.red;
    const float green = target.green - shown.green;
    const float blue = target.blue - shown.blue;
    return weights.red * red * red + weights.green * green * green + weights.blue * blue * blue;
}

float runCost(const RunPixels& pixels, const FloatColour& first, const FloatColour& second, std::uint8_t choices,
              const RunSearch& how)
{
    const FloatColour weights = runChannelWeights(pixels);
    float cost = 0;
    FloatColour incoming;
    for (unsigned k = 0; k < pixels.count; ++k) {
        const FloatColour target = targetOf(pixels, k, incoming);
        const FloatColour& shown = (choices >> k & 1) != 0 ? second : first;
        cost += runPixelCost(target, shown, weights);
        incoming = forwardError(target, shown, how.strength * how.forward);
    }
    return cost;
}

BestPair bestRunPair(const RunPixels& pixels, const RunColours& colours, const RunSearch& how)
{
    // The walks leave a branch once it costs as much as the best run so far, so the pair walked
    // first should be a good one: the pair that fits the pixels best when nothing runs ahead.
    // Every row of 16 is filled, past the colours too, so that the loops over a row vectorise.
    const std::size_t count = colours.numbers.size();
    const FloatColour weights = runChannelWeights(pixels);
    std::array<std::array<float, 16>, MOST_RUN_PIXELS> alone{};
    for (unsigned k = 0; k < pixels.count; ++k) {
        const FloatColour target = targetOf(pixels, k, {});
        for (std::size_t i = 0; i < count; ++i) {
            alone[k][i] = runPixelCost(target, colours.light[colours.numbers[i]], weights);
        }
    }
    std::array<std::array<float, 16>, 16> pairAlone{};
    for (std::size_t i = 0; i < count; ++i) {
        for (unsigned k = 0; k < pixels.count; ++k) {
            const float own = alone[k][i];
            for (std::size_t j = 0; j < 16; ++j) {
                pairAlone[i][j] += std::min(own, alone[k][j]);
            }
        }
    }
    std::pair<std::size_t, std::size_t> likely{0, 1};
    float likelyCost = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = i + 1; j < count; ++j) {
            if (pairAlone[i][j] < likelyCost) {
                likelyCost = pairAlone[i][j];
                likely = {i, j};
            }
        }
    }
    BestPair best;
    const float forwardPart = how.strength * how.forward;
    if (forwardPart == 0) {
        // Nothing runs ahead along the run, so no pixel's cost depends on another's choice: the
        // likeliest pair is the best, each pixel its nearer colour, as the walks would find (on
        // bench/quality-speed's photo, --screen 2 --dither none takes 74 ms of processor time so,
        // 172 ms with the walks).
        best.first = colours.numbers[likely.first];
        best.second = colours.numbers[likely.second];
        best.cost = likelyCost;
        for (unsigned k = 0; k < pixels.count; ++k) {
            best.choices |= static_cast<std::uint8_t>(alone[k][likely.second] < alone[k][likely.first] ? 1U << k : 0U);
        }
        return best;
    }
    const WalkBound bound(forwardPart);
    best.cost = std::numeric_limits<float>::infinity();
    const auto walkPair = [&](std::size_t i, std::size_t j) {
        if (bound.after(pairAlone[i][j], 0) >= best.cost) {
            return;
        }
        std::array<float, MOST_RUN_PIXELS> aloneAfter{};
        for (unsigned k = pixels.count - 1; k > 0; --k) {
            aloneAfter[k - 1] = aloneAfter[k] + std::min(alone[k][i], alone[k][j]);
        }
        const std::uint8_t first = colours.numbers[i];
        const std::uint8_t second = colours.numbers[j];
        if (PairWalk(pixels, weights, forwardPart, bound, aloneAfter, colours.light[first], colours.light[second], best)
                .walk(0, {}, 0, 0)) {
            best.first = first;
            best.second = second;
        }
    };
    walkPair(likely.first, likely.second);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = i + 1; j < count; ++j) {
            if (std::pair(i, j) != likely) {
                walkPair(i, j);
            }
        }
    }
    return best;
}

}  // namespace kavrilo
