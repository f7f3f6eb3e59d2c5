// encodeScreen: the single entry of the screens whose palette is chosen for each picture, SCREEN 5
// (encode/screen/sc5_screen.h), SCREEN 10 and 11 (encode/screen/sc10_palette_groups.h, one bitmap
// for both), SCREEN 2 and 4 (encode/screen/sc2_screen.h), whose runs span 8 lines, and SCREEN 8
// searched for the eye (encode/screen/sc8_screen.h), which has no palette table: they must see
// the averages of the whole picture before they can encode any pixel,
// and give the whole body of the file at once.
#pragma once

#include "core/screen_layout.h"
#include "core/qualities.h"
#include "core/palette_table.h"
#include "core/screen_averages.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kavrilo {

constexpr bool encodesWholeScreen(Screen screen, Dither dither)
{
    return screen == Screen::Sc5 || screen == Screen::Sc10 || screen == Screen::Sc11 || hasCharacterTables(screen) ||
           (screen == Screen::Sc8 && dither == Dither::Search);
}

// The threads worth starting for a picture: one for each 6144 pixels, up to the machine's and at
// most 8, since SCREEN 5 scores at most 8 palettes at a time. On a smaller picture a step of the
// work takes less time than waking a thread costs.
unsigned threadsWorthUsing(const ScreenAverages& averages);

// The body from address 0 to endAddressOf(screen, lines), the same for any number of threads;
// SCREEN 8 only with Dither::Search (/Q7's search); SCREEN 2 in the colours of the machine given
// (Msx1 or Msx2), which no other screen looks at.
// An imposed palette (SCREEN 4, 5, 10 and 11) is taken instead of one chosen for the picture.
std::vector<std::uint8_t> encodeScreen(Screen screen, Dither dither, const ScreenAverages& averages, unsigned threads,
                                       Machine machine = Machine::Msx1,
                                       const std::optional<ScreenPalette>& imposed = std::nullopt);

// The palette that encodeScreen chooses for the averages, for the table of the file.
ScreenPalette chosenPalette(Screen screen, Dither dither, const ScreenAverages& averages, unsigned threads,
                            Machine machine = Machine::Msx1);

}  // namespace kavrilo
