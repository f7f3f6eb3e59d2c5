/*
 * Chooses 15 of the MSX2's 512 colours for a picture and encodes it with them, two pixels to a
 * byte. A k-means gives a starting palette, which searchedPalette then improves one level at a
 * time. Each trial is judged by an Objective, which dithers part of the picture (a Region) through
 * a PaletteLookup, blurs the outcome with SampledBlur and compares it with the picture blurred the
 * same way. The winning palette then goes through the same Region::diffuse, this time over every
 * line. Inside this code a palette is a set of colour codes at positions 0 to 14; only the end of
 * encodeSc5Screen moves them to colours 1 to 15.
 */
#include "encode/screen/sc5_palette_diffusion.h"

#include "core/palette_table.h"
#include "core/sc5_byte.h"
#include "perception/colour_space.h"
#include "encode/palette/k_means.h"
#include "encode/diffusion/light_diffusion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace kavrilo {

namespace {

// 8 levels for each of three channels: 8 x 8 x 8.
constexpr int MSX2_COLOURS = 512;
constexpr float DIFFUSED_PART = 0.9f;
constexpr double NOISE_WEIGHT = 0.2;
// The Gaussian has a deviation of one pixel, so at distance 4 its weight is down to exp(-8), about
// 0.0003 of the centre's, and a wider window would change next to nothing.
constexpr int BLUR_RADIUS = 4;
constexpr int SAMPLE_STEP = 2;  // of the objective, and of the k-means, in both directions
constexpr int KMEANS_ROUNDS = 10;
// The search looks at the first 8 lines of every 32, a quarter of the picture: 0 to 7, 32 to 39
// and so on.
constexpr std::uint16_t BAND_LINES = 8;
constexpr std::uint16_t BAND_STEP = 4;
constexpr int SWEEPS = 2;

const TabledLab& tabledLab()
{
    // Built on the first call and shared from then on; C++ lets one thread build a local static
    // while others wait, so threads may call this freely.
    static const TabledLab lab;
    return lab;
}

// A colour of the 512 by its code r << 6 | g << 3 | b.
PaletteLevels levelsOfCode(int code)
{
    return {static_cast<std::uint8_t>(code >> 6), static_cast<std::uint8_t>(code >> 3 & 7),
            static_cast<std::uint8_t>(code & 7)};
}

int codeOf(int red, int green, int blue)
{
    // The inverse of levelsOfCode: levels 5, 1, 2 give 320 + 8 + 2 = 330. Each level must be 0 to
    // 7, or it spills into its neighbour's bits.
    return red << 6 | green << 3 | blue;
}

// One colour in the three forms the search needs: 8-bit samples for the squared error, light for
// the diffusion and the blur, Lab for finding the nearest colour.
struct ShownColour {
    Colour shown;
    FloatColour light;
    FloatLab lab;
};

const std::array<ShownColour, MSX2_COLOURS>& msx2Colours()
{
    static const std::array<ShownColour, MSX2_COLOURS> colours = [] {
        std::array<ShownColour, MSX2_COLOURS> all{};
        for (int code = 0; code < MSX2_COLOURS; ++code) {
            const Colour shown = paletteColour(levelsOfCode(code), Machine::Msx2);
            const FloatColour light = lightOf(shown);
            all[static_cast<std::size_t>(code)] = {shown, light, tabledLab()(light.red, light.green, light.blue)};
        }
        return all;
    }();
    return colours;
}

using Codes = std::array<int, PICTURE_COLOURS>;

// The palette as the diffusion looks it up (encode/diffusion/light_diffusion.h). The nearest colour is
// found for 16 lanes at once, the 16th out of reach, and the least taken without a branch, which
// would mispredict on every other pixel of a dither.
class PaletteLookup {
public:
    explicit PaletteLookup(const Codes& codes)
    {
        // Each Lab channel gets an array of its own, so that nearest can work on all lanes with
        // the same arithmetic. Position c stays the same as in codes, which lets a chosen index
        // lead back to its code.
        for (std::size_t c = 0; c < PICTURE_COLOURS; ++c) {
            const ShownColour& colour = msx2Colours()[static_cast<std::size_t>(codes[c])];
            lightness_[c] = colour.lab.lightness;
            a_[c] = colour.lab.a;
            b_[c] = colour.lab.b;
            light_[c] = colour.light;
            shown_[c] = colour.shown;
        }
        lightness_[PICTURE_COLOURS] = a_[PICTURE_COLOURS] = b_[PICTURE_COLOURS] = 1e6f;
    }

