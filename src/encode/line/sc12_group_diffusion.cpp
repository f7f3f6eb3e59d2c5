/*
 * Gives the group diffusion two callbacks: one reads a group's colours, the other encodes the
 * targets it receives and stores the bytes.
 */
#include "encode/line/sc12_group_diffusion.h"

#include "core/colour_line.h"
#include "encode/diffusion/group_diffusion.h"
#include "encode/search/sc12_best_group.h"
#include "encode/line/sc12_line.h"

namespace kavrilo {

void encodeSc12GroupDiffusion(std::span<const Colour> colours, LinePlace place, OutputLine& line, CarriedError& carry)
{
    diffuseGroupLine(
        place, static_cast<std::uint16_t>(colours.size()), carry, [&](std::uint16_t x0) { return groupAt(colours, x0); },
        [&](std::uint16_t x0, const GroupColours& targets) {
            const Sc12Group group = locallyBestGroup(targets, GroupCost::Samples);
            storeGroup(group, line, x0);
            // The diffusion needs the colours after packing, not the targets, to know what the
            // group missed.
            return yjkGroupColours(group);
        });
}

}  // namespace kavrilo
