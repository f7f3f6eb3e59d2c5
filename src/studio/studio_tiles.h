// The tiles of the studio's page: one for each screen and recommended quality, in the order the
// page shows them, and the choices that change every tile (the mode and the dither). A tile's
// command line is its own arguments after the page's: /Mn, then its screen or quality, then
// --dither unless the page leaves each setting its own, then --palette NAME where the page has
// one and the tile's screen takes it. A download adds the output form's options after those.
//
// Later choices of the page (a crop, a position, transparency) join PageChoices and tileArguments
// as the command line gains them: a tile takes whatever the converter takes.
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
    std::uint8_t mode = 3;     // /M1 to /M3
    std::string dither;        // one of DITHER_CHOICES
    std::string paletteName;   // the palette file the user opened, "" for none
};

// Null for a mode or a dither that the page does not offer.
std::optional<PageChoices> pageChoices(std::string_view mode, std::string_view dither);

// The arguments of the tile's command line, without the program and the picture.
std::vector<std::string> tileArguments(const StudioTile& tile, const PageChoices& choices);

// The forms a download takes: --output's, and the palette's text that --palette-out writes.
inline constexpr std::string_view PALETTE_TEXT_FORM = "palette-text";
inline constexpr std::string_view OUTPUT_CHOICES[] = {"bsave", "raw", "c", "asm", "rom", PALETTE_TEXT_FORM};
// The first of each, "", leaves the form's own default and adds no option.
inline constexpr std::string_view COMPRESS_CHOICES[] = {"", "none", "zx0", "zx0-classic", "pletter"};
inline constexpr std::string_view PART_CHOICES[] = {"", "image", "palette", "patterns", "names", "colours"};
inline constexpr std::string_view ASM_SYNTAX_CHOICES[] = {"", "pasmo", "sdasz80"};

struct DownloadChoices {
    std::string output;      // one of OUTPUT_CHOICES
    std::string compress;    // one of COMPRESS_CHOICES
    std::string part;        // one of PART_CHOICES
    std::string asmSyntax;   // one of ASM_SYNTAX_CHOICES
};

// Null for a choice that the page does not offer.
std::optional<DownloadChoices> downloadChoices(std::string_view output, std::string_view compress,
                                               std::string_view part, std::string_view asmSyntax);

// The options a download adds to its tile's arguments, each only where it applies: --compress
// beside raw, c, asm and rom, --part beside raw, c and asm, --asm-syntax beside asm, and
// --palette-out paletteText for the palette's text.
std::vector<std::string> downloadArguments(const DownloadChoices& choices, const std::string& paletteText);

}  // namespace kavrilo
