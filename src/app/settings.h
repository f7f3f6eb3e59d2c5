// Settings: everything the command line decides for one run.
#pragma once

#include "core/interlace.h"
#include "core/palette_table.h"
#include "core/screen_layout.h"
#include "core/qualities.h"
#include "export/output_form.h"
#include "picture/cropped_reader.h"
#include "resample/scale_plan.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kavrilo {

// --transparent: the pixels that become colour 0, those whose alpha is below one half, or those
// of one colour.
struct TransparentPixels {
    std::optional<Colour> key;  // none: by alpha
};

// Where a picture narrower or lower than the screen sits on it.
enum class Position : std::uint8_t { Left, Center };

struct Settings {
    std::uint8_t mode = 1;          // /M: 1 one to one, 2 stretched, 3 proportions kept
    std::uint8_t aspectX = 5;       // /X
    std::uint8_t aspectY = 4;       // /Y
    std::uint8_t quality = 1;       // /Q: 1-9, the screen as core/qualities.h says
    std::optional<Screen> screen;   // --screen: SCREEN 5, 10 and 11 have their own encoders
    Dither dither = Dither::Diffuse;  // --dither
    Machine machine = Machine::Msx1;  // --machine: whose colours SCREEN 2 is made for
    std::uint8_t compressible = 0;    // --compressible: the search's preference for runs, 0 none
    std::uint8_t showProgress = 0;  // /D: progress text only for 1
    OutputForm output = OutputForm::Bsave;     // --output
    std::optional<Compression> compression;    // --compress: none for raw, C and asm, ZX0 for a ROM
    AsmSyntax asmSyntax = AsmSyntax::Pasmo;    // --asm-syntax
    ScreenPart part = ScreenPart::Image;       // --part
    bool interlaced = false;  // --lines 424: two pages of 212 lines, woven (core/interlace.h)
    // Framing and transparency (app/picture_options.h).
    std::optional<CropWindow> crop;            // --crop
    Position position = Position::Left;        // --position
    std::optional<TransparentPixels> transparent;  // --transparent
    bool frames = false;                           // --frames
    std::string inputName;
    std::string outputName;

    // Many pictures and palettes.
    bool batch = false;          // --batch: every file name is a picture (app/batch.h)
    std::string outDir;          // --out-dir: where a batch's files go, else beside each picture
    std::string paletteFile;     // --palette: the palette imposed (app/palette_file.h)
    std::string paletteOut;      // --palette-out: where the palette is written
    bool sharedPalette = false;  // --shared-palette: one palette chosen for a batch's pictures together
    // The palette that the pictures are drawn in instead of their own: read from paletteFile, or
    // chosen for the batch, before any picture is converted.
    std::optional<ScreenPalette> imposedPalette;

    Fitting fitting() const
    {
        if (interlaced) {
            return Fitting{mode, aspectX, aspectY, INTERLACED_LINES, lineWidthOf(screenWritten()), 2};
        }
        return Fitting{mode, aspectX, aspectY, screenLinesOf(screenWritten()), lineWidthOf(screenWritten())};
    }
    // --screen, or the screen of the quality; the command line has made the two agree.
    Screen screenWritten() const { return screen.value_or(screenOfQuality(quality)); }
    Compression compressionWritten() const
    {
        return compression.value_or(output == OutputForm::Rom ? Compression::Zx0 : Compression::None);
    }
};

}  // namespace kavrilo
