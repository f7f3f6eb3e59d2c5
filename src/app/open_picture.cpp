#include "app/open_picture.h"

#include "bmp/bmp_reader.h"
#include "jpeg/jpeg_reader.h"
#include "picture/picture_signatures.h"
#include "png/png_reader.h"

#include <array>

namespace kavrilo {

std::unique_ptr<PictureReader> openPicture(ByteSource& input)
{
    std::array<std::uint8_t, PICTURE_SIGNATURE_BYTES> bytes{};
    switch (pictureFormOf(std::span(bytes).first(input.readAt(0, bytes)))) {
    case PictureForm::Png: return std::make_unique<PngReader>(input);
    case PictureForm::Jpeg: return std::make_unique<JpegReader>(input);
    default: return std::make_unique<BmpReader>(input);
    }
}

}  // namespace kavrilo
