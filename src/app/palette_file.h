// The palette files of --palette and --palette-out. A palette is read from one of three forms,
// told apart by the first bytes:
// - a screen file of ours that carries a palette table (SCREEN 2, 4, 5, 10 or 11, told by the end
//   address of its BSAVE header): the table as COLOR=RESTORE would set it;
// - an indexed PNG of at most 16 entries: entry k as colour k;
// - text: up to 16 lines of three whole numbers "R G B", line k colour k, each number a level
//   0..7 or, where any number of the file exceeds 7, an 8-bit value 0..255 taken to the nearest
//   level as the MSX2 shows it. Blank lines are skipped, so the file may end with a newline.
// Colour 0 shows the backdrop and no picture pixel takes it, so a palette names at least colour 1;
// entries the file leaves out repeat colour 1, so the picture is drawn in the given colours
// alone. --palette-out writes the text form, 16 lines of levels.
#pragma once

#include "core/palette_table.h"
#include "io/byte_source.h"
#include "io/safe_output_file.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kavrilo {

// The text form's palette, or none when the text is not one.
std::optional<ScreenPalette> parsePaletteText(std::string_view text);

// The text --palette-out writes: 16 lines "R G B" of levels.
std::string paletteText(const ScreenPalette& palette);

// The palette table of a screen file whose header announces a screen with one; none otherwise.
std::optional<ScreenPalette> screenFilePalette(ByteSource& file);

// The palette of the bytes, in any of the three forms; fails, naming the file, when they hold none.
ScreenPalette readPalette(ByteSource& file, const std::string& name);

// The palette of the file, in any of the three forms; fails when it cannot be read or holds none.
ScreenPalette readPaletteFile(const std::string& name);

// The output of --palette-out, opened before any file is written so that its refusal changes
// nothing: an existing file is replaced only when it is empty or holds a palette text.
std::unique_ptr<SafeOutputFile> openPaletteOutput(const std::string& name);

// Gives the opened output the palette's text; fails when the writing fails.
void commitPalette(SafeOutputFile& output, const ScreenPalette& palette);

}  // namespace kavrilo
