// ScreenAverages: the average colour of every pixel of the picture's part of the screen (width x
// lines, row by row from the top), for the encoders that must see the whole picture before they
// can choose its palette (encode/screen/encode_screen.h); and which of them --transparent makes
// colour 0, none unless marked.
#pragma once

#include "core/colour.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kavrilo {

class ScreenAverages {
public:
    ScreenAverages(std::uint16_t width, std::uint16_t lines)
        : width_(width), lines_(lines), pixels_(std::size_t{width} * lines)
    {
    }

    std::uint16_t width() const { return width_; }
    std::uint16_t lines() const { return lines_; }

    Colour at(std::uint16_t x, std::uint16_t y) const { return pixels_[std::size_t{y} * width_ + x]; }
    std::span<const Colour> line(std::uint16_t y) const
    {
        return std::span(pixels_).subspan(std::size_t{y} * width_, width_);
    }
    std::span<Colour> line(std::uint16_t y) { return std::span(pixels_).subspan(std::size_t{y} * width_, width_); }

    // The colours of pixels 0 to width - 1 of a line, as line y.
    void setLine(std::uint16_t y, std::span<const Colour> colours)
    {
        std::copy(colours.begin(), colours.begin() + width_, line(y).begin());
    }

    bool hasTransparent() const { return !transparent_.empty(); }
    bool isTransparent(std::uint16_t x, std::uint16_t y) const
    {
        return !transparent_.empty() && transparent_[std::size_t{y} * width_ + x] != 0;
    }
    // Line y's marks, 1 for a transparent pixel; empty where none is marked.
    std::span<const std::uint8_t> transparentLine(std::uint16_t y) const
    {
        return transparent_.empty() ? std::span<const std::uint8_t>{}
                                    : std::span(transparent_).subspan(std::size_t{y} * width_, width_);
    }
    void markTransparent(std::uint16_t x, std::uint16_t y)
    {
        transparent_.resize(pixels_.size());
        transparent_[std::size_t{y} * width_ + x] = 1;
    }

private:
    std::uint16_t width_;
    std::uint16_t lines_;
    std::vector<Colour> pixels_;
    std::vector<std::uint8_t> transparent_;  // 1 for a transparent pixel; empty for none
};

}  // namespace kavrilo
