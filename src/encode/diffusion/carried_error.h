// CarriedError: the error that the machine-true encoders pass on to pixels not yet encoded, per
// channel and in the encoder's own scale (linear light for /Q7 and SCREEN 5, 8-bit samples for
// /Q8 and SCREEN 10 and 11). Two rows of WIDE_LINE_PIXELS cells, used as DiffusionCarry's two rows are:
// for a line, row 1 - parity is the current row and row parity the next row; the encoder clears
// the current row once its line is done, so that it can serve as the next row of the following
// line.
//
// ErrorShares hands one pixel's error to the neighbours that its kernel names, leaving out those
// off the screen (beyond the width, or below the last line) and sharing their weight among the
// others in proportion, so that no error is lost at the edges: lost, it would darken flat dark
// areas, whose error builds up over many pixels before one lights up. It is defined here, where
// the encoders' loops can inline it; transparent pixels (--transparent) are left out as those
// off the screen are: it runs for every pixel of every palette that SCREEN 5's
// search scores.
#pragma once

#include "core/screen_geometry.h"
#include "perception/float_colour.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kavrilo {

using CarriedErrorRow = std::array<FloatColour, WIDE_LINE_PIXELS>;

struct CarriedError {
    std::array<CarriedErrorRow, 2> rows{};
};

// The transparent pixels of a line and of the line below it (1 for one; empty spans for none):
// they take the choice TRANSPARENT_CHOICE, and no error goes into them or out of them.
struct TransparentOfLines {
    std::span<const std::uint8_t> line;
    std::span<const std::uint8_t> next;
};

inline constexpr std::uint8_t TRANSPARENT_CHOICE = 0xFF;

class ErrorShares {
public:
    explicit ErrorShares(std::uint16_t outWidth) : outWidth_(outWidth) {}

    // Cell x of the row, with its weight in the kernel, if x is on the screen and not among the
    // row's transparent pixels (1 for one; an empty span for none), which take no error.
    void add(CarriedErrorRow& row, int x, float weight, std::span<const std::uint8_t> transparent = {})
    {
        if (x >= 0 && x < outWidth_ && (transparent.empty() || transparent[static_cast<std::size_t>(x)] == 0)) {
            shares_[count_++] = {&row[static_cast<std::size_t>(x)], weight};
        }
    }

    // The pixels behind, under and ahead of x on the next line (ahead being the direction of the
    // scan, +1 or -1), unless this line is the last.
    void addNextLine(CarriedErrorRow& next, bool lastLine, int x, int ahead, const std::array<float, 3>& weights,
                     std::span<const std::uint8_t> transparent = {})
    {
        if (!lastLine) {
            add(next, x - ahead, weights[0], transparent);
            add(next, x, weights[1], transparent);
            add(next, x + ahead, weights[2], transparent);
        }
    }

    void spread(const FloatColour& error) const
    {
        float total = 0;
        for (std::size_t s = 0; s < count_; ++s) {
            total += shares_[s].weight;
        }
        for (std::size_t s = 0; s < count_; ++s) {
            const float part = shares_[s].weight / total;
            shares_[s].cell->red += error.red * part;
            shares_[s].cell->green += error.green * part;
            shares_[s].cell->blue += error.blue * part;
        }
    }

private:
    struct Share {
        FloatColour* cell;
        float weight;
    };

    std::uint16_t outWidth_;
    std::array<Share, 8> shares_{};  // the first count_ in use (cleared: GCC cannot see that no other is read)
    std::size_t count_ = 0;
};

}  // namespace kavrilo