    std::uint8_t nearest(const FloatColour& light) const
    {
        const FloatLab want = tabledLab()(light.red, light.green, light.blue);
        alignas(32) std::array<float, LANES> distance;
        // All 16 lanes are computed, the unused one included, to keep the loop a round number of
        // vectors.
        for (std::size_t c = 0; c < LANES; ++c) {
            distance[c] = (lightness_[c] - want.lightness) * (lightness_[c] - want.lightness) +
                          (a_[c] - want.a) * (a_[c] - want.a) + (b_[c] - want.b) * (b_[c] - want.b);
        }
        float least = distance[0];
        std::uint8_t best = 0;
        // The choice stops before the spare lane, so the result is 0 to 14 and can index light_
        // and shown_. Of equally near colours the first wins.
        for (std::size_t c = 1; c < PICTURE_COLOURS; ++c) {
            const bool nearer = distance[c] < least;
            least = nearer ? distance[c] : least;
            best = nearer ? static_cast<std::uint8_t>(c) : best;
        }
        return best;
    }

    const FloatColour& light(std::uint8_t colour) const { return light_[colour]; }
    Colour shown(std::uint8_t colour) const { return shown_[colour]; }

private:
    static constexpr std::size_t LANES = 16;

    alignas(32) std::array<float, LANES> lightness_{};
    alignas(32) std::array<float, LANES> a_{};
    alignas(32) std::array<float, LANES> b_{};
    std::array<FloatColour, PICTURE_COLOURS> light_{};
    std::array<Colour, PICTURE_COLOURS> shown_{};
};

// Each point at i - RADIUS .. i + RADIUS of a line of `size` points, mirrored at its ends (the
// end point repeated, as scipy's "reflect"), however short the line.
int mirrored(int i, int size)
{
    const int period = 2 * size;
    // The remainder of a negative number is negative in C++, hence the second one. With size 5, i
    // = -1 becomes 9 and then 10 - 1 - 9 = 0, while i = 5 becomes 4. The size must be at least 1.
    const int at = ((i % period) + period) % period;
    return at < size ? at : period - 1 - at;
}

// The Gaussian of the objective over a picture of one channel, kept at the samples only.
class SampledBlur {
public:
    SampledBlur(int width, int height) : width_(width), height_(height)
    {
        double sum = 0;
        for (int d = -BLUR_RADIUS; d <= BLUR_RADIUS; ++d) {
            sum += std::exp(-0.5 * d * d);
        }
        for (int d = -BLUR_RADIUS; d <= BLUR_RADIUS; ++d) {
            // Dividing by the sum makes the weights add up to 1, so an even area keeps its value
            // through the blur.
            weights_[static_cast<std::size_t>(d + BLUR_RADIUS)] = static_cast<float>(std::exp(-0.5 * d * d) / sum);
        }
        padded_.resize(static_cast<std::size_t>(width + 2 * BLUR_RADIUS));
        across_.resize(static_cast<std::size_t>(height) * samplesAcross());
    }

    // Rounds up: sample s lies at pixel 2s, so a width of 255 gives 128 samples, the last at pixel
    // 254.
    std::size_t samplesAcross() const { return static_cast<std::size_t>((width_ + SAMPLE_STEP - 1) / SAMPLE_STEP); }
    std::size_t samplesDown() const { return static_cast<std::size_t>((height_ + SAMPLE_STEP - 1) / SAMPLE_STEP); }
    std::size_t samples() const { return samplesAcross() * samplesDown(); }

