/*
 * Builds on the SCREEN 12 group: packing lays down luminance and chroma first, then sets or clears
 * the attribute in each byte; unpacking reverses this, and the shown colours come from the
 * unpacked group.
 */
#include "core/sc10_group.h"

namespace kavrilo {

namespace {

constexpr std::uint8_t ATTRIBUTE = 0x08;

}  // namespace

Sc12GroupBytes packSc10Group(const Sc10Group& group)
{
    Sc12GroupBytes bytes = packSc12Group(group.yjk);
    for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
        const int colour = group.paletteColour[i];
        bytes[i] = colour == YJK_PIXEL ? static_cast<std::uint8_t>(bytes[i] & ~ATTRIBUTE)
                                       : static_cast<std::uint8_t>((colour & 15) << 4 | ATTRIBUTE | (bytes[i] & 7));
    }
    return bytes;
}

Sc10Group unpackSc10Group(std::span<const std::uint8_t, YJK_GROUP_PIXELS> bytes)
{
    Sc10Group group;
    group.yjk = unpackSc12Group(bytes);
    for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
        if ((bytes[i] & ATTRIBUTE) != 0) {
            group.paletteColour[i] = static_cast<std::int8_t>(bytes[i] >> 4);
            // The SCREEN 12 reading took the palette number and attribute for a luminance (0x5B
            // gives 11), so it is reset.
            group.yjk.y[i] = 0;
        }
    }
    return group;
}

GroupColours sc10GroupColours(std::span<const std::uint8_t, YJK_GROUP_PIXELS> bytes, const PaletteColours& palette)
{
    const Sc10Group group = unpackSc10Group(bytes);
    GroupColours colours;
    for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
        const int colour = group.paletteColour[i];
        colours[i] = colour == YJK_PIXEL ? yjkColour(group.yjk.y[i], group.yjk.j, group.yjk.k)
                                         : palette[static_cast<std::size_t>(colour)];
    }
    return colours;
}

}  // namespace kavrilo
