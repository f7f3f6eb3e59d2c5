/*
 * Chooses the decoder for an input by its first bytes and returns the opened reader, with BMP as
 * the fallback.
 */
#include "app/open_picture.h"

#include "bmp/bmp_reader.h"
#include "gif/gif_reader.h"
#include "jpeg/jpeg_reader.h"
#include "picture/picture_signatures.h"
#include "png/png_reader.h"
#include "webp/webp_reader.h"

#include <array>

namespace kavrilo {

std::unique_ptr<PictureReader> openPicture(ByteSource& input, Backdrop backdrop)
{
    std::array<std::uint8_t, PICTURE_SIGNATURE_BYTES> bytes{};
    // Only the bytes really read are judged, so a file shorter than the signature is not matched
    // against the zeros that fill the array.
    switch (pictureFormOf(std::span(bytes).first(input.readAt(0, bytes)))) {
    case PictureForm::Png: return std::make_unique<PngReader>(input, backdrop);
    case PictureForm::Jpeg: return std::make_unique<JpegReader>(input);
    case PictureForm::Gif: return std::make_unique<GifReader>(input, backdrop);
    case PictureForm::Webp: return std::make_unique<WebpReader>(input, backdrop);
    case PictureForm::Bmp:
    case PictureForm::Unknown: break;
    }
    return std::make_unique<BmpReader>(input);
}

}  // namespace kavrilo