    // Blurs across first and then down, which costs 9 + 9 products for a sample instead of 81. The
    // first pass skips the columns between samples but must do every line, since the second reads
    // up to 4 lines above and below each sampled one. It works in the object's own buffers, so two
    // threads must not share one object.
    void operator()(std::span<const float> picture, std::span<float> blurred)
    {
        const std::size_t across = samplesAcross();
        for (int y = 0; y < height_; ++y) {
            const std::span<const float> row = picture.subspan(static_cast<std::size_t>(y) * width_, width_);
            for (int i = 0; i < width_ + 2 * BLUR_RADIUS; ++i) {
                padded_[static_cast<std::size_t>(i)] = row[static_cast<std::size_t>(mirrored(i - BLUR_RADIUS, width_))];
            }
            float* to = &across_[static_cast<std::size_t>(y) * across];
            for (std::size_t s = 0; s < across; ++s) {
                float sum = 0;
                for (std::size_t d = 0; d < weights_.size(); ++d) {
                    // padded_ starts 4 pixels left of the line, so sample 3 reads entries 6 to 14,
                    // which are pixels 2 to 10, centred on pixel 6.
                    sum += weights_[d] * padded_[SAMPLE_STEP * s + d];
                }
                to[s] = sum;
            }
        }
        for (std::size_t t = 0; t < samplesDown(); ++t) {
            const std::span<float> to = blurred.subspan(t * across, across);
            // The lines below are added up in place, and the caller reuses its buffers, so the
            // last result must be cleared first.
            std::fill(to.begin(), to.end(), 0.f);
            for (int d = -BLUR_RADIUS; d <= BLUR_RADIUS; ++d) {
                const int y = mirrored(static_cast<int>(SAMPLE_STEP * t) + d, height_);
                const float* from = &across_[static_cast<std::size_t>(y) * across];
                const float weight = weights_[static_cast<std::size_t>(d + BLUR_RADIUS)];
                for (std::size_t s = 0; s < across; ++s) {
                    to[s] += weight * from[s];
                }
            }
        }
    }

private:
    int width_;
    int height_;
    std::array<float, 2 * BLUR_RADIUS + 1> weights_{};
    std::vector<float> padded_;
    std::vector<float> across_;
};

// Light split into one array for each channel, because SampledBlur takes a single channel at a
// time.
struct Planes {
    std::vector<float> red;
    std::vector<float> green;
    std::vector<float> blue;

    explicit Planes(std::size_t size) : red(size), green(size), blue(size) {}

    void set(std::size_t i, const FloatColour& colour)
    {
        red[i] = colour.red;
        green[i] = colour.green;
        blue[i] = colour.blue;
    }
};

// Lines of the picture, diffused (and blurred) together as one picture.
class Region {
public:
    // light_ gets its size from pixels(), which reads averages_ and lines_, so both must stay
    // declared before it. The light is worked out once here because a region is diffused again for
    // each trial palette.
    Region(const ScreenAverages& averages, std::vector<std::uint16_t> lines)
        : averages_(averages), lines_(std::move(lines)), light_(pixels())
    {
        for (std::size_t r = 0, i = 0; r < lines_.size(); ++r) {
            for (const Colour average : line(r)) {
                light_[i++] = lightOf(average);
            }
        }
    }

    int width() const { return averages_.width(); }
    int height() const { return static_cast<int>(lines_.size()); }
    std::size_t pixels() const { return lines_.size() * averages_.width(); }
    std::span<const Colour> line(std::size_t r) const { return averages_.line(lines_[r]); }
    std::span<const FloatColour> lightOfLine(std::size_t r) const
    {
        return std::span(light_).subspan(r * averages_.width(), averages_.width());
    }

    // Every pixel's palette colour, with the diffusion; returns the sum of the squared differences of
    // the shown 8-bit samples from the averages.
    double diffuse(const PaletteLookup& colours, const LightDiffusion& how, CarriedError& carry,
                   std::span<std::uint8_t> chosen) const
    {
        // A pixel can add 3 x 255 x 255 = 195075, so a 32-bit sum could overflow after some 11,000
        // pixels.
        std::int64_t squared = 0;
        for (std::size_t r = 0; r < lines_.size(); ++r) {
            const LinePlace place{static_cast<std::uint8_t>(r & 1), r + 1 == lines_.size()};
            const std::span<std::uint8_t> lineColours = chosen.subspan(r * averages_.width(), averages_.width());
            diffuseLineInLight(lightOfLine(r), place, carry, how, colours, lineColours);
            const std::span<const Colour> averagesOfLine = line(r);
            for (std::size_t x = 0; x < averagesOfLine.size(); ++x) {
                squared += squaredError(colours.shown(lineColours[x]), averagesOfLine[x]);
            }
        }
        return static_cast<double>(squared);
    }

private:
    // Held by reference: the averages must outlive the region.
    const ScreenAverages& averages_;
    std::vector<std::uint16_t> lines_;
    std::vector<FloatColour> light_;
};

// Step 1 for one thread, which owns its working buffers.
class Objective {
public:
    // The picture's own blur does not depend on the palette, so it is done once here and kept for
    // each later call. blurred_ takes its size from blur_, which must therefore stay declared
    // before it.
    Objective(const Region& region, const LightDiffusion& how)
        : region_(region), how_(how), blur_(region.width(), region.height()), chosen_(region.pixels()),
          shown_(region.pixels()), blurred_(blur_.samples())
    {
        Planes picture(region.pixels());
        for (std::size_t r = 0, i = 0; r < static_cast<std::size_t>(region.height()); ++r) {
            for (const FloatColour& light : region.lightOfLine(r)) {
                picture.set(i++, light);
            }
        }
        blurredPicture_ = blurredLab(picture);
    }

