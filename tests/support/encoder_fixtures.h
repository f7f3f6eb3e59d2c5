// Fixtures for the encoder tests: a line of one colour, flat greys and how tinted they are shown,
// the lines of a screen encoded in turn, and the file that a test expects, written out line by
// line.
#pragma once

#include "core/output_line.h"
#include "core/qualities.h"
#include "core/colour.h"
#include "core/screen_averages.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kavrilo {

// A screen's averages of width x lines pixels of colourAt(x, y).
ScreenAverages pictureOf(std::uint16_t width, std::uint16_t lines, const std::function<Colour(int x, int y)>& colourAt);

// 256 x 4 pixels, each group of four one grey, every grey 0..255 once (line y, group g: 64 y + g).
ScreenAverages flatGreyGroups();

// The mean CIELAB chroma C* of the colours: 0 for greys.
double meanChroma(std::span<const Colour> colours);

// width pixels of the colour.
std::vector<Colour> uniformColours(Colour colour, std::uint16_t width);

// The lines that a LineEncoder writes for a screen of width x lines pixels of colourAt(x, y), each
// line in turn with the carries passed on, as the conversion encodes them.
std::vector<OutputLine> encodeScreen(std::uint8_t quality, std::uint16_t width, std::uint16_t lines,
                                     const std::function<Colour(std::uint16_t x, std::uint16_t y)>& colourAt,
                                     Dither dither = Dither::Diffuse);

// The BSAVE file of these lines: the 7 header bytes, then per line its given leading bytes and
// zeros up to 256.
std::vector<std::uint8_t> expectedScreenFile(const std::vector<std::vector<std::uint8_t>>& lines);

}  // namespace kavrilo
