// The previewer's command line: kavrilo-view [options] IN [OUT.png], or for an interlaced picture
// PAGE [OTHERPAGE] [OUT.png], with ordinary POSIX
// options (long options take their value as the next word or after "="; "--" ends the options;
// options and file names may be mixed), the screen mode from the extension, the output name.
#pragma once

#include "core/colour_levels.h"
#include "core/screen_layout.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kavrilo {

inline constexpr unsigned MAX_SCALE = 8;

struct ViewOptions {
    std::string inputName;
    std::string outputName;           // derived from inputName when not given
    std::optional<Screen> mode;       // --mode; otherwise the extension decides
    std::optional<Machine> machine;   // --machine; the default is the MSX2
    unsigned scale = 1;               // --scale
    bool aspect = false;              // --aspect
    // The files of page 0 and page 1 of an interlaced picture (core/interlace.h): the one named
    // and the other page's beside it, or both named.
    std::optional<std::array<std::string, 2>> pageNames;
};

enum class ViewAction { Convert, ShowHelp, ShowVersion };

struct ViewCommand {
    ViewAction action = ViewAction::Convert;
    ViewOptions options;
    std::string helpName;  // the program as --help shows it
};

// Fails for the first argument that is wrong, or when no input file is named.
ViewCommand parseViewCommandLine(int argc, const char* const* argv);

// IN with ".png" added, extension and all: photo.SC8 gives photo.SC8.png, never photo.png, which
// may well be the picture that photo.SC8 was made from.
std::string defaultOutputName(std::string_view inputName);

// The other page's file of a page file: its extension's last digit changed, NAME.S51 for NAME.S50.
std::string otherPageName(std::string_view pageName);

// --mode if given, else the extension of the screen's files (core/screen_layout.h: .SC2, .SC4, .SC5, .SC8,
// .SCA, .SCB, .SCC) in either case; fails when neither tells.
Screen screenModeOf(const ViewOptions& options);

// The machine whose colours are shown: the MSX for SCREEN 2 and the MSX2 for the others unless
// another is asked for, and always the MSX2+ for the screens that only it has, which fail when an
// MSX2 is asked for; the MSX only for SCREEN 2.
Machine machineOf(const ViewOptions& options, Screen mode);

}  // namespace kavrilo
