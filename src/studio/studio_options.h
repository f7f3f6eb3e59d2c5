// The studio's command line: kavrilo-studio [--port N] [--no-open] [PICTURE], long options taking
// their value as the next word or after "=", "--" ending the options.
#pragma once

#include <cstdint>
#include <string>

namespace kavrilo {

struct StudioOptions {
    std::uint16_t port = 0;  // 0: a free one
    bool openBrowser = true;
    std::string pictureName;  // empty: the page asks for one
};

enum class StudioAction { Serve, ShowHelp, ShowVersion };

struct StudioCommand {
    StudioAction action = StudioAction::Serve;
    StudioOptions options;
    std::string helpName;
};

// Fails for the first argument that is wrong.
StudioCommand parseStudioCommandLine(int argc, const char* const* argv);

}  // namespace kavrilo
