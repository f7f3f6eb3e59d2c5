#include "app/open_picture.h"

#include "bmp/bmp_reader.h"
#include "gif/gif_reader.h"
#include "jpeg/jpeg_reader.h"
#include "png/png_reader.h"
#include "webp/webp_reader.h"

#include <algorithm>
#include <array>

namespace kavrilo {

namespace {

template <std::size_t N>
bool startsWith(std::span<const std::uint8_t> start, const std::array<std::uint8_t, N>& signature)
{
    return start.size() >= N && std::equal(signature.begin(), signature.end(), start.begin());
}

}  // namespace

std::unique_ptr<PictureReader> openPicture(ByteSource& input)
{
    std::array<std::uint8_t, WEBP_SIGNATURE_BYTES> bytes{};
    const std::span<const std::uint8_t> start = std::span(bytes).first(input.readAt(0, bytes));
    if (startsWith(start, PNG_SIGNATURE)) {
        return std::make_unique<PngReader>(input);
    }
    if (startsWith(start, JPEG_SIGNATURE)) {
        return std::make_unique<JpegReader>(input);
    }
    if (startsWith(start, GIF87A_SIGNATURE) || startsWith(start, GIF89A_SIGNATURE)) {
        return std::make_unique<GifReader>(input);
    }
    if (hasWebpSignature(start)) {
        return std::make_unique<WebpReader>(input);
    }
    return std::make_unique<BmpReader>(input);
}

}  // namespace kavrilo
