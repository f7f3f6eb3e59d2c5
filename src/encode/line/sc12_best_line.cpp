/*
 * Encodes SCREEN 12 by a separate search for each group of four pixels, along one line or over the
 * whole screen on a pool. In the screen form an atomic counter hands out group numbers, and the
 * number alone fixes which bytes a group fills, so no two threads write the same ones.
 */
#include "encode/line/sc12_best_line.h"

#include "core/colour_line.h"
#include "encode/line/sc12_line.h"
#include "encode/search/sc12_best_group.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace kavrilo {

namespace {

// The groups a thread takes from the counter at once: few enough that the threads end together,
// enough that they seldom meet at the counter.
constexpr std::size_t GROUPS_A_TAKE = 8;

}  // namespace

void encodeSc12BestGroup(std::span<const Colour> colours, OutputLine& line)
{
    for (std::uint16_t x = 0; x < colours.size(); x += YJK_GROUP_PIXELS) {
        storeGroup(bestGroup(groupAt(colours, x), GroupCost::Eye), line, x);
    }
}

void encodeSc12BestLines(const ScreenAverages& averages, WorkerPool& pool, std::span<std::uint8_t> body)
{
    // Rounded up: a width of 254 gives 64 groups, the last one partly padding.
    const std::size_t across = (std::size_t{averages.width()} + YJK_GROUP_PIXELS - 1) / YJK_GROUP_PIXELS;
    const std::size_t groups = across * averages.lines();
    std::fill(body.begin(), body.end(), std::uint8_t{0});
    std::atomic<std::size_t> next{0};
    pool.run([&](unsigned) {
        // Relaxed order is enough, since the counter only hands out distinct ranges and publishes
        // no data.
        for (std::size_t first = next.fetch_add(GROUPS_A_TAKE, std::memory_order_relaxed); first < groups;
             first = next.fetch_add(GROUPS_A_TAKE, std::memory_order_relaxed)) {
            for (std::size_t g = first; g < std::min(first + GROUPS_A_TAKE, groups); ++g) {
                const auto y = static_cast<std::uint16_t>(g / across);
                const std::size_t x = g % across * YJK_GROUP_PIXELS;
                const Sc12GroupBytes bytes = packSc12Group(bestGroup(groupAt(averages.line(y), x), GroupCost::Eye));
                std::copy(bytes.begin(), bytes.end(), body.begin() + static_cast<std::ptrdiff_t>(y * LINE_BYTES + x));
            }
        }
    });
}

}  // namespace kavrilo
