// Rows of 16- and 32-bit BMP pixels, each a little-endian word whose channels sit where the
// channel masks say, laid out as true-colour rows.
//
// A channel of n bits is scaled to 8 bits as round(v x 255 / (2^n - 1)), so that its largest
// value is 255 at every width (31 of 5 bits is 255, 16 is 132). An alpha channel is scaled the
// same way and lays the colour onto black, as PNG alpha does. A picture whose alpha is zero
// everywhere was written by a tool that leaves that channel unused, and is opaque.
#pragma once

#include "bmp/bmp_image.h"
#include "picture/picture.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kavrilo {

// BlueGreenRedUnused for 32-bit pixels without alpha whose bytes are blue, green, red and one
// unused, the form most tools write, whose rows are then read as they are stored; else
// BlueGreenRed, or RedGreenBlue when three whole-byte channels lie in that order in a 32-bit
// pixel, so that an opaque row keeps the order of its bytes.
RowForm bitfieldRowForm(const ChannelMasks& masks, std::uint8_t bitCount);

// Whether any pixel of the stored pixels has an alpha other than zero.
bool anyAlpha(std::span<const std::uint8_t> pixels, std::uint32_t alphaMask, std::uint8_t bitCount);

class BitfieldRows {
public:
    // With opaque set the alpha mask is ignored.
    BitfieldRows(const ChannelMasks& masks, std::uint8_t bitCount, bool opaque);

    // Lays out every pixel of `pixels` (2 or 4 bytes each) at the start of row, in
    // bitfieldRowForm's order.
    void layOut(std::span<const std::uint8_t> pixels, std::span<std::uint8_t> row) const;

private:
    // One mask's channel: its place in the word and its 8-bit levels.
    struct Channel {
        explicit Channel(std::uint32_t mask);
        std::uint8_t level(std::uint32_t pixel) const;

        unsigned shift = 0;
        std::uint32_t largest = 0;          // 2^n - 1; 0 for an absent channel
        int place = -1;                     // the byte of a whole-byte mask of a 32-bit pixel
        std::vector<std::uint8_t> levels;  // for every value when n <= 16
    };

    void layOutPixel(std::uint32_t pixel, std::uint8_t* colour) const;

    std::uint8_t bitCount_;
    RowForm form_;
    Channel red_;
    Channel green_;
    Channel blue_;
    Channel alpha_;
    int rowFormBytesAt_ = -1;               // opaque: the first of three bytes copied as they are
    bool wholeBytes_ = false;               // 32 bits, and every channel used is a whole byte
    std::vector<std::uint8_t> overBlack_;  // with alpha: weighted(value, alpha) at 256 x alpha + value
    std::vector<std::uint8_t> colours_;    // 16 bits: the three bytes laid out for every pixel value
};

}  // namespace kavrilo
