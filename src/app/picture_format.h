// The input formats, told apart by the first bytes of the file, never by its name.
#pragma once

#include "bmp/byte_source.h"

enum class PictureFormat { Bmp, Png, Jpeg };

// PNG by its 8-byte signature, JPEG by FF D8 FF; everything else is taken for a BMP, whose own
// tests then refuse what is not one.
PictureFormat detectPictureFormat(ByteSource& input);
