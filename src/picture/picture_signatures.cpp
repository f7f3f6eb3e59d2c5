/*
 * Compares the start of a file with each signature in turn; their first bytes all differ, so the
 * order of the tests does not affect the result.
 */
#include "picture/picture_signatures.h"

namespace kavrilo {

PictureForm pictureFormOf(std::span<const std::uint8_t> start)
{
    if (bytesAt(start, 0, BMP_SIGNATURE)) {
        return PictureForm::Bmp;
    }
    if (bytesAt(start, 0, PNG_SIGNATURE)) {
        return PictureForm::Png;
    }
    if (bytesAt(start, 0, JPEG_SIGNATURE)) {
        return PictureForm::Jpeg;
    }
    if (bytesAt(start, 0, GIF87A_SIGNATURE) || bytesAt(start, 0, GIF89A_SIGNATURE)) {
        return PictureForm::Gif;
    }
    // RIFF opens other kinds of file too, so bytes 8 to 11 must also match.
    if (bytesAt(start, 0, RIFF_SIGNATURE) && bytesAt(start, WEBP_FORM_OFFSET, WEBP_FORM)) {
        return PictureForm::Webp;
    }
    return PictureForm::Unknown;
}

}  // namespace kavrilo
