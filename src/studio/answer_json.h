// The JSON texts of the server's answers, as the page reads them: its set-up (the tiles and the
// choices it offers, the picture open), a tile, a download, and the progress of the tiles being
// converted. Files go as base64.
#pragma once

#include "studio/tile_conversion.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavrilo {

std::string setupJson(std::uint64_t pictureId, std::string_view pictureName);

// The command line, and the converter's one line or the tile's figures and files.
std::string tileJson(const TileOutcome& outcome);

// The command line, and the converter's one line or the file and its name.
std::string downloadJson(const DownloadOutcome& outcome);

// An object of the fractions read, by tile: {"2":0.500}.
std::string progressJson(const std::vector<std::pair<std::size_t, double>>& fractions);

}  // namespace kavrilo
