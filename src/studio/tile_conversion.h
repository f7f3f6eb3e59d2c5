// One tile: the picture converted in memory by the converter's own pipeline with the tile's
// command line, and the screen file shown by the previewer's own decoding, so that the tile's PNG
// is, byte for byte, what kavrilo-view writes for the file that kavrilo writes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kavrilo {

struct TileOutcome {
    std::string message;                   // the converter's one line for a refused picture
    std::string commandLine;               // what redoes the tile in a shell
    std::string fileName;                  // the name the converter gives the file
    std::vector<std::uint8_t> file;        // the screen file, as the converter writes it
    std::vector<std::uint8_t> png;         // the previewer's PNG of the file
    std::vector<std::uint8_t> framedPng;   // the picture's colours on the screen, what the file is measured against
    double encodeMilliseconds = 0;         // opening the picture and converting it
    double scielabNear = 0;                // S-CIELAB at 10 pixels per degree (a close look at a monitor)
    double scielabFar = 0;                 // at 20 (a television across the room)
};

// The picture's name gives the file's name and appears in the command line; only its last part
// counts, and a name that is no file's ("", ".", "..") becomes "picture".
TileOutcome convertTile(std::span<const std::uint8_t> picture, std::string_view pictureName,
                        const std::vector<std::string>& arguments);

// kavrilo, the arguments and the picture's name, each quoted for a POSIX shell where it needs it.
std::string commandLineText(const std::vector<std::string>& arguments, std::string_view pictureName);

}  // namespace kavrilo
