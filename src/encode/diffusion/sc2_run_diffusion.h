// The runs of SCREEN 2 and 4 (core/sc2_tables.h) rendered one after another in the order of the
// scan: each run the best pair of colours and pattern (encode/search/sc2_best_pair.h) under the
// error carried to it, and the error it leaves diffused on in linear light as
// encode/diffusion/light_diffusion.h passes it: lines serpentine, Floyd-Steinberg's weights,
// ErrorShares at the edges, each pixel's target limited to -0.5 .. 1.5.
//
// Dark pictures: an error diffused in linear light is small where the picture is dark, yet the eye
// sees it as large there, and a dark area's error builds up until a far lighter colour pays it back
// as a scatter of bright dots. So the part of the error passed on falls from all of it, for a
// picture whose mean luminance (in linear light) is 0.05 or more, to 4/5 at 0.02 or less: of the
// photos of bench/quality -l 192, Hubble's (0.014) gets 4/5 and measures 3.86 against 6.05 with all
// of it passed on; the rocket at dusk (0.065), with 0.86 of it, lost 0.07 (and 3.0 on an MSX2).
// With Dither::None each run is the best pair with every pixel the nearer of its two.
//
// The screen is rendered in bands of SC2_BAND_LINES lines, on the worker pool, band i on thread
// i % threads, so the file does not depend on the number of threads; a band's last line keeps
// its error in the line, as the screen's last line does, and the next band takes the error that
// SC2_LEAD_IN_LINES lines rendered before it (and thrown away) pass down, in place of the error
// of the band above, which is not there yet. Three character rows a band, 8 on a full screen:
// one thread takes some 0.2 s a screen. The bands cost 0.08 in the photos' mean blurred
// CIEDE2000 against one band (bench/quality -l 192: 5.91 against 5.83), 0.1 without the lead-in.
#pragma once

#include "core/output_line.h"
#include "core/palette_table.h"
#include "core/qualities.h"
#include "core/sc2_tables.h"
#include "core/screen_averages.h"
#include "encode/diffusion/carried_error.h"
#include "encode/search/sc2_best_pair.h"
#include "perception/float_colour.h"
#include "threads/worker_pool.h"

#include <array>
#include <cstdint>
#include <span>

namespace kavrilo {

inline constexpr unsigned SC2_BAND_LINES = 24;
inline constexpr unsigned SC2_LEAD_IN_LINES = 8;

std::array<FloatColour, PALETTE_COLOURS> lightOfColours(const PaletteColours& colours);

// How the runs of a picture pass their error on: the dark guard's part, none with Dither::None.
RunSearch sc2RunSearch(const ScreenAverages& averages, Dither dither);

// One line of a picture rendered as its runs, in colours 1 to 15 of light (by colour number),
// with the error carried in carry (its rows used as light_diffusion.h uses them); the lines of
// a picture in the order of the scan, each LinePlace that of its own picture, so that a
// palette's search can render some lines of the picture as a picture of their own.
class Sc2LineRenderer {
public:
    Sc2LineRenderer(std::span<const FloatColour> light, const RunSearch& how);

    // line: the light of each pixel's average; runs[i] gets the bytes of pixels 8i .. 8i + 7.
    // Returns the sum of the runs' costs.
    // A run with transparent pixels shows colour 0 there and one colour, the best for them, at
    // its other pixels; a wholly transparent run is colour 0.
    float render(std::span<const FloatColour> line, LinePlace place, CarriedError& carry, std::span<Sc2Run> runs,
                 const TransparentOfLines& transparent = {}) const;

private:
    // The run of pixels start .. start + count - 1 of a line with some transparent.
    BestPair bestAroundTransparent(const RunPixels& pixels, std::uint8_t transparentChoices) const;

    RunColours colours_;
    RunSearch how_;
};

// Writes the picture's runs into the body (from address 0 through SC2_LAST_ADDRESS, zeros where
// the picture does not reach: colour 0, the backdrop) in the colours of light (by colour number;
// 1 to 15 are used), and the other tables (writeSc2Tables); returns the sum of the runs' costs.
// The pixels past the picture's width in its last run show the darker of that run's colours.
float renderSc2Runs(const ScreenAverages& averages, std::span<const FloatColour> light, Dither dither, WorkerPool& pool,
                    std::span<std::uint8_t> body);

}  // namespace kavrilo
