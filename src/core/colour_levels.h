// The colour levels as the video processors show them. The digital-to-analogue conversion is
// taken as linear: an MSX2 (V9938) shows a 3-bit level n as floor(255 * n / 7). The MSX2+
// processor (V9958) works with 5-bit levels, shows a 5-bit level v as floor(255 * v / 31), and
// widens each 3-bit level n to the 5-bit level (n << 2) | (n >> 1) first, so its greys differ a
// little: 0, 32, 74, 106, 148, 180, 222, 255 against 0, 36, 72, 109, 145, 182, 218, 255.
#pragma once

#include <cstdint>

namespace kavrilo {

// Msx1: the TMS9918's fixed colours (core/sc2_tables.h), which have no levels; its 3-bit levels
// are taken as the MSX2's.
enum class Machine { Msx2, Msx2Plus, Msx1 };

constexpr std::uint8_t showLevel3(unsigned level)
{
    return static_cast<std::uint8_t>(255 * level / 7);
}

constexpr std::uint8_t showLevel5(unsigned level)
{
    return static_cast<std::uint8_t>(255 * level / 31);
}

// A 3-bit level (of a SCREEN 8 byte or a palette colour) as the machine shows it.
constexpr std::uint8_t showLevel3On(unsigned level3, Machine machine)
{
    return machine == Machine::Msx2Plus ? showLevel5((level3 << 2) | (level3 >> 1)) : showLevel3(level3);
}

}  // namespace kavrilo
