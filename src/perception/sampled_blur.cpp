/*
 * Blurs a one-channel picture with a separable Gaussian, working out only the points that are
 * kept. The constructor normalises the weights and sizes two scratch buffers. Each call then fills
 * across_ with the lines blurred along, and a second pass blends those lines downwards. Since both
 * buffers belong to the object, two calls on one object must not overlap.
 */
#include "perception/sampled_blur.h"

#include "perception/reflected.h"

#include <algorithm>
#include <cmath>

namespace kavrilo {

SampledBlur::SampledBlur(int width, int height, int step) : width_(width), height_(height), step_(step)
{
    double sum = 0;
    for (int d = -RADIUS; d <= RADIUS; ++d) {
        sum += std::exp(-0.5 * d * d);
    }
    for (int d = -RADIUS; d <= RADIUS; ++d) {
        // Dividing by the sum makes the weights add up to 1, so a flat picture keeps its level.
        weights_[static_cast<std::size_t>(d + RADIUS)] = static_cast<float>(std::exp(-0.5 * d * d) / sum);
    }
    padded_.resize(static_cast<std::size_t>(width + 2 * RADIUS));
    across_.resize(static_cast<std::size_t>(height) * samplesAcross());
}

void SampledBlur::operator()(std::span<const float> picture, std::span<float> blurred)
{
    const std::size_t across = samplesAcross();
    const auto step = static_cast<std::size_t>(step_);
    for (int y = 0; y < height_; ++y) {
        const std::span<const float> row = picture.subspan(static_cast<std::size_t>(y) * width_, width_);
        for (int i = 0; i < width_ + 2 * RADIUS; ++i) {
            padded_[static_cast<std::size_t>(i)] = row[static_cast<std::size_t>(reflected(i - RADIUS, width_))];
        }
        float* to = &across_[static_cast<std::size_t>(y) * across];
        for (std::size_t s = 0; s < across; ++s) {
            float sum = 0;
            for (std::size_t d = 0; d < weights_.size(); ++d) {
                // Sample s is centred on padded_[step * s + RADIUS], its own pixel, so the taps
                // need no edge test.
                sum += weights_[d] * padded_[step * s + d];
            }
            to[s] = sum;
        }
    }
    // This pass needs neighbours of the sampled lines, which is why the first one blurred lines
    // that are not samples themselves.
    for (std::size_t t = 0; t < samplesDown(); ++t) {
        const std::span<float> to = blurred.subspan(t * across, across);
        std::fill(to.begin(), to.end(), 0.f);
        for (int d = -RADIUS; d <= RADIUS; ++d) {
            const int y = reflected(static_cast<int>(step * t) + d, height_);
            const float* from = &across_[static_cast<std::size_t>(y) * across];
            const float weight = weights_[static_cast<std::size_t>(d + RADIUS)];
            for (std::size_t s = 0; s < across; ++s) {
                to[s] += weight * from[s];
            }
        }
    }
}

}  // namespace kavrilo
