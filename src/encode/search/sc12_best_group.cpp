// The search for the best group.
//
// 1. One pixel, a block of chroma pairs (J in j0..j1, K in k0..k1): the least error over every Y,
//    letting each channel take its best J and K within the block. Each shown channel rises with
//    Y (red shows level Y + J, green Y + K, blue the numerator 5Y + 2 - 2J - K divided by 4), so
//    for each Y a channel's least error is that of its error table over a window of levels (or
//    numerators), found at the window's point nearest the table's least; each such term falls,
//    then rises with Y. With p_c the Ys where channel c alone is least, the sum falls (weakly)
//    until the least p_c and rises after the largest, so only the Ys between need trying. This
//    counts limited levels exactly, and for a block of one pair it is that pair's exact error:
//    the search prices every pair with it.
// 2. A lower bound of one pixel's error for one pair, whatever its Y. With s = 255/31, while no
//    level is limited the shown colour is s (Y + J, Y + K, (5Y + t) / 4) less a rounding
//    (t = 2 - 2J - K): red and green lose less than 1 to floor(255 v / 31), blue also up to 3/4
//    of a level to the division by 4. The directions (1, -1, 0) and (-5, -5, 8) are orthogonal to
//    each other and to the luminance step (1, 1, 5/4), so along them the error does not depend
//    on Y:
//      e.(1, -1, 0)  = s (J - K) - (r - g)                  + (a rounding in -1 .. 1)
//      e.(-5, -5, 8) = s (4 - 9J - 7K) - (8b - 5r - 5g)     + (a rounding in -6s - 8 .. 10)
//    so |e|^2 >= D1^2 / 2 + D2^2 / 114, D1 and D2 being how far those lie outside the rounding's
//    range. When a level is limited instead, that channel shows 0 or 255, and the error is at
//    least that channel's error there (red low needs J < 0, red high J > 0, green likewise with
//    K, blue low 2J + K > 2, blue high 2J + K <= 29). The bound is the smaller of the two.
// 3. The search. A first answer: the chroma at the centre of the bound of step 2 for the mean
//    target, then moves to a better neighbouring pair while there is one (locallyBestGroup stops
//    here). Then every pair that could still be better is priced, stopping each sum once it
//    reaches the best. Which pairs could be is found in one of two ways:
//    - while no pixel's limited case can be cheaper than the best error (most groups of a
//      photo), by walking where the bound of step 2 stays below the best: it is a convex
//      function of d = J - K plus a convex function of w = 9J + 7K, so the admissible d form one
//      interval around the least point, and on the line of each d the admissible J another;
//    - otherwise (near black, near white, saturated colours, where limited levels are cheap and
//      the bound of step 2 says little), by branch and bound over quarters of the chroma
//      square, each quarter bounded by step 1 summed over the pixels.
// 4. For fewer pixels, Y limited to multiples of a step, and a bound: steps 1 and 2 hold as they
//    are for a subset of the Ys, since each channel's error stays unimodal in Y, so the best
//    multiple lies between the multiple at or below the least p_c and the one at or above the
//    largest; the bound of step 2 holds for every Y, so for every multiple. A bound starts the
//    search with that error as the best so far, so that only better groups are priced.
// 5. Under EyeCost (e^T M e), for a near-grey target, whose M weighs a tint: the cost is not a
//    sum over the channels, so step 1's windows do not price a pair alone. But
//    e^T M e >= sum W_c e_c^2 for a diagonal W with M - W positive semi-definite (the least
//    eigenvalue of M scaled to a unit diagonal, times that diagonal, or M's least eigenvalue on
//    every channel, whichever weighs more in all), and that sum falls until step 1's window and
//    rises after it: a pair is priced by every Y of the window, then by the Ys outwards while
//    the sum stays below the best cost found. The bounds stay lower bounds: step 1 and the
//    limited cases of step 2 weigh each channel by W; the unlimited part of step 2 takes the
//    cost in the coordinates e.(1, -1, 0), e.(-5, -5, 8), e.(4, 4, 5), lets the last (the one Y
//    moves) take its best value, and keeps a diagonal below what remains, so that it is still
//    f(d) + g(w), each convex. A coloured target's M is diagonal: step 1 with W = M prices its
//    pairs exactly, as it does the squared samples.
// On the groups of photos some 10 to 20 pairs are priced on average.
#include "encode/search/sc12_best_group.h"

#include "encode/search/eye_cost.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace kavrilo {

