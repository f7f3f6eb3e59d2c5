// /Q9, SCREEN 12 best groups: every group of four pixels becomes the exact best group for its
// four averages (bestGroup, encode/search/sc12_best_group.h). Each group stands alone: nothing
// passes from one to the next, nor from line to line.
//
// So the conversion searches the groups of the whole screen at once on the threads of a pool
// (encodeSc12BestLines); the line form, one group after another, is the plain reference it is
// tested against. A group of noise takes some twenty times as long as one of a photo, and a
// thread may be held up by the machine's other work: the threads take the groups in turn from
// one counter, a few at a time, rather than a fixed share each, and are woken once a screen
// rather than once a line.
#pragma once

#include "core/colour.h"
#include "core/output_line.h"
#include "core/screen_averages.h"
#include "threads/worker_pool.h"

#include <cstdint>
#include <span>

namespace kavrilo {

// Writes whole groups, bytes 0 to 4 * ceil(colours.size() / 4) - 1, the last one padded with
// black as groupAt (core/colour_line.h) says; the bytes behind them keep their content.
void encodeSc12BestGroup(std::span<const Colour> colours, OutputLine& line);

// Every line of the screen as encodeSc12BestGroup writes it, line y into bytes LINE_BYTES x y on
// of body (LINE_BYTES x lines, zero behind the groups), the same for any number of threads.
void encodeSc12BestLines(const ScreenAverages& averages, WorkerPool& pool, std::span<std::uint8_t> body);

}  // namespace kavrilo
