// SampleMap: the ratio stepper's run over one direction, seen from the source side: for each
// source element (a column, or a row), the destination elements (cells, or lines) that sample it
// and how many times each does. The line loop never needs it, since it meets the elements in
// order; a pixel that arrives out of order (an interlaced pass, a photo stored turned) finds its
// cells and counts here, and so lands in the sums exactly as the line loop would have added it.
//
// Built from one run of the stepper with sampleOfTick, as the line loop walks: the tick whose
// source index equals the number of sources counts once more for the last element, and the ticks
// past it count for none. When reducing an element has one target, or two for the last element;
// when enlarging, consecutive destinations.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kavrilo {

struct SampleTarget {
    std::uint16_t destination = 0;
    std::uint16_t samples = 0;

    friend bool operator==(const SampleTarget&, const SampleTarget&) = default;
};

class SampleMap {
public:
    // What soleDestination gives for an element sampled nowhere, or more than once.
    static constexpr std::uint16_t NOT_SOLE = 0xFFFF;

    SampleMap(std::uint32_t sourceStep, std::uint32_t destinationStep, std::uint32_t sources, std::uint16_t destinations);

    // Empty for an element that no destination samples (right of or below the /M1 screen part).
    std::span<const SampleTarget> targetsOf(std::uint32_t source) const
    {
        return std::span(targets_).subspan(firstTargets_[source], firstTargets_[source + 1] - firstTargets_[source]);
    }

    // The destination of an element sampled exactly once, as most are when reducing: the fast
    // case, read from one small entry.
    std::uint16_t soleDestination(std::uint32_t source) const { return soleDestinations_[source]; }

private:
    std::vector<std::uint16_t> soleDestinations_;
    std::vector<std::uint32_t> firstTargets_;  // one more than the sources: the ends of the lists
    std::vector<SampleTarget> targets_;        // by source element, then by destination
};

}  // namespace kavrilo