namespace {

constexpr int CHROMA_VALUES = YJK_CHROMA_HIGH - YJK_CHROMA_LOW + 1;
constexpr double LEVEL_STEP = 255.0 / YJK_TOP_LEVEL;
// The rounding's range along (-5, -5, 8): 5 (psi_R + psi_G) - 8 (s phi + psi_B), psi in 0..1
// (the floor of 255 v / 31), phi in 0..3/4 (the floor of the division by 4).
constexpr double BLUE_ROUNDING_LOW = -10;
constexpr double BLUE_ROUNDING_HIGH = 6 * LEVEL_STEP + 8 + 1e-9;

constexpr int floorDivide(int numerator, int denominator)
{
    const int quotient = numerator / denominator;
    return quotient * denominator > numerator ? quotient - 1 : quotient;
}

constexpr int ceilDivide(int numerator, int denominator)
{
    return -floorDivide(-numerator, denominator);
}

// Of a level 0..31 and a step of 1 or 2 (a power of two: no division in the search's inner loop).
constexpr int multipleAtOrBelow(int level, int step)
{
    return level & ~(step - 1);
}

constexpr int multipleAtOrAbove(int level, int step)
{
    return multipleAtOrBelow(level + step - 1, step);
}

// The blue numerator of a pixel is 5Y plus this part, which the chroma sets.
int blueNumeratorOffset(int j, int k)
{
    return yjkBlueNumerator(0, j, k);
}

// From .. to, both included.
struct IndexRange {
    int from = 0;
    int to = 0;
};

// A channel's squared error for every 8-bit target, by the unlimited level (red and green) or
// by the blue numerator, the limit and the division already done, as the machine shows them.
struct ErrorTables {
    static constexpr int LEVEL_OFFSET = YJK_CHROMA_HIGH + 1;  // Y + J, Y + K: -32 .. 62
    static constexpr int LEVELS = YJK_TOP_LEVEL + YJK_CHROMA_HIGH + LEVEL_OFFSET + 1;
    static constexpr int NUMERATOR_OFFSET = 96;  // 5Y + 2 - 2J - K: -91 .. 253
    static constexpr int NUMERATORS = NUMERATOR_OFFSET + 256;

    std::array<std::uint8_t, LEVELS> shownByLevel{};
    std::array<std::uint8_t, NUMERATORS> shownByBlueNumerator{};
    std::array<std::array<std::uint16_t, LEVELS>, 256> byLevel{};
    std::array<std::array<std::uint16_t, NUMERATORS>, 256> byBlueNumerator{};
    // Where each table is least, by unlimited level or numerator.
    std::array<IndexRange, 256> leastLevels{};
    std::array<IndexRange, 256> leastNumerators{};

    ErrorTables()
    {
        for (int u = 0; u < LEVELS; ++u) {
            shownByLevel[u] = showYjkLevel(u - LEVEL_OFFSET);
        }
        for (int n = 0; n < NUMERATORS; ++n) {
            shownByBlueNumerator[n] = showYjkBlue(n - NUMERATOR_OFFSET);
        }
        for (int target = 0; target < 256; ++target) {
            const auto squared = [target](std::uint8_t shown) {
                const int difference = shown - target;
                return static_cast<std::uint16_t>(difference * difference);
            };
            for (int u = 0; u < LEVELS; ++u) {
                byLevel[target][u] = squared(showYjkLevel(u - LEVEL_OFFSET));
            }
            for (int n = 0; n < NUMERATORS; ++n) {
                byBlueNumerator[target][n] = squared(showYjkBlue(n - NUMERATOR_OFFSET));
            }
            leastLevels[target] = leastRange(byLevel[target], LEVEL_OFFSET);
            leastNumerators[target] = leastRange(byBlueNumerator[target], NUMERATOR_OFFSET);
        }
    }

