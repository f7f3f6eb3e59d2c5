/*
 * Reads a palette from a screen file, an indexed PNG or text, and writes one as text.
 * readPaletteFile opens the file and readPalette picks the form by its first bytes; the parser of
 * that form returns a palette or none, and none becomes a failure there that names the file. PNG
 * and text share paletteOf, which checks the number of entries and fills up the rest. For writing,
 * openPaletteOutput must come first, as it tests the file to be replaced, and commitPalette then
 * supplies the text.
 */
#include "app/palette_file.h"

#include "app/open_picture.h"
#include "core/bsave_header.h"
#include "core/colour_levels.h"
#include "core/failure.h"
#include "core/screen_layout.h"
#include "io/byte_source.h"
#include "picture/picture_signatures.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace kavrilo {

namespace {

// 16 lines of three numbers and their spaces hold far less; a longer file is no palette text.
constexpr std::size_t LONGEST_PALETTE_TEXT = 4096;
constexpr int HIGHEST_LEVEL = 7;
constexpr int HIGHEST_VALUE = 255;

using Triple = std::array<int, 3>;

// Wants exactly three numbers with nothing but blanks around them: "7 0 3" gives {7, 0, 3}, while
// "7 0 3 1" is refused because the position stops short of the line's end. A carriage return
// counts as a blank, so lines ending in CR LF are read too.
std::optional<Triple> parseLine(std::string_view line)
{
    Triple triple{};
    std::size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) {
            ++at;
        }
    };
    for (int& number : triple) {
        skipBlanks();
        // from_chars skips no leading blanks, hence the call before it; a number too large for int
        // comes back as an error and is refused like a missing one.
        const auto [end, error] = std::from_chars(line.data() + at, line.data() + line.size(), number);
        if (error != std::errc() || number < 0 || number > HIGHEST_VALUE) {
            return std::nullopt;
        }
        at = static_cast<std::size_t>(end - line.data());
    }
    skipBlanks();
    return at == line.size() ? std::optional(triple) : std::nullopt;
}

std::uint8_t nearestLevel(int value)
{
    std::uint8_t best = 0;
    for (std::uint8_t level = 1; level <= HIGHEST_LEVEL; ++level) {
        // The strict comparison keeps the lower level when two are equally near.
        if (std::abs(showLevel3(level) - value) < std::abs(showLevel3(best) - value)) {
            best = level;
        }
    }
    return best;
}

// Colours 0 to entries - 1 given; the rest repeat colour 1.
std::optional<ScreenPalette> paletteOf(std::span<const PaletteLevels> entries)
{
    // Two entries are the least, since entry 1 must exist to fill the rest. With 4 entries,
    // colours 4 to 15 all become entry 1.
    if (entries.size() < 2 || entries.size() > PALETTE_COLOURS) {
        return std::nullopt;
    }
    ScreenPalette palette{};
    for (std::size_t c = 0; c < PALETTE_COLOURS; ++c) {
        palette[c] = entries[c < entries.size() ? c : 1];
    }
    return palette;
}

std::vector<std::uint8_t> fileStart(ByteSource& file, std::size_t bytes)
{
    std::vector<std::uint8_t> start(bytes);
    // Cut to what was read, so callers recognise a short or empty file by the size.
    start.resize(file.readAt(0, start));
    return start;
}

// A PNG that cannot be read holds no palette either.
std::optional<ScreenPalette> indexedPicturePalette(ByteSource& file)
{
    // Declared outside the try block because the picture is still read from it below; only a
    // failure to open is turned into no palette.
    std::unique_ptr<PictureReader> reader;
    try {
        reader = openPicture(file);
    } catch (const Failure&) {
        return std::nullopt;
    }
    const Picture& picture = reader->picture();
    // These row forms hold the colours in the pixels themselves, so there is no palette to take.
    if (picture.rowForm == RowForm::RedGreenBlue || picture.rowForm == RowForm::BlueGreenRed ||
        picture.rowForm == RowForm::BlueGreenRedUnused) {
        return std::nullopt;
    }
    std::vector<PaletteLevels> entries;
    // Runs one entry past the limit on purpose: a picture of 256 entries stops at 17, which is
    // enough for paletteOf to refuse it instead of taking the first 16.
    for (std::size_t c = 0; c < picture.paletteEntries && c <= PALETTE_COLOURS; ++c) {
        const Colour colour = picture.palette[c];
        entries.push_back({nearestLevel(colour.red), nearestLevel(colour.green), nearestLevel(colour.blue)});
    }
    return paletteOf(entries);
}

}  // namespace

