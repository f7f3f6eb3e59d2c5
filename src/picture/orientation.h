// Orientation: how the stored rows of a photo are turned so that it shows upright, as the EXIF
// orientation tag (1 to 8) says and as browsers and photo viewers apply it. Every one of the
// eight is, in this order: the stored columns counted from the right or not, the stored rows
// counted from the bottom or not, and the two axes swapped or not (5 to 8, where the stored rows
// become the columns of the upright picture):
//   1 as stored   2 mirrored across   3 turned half round   4 mirrored up-down
//   5 rows become columns, left to right      6 turned a quarter clockwise
//   7 rows become columns, right to left      8 turned a quarter anticlockwise
#pragma once

#include "picture/picture.h"
#include "picture/pixel_runs.h"

#include <cstdint>

namespace kavrilo {

struct Orientation {
    bool mirrorX = false;   // stored column x shows at sizeX - 1 - x
    bool mirrorY = false;   // stored row y shows at sizeY - 1 - y
    bool swapAxes = false;  // then the stored rows become columns

    bool isUpright() const { return !mirrorX && !mirrorY && !swapAxes; }
};

// The value of the EXIF tag; values outside 1 to 8 leave the picture as stored.
Orientation orientationFromExif(std::uint16_t value);

// The picture's size once upright: the stored size, the two swapped when the axes are.
inline void setUprightSize(Picture& picture, Orientation orientation, std::uint32_t storedSizeX, std::uint32_t storedSizeY)
{
    picture.sizeX = orientation.swapAxes ? storedSizeY : storedSizeX;
    picture.sizeY = orientation.swapAxes ? storedSizeX : storedSizeY;
}

// Hands the runs of the stored picture on to a sink as runs of the upright picture, whose size is
// the stored one with the axes swapped when the orientation swaps them.
class TurnedRuns : public PixelRunSink {
public:
    TurnedRuns(Orientation orientation, std::uint32_t storedSizeX, std::uint32_t storedSizeY, PixelRunSink& upright)
        : orientation_(orientation), storedSizeX_(storedSizeX), storedSizeY_(storedSizeY), upright_(upright)
    {
    }

    void addRun(const PixelRun& run, std::span<const std::uint8_t> pixels) override;

private:
    Orientation orientation_;
    std::uint32_t storedSizeX_;
    std::uint32_t storedSizeY_;
    PixelRunSink& upright_;
};

}  // namespace kavrilo
