/*
 * Encodes one SCREEN 12 line by giving diffuseGroupLine two callbacks, one fetching a group's
 * averages, the other choosing, storing and decoding the group.
 */
#include "encode/sc12_group_diffusion.h"

#include "encode/group_diffusion.h"
#include "encode/sc12_best_group.h"
#include "encode/sc12_line.h"

namespace kavrilo {

void encodeSc12GroupDiffusion(AccumulatorRow& cells, LinePlace place, std::uint16_t outWidth, OutputLine& line,
                              CarriedError& carry)
{
    diffuseGroupLine(
        place, outWidth, carry, [&](std::uint16_t x0) { return groupAverages(cells, x0, outWidth); },
        [&](std::uint16_t x0, const GroupColours& targets) {
            const Sc12Group group = locallyBestGroup(targets);
            storeGroup(group, line, x0);
            GroupColours shown;
            for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
                // Decoded from the stored values, so the error passed on includes what sharing j
                // and k costs.
                shown[i] = yjkColour(group.y[i], group.j, group.k);
            }
            return shown;
        });
}

}  // namespace kavrilo