    template <std::size_t N>
    static IndexRange leastRange(const std::array<std::uint16_t, N>& table, int offset)
    {
        const std::uint16_t least = *std::min_element(table.begin(), table.end());
        const auto first = std::find(table.begin(), table.end(), least);
        const auto last = std::find(table.rbegin(), table.rend(), least);
        return {static_cast<int>(first - table.begin()) - offset, static_cast<int>(table.rend() - last) - 1 - offset};
    }
};

const ErrorTables& errorTables()
{
    static const ErrorTables tables;
    return tables;
}

struct ChromaBlock {
    int j0, j1, k0, k1;
};

// The cases of PixelCosts::limitedError: red, green, blue, each at level 0 and at 31.
constexpr int LIMITED_CASES = 6;

// The weights of the bounds under EyeCost's M (the search's step 5): W, a diagonal below M (M - W
// positive semi-definite), so that e^T M e >= sum of W_c e_c^2; and the weights of the two parts
// of step 2, which hold for every Y.
struct BoundWeights {
    std::array<double, 3> channel{1, 1, 1};
    double redGreen = 1.0 / 2;
    double blue = 1.0 / 114;
};

// The squared samples' own: every channel weighs 1.
constexpr BoundWeights SAMPLES_WEIGHTS{};

// The least eigenvalue of a symmetric 3 x 3 matrix (the trigonometric form).
double leastEigenvalue(const std::array<std::array<double, 3>, 3>& a)
{
    const double offDiagonal = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    const double mean = (a[0][0] + a[1][1] + a[2][2]) / 3;
    const double spread = std::sqrt(((a[0][0] - mean) * (a[0][0] - mean) + (a[1][1] - mean) * (a[1][1] - mean) +
                                     (a[2][2] - mean) * (a[2][2] - mean) + 2 * offDiagonal) / 6);
    if (spread == 0) {
        return mean;
    }
    std::array<std::array<double, 3>, 3> b{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            b[r][c] = (a[r][c] - (r == c ? mean : 0)) / spread;
        }
    }
    const double determinant = b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) -
                               b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
                               b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]);
    const double angle = std::acos(std::clamp(determinant / 2, -1.0, 1.0)) / 3;
    return mean + 2 * spread * std::cos(angle + 2 * 3.14159265358979323846 / 3);
}

BoundWeights eyeBoundWeights(const EyeCost& eye)
{
    // A little below, so that rounding never lifts a bound above the truth.
    constexpr double SAFETY = 1 - 1e-9;
    BoundWeights weights;
    std::array<std::array<double, 3>, 3> normalised{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            normalised[r][c] = eye.weight(r, c) / std::sqrt(eye.weight(r, r) * eye.weight(c, c));
        }
    }
    // Two diagonals below M: the least eigenvalue of M scaled to a unit diagonal, times that
    // diagonal, or M's own least eigenvalue on every channel; the one of the larger trace.
    const double share = std::max(0.0, leastEigenvalue(normalised) * SAFETY);
    std::array<std::array<double, 3>, 3> m{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m[r][c] = eye.weight(r, c);
        }
    }
    const double least = std::max(0.0, leastEigenvalue(m) * SAFETY);
    const bool scaledDiagonal = share * (m[0][0] + m[1][1] + m[2][2]) >= 3 * least;
    for (int c = 0; c < 3; ++c) {
        weights.channel[c] = scaledDiagonal ? share * m[c][c] : least;
    }
    // e = p1 u1 / 2 + p2 u2 / 114 + p3 u3 / 57 with u1 = (1, -1, 0), u2 = (-5, -5, 8), u3 = (4, 4, 5),
    // p_i = e.u_i; N the cost in the p_i. The least over p3 (over Y) leaves the Schur complement
    // S, and S >= diag(s11 (1 - r), s22 (1 - r)) with r = |s12| / sqrt(s11 s22).
    constexpr double U[3][3] = {{1.0 / 2, -1.0 / 2, 0}, {-5.0 / 114, -5.0 / 114, 8.0 / 114}, {4.0 / 57, 4.0 / 57, 5.0 / 57}};
    double n[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            n[i][j] = 0;
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    n[i][j] += U[i][r] * eye.weight(r, c) * U[j][c];
                }
            }
        }
    }
    const double s11 = n[0][0] - n[0][2] * n[2][0] / n[2][2];
    const double s22 = n[1][1] - n[1][2] * n[2][1] / n[2][2];
    const double s12 = n[0][1] - n[0][2] * n[2][1] / n[2][2];
    const double r = std::fabs(s12) / std::sqrt(s11 * s22);
    weights.redGreen = std::max(0.0, s11 * (1 - r) * SAFETY);
    weights.blue = std::max(0.0, s22 * (1 - r) * SAFETY);
    return weights;
}

// A diagonal M, every coloured target's, weighs each channel alone: step 1 prices a pair exactly
// with W = M.
const BoundWeights& diagonalEyeWeights()
{
    static const BoundWeights weights = [] {
        const EyeCost coloured(Colour{255, 0, 0});
        BoundWeights diagonal = eyeBoundWeights(coloured);
        for (int c = 0; c < 3; ++c) {
            diagonal.channel[c] = coloured.weight(c, c);
        }
        return diagonal;
    }();
    return weights;
}

// One target pixel's view of the tables, under one cost. The squared samples are summed in whole
// numbers, with no weights and no eye's state to carry: /Q8 and the diffused SCREEN 10 and 11
// search only under them, and most of their time is these sums.
template <GroupCost COST>
class PixelCosts {
    static constexpr bool BY_EYE = COST == GroupCost::Eye;

public:
    using Error = std::conditional_t<BY_EYE, double, int>;

