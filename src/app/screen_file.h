// The steps from a picture's reader to its screen file that one picture and the frames of an
// animation share: the reader framed by the settings, the readings with --transparent, the body
// and its placement, and the writing of the file.
#pragma once

#include "app/data_output.h"
#include "app/conversion.h"
#include "app/settings.h"
#include "core/interlace.h"
#include "core/screen_averages.h"
#include "picture/opacity.h"
#include "picture/picture_reader.h"
#include "resample/scale_plan.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kavrilo {

// The picture's reader with its transparent pixels over the backdrop: opened over it, or for a
// key colour over black and keyed; then cut to the window that --crop asks for.
std::unique_ptr<PictureReader> framedReader(const Settings& settings,
                                            const std::function<std::unique_ptr<PictureReader>(Backdrop)>& open,
                                            Backdrop backdrop);

// The picture's reader over a backdrop, prepared for the plan, each asked for once: over black
// first, then, with --transparent, over white.
using ReaderOver = std::function<PictureReader&(Backdrop)>;

// The averages of the whole screen, with --transparent its transparent pixels marked; threads 0
// takes as many as are worth using, for the reading as for the encoding below.
ScreenAverages readScreenAverages(const Settings& settings, const ScalePlan& plan, std::FILE* progress,
                                  const ReaderOver& readerOver, unsigned threads = 0);

// The screen file: the BSAVE header and the body, in settings.imposedPalette if one is given,
// placed where --position puts it.
// watch: told of every line read (app/conversion.h).
std::vector<std::uint8_t> screenFileOf(const Settings& settings, const ScalePlan& plan, std::FILE* progress,
                                       const ReaderOver& readerOver, unsigned threads = 0, const LineWatch& watch = {});

// Made only now that the whole file is in memory, so the output exists for the moment of its
// writing alone. One at a time: the interrupt handler holds few names (io/interrupt_cleanup.h), and
// a batch writes from many threads.
void writeOutputFile(const Settings& settings, const OutputBytes& file);

// An interlaced picture's two page files, names[0] and names[1]: both or neither, each tested and
// made before either is written.
void writePageFiles(const Settings& settings, const std::array<std::string, INTERLACED_PAGES>& names,
                    const std::array<std::vector<std::uint8_t>, INTERLACED_PAGES>& pages);

}  // namespace kavrilo