    // Returns how badly a palette serves the region; less is better. It dithers the region, blurs
    // the dithered light and takes the mean Lab distance to the blurred picture, so that dots
    // which average out to the right colour cost little. The noise term then adds a price for the
    // dots themselves.
    double operator()(const Codes& codes)
    {
        const PaletteLookup colours(codes);
        const double squared = region_.diffuse(colours, how_, carry_, chosen_);
        for (std::size_t i = 0; i < chosen_.size(); ++i) {
            shown_.set(i, colours.light(chosen_[i]));
        }
        const std::vector<FloatLab> blurred = blurredLab(shown_);
        double difference = 0;
        for (std::size_t s = 0; s < blurred.size(); ++s) {
            difference += std::sqrt(squaredDistance(blurred[s], blurredPicture_[s]));
        }
        // The 3 stands for the samples of a pixel, which makes this the mean for a single sample.
        const double meanSquared = squared / (3.0 * static_cast<double>(chosen_.size()));
        // A mean distance of 2 with a mean squared error of 100 gives 2 + 0.2 x 100 / 100 = 2.2.
        return difference / static_cast<double>(blurred.size()) + NOISE_WEIGHT * meanSquared / 100;
    }

private:
    // Blurs in light and converts to Lab afterwards; the other way round would average Lab values,
    // not light. It overwrites blurred_, so the result is returned in a vector of its own.
    std::vector<FloatLab> blurredLab(const Planes& light)
    {
        std::vector<FloatLab> lab(blur_.samples());
        blur_(light.red, blurred_.red);
        blur_(light.green, blurred_.green);
        blur_(light.blue, blurred_.blue);
        for (std::size_t s = 0; s < lab.size(); ++s) {
            lab[s] = tabledLab()(blurred_.red[s], blurred_.green[s], blurred_.blue[s]);
        }
        return lab;
    }

    // Copies of an objective refer to the same region, which is only read and must outlive them
    // all.
    const Region& region_;
    LightDiffusion how_;
    SampledBlur blur_;
    CarriedError carry_;
    std::vector<std::uint8_t> chosen_;
    Planes shown_;
    Planes blurred_;
    std::vector<FloatLab> blurredPicture_;
};

// Step 2.
Codes startingPalette(const ScreenAverages& averages)
{
    // The k-means runs in Lab, with equal weights, on every second pixel of every second line of
    // the whole picture, not only of the search's bands.
    std::vector<WeightedPoint> points;
    for (std::uint16_t y = 0; y < averages.lines(); y += SAMPLE_STEP) {
        for (std::uint16_t x = 0; x < averages.width(); x += SAMPLE_STEP) {
            const FloatColour light = lightOf(averages.at(x, y));
            const FloatLab lab = tabledLab()(light.red, light.green, light.blue);
            points.push_back({{lab.lightness, lab.a, lab.b}, 1});
        }
    }
    const std::vector<Centre> centres = kMeans(points, PICTURE_COLOURS, KMEANS_ROUNDS);
    Codes codes{};
    std::array<bool, MSX2_COLOURS> taken{};
    for (std::size_t c = 0; c < PICTURE_COLOURS; ++c) {
        const FloatLab centre{centres[c][0], centres[c][1], centres[c][2]};
        int best = -1;
        for (int code = 0; code < MSX2_COLOURS; ++code) {
            const auto& lab = msx2Colours()[static_cast<std::size_t>(code)].lab;
            // A colour already taken is passed over, so two centres close to the same colour still
            // get two different codes, the earlier centre having first pick. With 512 colours for
            // 15 entries there is always one left.
            if (!taken[static_cast<std::size_t>(code)] &&
                (best < 0 || squaredDistance(lab, centre) < squaredDistance(msx2Colours()[static_cast<std::size_t>(best)].lab, centre))) {
                best = code;
            }
        }
        taken[static_cast<std::size_t>(best)] = true;
        codes[c] = best;
    }
    return codes;
}

// One level of one channel down or up, or of all three together, in the order in which equal
// objectives are decided.
constexpr std::array<std::array<int, 3>, 8> MOVES = {{
    {-1, -1, -1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1},
}};

// The palettes that move entry c to a colour not in the palette.
std::vector<Codes> movesOf(const Codes& codes, std::size_t c)
{
    std::vector<Codes> trials;
    const PaletteLevels levels = levelsOfCode(codes[c]);
    for (const std::array<int, 3>& move : MOVES) {
        const int red = levels.red + move[0];
        const int green = levels.green + move[1];
        const int blue = levels.blue + move[2];
        // An entry at levels 0, 3, 7 keeps four of the eight moves: green down, blue down, green
        // up and red up.
        if (std::min({red, green, blue}) < 0 || std::max({red, green, blue}) > 7) {
            continue;
        }
        const int code = codeOf(red, green, blue);
        // A colour that is already in the palette would waste an entry. The check also keeps the
        // 15 codes distinct throughout the search, and it may leave few trials or none.
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) {
            Codes trial = codes;
            trial[c] = code;
            trials.push_back(trial);
        }
    }
    return trials;
}