    PixelCosts() = default;

    explicit PixelCosts(Colour target)
    {
        if constexpr (BY_EYE) {
            eye_.cost = EyeCost(target);
            eye_.nearGrey = !eye_.cost.isDiagonal();
            eye_.weights = eye_.nearGrey ? eyeBoundWeights(eye_.cost) : diagonalEyeWeights();
        }
        const ErrorTables& tables = errorTables();
        red_ = tables.byLevel[target.red].data() + ErrorTables::LEVEL_OFFSET;
        green_ = tables.byLevel[target.green].data() + ErrorTables::LEVEL_OFFSET;
        blue_ = tables.byBlueNumerator[target.blue].data() + ErrorTables::NUMERATOR_OFFSET;
        redLeast_ = tables.leastLevels[target.red];
        greenLeast_ = tables.leastLevels[target.green];
        blueLeast_ = tables.leastNumerators[target.blue];
        // Blue's level 31 is the numerator 4 x 31.
        limitedError_ = {weighed(0, red_[0]),   weighed(0, red_[YJK_TOP_LEVEL]), weighed(1, green_[0]),
                         weighed(1, green_[YJK_TOP_LEVEL]), weighed(2, blue_[0]),  weighed(2, blue_[4 * YJK_TOP_LEVEL])};
        leastLimitedError_ = *std::min_element(limitedError_.begin(), limitedError_.end());
        redMinusGreen_ = target.red - target.green;
        blueAgainstRest_ = 8.0 * target.blue - 5.0 * target.red - 5.0 * target.green;
    }

    Error leastLimitedError() const { return leastLimitedError_; }
    double redMinusGreen() const { return redMinusGreen_; }
    double blueAgainstRest() const { return blueAgainstRest_; }

    // The error of one pair with the best Y of the multiples of yStep, and that Y (the first found
    // of equal error). Under EyeCost, step 5: every Y of the window of step 1, then outwards while
    // the weighted squared samples, which only grow that way, stay below the best.
    std::int64_t pairError(int j, int k, int yStep, int& bestY) const
    {
        const ChromaBlock pair{j, j, k, k};
        if constexpr (BY_EYE) {
            if (eye_.nearGrey) {
                return nearGreyPairError(pair, yStep, bestY);
            }
        }
        // A pair's window of levels is one level: no clamping, which most of a noisy picture's
        // prices save.
        const int t = blueNumeratorOffset(j, k);
        const auto errorOfPair = [&](int y) {
            return weighed(0, red_[y + j]) + weighed(1, green_[y + k]) + weighed(2, blue_[5 * y + t]);
        };
        return static_cast<std::int64_t>(leastOver(yWindow(pair, yStep), yStep, bestY, errorOfPair));  // a whole number
    }

    std::int64_t nearGreyPairError(const ChromaBlock& pair, int yStep, int& bestY) const
    {
        const int j = pair.j0;
        const int k = pair.k0;
        const YWindow window = yWindow(pair, yStep);
        std::int64_t best = std::numeric_limits<std::int64_t>::max();
        const ErrorTables& tables = errorTables();
        const std::uint8_t* red = tables.shownByLevel.data() + ErrorTables::LEVEL_OFFSET + j;
        const std::uint8_t* green = tables.shownByLevel.data() + ErrorTables::LEVEL_OFFSET + k;
        const std::uint8_t* blue = tables.shownByBlueNumerator.data() + ErrorTables::NUMERATOR_OFFSET + blueNumeratorOffset(j, k);
        const auto tryY = [&](int y) {
            const std::int64_t error = eye_.cost(Colour{red[y], green[y], blue[5 * y]});
            if (error < best) {
                best = error;
                bestY = y;
            }
        };
        for (int y = window.low; y <= window.high; y += yStep) {
            tryY(y);
        }
        const auto below = [&](int y) { return errorAt(pair, y) < static_cast<double>(best); };
        for (int y = window.low - yStep; y >= 0 && below(y); y -= yStep) {
            tryY(y);
        }
        for (int y = window.high + yStep; y <= YJK_TOP_LEVEL && below(y); y += yStep) {
            tryY(y);
        }
        return best;
    }

    // The weighted sum of the channels' least errors over a block at one Y.
    Error errorAt(const ChromaBlock& block, int y) const
    {
        const int t0 = blueNumeratorOffset(block.j1, block.k1);
        const int t1 = blueNumeratorOffset(block.j0, block.k0);
        return weighed(0, red_[std::clamp(redLeast_.from, y + block.j0, y + block.j1)]) +
               weighed(1, green_[std::clamp(greenLeast_.from, y + block.k0, y + block.k1)]) +
               weighed(2, blue_[std::clamp(blueLeast_.from, 5 * y + t0, 5 * y + t1)]);
    }

