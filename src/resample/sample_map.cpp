/*
 * Runs the stepper once over the destinations and turns its ticks into lists ordered by source
 * element, then by destination. The lists lie end to end in targets_, and firstTargets_ marks
 * where each begins and the one before it ends. A last pass over the finished lists picks out the
 * elements sampled exactly once.
 */
#include "resample/sample_map.h"

#include "resample/ratio_stepper.h"

namespace kavrilo {

SampleMap::SampleMap(std::uint32_t sourceStep, std::uint32_t destinationStep, std::uint32_t sources,
                     std::uint16_t destinations)
    : soleDestinations_(sources, NOT_SOLE), firstTargets_(std::size_t{sources} + 1, 0)
{
    // The sampled element never decreases from tick to tick, so the lists are written in order;
    // elements are opened, up to the one sampled, as the run reaches them.
    std::uint32_t opened = 0;
    RatioStepper stepper(sourceStep, destinationStep);
    while (stepper.destinationIndex < destinations) {
        const TickSample sample = sampleOfTick(stepper.sourceIndex, sources);
        if (sample != TickSample::Nothing) {
            const std::uint32_t element = sample == TickSample::Element ? stepper.sourceIndex : sources - 1;
            for (; opened <= element; ++opened) {
                firstTargets_[opened] = static_cast<std::uint32_t>(targets_.size());
            }
            // The last entry may still belong to the element before: when elements 0 and 1 both
            // fall in destination 0, each needs its own entry {0, 1}.
            const bool listStarted = targets_.size() > firstTargets_[element];
            if (listStarted && targets_.back().destination == stepper.destinationIndex) {
                ++targets_.back().samples;
            } else {
                targets_.push_back(SampleTarget{stepper.destinationIndex, 1});
            }
        }
        stepper.advanceSource();
        stepper.advanceDestination();
    }
    // Elements the run never reached get empty lists, and the entry past the last element closes
    // its list.
    for (; opened <= sources; ++opened) {
        firstTargets_[opened] = static_cast<std::uint32_t>(targets_.size());
    }
    for (std::uint32_t element = 0; element < sources; ++element) {
        const std::span<const SampleTarget> targets = targetsOf(element);
        if (targets.size() == 1 && targets[0].samples == 1) {
            soleDestinations_[element] = targets[0].destination;
        }
    }
}

}  // namespace kavrilo