// Step 3.
Codes searchedPalette(const ScreenAverages& averages, const LightDiffusion& how, WorkerPool& pool)
{
    std::vector<std::uint16_t> lines;
    for (std::uint16_t y = 0; y < averages.lines(); ++y) {
        if (y / BAND_LINES % BAND_STEP == 0) {
            lines.push_back(y);
        }
    }
    const Region region(averages, std::move(lines));
    // One objective for each thread, since a call writes to its buffers. They are copies of a
    // single one, so the picture is blurred only once.
    std::vector<Objective> objectives(pool.threads(), Objective(region, how));
    Codes codes = startingPalette(averages);
    double best = objectives[0](codes);
    for (int sweep = 0; sweep < SWEEPS; ++sweep) {
        bool kept = false;
        // A change kept for one entry is already in the palette when the next entry is tried.
        for (std::size_t c = 0; c < PICTURE_COLOURS; ++c) {
            const std::vector<Codes> trials = movesOf(codes, c);
            std::vector<double> values(trials.size());
            pool.run([&](unsigned t) {
                // With 3 threads, thread 1 takes trials 1, 4 and 7. Each value has its own slot,
                // so no lock is needed; there are at most 8 trials, so threads beyond the eighth
                // find nothing to do.
                for (std::size_t i = t; i < trials.size(); i += pool.threads()) {
                    values[i] = objectives[t](trials[i]);
                }
            });
            for (std::size_t i = 0; i < trials.size(); ++i) {
                // Compared in the order of the trials after all threads are done, so the outcome
                // does not depend on which finished first. Each trial started from the same
                // palette, so the last one copied, the best, replaces the others instead of adding
                // to them. A tie keeps the earlier palette.
                if (values[i] < best) {
                    best = values[i];
                    codes = trials[i];
                    kept = true;
                }
            }
        }
        // Another sweep from an unchanged palette would only try the same moves again.
        if (!kept) {
            break;
        }
    }
    return codes;
}

}  // namespace

ScreenPalette encodeSc5Screen(const ScreenAverages& averages, Dither dither, WorkerPool& pool,
                              std::span<std::uint8_t> bitmap)
{
    // The search and the final picture share these settings, so the palette is judged under the
    // dithering it will be used with.
    const LightDiffusion how{DIFFUSED_PART, dither == Dither::Diffuse};
    const Codes codes = searchedPalette(averages, how, pool);

    std::vector<std::uint16_t> everyLine(averages.lines());
    for (std::uint16_t y = 0; y < averages.lines(); ++y) {
        everyLine[y] = y;
    }
    const Region picture(averages, std::move(everyLine));
    std::vector<std::uint8_t> chosen(picture.pixels());
    CarriedError carry;
    // One pass in line order on the calling thread, as the carry links each line to the next.
    picture.diffuse(PaletteLookup(codes), how, carry, chosen);

    const std::size_t width = averages.width();
    for (std::size_t y = 0; y < averages.lines(); ++y) {
        const std::uint8_t* line = chosen.data() + y * width;
        for (std::size_t x = 0; x < width; x += SC5_PIXELS_PER_BYTE) {
            // Indices 0 to 14 become colours 1 to 15. With an odd width the last byte has no right
            // pixel and gets colour 0 there: at a width of 255, x = 254 is the last left pixel.
            const auto right = static_cast<std::uint8_t>(x + 1 < width ? line[x + 1] + 1 : 0);
            bitmap[y * SC5_LINE_BYTES + x / SC5_PIXELS_PER_BYTE] = packSc5Pair(static_cast<std::uint8_t>(line[x] + 1), right);
        }
    }
    ScreenPalette palette{};  // colour 0 black
    for (std::size_t c = 0; c < PICTURE_COLOURS; ++c) {
        // The same shift by one as in the bitmap, so that a pixel's colour number finds the levels
        // it was chosen for.
        palette[c + 1] = levelsOfCode(codes[c]);
    }
    return palette;
}

}  // namespace kavrilo
