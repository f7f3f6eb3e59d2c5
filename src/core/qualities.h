// The qualities /Q1 to /Q9 and the screen each one writes:
//   SCREEN 8:  1 top bits, 2 checkerboard, 3 error diffusion, 7 error diffusion as the machine
//              shows the colours;
//   SCREEN 12: 4 plain YJK, 5 and 6 with the luminance corrected, 8 error diffusion as the
//              machine shows the colours, 9 the best encoding of each group.
// SCREEN 5, 6, 7, 10 and 11 have no quality: their one encoder each (encode/screen/encode_screen.h) works
// toward the colours as the machine shows them. Dither::None turns the error diffusion of every
// such encoder off (/Q7, /Q8 and those screens'); the other qualities keep theirs.
#pragma once

#include "core/screen_layout.h"

#include <cstdint>

namespace kavrilo {

inline constexpr std::uint8_t LAST_QUALITY = 9;
// The qualities for photos, which --screen 8 and --screen 12 take when no /Q is given.
inline constexpr std::uint8_t SCREEN8_PHOTO_QUALITY = 7;
inline constexpr std::uint8_t SCREEN12_PHOTO_QUALITY = 8;

// Search: the colours searched for the picture the eye sees, for /Q7, SCREEN 5 to 7 and SCREEN 2
// and 4 (encode/screen/sc8_screen.h, sc5_screen.h, sc2_screen.h); the command line gives it to no
// other setting.
enum class Dither { Diffuse, None, Search };

constexpr Screen screenOfQuality(std::uint8_t quality)
{
    return quality <= 3 || quality == 7 ? Screen::Sc8 : Screen::Sc12;
}

// The settings that take Dither::Search when no dither is given.
constexpr bool searchesForTheEye(Screen screen, std::uint8_t quality)
{
    return screen == Screen::Sc5 || screen == Screen::Sc6 || screen == Screen::Sc7 || (screen == Screen::Sc8 && quality == 7);
}

// The settings that Dither::Search changes: SCREEN 2 and 4 search when asked to.
constexpr bool takesSearch(Screen screen, std::uint8_t quality)
{
    return searchesForTheEye(screen, quality) || screen == Screen::Sc2 || screen == Screen::Sc4;
}

// The encoders of /Q7 to /Q9 take about as long as decoding a large picture (some 20 ms a screen),
// so they pay for a thread of their own (/Q9's groups, searchesGroupsApart, take all of them
// once every line is read); the others take a fraction of a millisecond, less than handing the
// lines over would cost.
constexpr bool encodesBesideReading(std::uint8_t quality)
{
    return quality >= 7;
}

// /Q9, and /Q8 without diffusion, which is /Q9: each group of four stands alone, so that every
// group of a screen may be searched at once (encode/line/sc12_best_line.h).
constexpr bool searchesGroupsApart(std::uint8_t quality, Dither dither)
{
    return quality == 9 || (quality == 8 && dither == Dither::None);
}

}  // namespace kavrilo
