// What a run writes besides the BSAVE file: the form of the output, how its bytes are packed,
// which part of the screen it holds, and the syntax of an assembler listing.
#pragma once

#include <string_view>

namespace kavrilo {

enum class OutputForm { Bsave, Raw, C, Asm, Rom };

// ZX0 in its current format or the classic one, Pletter 0.5 without the length in front.
enum class Compression { None, Zx0, Zx0Classic, Pletter };

enum class AsmSyntax { Pasmo, Sdasz80 };

// The image is the screen's video memory as it lies from address 0 (export/screen_parts.h); the
// palette and SCREEN 2 and 4's tables are parts of it that a program may load on their own.
enum class ScreenPart { Image, Palette, Patterns, Names, Colours };

// The extension of an output of the form, where the screen's gives none: .bin for raw bytes,
// .zx0 and .plet5 for packed ones, .c, .asm for pasmo, .s for sdasz80, .rom.
constexpr std::string_view outputExtension(OutputForm form, Compression compression, AsmSyntax syntax)
{
    switch (form) {
    case OutputForm::Bsave: break;
    case OutputForm::Raw:
        switch (compression) {
        case Compression::None: return "bin";
        case Compression::Zx0:
        case Compression::Zx0Classic: return "zx0";
        case Compression::Pletter: return "plet5";
        }
        break;
    case OutputForm::C: return "c";
    case OutputForm::Asm: return syntax == AsmSyntax::Pasmo ? "asm" : "s";
    case OutputForm::Rom: return "rom";
    }
    return "";
}

}  // namespace kavrilo
