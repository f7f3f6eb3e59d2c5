// The input forms, told apart by the first bytes of the file, never by its name.
#pragma once

#include "io/byte_source.h"
#include "picture/opacity.h"
#include "picture/picture_reader.h"

#include <memory>

namespace kavrilo {

// PNG by its 8-byte signature, JPEG by FF D8 FF, GIF by "GIF87a" or "GIF89a", WebP by "RIFF" and
// "WEBP"; everything else is taken for a BMP, whose own tests then refuse what is not one. The
// reader has parsed and tested the header. Transparent pixels lie on the backdrop (a BMP's alpha
// is laid onto black whatever the backdrop).
std::unique_ptr<PictureReader> openPicture(ByteSource& input, Backdrop backdrop = Backdrop::Black);

}  // namespace kavrilo
