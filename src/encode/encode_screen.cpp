/*
 * Picks the encoder for a whole screen and the number of threads worth starting for it. Sc8 and
 * Sc12 have no encoder here and end in the failure.
 */
#include "encode/encode_screen.h"

#include "core/failure.h"
#include "encode/sc10_palette_groups.h"
#include "encode/sc5_palette_diffusion.h"
#include "encode/worker_pool.h"

#include <algorithm>

namespace kavrilo {

unsigned threadsWorthUsing(const ScreenAverages& averages)
{
    constexpr unsigned MOST_THREADS = 8;
    constexpr unsigned PIXELS_A_THREAD = 6144;
    // A picture of 256 by 192 is 49152 pixels, worth 8 threads; one below 6144 pixels still gets
    // 1.
    const unsigned worth = std::max(1U, unsigned{averages.width()} * averages.lines() / PIXELS_A_THREAD);
    return encoderThreads(std::min(worth, MOST_THREADS));
}

std::vector<std::uint8_t> encodeScreen(Screen screen, Dither dither, const ScreenAverages& averages, unsigned threads)
{
    WorkerPool pool(threads);
    switch (screen) {
    case Screen::Sc5: return encodeSc5Screen(averages, dither, pool);
    case Screen::Sc10:
    case Screen::Sc11: return encodeSc10Screen(averages, dither, pool);
    case Screen::Sc8:
    case Screen::Sc12: break;
    }
    fail(Message::Unreachable);
}

}  // namespace kavrilo