std::optional<ScreenPalette> parsePaletteText(std::string_view text)
{
    std::vector<Triple> triples;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline leaves an empty view, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) {
            continue;
        }
        const std::optional<Triple> triple = parseLine(line);
        // The count is tested before adding, so a seventeenth line with numbers refuses the whole
        // text.
        if (!triple || triples.size() == PALETTE_COLOURS) {
            return std::nullopt;
        }
        triples.push_back(*triple);
    }
    // Decided over the whole text before a number is converted, as the lines must share one scale.
    // In "7 7 7" alone each 7 is the highest level, but if another line holds 255, the same 7 is
    // an 8-bit value and goes through nearestLevel.
    bool levels = true;
    for (const Triple& triple : triples) {
        for (const int number : triple) {
            levels = levels && number <= HIGHEST_LEVEL;
        }
    }
    std::vector<PaletteLevels> entries;
    for (const Triple& triple : triples) {
        const auto level = [&](int number) {
            return levels ? static_cast<std::uint8_t>(number) : nearestLevel(number);
        };
        entries.push_back({level(triple[0]), level(triple[1]), level(triple[2])});
    }
    return paletteOf(entries);
}

// Levels within 0..7 read back as levels through parsePaletteText, so the text restores the same
// palette.
std::string paletteText(const ScreenPalette& palette)
{
    std::string text;
    for (const PaletteLevels& levels : palette) {
        text += std::to_string(levels.red) + " " + std::to_string(levels.green) + " " + std::to_string(levels.blue) + "\n";
    }
    return text;
}

std::optional<ScreenPalette> screenFilePalette(ByteSource& file)
{
    const std::vector<std::uint8_t> header = fileStart(file, BSAVE_HEADER_BYTES);
    if (header.size() < BSAVE_HEADER_BYTES) {
        return std::nullopt;
    }
    const BsaveHeader fields = parseBsaveHeader(std::span<const std::uint8_t, BSAVE_HEADER_BYTES>(header.data(), BSAVE_HEADER_BYTES));
    // The header does not name the screen, so the first one in the list with a palette table and a
    // matching end address decides.
    for (const Screen screen : EVERY_SCREEN) {
        const std::optional<std::uint16_t> table = paletteTableAddress(screen);
        if (!table || fields.startAddress != 0 || fields.endAddress != endAddressOf(screen, SCREEN_LINES)) {
            continue;
        }
        PaletteTableBytes bytes{};
        // The start address is 0, so an address in the screen is also an offset into the body, and
        // adding the header gives the place in the file. A file that ends inside the table yields
        // no palette.
        if (file.readAt(BSAVE_HEADER_BYTES + *table, bytes) != bytes.size()) {
            return std::nullopt;
        }
        return unpackPaletteTable(bytes);
    }
    return std::nullopt;
}

ScreenPalette readPalette(ByteSource& file, const std::string& name)
{
    const std::vector<std::uint8_t> start = fileStart(file, PICTURE_SIGNATURE_BYTES);
    std::optional<ScreenPalette> palette;
    // The first byte is looked at only if there is one. Once a form is chosen the others are not
    // tried, so a screen file without a table is not read as text.
    if (!start.empty() && start[0] == BSAVE_TYPE) {
        palette = screenFilePalette(file);
    } else if (pictureFormOf(start) == PictureForm::Png) {
        palette = indexedPicturePalette(file);
    } else if (file.size() <= LONGEST_PALETTE_TEXT) {
        const std::vector<std::uint8_t> bytes = fileStart(file, LONGEST_PALETTE_TEXT);
        palette = parsePaletteText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    if (!palette) {
        fail(Message::PaletteFileNotPalette, name);
    }
    return *palette;
}

// A file that cannot be opened and one that holds no palette fail with different messages, both
// naming it.
ScreenPalette readPaletteFile(const std::string& name)
{
    const std::unique_ptr<FileSource> file = FileSource::open(name);
    if (!file) {
        fail(Message::PaletteFileUnreadable, name);
    }
    return readPalette(*file, name);
}

std::unique_ptr<SafeOutputFile> openPaletteOutput(const std::string& name)
{
    std::unique_ptr<SafeOutputFile> output = SafeOutputFile::create(name);
    if (!output) {
        fail(Message::FileWriteError);
    }
    if (!output->replacedStart().empty()) {
        // A file with only blank lines is not empty, yet holds no palette, so it is refused as
        // well.
        const std::optional<std::vector<std::uint8_t>> earlier = output->replacedBytes(LONGEST_PALETTE_TEXT);
        if (!earlier ||
            !parsePaletteText(std::string_view(reinterpret_cast<const char*>(earlier->data()), earlier->size()))) {
            fail(Message::PaletteOutputNotPalette, name);
        }
    }
    return output;
}

void commitPalette(SafeOutputFile& output, const ScreenPalette& palette)
{
    // Kept in a local variable, because the span given to commit points into it.
    const std::string text = paletteText(palette);
    if (!output.commit(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))) {
        fail(Message::FileWriteError);
    }
}

}  // namespace kavrilo
