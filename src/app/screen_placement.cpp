/*
 * Works out how far an encoded picture moves from the top left to the centre, and builds a new
 * body with it moved. placementOf gives the distances, rounded so that whole runs or characters
 * move. placeOnScreen then copies by character in the screens with character tables, where the
 * body keeps its length, and by line in the others, where the body is sized for the placed lines.
 */
#include "app/screen_placement.h"

#include <algorithm>

namespace kavrilo {

namespace {

// Half the room left, down to a multiple of the step.
std::uint16_t centred(std::uint16_t room, std::uint16_t step)
{
    // A room of 50 pixels in steps of 8 gives 25, then 24; the odd remainder falls to the far
    // side.
    return static_cast<std::uint16_t>(room / 2 / step * step);
}

std::vector<std::uint8_t> placeCharacters(const std::vector<std::uint8_t>& body, const Placement& placement)
{
    constexpr std::uint16_t COLUMNS = LINE_BYTES / SC2_RUN_PIXELS;
    constexpr std::uint16_t ROWS = SC2_LINES / 8;
    // Starting from a copy keeps what lies outside the pattern and colour tables, such as the name
    // table, where it was.
    std::vector<std::uint8_t> placed = body;
    std::fill_n(placed.begin() + SC2_PATTERN_TABLE, SC2_NAME_TABLE - SC2_PATTERN_TABLE, std::uint8_t{0});
    std::fill_n(placed.begin() + SC2_COLOUR_TABLE, SC2_NAME_TABLE - SC2_PATTERN_TABLE, std::uint8_t{0});
    const std::uint16_t right = placement.left / SC2_RUN_PIXELS;
    const std::uint16_t down = placement.top / 8;
    // The bounds drop the characters that would leave the screen; with a centred placement these
    // lie outside the picture.
    for (std::uint16_t row = 0; row + down < ROWS; ++row) {
        for (std::uint16_t column = 0; column + right < COLUMNS; ++column) {
            const std::size_t from = sc2RunOffset(column * SC2_RUN_PIXELS, row * 8);
            const std::size_t to = sc2RunOffset((column + right) * SC2_RUN_PIXELS, (row + down) * 8);
            for (const std::size_t table : {std::size_t{SC2_PATTERN_TABLE}, std::size_t{SC2_COLOUR_TABLE}}) {
                // The eight bytes are the eight lines of one character, which follow each other in
                // either table.
                std::copy_n(body.begin() + table + from, 8, placed.begin() + table + to);
            }
        }
    }
    return placed;
}

std::vector<std::uint8_t> placeBitmap(Screen screen, const std::vector<std::uint8_t>& body, const ScalePlan& plan,
                                      const Placement& placement)
{
    const std::size_t lineBytes = lineBytesOf(screen);
    // Multiplying before dividing keeps the fraction: 24 pixels in a line of 128 bytes for 256
    // pixels are 12 bytes.
    const std::size_t right = placement.left * lineBytes / lineWidthOf(screen);
    std::vector<std::uint8_t> placed(std::size_t{endAddressOf(screen, placedLines(placement, plan))} + 1);
    // The palette table, where the screen has one, lies past every line.
    std::copy(body.begin() + static_cast<std::ptrdiff_t>(lineBytes * plan.outLines), body.end(),
              placed.end() - static_cast<std::ptrdiff_t>(body.size() - lineBytes * plan.outLines));
    // The lines come after the tail: where both bodies have the same length, the tail begins at
    // line outLines, inside the moved picture, and would overwrite its lower lines. Each line
    // loses its last bytes, as many as it moved, or it would run into the next line's left border.
    for (std::size_t y = 0; y < plan.outLines; ++y) {
        std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(y * lineBytes), lineBytes - right,
                    placed.begin() + static_cast<std::ptrdiff_t>((y + placement.top) * lineBytes + right));
    }
    return placed;
}

}  // namespace

Placement placementOf(const Settings& settings, const ScalePlan& plan)
{
    if (settings.position == Position::Left) {
        return Placement{};
    }
    const Screen screen = settings.screenWritten();
    const std::uint16_t lines = screenLinesOf(screen);
    // The plan must fit the screen, or the subtraction wraps. For 150 lines out of 212 the room is
    // 62 and the top border 31; out of 192 in characters it is 42, then 21, then 16.
    return Placement{centred(static_cast<std::uint16_t>(lineWidthOf(screen) - plan.outWidth), SC2_RUN_PIXELS),
                     centred(static_cast<std::uint16_t>(lines - plan.outLines), hasCharacterTables(screen) ? 8 : 1)};
}

std::vector<std::uint8_t> placeOnScreen(Screen screen, const std::vector<std::uint8_t>& body, const ScalePlan& plan,
                                        const Placement& placement)
{
    return hasCharacterTables(screen) ? placeCharacters(body, placement) : placeBitmap(screen, body, plan, placement);
}

}  // namespace kavrilo