    // Step 1's Ys for a block: the multiples of yStep from low to high, outside which errorAt only
    // grows; with flatAtLeast, every channel is at its least at low.
    struct YWindow {
        int low;
        int high;
        bool flatAtLeast;
    };

    YWindow yWindow(const ChromaBlock& block, int yStep) const
    {
        const int t0 = blueNumeratorOffset(block.j1, block.k1);
        const int t1 = blueNumeratorOffset(block.j0, block.k0);
        // Each channel's Ys where its window reaches its table's least, limited to 0..31 (the
        // near end when no Y reaches it).
        const auto limitedToY = [](int low, int high) {
            if (high < 0) {
                return IndexRange{0, 0};
            }
            if (low > YJK_TOP_LEVEL) {
                return IndexRange{YJK_TOP_LEVEL, YJK_TOP_LEVEL};
            }
            return IndexRange{std::max(low, 0), std::min(high, YJK_TOP_LEVEL)};
        };
        const IndexRange redYs = limitedToY(redLeast_.from - block.j1, redLeast_.to - block.j0);
        const IndexRange greenYs = limitedToY(greenLeast_.from - block.k1, greenLeast_.to - block.k0);
        const int blueLow = ceilDivide(blueLeast_.from - t1, 5);
        const int blueHigh = floorDivide(blueLeast_.to - t0, 5);
        IndexRange blueYs;
        if (blueLow > blueHigh && blueHigh >= 0 && blueLow <= YJK_TOP_LEVEL) {
            // The window steps over the least numerators: the best Y is one of the two beside.
            const auto blueAt = [&](int y) { return blue_[std::clamp(blueLeast_.from, 5 * y + t0, 5 * y + t1)]; };
            const int y = blueAt(blueHigh) <= blueAt(blueLow) ? blueHigh : blueLow;
            blueYs = {y, y};
        } else {
            blueYs = limitedToY(blueLow, blueHigh);
        }
        const int rising = std::max({redYs.from, greenYs.from, blueYs.from});  // all rise from here
        const int falling = std::min({redYs.to, greenYs.to, blueYs.to});      // all fall until here
        if (rising <= falling) {
            const int inside = multipleAtOrAbove(rising, yStep);
            if (inside <= falling) {
                return {inside, multipleAtOrBelow(falling, yStep), true};
            }
        }
        // Otherwise the best multiple lies from the one at or below the lower end to the one at or
        // above the higher end, that one at most the highest multiple of the 32 levels.
        return {multipleAtOrBelow(std::min(rising, falling), yStep),
                std::min(YJK_TOP_LEVEL + 1 - yStep, multipleAtOrAbove(std::max(rising, falling), yStep)), false};
    }

    // Step 1 (weighted by W, step 5): the least error over the block and every Y that is a
    // multiple of yStep, and that Y.
    Error leastError(const ChromaBlock& block, int yStep, int& bestY) const
    {
        return leastOver(yWindow(block, yStep), yStep, bestY, [&](int y) { return errorAt(block, y); });
    }

    // The least of errorOf over a window, and its first Y.
    template <typename ErrorOf>
    static Error leastOver(const YWindow& window, int yStep, int& bestY, const ErrorOf& errorOf)
    {
        bestY = window.low;
        Error best = errorOf(window.low);
        if (window.flatAtLeast) {
            return best;
        }
        for (int y = window.low + yStep; y <= window.high; y += yStep) {
            const Error error = errorOf(y);
            if (error < best) {
                best = error;
                bestY = y;
            }
        }
        return best;
    }

    // Step 2 while no level is limited, in its two parts.
    double boundAlongRedGreen(int d) const
    {
        const double outside = std::max(0.0, std::fabs(LEVEL_STEP * d - redMinusGreen_) - 1);
        return outside * outside * weights().redGreen;
    }

    double boundAlongBlue(int w) const
    {
        const double x = LEVEL_STEP * (4 - w) - blueAgainstRest_;
        const double outside = x < BLUE_ROUNDING_LOW ? BLUE_ROUNDING_LOW - x : x > BLUE_ROUNDING_HIGH ? x - BLUE_ROUNDING_HIGH : 0;
        return outside * outside * weights().blue;
    }

