/*
 * Turns the averages of a picture into the finished body of a file, or into its palette alone.
 * encodeScreen and encodeWovenScreen each start a worker pool, allocate a zeroed body and hand the
 * picture's part of it to encodePicture, which picks the encoder for the screen. They then write
 * the returned palette if the screen has a table; where it goes is what sets the two apart.
 * chosenPalette runs the palette choice alone, for the same screens that accept an imposed
 * palette.
 */
#include "encode/screen/encode_screen.h"

#include "core/failure.h"
#include "core/interlace.h"
#include "core/palette_table.h"
#include "encode/palette/sc4_palette.h"
#include "encode/screen/sc10_palette_groups.h"
#include "encode/screen/sc2_screen.h"
#include "encode/screen/sc5_screen.h"
#include "encode/screen/sc8_screen.h"
#include "threads/worker_pool.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>

namespace kavrilo {

unsigned threadsWorthUsing(const ScreenAverages& averages)
{
    constexpr unsigned MOST_THREADS = 8;
    constexpr unsigned PIXELS_A_THREAD = 6144;
    // 256 x 192 pixels give 49152 / 6144 = 8 threads and 128 x 96 give 2; a picture under 6144
    // pixels gives 0, which the max lifts to 1.
    const unsigned worth = std::max(1U, unsigned{averages.width()} * averages.lines() / PIXELS_A_THREAD);
    return encoderThreads(std::min(worth, MOST_THREADS));
}

namespace {

// The search's run preference for each step of --compressible: measured on bench/quality's
// photos, see docs/quality.md.
constexpr float RUN_PREFERENCE_STEP = 0.5f;

ScreenPalette encodePicture(Screen screen, Dither dither, Machine machine, float runPreference,
                            const ScreenAverages& averages, WorkerPool& pool, std::span<std::uint8_t> bitmap,
                            const std::optional<ScreenPalette>& imposed)
{
    // The imposed palette reaches SCREEN 4, 5, 7, 10 and 11, the run preference SCREEN 5, 6, 7 and
    // 8, and the machine SCREEN 2; the other screens drop these arguments silently.
    switch (screen) {
    case Screen::Sc2: return encodeSc2Screen(averages, dither, machine, pool, bitmap);
    case Screen::Sc4: return encodeSc4Screen(averages, dither, pool, bitmap, imposed);
    case Screen::Sc5:
    case Screen::Sc7: return encodeSc5Screen(averages, dither, runPreference, pool, lineBytesOf(screen), bitmap, imposed);
    case Screen::Sc6: return encodeSc6Screen(averages, dither, runPreference, pool, bitmap);
    case Screen::Sc10:
    case Screen::Sc11: return encodeSc10Screen(averages, dither, pool, bitmap, imposed);
    // This encoder gives no palette, so the caller gets an empty one, which goes nowhere as long
    // as the screen has no table address.
    case Screen::Sc8: encodeSc8SearchedScreen(averages, runPreference, pool, bitmap); return {};
    case Screen::Sc12: break;
    }
    fail(Message::Unreachable);
}

void putPaletteTable(const ScreenPalette& palette, std::vector<std::uint8_t>& body, std::size_t at)
{
    // The copy neither checks nor grows the body: the caller must have left room for the whole
    // table from `at` on.
    const PaletteTableBytes table = packPaletteTable(palette);
    std::copy(table.begin(), table.end(), body.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

std::vector<std::uint8_t> encodeScreen(Screen screen, Dither dither, const ScreenAverages& averages, unsigned threads,
                                       Machine machine, const std::optional<ScreenPalette>& imposed,
                                       std::uint8_t compressible)
{
    WorkerPool pool(threads);
    // The end address is itself part of the body, hence the + 1.
    std::vector<std::uint8_t> body(std::size_t{endAddressOf(screen, averages.lines())} + 1, 0);
    const std::optional<std::uint16_t> tableAddress = paletteTableAddress(screen);
    // The tables of SCREEN 2 and 4 lie on both sides of their palette table.
    const std::size_t picturePart = hasCharacterTables(screen) || !tableAddress ? body.size() : *tableAddress;
    const ScreenPalette palette = encodePicture(screen, dither, machine, RUN_PREFERENCE_STEP * compressible, averages,
                                                pool, std::span(body).first(picturePart), imposed);
    // Must come after the picture: the encoders of SCREEN 2 and 4 were given the whole body, the
    // table's place included.
    if (tableAddress) {
        putPaletteTable(palette, body, *tableAddress);
    }
    return body;
}

std::vector<std::uint8_t> encodeWovenScreen(Screen screen, Dither dither, const ScreenAverages& averages,
                                            unsigned threads, const std::optional<ScreenPalette>& imposed,
                                            std::uint8_t compressible)
{
    WorkerPool pool(threads);
    const std::size_t bitmapBytes = std::size_t{averages.lines()} * lineBytesOf(screen);
    std::vector<std::uint8_t> woven(wovenBodyBytes(screen, averages.lines()), 0);
    const ScreenPalette palette =
        encodePicture(screen, dither, Machine::Msx2, RUN_PREFERENCE_STEP * compressible, averages, pool,
                      std::span(woven).first(bitmapBytes), imposed);
    // The address only tells whether the screen has a table; here the table follows the last
    // bitmap line directly.
    if (paletteTableAddress(screen)) {
        putPaletteTable(palette, woven, bitmapBytes);
    }
    return woven;
}

ScreenPalette chosenPalette(Screen screen, Dither dither, const ScreenAverages& averages, unsigned threads,
                            std::uint8_t compressible)
{
    WorkerPool pool(threads);
    // The same pool, dither and run preference as in encodePicture must go in here, or the palette
    // could differ from the one encodeScreen chooses.
    switch (screen) {
    case Screen::Sc4: return sc4Palette(averages, dither, pool);
    case Screen::Sc5:
    case Screen::Sc7: return sc5Palette(averages, dither, RUN_PREFERENCE_STEP * compressible, pool);
    case Screen::Sc10:
    case Screen::Sc11: return sc10Palette(averages, dither, pool);
    case Screen::Sc2:
    case Screen::Sc6:
    case Screen::Sc8:
    case Screen::Sc12: break;
    }
    fail(Message::Unreachable);
}

}  // namespace kavrilo
