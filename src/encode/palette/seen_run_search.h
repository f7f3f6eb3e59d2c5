// The runs of SCREEN 2 and 4 (core/sc2_tables.h) searched for the picture the eye sees, under
// perception/seen_error.h's measure, the pair rule kept at every step: from a start (the diffused
// picture, encode/diffusion/sc2_run_diffusion.h), each run in turn takes the pair of colours and
// the pattern that lower the seen error most, if any does, and the gradient is updated around the
// pixels it changed (encode/palette/seen_gradient.h). Sweeps over the picture until fewer than
// one pixel in 500 changes, at most the number given.
//
// With the gradient g_k of the run's pixels k and the run's own part taken out of it (g0_k), the
// cost of a run whose pixels show colour a where s_k = 0 and b where s_k = 1 is, up to a constant,
//   C(a) + sum_k s_k h_k + sum_(k<l) s_k s_l 2 w_k w_l d^T A(k - l) d,   d = o_b - o_a,
// A(v) how a pixel's error moves the gradient v pixels along the line (SeenError::mixed), w the
// pixels' weights and h_k = 2 w_k d . G_k + w_k^2 d^T A(0) d, G_k the gradient with the whole run
// in a. So every pattern of a pair costs one step from the one before it in the order of a Gray
// code, and a run tries all 105 pairs and all their 256 patterns.
#pragma once

#include "core/sc2_tables.h"
#include "perception/float_colour.h"
#include "perception/seen_error.h"
#include "threads/worker_pool.h"

#include <span>

namespace kavrilo {

// The picture, width x height lights, line by line; runs: line by line, (width + 7) / 8 a line,
// in colours 1 to 15 of light (by colour number). Returns the change of the seen error.
double searchSc2Runs(std::span<const FloatColour> picture, int width, int height, std::span<const FloatColour> light,
                     std::span<Sc2Run> runs, const SeenError& seen, int sweeps, WorkerPool& pool);

}  // namespace kavrilo
