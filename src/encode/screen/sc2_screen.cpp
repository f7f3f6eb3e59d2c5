/*
 * Draws SCREEN 2 and 4 with one shared renderer, renderSc2Runs; the two functions differ in the
 * colours they hand it and in the palette they return for the table.
 */
#include "encode/screen/sc2_screen.h"

#include "core/sc2_tables.h"
#include "encode/diffusion/sc2_run_diffusion.h"
#include "encode/palette/sc4_palette.h"

namespace kavrilo {

ScreenPalette encodeSc2Screen(const ScreenAverages& averages, Dither dither, Machine machine, WorkerPool& pool,
                              std::span<std::uint8_t> body)
{
    // These colours steer the drawing only: the returned palette is the MSX2's default for either
    // machine.
    const PaletteColours colours =
        machine == Machine::Msx1 ? TMS9918_COLOURS : paletteColours(MSX2_DEFAULT_PALETTE, Machine::Msx2);
    renderSc2Runs(averages, lightOfColours(colours), dither, pool, body);
    return MSX2_DEFAULT_PALETTE;
}

ScreenPalette encodeSc4Screen(const ScreenAverages& averages, Dither dither, WorkerPool& pool, std::span<std::uint8_t> body,
                              const std::optional<ScreenPalette>& imposed)
{
    // The search runs only when no palette is imposed.
    const ScreenPalette palette = imposed ? *imposed : sc4Palette(averages, dither, pool);
    renderSc2Runs(averages, lightOfColours(paletteColours(palette, Machine::Msx2)), dither, pool, body);
    return palette;
}

}  // namespace kavrilo
