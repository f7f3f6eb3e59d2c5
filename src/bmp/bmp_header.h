// The BMP header tests, in the order they run, each ending the run with its own message.
#pragma once

#include "bmp/bmp_image.h"
#include "io/byte_source.h"

#include <cstdint>

namespace kavrilo {

inline constexpr std::uint32_t BMP_HEADER_BYTES = 54;

// Reads and tests the file and information headers and reads the palette. A palette that the
// file does not hold in full is left partly zero here; checkPictureComplete refuses it later,
// after the size tests and the plan have had their say.
BmpImage readBmpHeader(ByteSource& input);

}  // namespace kavrilo
