// One conversion from the opened input to the written screen file, in the order that keeps a
// refused input from creating or changing any file: every test first, then the output.
#pragma once

#include "app/picture_format.h"
#include "app/settings.h"
#include "bmp/bmp_image.h"
#include "bmp/byte_source.h"
#include "bmp/rle_rows.h"
#include "bmp/row_source.h"
#include "bsave/byte_sink.h"
#include "resample/scale_plan.h"

#include <memory>

struct PreparedPicture {
    PictureFormat format = PictureFormat::Bmp;
    BmpImage image;
    ScalePlan plan;
    RleRowStarts rleRows;  // a run-length-encoded BMP: where each stored row begins
};

// The format, the header tests, the plan and the test that the file holds every byte that will
// be read (for PNG and JPEG, that libpng or libjpeg accepts the header).
PreparedPicture preparePicture(const Settings& settings, ByteSource& input);

// The reader that delivers the picture's rows, in the layout of a stored BMP row.
std::unique_ptr<RowSource> openRowSource(const PreparedPicture& picture, ByteSource& input);

// Writes the BSAVE header and every line of the body. A PNG or JPEG whose pixel data proves
// damaged ends the run with "File read error." part way through.
void convertPicture(const Settings& settings, const PreparedPicture& picture, ByteSource& input, ByteSink& output);

// The whole program: returns the exit status; every message goes to standard output.
int runKavrilo(int argc, const char* const* argv);
