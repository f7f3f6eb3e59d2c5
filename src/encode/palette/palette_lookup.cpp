/*
 * Lays a palette out as CIELAB values for the nearest search and as light and shown colours, in
 * the order of the codes, so that one entry number fits them all; each code must be 0 to 511.
 */
#include "encode/palette/palette_lookup.h"

namespace kavrilo {

namespace {

std::vector<FloatLab> labsOf(std::span<const int> codes)
{
    std::vector<FloatLab> labs;
    for (const int code : codes) {
        labs.push_back(msx2Colours()[static_cast<std::size_t>(code)].lab);
    }
    return labs;
}

}  // namespace

PaletteLookup::PaletteLookup(std::span<const int> codes) : nearest_(labsOf(codes))
{
    for (const int code : codes) {
        const ShownColour& colour = msx2Colours()[static_cast<std::size_t>(code)];
        light_.push_back(colour.light);
        shown_.push_back(colour.shown);
    }
}

}  // namespace kavrilo
