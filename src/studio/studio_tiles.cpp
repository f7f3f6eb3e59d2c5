#include "studio/studio_tiles.h"

#include <algorithm>

namespace kavrilo {

const std::vector<StudioTile>& studioTiles()
{
    // The README's recommendations: /Q7 and /Q8 for photos, /Q9 and /Q1 for graphics, and each
    // screen with its own encoder. SCREEN 10 and 11 files are the same, so one tile shows both.
    static const std::vector<StudioTile> tiles = {
        {"SCREEN 2", {"--screen", "2"}},
        {"SCREEN 4", {"--screen", "4"}},
        {"SCREEN 5", {"--screen", "5"}},
        {"SCREEN 8 /Q7 (photos)", {"/Q7"}},
        {"SCREEN 8 /Q1 (graphics)", {"/Q1"}},
        {"SCREEN 10/11", {"--screen", "10"}},
        {"SCREEN 12 /Q8 (photos)", {"/Q8"}},
        {"SCREEN 12 /Q9 (graphics)", {"/Q9"}},
    };
    return tiles;
}

std::optional<PageChoices> pageChoices(std::string_view mode, std::string_view dither)
{
    if (mode.size() != 1 || mode[0] < '1' || mode[0] > '3') {
        return std::nullopt;
    }
    if (std::find(std::begin(DITHER_CHOICES), std::end(DITHER_CHOICES), dither) == std::end(DITHER_CHOICES)) {
        return std::nullopt;
    }
    return PageChoices{static_cast<std::uint8_t>(mode[0] - '0'), std::string(dither)};
}

std::vector<std::string> tileArguments(const StudioTile& tile, const PageChoices& choices)
{
    std::vector<std::string> arguments = {"/M" + std::to_string(choices.mode)};
    arguments.insert(arguments.end(), tile.arguments.begin(), tile.arguments.end());
    if (!choices.dither.empty()) {
        arguments.insert(arguments.end(), {"--dither", choices.dither});
    }
    return arguments;
}

}  // namespace kavrilo
