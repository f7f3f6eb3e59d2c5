// /Q2, SCREEN 8 pseudo 1575 colours: red and green are cut to 15 fine levels and blue to 7
// (15 x 15 x 7 = 1575), and a fine level between two screen levels shows as a checkerboard of
// those two. A square is odd when lineParity + x is odd. On odd squares red and blue round their
// fine level up and green rounds down; on even squares the other way round. An even fine level
// 2k thus gives k everywhere, an odd one 2k + 1 alternates k and k + 1 pixel by pixel and line by
// line, and the two squares together add up to the fine level.
#pragma once

#include "core/output_line.h"
#include "core/colour.h"

#include <cstdint>
#include <span>

namespace kavrilo {

// Writes bytes 0 to colours.size() - 1, one for each colour.
void encodeSc8Pseudo(std::span<const Colour> colours, std::uint8_t lineParity, OutputLine& line);

}  // namespace kavrilo
