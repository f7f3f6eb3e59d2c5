// One conversion from the opened input to the written screen file, in the order that keeps a
// refused input from creating or changing any file: every test first, then the output.
#pragma once

#include "app/conversion.h"
#include "app/settings.h"
#include "core/interlace.h"
#include "core/screen_averages.h"
#include "io/block_read_source.h"
#include "io/byte_source.h"
#include "picture/opacity.h"
#include "picture/picture_reader.h"
#include "resample/scale_plan.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kavrilo {

// The picture with its reader and its plan, every test made that can be made before any output
// exists: the form, the header, the plan, and what the reader can test of the rows ahead.
class PreparedPicture {
public:
    PreparedPicture(const Settings& settings, ByteSource& input);
    PreparedPicture(const PreparedPicture&) = delete;
    PreparedPicture& operator=(const PreparedPicture&) = delete;

    const Picture& picture() const { return reader_->picture(); }
    const ScalePlan& plan() const { return plan_; }
    PictureReader& reader() { return *reader_; }
    // The reader made again with its transparent pixels over that backdrop, once the one before
    // is gone, so that two decoders of one picture never take memory at once.
    void reopen(const Settings& settings, Backdrop backdrop);

private:
    // Rows stored one after another are read in large blocks instead of one call per row.
    BlockReadSource blocks_;
    std::unique_ptr<PictureReader> reader_;
    ScalePlan plan_;
};

// The screen file: the BSAVE header and the body of the screen written (core/screen_layout.h). A
// picture whose pixel data proves damaged fails with "File read error." part way through. /D1's
// progress goes to the stream given, and each line read to the watch (app/conversion.h).
std::vector<std::uint8_t> convertPicture(const Settings& settings, PreparedPicture& picture,
                                         std::FILE* progress = stdout, unsigned threads = 0,
                                         const LineWatch& watch = {});

// The screen file of each page of a picture of 424 lines interlaced (core/interlace.h).
std::array<std::vector<std::uint8_t>, INTERLACED_PAGES> convertInterlacedPicture(const Settings& settings,
                                                                                 PreparedPicture& picture,
                                                                                 std::FILE* progress = stdout,
                                                                                 unsigned threads = 0);

// The names of the page files of an output name: its extension replaced by each page's.
std::array<std::string, INTERLACED_PAGES> pageFileNames(const Settings& settings);

// The picture settings.inputName converted and written as settings.outputName, with the palette
// written to settings.paletteOut where one is named; with --lines 424 as the two page files
// (pageFileNames), both or neither; threads 0 takes as many as are worth using.
// Each failure goes on from here, leaving every file as it was.
void convertFile(const Settings& settings, unsigned threads = 0);

// The colours of every pixel of a screen encoded whole, read from the picture settings.inputName.
ScreenAverages readPictureAverages(const Settings& settings, unsigned threads);

// The whole program: returns the exit status; every message goes to standard output, and so does
// /D1's progress unless the screen file goes to a stream (then it goes to standard error).
int runKavrilo(int argc, const char* const* argv);

}  // namespace kavrilo
