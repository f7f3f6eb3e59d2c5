#include "encode/line/sc12_best_line.h"

#include "core/colour_line.h"
#include "encode/line/sc12_line.h"
#include "encode/search/sc12_best_group.h"

namespace kavrilo {

void encodeSc12BestGroup(std::span<const Colour> colours, OutputLine& line)
{
    for (std::uint16_t x = 0; x < colours.size(); x += YJK_GROUP_PIXELS) {
        storeGroup(bestGroup(groupAt(colours, x)), line, x);
    }
}

}  // namespace kavrilo