    // Step 2 in full.
    double bound(int j, int k) const
    {
        double limited = std::numeric_limits<double>::infinity();  // whole numbers stay exact
        const bool possible[LIMITED_CASES] = {j < 0, j > 0, k < 0, k > 0, 2 * j + k > 2, 2 * j + k <= 29};
        for (int c = 0; c < LIMITED_CASES; ++c) {
            if (possible[c]) {
                limited = std::min(limited, static_cast<double>(limitedError_[c]));
            }
        }
        return std::min(boundAlongRedGreen(j - k) + boundAlongBlue(9 * j + 7 * k), limited);
    }

private:
    struct EyeState {
        EyeCost cost{Colour{}};
        bool nearGrey = false;  // M not diagonal: its pairs priced Y by Y
        BoundWeights weights;
    };
    struct NoState {};

    const BoundWeights& weights() const
    {
        if constexpr (BY_EYE) {
            return eye_.weights;
        } else {
            return SAMPLES_WEIGHTS;
        }
    }

    Error weighed(std::size_t channel, std::uint16_t error) const
    {
        if constexpr (BY_EYE) {
            return eye_.weights.channel[channel] * error;
        } else {
            return error;
        }
    }

    const std::uint16_t* red_ = nullptr;    // by level
    const std::uint16_t* green_ = nullptr;  // by level
    const std::uint16_t* blue_ = nullptr;   // by numerator
    IndexRange redLeast_, greenLeast_, blueLeast_;
    [[no_unique_address]] std::conditional_t<BY_EYE, EyeState, NoState> eye_;
    std::array<Error, LIMITED_CASES> limitedError_{};
    Error leastLimitedError_ = 0;
    double redMinusGreen_ = 0;    // r - g
    double blueAgainstRest_ = 0;  // 8b - 5r - 5g
};

template <GroupCost COST>
class GroupSearch {
    using PixelCosts = kavrilo::PixelCosts<COST>;

public:
    GroupSearch(std::span<const Colour> targets, int yStep, std::int64_t bound)
        : pixels_(targets.size()), yStep_(yStep), best_(bound)
    {
        for (std::size_t i = 0; i < pixels_.size(); ++i) {
            pixels_[i] = PixelCosts(targets[i]);
        }
        descendFrom(centreChroma());
    }

    // Step 3 after the descent.
    void searchTheRest()
    {
        if (best_ == 0) {
            return;
        }
        for (const PixelCosts& pixel : pixels_) {
            if (pixel.leastLimitedError() < best_) {
                searchByBlocks(YJK_CHROMA_LOW, YJK_CHROMA_LOW, CHROMA_VALUES, PixelBounds{});
                return;
            }
        }
        searchByBound();
    }

    std::optional<FoundGroup> found() const
    {
        if (!found_) {
            return std::nullopt;
        }
        return FoundGroup{bestGroup_, best_};
    }

private:
    // The pixels searched for: at most a group's.
    class Pixels {
    public:
        explicit Pixels(std::size_t count) : count_(count) {}
        PixelCosts& operator[](std::size_t i) { return costs_[i]; }
        const PixelCosts& operator[](std::size_t i) const { return costs_[i]; }
        std::size_t size() const { return count_; }
        const PixelCosts* begin() const { return costs_.data(); }
        const PixelCosts* end() const { return costs_.data() + count_; }

    private:
        std::array<PixelCosts, YJK_GROUP_PIXELS> costs_;
        std::size_t count_;
    };

    static std::size_t index(int j, int k)
    {
        return static_cast<std::size_t>((j - YJK_CHROMA_LOW) * CHROMA_VALUES + (k - YJK_CHROMA_LOW));
    }

    // A computed bound may exceed the true one by rounding; only a clear excess rules out.
    bool ruledOut(double bound) const { return bound - 1e-7 * (1 + bound) >= static_cast<double>(best_); }

    // Lower bounds of each pixel's error: over a block, each pixel's least error there (step 1).
    using PixelBounds = std::array<double, YJK_GROUP_PIXELS>;

    // After[i]: the sum of the bounds of the pixels after pixel i.
    static std::array<double, YJK_GROUP_PIXELS + 1> boundsAfter(const PixelBounds& bounds)
    {
        std::array<double, YJK_GROUP_PIXELS + 1> after{};
        for (std::size_t i = YJK_GROUP_PIXELS; i-- > 1;) {
            after[i - 1] = after[i] + bounds[i];
        }
        return after;
    }

