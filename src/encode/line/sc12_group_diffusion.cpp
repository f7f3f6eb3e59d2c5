#include "encode/line/sc12_group_diffusion.h"

#include "encode/diffusion/group_diffusion.h"
#include "encode/search/sc12_best_group.h"
#include "encode/line/sc12_line.h"

namespace kavrilo {

void encodeSc12GroupDiffusion(AccumulatorRow& cells, LinePlace place, std::uint16_t outWidth, OutputLine& line,
                              CarriedError& carry)
{
    diffuseGroupLine(
        place, outWidth, carry, [&](std::uint16_t x0) { return groupAverages(cells, x0, outWidth); },
        [&](std::uint16_t x0, const GroupColours& targets) {
            const Sc12Group group = locallyBestGroup(targets);
            storeGroup(group, line, x0);
            return yjkGroupColours(group);
        });
}

}  // namespace kavrilo
