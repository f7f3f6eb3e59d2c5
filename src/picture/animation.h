// Animation: the frames of an animated picture, each composed on one canvas of red, green, blue
// and alpha as a browser shows it while the animation plays.
#pragma once

#include <cstdint>
#include <span>

namespace kavrilo {

// The most bytes a canvas of 4 bytes a pixel may take: its reader holds it twice at most.
inline constexpr std::uint64_t ANIMATION_CANVAS_CEILING = std::uint64_t{256} << 20;

class Animation {
public:
    virtual ~Animation() = default;

    // Composes the next frame onto the canvas; false when none is left.
    virtual bool nextFrame() = 0;

    // The canvas's size and pixels, once a frame is composed.
    virtual std::uint32_t width() const = 0;
    virtual std::uint32_t height() const = 0;
    virtual std::span<const std::uint8_t> canvas() const = 0;
};

}  // namespace kavrilo