    // The error of (J, K), stopping once it reaches the best so far, or once it would with the
    // pixels still to price at their bounds (lower, those of a block holding the pair); kept if
    // better.
    void price(int j, int k, const PixelBounds* lower = nullptr)
    {
        tried_.set(index(j, k));
        Sc12Group group;
        group.j = j;
        group.k = k;
        std::array<double, YJK_GROUP_PIXELS + 1> after{};
        if (lower != nullptr) {
            after = boundsAfter(*lower);
        }
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < pixels_.size(); ++i) {
            int y = 0;
            sum += pixels_[i].pairError(j, k, yStep_, y);
            if (sum >= best_ || (lower != nullptr && ruledOut(static_cast<double>(sum) + after[i]))) {
                return;
            }
            group.y[i] = static_cast<std::uint8_t>(y);
        }
        best_ = sum;
        bestGroup_ = group;
        found_ = true;
    }

    void priceIfPossible(int j, int k)
    {
        if (tried_.test(index(j, k))) {
            return;
        }
        double bound = 0;
        for (const PixelCosts& pixel : pixels_) {
            bound += pixel.bound(j, k);
        }
        if (!ruledOut(bound)) {
            price(j, k);
        }
    }

    // J - K and 9J + 7K at the middle of their rounding ranges for the mean target.
    std::pair<int, int> centreChroma()
    {
        double redMinusGreen = 0;
        double blueAgainstRest = 0;
        const auto count = static_cast<double>(pixels_.size());
        for (const PixelCosts& pixel : pixels_) {
            redMinusGreen += pixel.redMinusGreen() / count;
            blueAgainstRest += pixel.blueAgainstRest() / count;
        }
        const double d = redMinusGreen / LEVEL_STEP;
        const double w = 4 - (blueAgainstRest + (BLUE_ROUNDING_LOW + BLUE_ROUNDING_HIGH) / 2) / LEVEL_STEP;
        const double j = (w + 7 * d) / 16;
        centreD_ = static_cast<int>(std::lround(d));
        centreW_ = static_cast<int>(std::lround(w));
        return {std::clamp(static_cast<int>(std::lround(j)), YJK_CHROMA_LOW, YJK_CHROMA_HIGH),
                std::clamp(static_cast<int>(std::lround(j - d)), YJK_CHROMA_LOW, YJK_CHROMA_HIGH)};
    }

    void descendFrom(std::pair<int, int> start)
    {
        auto [j, k] = start;
        price(j, k);
        for (bool moved = true; moved && best_ > 0;) {
            moved = false;
            const int centreJ = j;
            const int centreK = k;
            for (int nj = centreJ - 1; nj <= centreJ + 1; ++nj) {
                for (int nk = centreK - 1; nk <= centreK + 1; ++nk) {
                    if (nj < YJK_CHROMA_LOW || nj > YJK_CHROMA_HIGH || nk < YJK_CHROMA_LOW || nk > YJK_CHROMA_HIGH ||
                        tried_.test(index(nj, nk))) {
                        continue;
                    }
                    const std::int64_t before = best_;
                    price(nj, nk);
                    if (best_ < before) {
                        j = nj;
                        k = nk;
                        moved = true;
                    }
                }
            }
        }
    }

    // The least point of a convex function on the integers low..high, walking downhill from a
    // point near it (a convex function has no other hollow).
    template <typename Function>
    static int leastOfConvexFrom(int start, int low, int high, const Function& f)
    {
        int x = std::clamp(start, low, high);
        double here = f(x);
        for (double left = 0; x > low && (left = f(x - 1)) < here; --x) {
            here = left;
        }
        for (double right = 0; x < high && (right = f(x + 1)) < here; ++x) {
            here = right;
        }
        return x;
    }

    // The first way of step 3: every pair where the bound of step 2 without limited levels stays
    // below the best error, f(d) + g(w) with f and g convex; on the line of one d,
    // J = (w + 7d) / 16.
    void searchByBound()
    {
        const auto alongRedGreen = [&](int d) {
            double sum = 0;
            for (const PixelCosts& pixel : pixels_) {
                sum += pixel.boundAlongRedGreen(d);
            }
            return sum;
        };
        const auto alongBlue = [&](int w) {
            double sum = 0;
            for (const PixelCosts& pixel : pixels_) {
                sum += pixel.boundAlongBlue(w);
            }
            return sum;
        };
        constexpr int D_LOW = YJK_CHROMA_LOW - YJK_CHROMA_HIGH;
        constexpr int D_HIGH = YJK_CHROMA_HIGH - YJK_CHROMA_LOW;
        const int leastD = leastOfConvexFrom(centreD_, D_LOW, D_HIGH, alongRedGreen);
        const int leastW = leastOfConvexFrom(centreW_, 16 * YJK_CHROMA_LOW, 16 * YJK_CHROMA_HIGH, alongBlue);
        const auto searchLine = [&](int d) {
            const double boundOfD = alongRedGreen(d);
            if (ruledOut(boundOfD)) {
                return false;
            }
            const int lowJ = std::max(YJK_CHROMA_LOW, d + YJK_CHROMA_LOW);
            const int highJ = std::min(YJK_CHROMA_HIGH, d + YJK_CHROMA_HIGH);
            const auto admissible = [&](int j) { return !ruledOut(boundOfD + alongBlue(16 * j - 7 * d)); };
            // The least point in J is centre or centre + 1; from there both ways while admissible.
            const int centre = std::clamp(floorDivide(leastW + 7 * d, 16), lowJ, highJ);
            for (int j = centre; j >= lowJ && admissible(j); --j) {
                priceIfPossible(j, j - d);
            }
            for (int j = centre + 1; j <= highJ && admissible(j); ++j) {
                priceIfPossible(j, j - d);
            }
            return true;
        };
        for (int d = leastD; d >= D_LOW && searchLine(d); --d) {
        }
        for (int d = leastD + 1; d <= D_HIGH && searchLine(d); ++d) {
        }
    }

    // The second way of step 3: branch and bound over the quarters of the chroma square, down to
    // single pairs, the quarter of least bound first; a block is left out once its bound
    // reaches the best error. A pixel's least error in a quarter is at least its least in the
    // block (lower), so a quarter is also left out once the pixels summed so far and the others
    // at their bounds in the block reach it: on noise most quarters go after one or two pixels.
    void searchByBlocks(int j0, int k0, int size, const PixelBounds& lower)
    {
        const int half = size / 2;
        struct Quarter {
            double bound;
            int j0;
            int k0;
            PixelBounds pixels;
        };
        std::array<Quarter, 4> quarters{};
        int count = 0;
        const std::array<double, YJK_GROUP_PIXELS + 1> after = boundsAfter(lower);
        for (const int j : {j0, j0 + half}) {
            for (const int k : {k0, k0 + half}) {
                if (half == 1) {
                    if (!tried_.test(index(j, k))) {
                        price(j, k, &lower);
                    }
                    continue;
                }
                const ChromaBlock block{j, j + half - 1, k, k + half - 1};
                Quarter quarter{0, j, k, {}};
                bool possible = true;
                for (std::size_t i = 0; i < pixels_.size() && possible; ++i) {
                    int y = 0;
                    quarter.pixels[i] = pixels_[i].leastError(block, yStep_, y);
                    quarter.bound += quarter.pixels[i];
                    possible = !ruledOut(quarter.bound + after[i]);
                }
                if (possible) {
                    quarters[count++] = quarter;
                }
            }
        }
        // Least bound first: an insertion sort of at most four.
        for (int q = 1; q < count; ++q) {
            for (int p = q; p > 0 && quarters[p].bound < quarters[p - 1].bound; --p) {
                std::swap(quarters[p], quarters[p - 1]);
            }
        }
        for (int q = 0; q < count; ++q) {
            if (!ruledOut(quarters[q].bound)) {
                searchByBlocks(quarters[q].j0, quarters[q].k0, half, quarters[q].pixels);
            }
        }
    }

    Pixels pixels_;
    int yStep_;
    std::bitset<CHROMA_VALUES * CHROMA_VALUES> tried_;
    std::int64_t best_;  // the error of bestGroup_, or the bound until a group is found below it
    bool found_ = false;
    Sc12Group bestGroup_;
    int centreD_ = 0;  // where the unlimited bound of the mean target is least
    int centreW_ = 0;
};

template <GroupCost COST>
std::optional<FoundGroup> searchUnder(std::span<const Colour> targets, int yStep, std::int64_t bound, SearchReach reach)
{
    GroupSearch<COST> search(targets, yStep, bound);
    if (reach == SearchReach::Exact) {
        search.searchTheRest();
    }
    return search.found();
}

}  // namespace

std::optional<FoundGroup> searchGroup(std::span<const Colour> targets, int yStep, std::int64_t bound, SearchReach reach,
                                      GroupCost cost)
{
    return cost == GroupCost::Eye ? searchUnder<GroupCost::Eye>(targets, yStep, bound, reach)
                                  : searchUnder<GroupCost::Samples>(targets, yStep, bound, reach);
}

Sc12Group bestGroup(const GroupColours& targets, GroupCost cost)
{
    return searchGroup(targets, 1, std::numeric_limits<std::int64_t>::max(), SearchReach::Exact, cost)->group;
}

Sc12Group locallyBestGroup(const GroupColours& targets, GroupCost cost)
{
    return searchGroup(targets, 1, std::numeric_limits<std::int64_t>::max(), SearchReach::Local, cost)->group;
}

}  // namespace kavrilo
