// SampledBlur: how the eye sees a picture of one channel of light from a little distance, a
// Gaussian of sigma 1 pixel and radius 4, mirrored at the edges (the end point repeated, as
// scipy's "reflect", however short the picture), as bench/quality measures it; kept only at the
// samples, every step-th pixel of every step-th line from the first, since the blurred picture is
// smooth and the samples are what its users compare. The blur runs along the lines first, at the
// samples across alone, then down.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace kavrilo {

class SampledBlur {
public:
    static constexpr int RADIUS = 4;

    SampledBlur(int width, int height, int step);

    std::size_t samplesAcross() const { return static_cast<std::size_t>((width_ + step_ - 1) / step_); }
    std::size_t samplesDown() const { return static_cast<std::size_t>((height_ + step_ - 1) / step_); }
    std::size_t samples() const { return samplesAcross() * samplesDown(); }

    // picture: width x height values, line by line; blurred: samples(), line by line.
    void operator()(std::span<const float> picture, std::span<float> blurred);

private:
    int width_;
    int height_;
    int step_;
    std::array<float, 2 * RADIUS + 1> weights_{};
    std::vector<float> padded_;  // a line with RADIUS mirrored points at each end
    std::vector<float> across_;  // every line blurred along, at the samples across
};

}  // namespace kavrilo
