/*
 * Packs one group and copies it into the line; x + 3 must lie inside it.
 */
#include "encode/line/sc12_line.h"

#include <algorithm>

namespace kavrilo {

void storeGroup(const Sc12Group& group, OutputLine& line, std::uint16_t x)
{
    const Sc12GroupBytes bytes = packSc12Group(group);
    std::copy(bytes.begin(), bytes.end(), line.begin() + x);
}

}  // namespace kavrilo
