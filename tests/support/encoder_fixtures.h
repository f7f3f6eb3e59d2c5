// Fixtures for the encoder tests: accumulator cells of one colour, a whole conversion on memory
// (BMP bytes in, screen file bytes out), and the file that a test expects, written out line by
// line.
#pragma once

#include "app/settings.h"
#include "resample/accumulator_row.h"

#include <cstdint>
#include <vector>

// Cells 0 to width - 1 hold one sample of the colour each, so it is also their average.
AccumulatorRow uniformCells(Colour colour, std::uint16_t width);

Settings settingsFor(std::uint8_t mode, std::uint8_t quality);

std::vector<std::uint8_t> convertInMemory(const Settings& settings, std::vector<std::uint8_t> bmp);

// The BSAVE file of these lines: the 7 header bytes, then per line its given leading bytes and
// zeros up to 256.
std::vector<std::uint8_t> expectedScreenFile(const std::vector<std::vector<std::uint8_t>>& lines);
