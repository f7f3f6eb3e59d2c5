/*
 * Compares the first bytes of the input with the PNG and then the JPEG signature, and answers BMP
 * when neither matches.
 */
#include "app/picture_format.h"

#include "jpeg/jpeg_rows.h"
#include "png/png_rows.h"

#include <algorithm>

PictureFormat detectPictureFormat(ByteSource& input)
{
    std::array<std::uint8_t, PNG_SIGNATURE.size()> start{};
    const std::size_t got = input.readAt(0, start);
    // got keeps the zeros that pad a short read out of the comparison.
    if (got >= PNG_SIGNATURE.size() && std::equal(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end(), start.begin())) {
        return PictureFormat::Png;
    }
    if (got >= JPEG_SIGNATURE.size() && std::equal(JPEG_SIGNATURE.begin(), JPEG_SIGNATURE.end(), start.begin())) {
        return PictureFormat::Jpeg;
    }
    return PictureFormat::Bmp;
}
