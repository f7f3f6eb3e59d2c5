// The reading of a large picture by several threads: the output lines are cut into bands of
// consecutive lines, and each thread walks its own band (walkLineBand), reading the rows that
// the band samples through a reader of its own (PictureReader::bandReader) into its own row
// buffer, and adding them into its own lines. A cell's sum does not depend on which thread adds
// it, and each line is added by one thread alone, in the order of walkRows, so the lines are
// exactly those of the one-thread loop; they are handed on in order once every band is done.
#pragma once

#include "picture/picture_reader.h"
#include "resample/accumulator_row.h"
#include "resample/scale_plan.h"

#include <cstdint>
#include <vector>

namespace kavrilo {

// The most threads that read one picture: past eight the reads of the page cache stop getting
// faster, and each thread holds a block and a row of its own.
inline constexpr unsigned MAX_READING_THREADS = 8;

// The threads worth reading the picture with: one for every 2 MiB of rows read, up to the usable
// cores and MAX_READING_THREADS. Below 4 MiB, starting a second thread costs more than it saves.
unsigned readingThreadsWorthUsing(const Picture& picture, const ScalePlan& plan);

// The sums of every output line, read by `threads` threads (at least 2) in as many bands; empty,
// before anything is read, when the reader has no bands. The first failure of a band goes on
// from here once every band has ended.
std::vector<AccumulatorRow> readInBands(const PictureReader& rows, const ScalePlan& plan, unsigned threads);

}  // namespace kavrilo
