#include "encode/screen/encode_screen.h"

#include "core/failure.h"
#include "core/palette_table.h"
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
    const unsigned worth = std::max(1U, unsigned{averages.width()} * averages.lines() / PIXELS_A_THREAD);
    return encoderThreads(std::min(worth, MOST_THREADS));
}

namespace {

ScreenPalette encodePicture(Screen screen, Dither dither, Machine machine, const ScreenAverages& averages,
                            WorkerPool& pool, std::span<std::uint8_t> bitmap, const std::optional<ScreenPalette>& imposed)
{
    switch (screen) {
    case Screen::Sc2: return encodeSc2Screen(averages, dither, machine, pool, bitmap);
    case Screen::Sc4: return encodeSc4Screen(averages, dither, pool, bitmap, imposed);
    case Screen::Sc5: return encodeSc5Screen(averages, dither, pool, bitmap, imposed);
    case Screen::Sc10:
    case Screen::Sc11: return encodeSc10Screen(averages, dither, pool, bitmap, imposed);
    case Screen::Sc8: encodeSc8SearchedScreen(averages, pool, bitmap); return {};
    case Screen::Sc12: break;
    }
    fail(Message::Unreachable);
}

}  // namespace

std::vector<std::uint8_t> encodeScreen(Screen screen, Dither dither, const ScreenAverages& averages, unsigned threads,
                                       Machine machine, const std::optional<ScreenPalette>& imposed)
{
    WorkerPool pool(threads);
    std::vector<std::uint8_t> body(std::size_t{endAddressOf(screen, averages.lines())} + 1, 0);
    const std::optional<std::uint16_t> tableAddress = paletteTableAddress(screen);
    // The tables of SCREEN 2 and 4 lie on both sides of their palette table.
    const std::size_t picturePart = hasCharacterTables(screen) || !tableAddress ? body.size() : *tableAddress;
    const ScreenPalette palette =
        encodePicture(screen, dither, machine, averages, pool, std::span(body).first(picturePart), imposed);
    if (tableAddress) {
        const PaletteTableBytes table = packPaletteTable(palette);
        std::copy(table.begin(), table.end(), body.begin() + static_cast<std::ptrdiff_t>(*tableAddress));
    }
    return body;
}

ScreenPalette chosenPalette(Screen screen, Dither dither, const ScreenAverages& averages, unsigned threads,
                            Machine machine)
{
    WorkerPool pool(threads);
    std::vector<std::uint8_t> body(std::size_t{endAddressOf(screen, averages.lines())} + 1, 0);
    return encodePicture(screen, dither, machine, averages, pool, body, std::nullopt);
}

}  // namespace kavrilo
