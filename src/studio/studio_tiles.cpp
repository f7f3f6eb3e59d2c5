/*
 * Supplies the fixed list of tiles and turns the page's choices into converter arguments.
 * pageChoices and downloadChoices check text from a request against the values offered and return
 * null for others; tileArguments and downloadArguments then build the words from what passed. For
 * a download the server puts the tile's arguments first and the form's after them.
 */
#include "studio/studio_tiles.h"

#include "app/command_line.h"
#include "encode/screen/encode_screen.h"

#include <algorithm>

namespace kavrilo {

// A request names a tile by its place in this list, so a change of order changes which tile an
// index means.
const std::vector<StudioTile>& studioTiles()
{
    // The README's recommendations: /Q7 and /Q8 for photos, /Q9 and /Q1 for graphics, and each
    // screen with its own encoder. SCREEN 10 and 11 files are the same, so one tile shows both.
    static const std::vector<StudioTile> tiles = {
        {"SCREEN 2", {"--screen", "2"}},
        {"SCREEN 4", {"--screen", "4"}},
        {"SCREEN 5", {"--screen", "5"}},
        {"SCREEN 6 (512 wide, 4 colours)", {"--screen", "6"}},
        {"SCREEN 7 (512 wide)", {"--screen", "7"}},
        {"SCREEN 8 /Q7 (photos)", {"/Q7"}},
        {"SCREEN 8 /Q1 (graphics)", {"/Q1"}},
        {"SCREEN 10/11", {"--screen", "10"}},
        {"SCREEN 12 /Q8 (photos)", {"/Q8"}},
        {"SCREEN 12 /Q9 (graphics)", {"/Q9"}},
    };
    return tiles;
}

namespace {

bool offered(const auto& choices, std::string_view choice)
{
    return std::find(std::begin(choices), std::end(choices), choice) != std::end(choices);
}

// The screen that the tile's own arguments write.
Screen screenOf(const StudioTile& tile)
{
    // Asks the converter's own parser instead of keeping a second list of screens, which takes a
    // complete command line, program and picture names included. argv points into words, so words
    // must be complete before the first c_str() is taken.
    std::vector<std::string> words = {"kavrilo"};
    words.insert(words.end(), tile.arguments.begin(), tile.arguments.end());
    words.insert(words.end(), {"--", "picture"});
    std::vector<const char*> argv;
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    return parseCommandLine(static_cast<int>(argv.size()), argv.data()).settings.screenWritten();
}

}  // namespace

std::optional<PageChoices> pageChoices(std::string_view mode, std::string_view dither)
{
    // The length is tested first, so that mode[0] exists; "2" then gives 2.
    if (mode.size() != 1 || mode[0] < '1' || mode[0] > '3' || !offered(DITHER_CHOICES, dither)) {
        return std::nullopt;
    }
    return PageChoices{static_cast<std::uint8_t>(mode[0] - '0'), std::string(dither), {}};
}

std::optional<DownloadChoices> downloadChoices(std::string_view output, std::string_view compress,
                                               std::string_view part, std::string_view asmSyntax)
{
    if (!offered(OUTPUT_CHOICES, output) || !offered(COMPRESS_CHOICES, compress) || !offered(PART_CHOICES, part) ||
        !offered(ASM_SYNTAX_CHOICES, asmSyntax)) {
        return std::nullopt;
    }
    return DownloadChoices{std::string(output), std::string(compress), std::string(part), std::string(asmSyntax)};
}

std::vector<std::string> downloadArguments(const DownloadChoices& choices, const std::string& paletteText)
{
    if (choices.output == PALETTE_TEXT_FORM) {
        return {"--palette-out", paletteText};
    }
    if (choices.output == "bsave") {
        return {};
    }
    std::vector<std::string> arguments = {"--output", choices.output};
    if (!choices.compress.empty()) {
        arguments.insert(arguments.end(), {"--compress", choices.compress});
    }
    // Choices that do not go with the form are left out and not refused: a part is dropped for
    // rom, and a syntax for anything but asm.
    if (!choices.part.empty() && choices.output != "rom") {
        arguments.insert(arguments.end(), {"--part", choices.part});
    }
    if (!choices.asmSyntax.empty() && choices.output == "asm") {
        arguments.insert(arguments.end(), {"--asm-syntax", choices.asmSyntax});
    }
    return arguments;
}

std::vector<std::string> tileArguments(const StudioTile& tile, const PageChoices& choices)
{
    std::vector<std::string> arguments = {"/M" + std::to_string(choices.mode)};
    arguments.insert(arguments.end(), tile.arguments.begin(), tile.arguments.end());
    if (!choices.dither.empty()) {
        arguments.insert(arguments.end(), {"--dither", choices.dither});
    }
    // A palette is left out for a screen that does not take one, and the tile is then converted
    // without it. Testing the name first spares the parsing in screenOf.
    if (!choices.paletteName.empty() && takesImposedPalette(screenOf(tile))) {
        arguments.insert(arguments.end(), {"--palette", choices.paletteName});
    }
    return arguments;
}

}  // namespace kavrilo
