// The tiles of the studio's page: one for each screen and recommended quality, in the order the
// page shows them, and the choices that change every tile (the mode and the dither). A tile's
// command line is its own arguments after the page's: /Mn, then its screen or quality, then
// --dither unless the page leaves each setting its own.
//
// Later choices of the page (a crop, a position, a palette, transparency) join pageArguments as
// the command line gains them: a tile takes whatever the converter takes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kavrilo {

struct StudioTile {
    std::string_view label;                     // as the page titles it
    std::vector<std::string_view> arguments;   // the screen or quality, as the command line takes it
};

const std::vector<StudioTile>& studioTiles();

// The dither choices after --dither; the page's first choice, "", gives no --dither.
inline constexpr std::string_view DITHER_CHOICES[] = {"", "diffuse", "none", "search"};

struct PageChoices {
    std::uint8_t mode = 3;   // /M1 to /M3
    std::string dither;      // one of DITHER_CHOICES
};

// Null for a mode or a dither that the page does not offer.
std::optional<PageChoices> pageChoices(std::string_view mode, std::string_view dither);

// The arguments of the tile's command line, without the program and the picture.
std::vector<std::string> tileArguments(const StudioTile& tile, const PageChoices& choices);

}  // namespace kavrilo
