// One conversion from the opened input to the written screen file, in the order that keeps a
// refused input from creating or changing any file: every test first, then the output.
#pragma once

#include "app/settings.h"
#include "bmp/bmp_image.h"
#include "bmp/byte_source.h"
#include "bsave/byte_sink.h"
#include "resample/scale_plan.h"

struct PreparedPicture {
    BmpImage image;
    ScalePlan plan;
};

// The header tests, the plan and the test that the file holds every byte that will be read.
PreparedPicture preparePicture(const Settings& settings, ByteSource& input);

// Writes the BSAVE header and every line of the body.
void convertPicture(const Settings& settings, const PreparedPicture& picture, ByteSource& input, ByteSink& output);

// The whole program: returns the exit status; every message goes to standard output.
int runKavrilo(int argc, const char* const* argv);
