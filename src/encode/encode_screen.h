// encodeScreen: the single entry of the screens whose palette is chosen for each picture, SCREEN 5
// (encode/sc5_palette_diffusion.h) and SCREEN 10 and 11 (encode/sc10_palette_groups.h, one bitmap
// for both): they must see the averages of the whole picture before they can encode any pixel,
// and give the whole body of the file at once.
#pragma once

#include "core/screen_layout.h"
#include "encode/qualities.h"
#include "encode/screen_averages.h"

#include <cstdint>
#include <vector>

namespace kavrilo {

constexpr bool encodesWholeScreen(Screen screen)
{
    return screen == Screen::Sc5 || screen == Screen::Sc10 || screen == Screen::Sc11;
}

// The most threads the encoders use: SCREEN 5 scores at most 8 palettes at a time.
inline constexpr unsigned WHOLE_SCREEN_THREADS = 8;

// The body from address 0 to endAddressOf(screen, lines), the same for any number of threads.
std::vector<std::uint8_t> encodeScreen(Screen screen, Dither dither, const ScreenAverages& averages, unsigned threads);

}  // namespace kavrilo
