/*
 * Turns the command line into a StudioCommand in one pass from left to right. parsePort reads a
 * port value and takePicture accepts a single picture name; both report a wrong argument through
 * fail(), so a command is returned only when the arguments read so far were accepted. Help and
 * version return at once, leaving later arguments unread.
 */
#include "studio/studio_options.h"

#include "core/failure.h"

#include <charconv>
#include <string_view>

namespace kavrilo {

namespace {

std::uint16_t parsePort(std::string_view value)
{
    unsigned port = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
    // Parsing into a wider unsigned lets 70000 be read and then refused by its range rather than
    // wrapped. A value such as "80x" stops before its end and is refused, and so is 0, which only
    // the default may hold to mean a free port.
    if (value.empty() || error != std::errc{} || end != value.data() + value.size() || port == 0 || port > 65535) {
        fail(Message::StudioBadPort, "--port", value);
    }
    return static_cast<std::uint16_t>(port);
}

}  // namespace

StudioCommand parseStudioCommandLine(int argc, const char* const* argv)
{
    StudioCommand command;
    command.helpName = argc > 0 ? argv[0] : "kavrilo-studio";
    bool optionsEnded = false;
    const auto takePicture = [&](std::string_view name) {
        if (!command.options.pictureName.empty()) {
            fail(Message::StudioTooManyPictures, name);
        }
        command.options.pictureName = name;
    };
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (optionsEnded || !argument.starts_with('-') || argument == "-") {
            takePicture(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            command.action = StudioAction::ShowHelp;
            return command;
        } else if (argument == "--version") {
            command.action = StudioAction::ShowVersion;
            return command;
        } else if (argument == "--no-open") {
            command.options.openBrowser = false;
        } else if (argument.starts_with("--port=")) {
            command.options.port = parsePort(argument.substr(7));
        } else if (argument == "--port") {
            if (index + 1 >= argc) {
                fail(Message::StudioMissingValue, argument);
            }
            command.options.port = parsePort(argv[++index]);
        } else {
            fail(Message::StudioUnknownOption, argument);
        }
    }
    return command;
}

}  // namespace kavrilo
