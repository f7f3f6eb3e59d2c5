// FrameArea: where the frame that is shown (the first frame of an animation) lies on the
// picture. The pixels it leaves uncovered are black.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kavrilo {

struct FrameArea {
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool holdsRow(std::uint32_t y) const { return y >= top && y - top < height; }
    bool covers(std::uint32_t sizeX, std::uint32_t sizeY) const
    {
        return left == 0 && top == 0 && width >= sizeX && height >= sizeY;
    }
};

// The first `pixels` pixels of a row of the picture that the frame's row crosses, each
// bytesPerPixel bytes: the frame's pixels where it lies, `outside` in every byte of the others.
inline void placeFrameRow(const FrameArea& frame, std::span<const std::uint8_t> frameRow, std::uint32_t pixels,
                          std::size_t bytesPerPixel, std::uint8_t outside, std::uint8_t* out)
{
    const std::size_t from = std::min(frame.left, pixels) * bytesPerPixel;
    const std::size_t to = std::min(std::uint64_t{frame.left} + frame.width, std::uint64_t{pixels}) * bytesPerPixel;
    std::fill(out, out + from, outside);
    std::copy_n(frameRow.begin(), to - from, out + from);
    std::fill(out + to, out + pixels * bytesPerPixel, outside);
}

}  // namespace kavrilo
