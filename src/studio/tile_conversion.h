// One tile: the picture converted in memory by the converter's own pipeline with the tile's
// command line, and the screen file shown by the previewer's own decoding, so that the tile's PNG
// is, byte for byte, what kavrilo-view writes for the file that kavrilo writes.
//
// The user's palette comes as a palette, never as a file: the arguments name it (--palette NAME)
// as the shown command line does, and the palette given is the one drawn in.
#pragma once

#include "app/conversion.h"
#include "core/palette_table.h"

#include <cstdint>
#include <optional>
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

struct TileInput {
    std::span<const std::uint8_t> picture;
    std::string_view pictureName;
    std::optional<ScreenPalette> palette;   // what --palette in the arguments stands for
};

// The picture's name gives the file's name and appears in the command line; only its last part
// counts, and a name that is no file's ("", ".", "..") becomes "picture". The watch is told of
// each line read, of the conversion and then of the measuring; what it throws (other than a
// standard exception) goes on from here, leaving the conversion at that line.
TileOutcome convertTile(const TileInput& input, const std::vector<std::string>& arguments,
                        const LineWatch& watch = {});

struct DownloadOutcome {
    std::string message;                // the converter's one line for options it refuses
    std::string commandLine;
    std::string fileName;               // the name the converter gives the file
    std::vector<std::uint8_t> bytes;    // the file, as the converter writes it
};

// What kavrilo writes with the arguments, an output form's options among them, made from the
// screen file that the same arguments without those options write: the output file, or the
// palette's text where the arguments hold --palette-out (the file then named as that says).
DownloadOutcome downloadFile(std::span<const std::uint8_t> screenFile, std::string_view pictureName,
                             const std::vector<std::string>& arguments);

// The palette of a file the user opened, in any form that --palette reads; none, with the
// converter's one line in message, for a file that holds none.
std::optional<ScreenPalette> openedPalette(std::vector<std::uint8_t> bytes, const std::string& name, std::string& message);

// The last part of a name given by the page, fallback for one that is no file's ("", ".", "..").
std::string lastNamePart(std::string_view name, std::string_view fallback);

// kavrilo, the arguments and the picture's name, each quoted for a POSIX shell where it needs it.
std::string commandLineText(const std::vector<std::string>& arguments, std::string_view pictureName);

}  // namespace kavrilo
