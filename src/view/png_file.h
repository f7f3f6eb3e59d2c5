// The preview as a PNG: 8-bit RGB, encoded in memory with libpng, marked as the previewer's own
// (view/preview_mark.h) and then written through the safe output file, so a failed run leaves no
// PNG or half a PNG behind and never destroys the file it would have replaced.
#pragma once

#include "view/rgb_picture.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kavrilo {

std::vector<std::uint8_t> encodePng(const RgbPicture& picture);

// Fails with the path as its subject when the file cannot be written, or when it exists and is
// neither empty nor an earlier preview, one that bears the mark.
void writeFileSafely(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace kavrilo
