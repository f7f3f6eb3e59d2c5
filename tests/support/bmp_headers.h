// The BMP headers other than the plain 40-byte one, written by hand as the tools that use them
// write them: 16- and 32-bit pixels with their channel masks in each place a header puts them,
// the 12-byte core header of OS/2 1.x with its three-byte palette entries, and the OS/2 2.x
// headers of 16 to 64 bytes.
#pragma once

#include "bmp/bmp_image.h"

#include <cstdint>
#include <vector>

namespace kavrilo {

struct BitfieldBmp {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint8_t bitCount = 32;     // 16 or 32
    std::uint32_t compression = 0;  // BMP_RGB, BMP_BITFIELDS or BMP_ALPHABITFIELDS
    // 40: the masks of BI_BITFIELDS (three) or BI_ALPHABITFIELDS (four) follow the header;
    // 52 and more: the red, green and blue masks are in it, from 56 on the alpha mask too.
    std::uint32_t infoSize = 40;
    ChannelMasks masks;
    std::vector<std::uint32_t> pixels;  // top row first
};

std::vector<std::uint8_t> writeBitfieldBmp(const BitfieldBmp& picture);

// A plain BMP of 1, 4, 8 or 24 bits rewritten with a core header.
std::vector<std::uint8_t> withCoreHeader(const std::vector<std::uint8_t>& bmp);

// A plain BMP whose information header is cut, or padded with zeros, to infoSize bytes, as an
// OS/2 2.x header of that length; it must carry nothing in the fields that it loses.
std::vector<std::uint8_t> withOs2Header(const std::vector<std::uint8_t>& bmp, std::uint32_t infoSize);

}  // namespace kavrilo
