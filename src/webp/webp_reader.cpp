#include "webp/webp_reader.h"

#include "core/failure.h"
#include "picture/exif_orientation.h"
#include "picture/opacity.h"
#include "picture/picture_limits.h"
#include "webp/lossless_tables.h"
#include "webp/webp_layout.h"

#include <algorithm>
#include <cerrno>

#include <webp/decode.h>

namespace kavrilo {

namespace {

// libwebp's copy of the pixels as it decodes, in bytes a pixel.
constexpr std::uint64_t LOSSLESS_WORKING_BYTES = 4;
constexpr std::uint64_t LOSSY_ALPHA_WORKING_BYTES = 5;
// Its rows of macroblocks and tables, whatever the size.
constexpr std::uint64_t FIXED_WORKING_BYTES = std::uint64_t{16} << 20;

constexpr int FORMAT_LOSSLESS = 2;
constexpr std::size_t LOSSLESS_HEADER_BYTES = 5;  // signature, sizes, alpha hint and version
constexpr std::uint8_t ALPHA_COMPRESSION_MASK = 0x03;  // of an ALPH chunk's first byte
constexpr std::uint8_t ALPHA_LOSSLESS = 1;

std::vector<std::uint8_t> readRange(ByteSource& input, const ByteRange& range)
{
    std::vector<std::uint8_t> bytes(range.size);
    readExactly(input, range.offset, bytes);
    return bytes;
}

// The lossless bitstream of the frame, if it has one: the picture's own, or its alpha plane's.
std::span<const std::uint8_t> losslessStream(std::span<const std::uint8_t> chunks, const WebPBitstreamFeatures& features)
{
    if (features.format == FORMAT_LOSSLESS) {
        const std::span<const std::uint8_t> picture = chunkData(chunks, "VP8L");
        if (picture.size() < LOSSLESS_HEADER_BYTES) {
            fail(Message::FileReadError);
        }
        return picture.subspan(LOSSLESS_HEADER_BYTES);
    }
    const std::span<const std::uint8_t> alpha = chunkData(chunks, "ALPH");
    if (features.has_alpha == 0 || alpha.empty() || (alpha[0] & ALPHA_COMPRESSION_MASK) != ALPHA_LOSSLESS) {
        return {};
    }
    return alpha.subspan(1);
}

// What libwebp and this reader hold while the frame is decoded: the bitstream, the decoded frame,
// libwebp's own copy of its pixels and its rows and tables; the tables of a lossless bitstream
// are counted apart.
std::uint64_t decoderBytes(const WebPBitstreamFeatures& features, std::uint64_t bitstreamBytes)
{
    const std::uint64_t pixels = std::uint64_t{static_cast<std::uint32_t>(features.width)} *
                                 static_cast<std::uint32_t>(features.height);
    const bool alpha = features.has_alpha != 0;
    const std::uint64_t working = features.format == FORMAT_LOSSLESS ? LOSSLESS_WORKING_BYTES
                                  : alpha                            ? LOSSY_ALPHA_WORKING_BYTES
                                                                     : 0;
    return bitstreamBytes + pixels * ((alpha ? 4 : 3) + working) + FIXED_WORKING_BYTES;
}

Message failureOf(VP8StatusCode status)
{
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return Message::NotEnoughMemory;
    case VP8_STATUS_UNSUPPORTED_FEATURE: return Message::NotSupportedColorMode;
    default: return Message::FileReadError;
    }
}

}  // namespace

WebpReader::WebpReader(ByteSource& input, Backdrop backdrop) : backdrop_(backdrop)
{
    const WebpLayout layout = readWebpLayout(input);
    if (layout.image.size > DECODER_MEMORY_CEILING) {
        fail(Message::NotEnoughMemory);
    }
    bitstream_ = readRange(input, layout.image);
    WebPBitstreamFeatures features{};
    const VP8StatusCode status = WebPGetFeatures(bitstream_.data(), bitstream_.size(), &features);
    if (status != VP8_STATUS_OK) {
        fail(failureOf(status));
    }
    placeFrame(layout, static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height));
    testPictureSizes(storedSizeX_, storedSizeY_);
    // The pixels first: a picture refused for its size is refused before its bitstream is read.
    const std::uint64_t pixelBytes = decoderBytes(features, bitstream_.size());
    if (pixelBytes > DECODER_MEMORY_CEILING) {
        fail(Message::NotEnoughMemory);
    }
    const std::span<const std::uint8_t> lossless = losslessStream(std::span(bitstream_).subspan(layout.imageChunks), features);
    const std::uint64_t tableBytes = lossless.empty() ? 0 : losslessTableBytes(lossless, frame_.width, frame_.height);
    if (pixelBytes + tableBytes > DECODER_MEMORY_CEILING) {
        fail(Message::NotEnoughMemory);
    }
    alpha_ = features.has_alpha != 0;
    if (layout.exif.size != 0) {
        const ByteRange start{layout.exif.offset, std::min<std::uint64_t>(layout.exif.size, EXIF_BYTES_READ)};
        orientation_ = exifOrientation(readRange(input, start));
    }
    setUprightSize(picture_, orientation_, storedSizeX_, storedSizeY_);
    picture_.rowForm = RowForm::RedGreenBlue;
}

// A still picture is its only frame; an animation's first frame lies on its canvas.
void WebpReader::placeFrame(const WebpLayout& layout, std::uint32_t width, std::uint32_t height)
{
    if (!layout.animated) {
        frame_ = FrameArea{0, 0, width, height};
        storedSizeX_ = width;
        storedSizeY_ = height;
        return;
    }
    frame_ = layout.frame;
    const bool fits = frame_.width == width && frame_.height == height &&
                      std::uint64_t{frame_.left} + width <= layout.canvasWidth &&
                      std::uint64_t{frame_.top} + height <= layout.canvasHeight;
    if (!fits) {
        fail(Message::FileReadError);
    }
    storedSizeX_ = layout.canvasWidth;
    storedSizeY_ = layout.canvasHeight;
}

void WebpReader::prepareRows(std::uint32_t readBytes)
{
    usedPixels_ = pixelsWithin(picture_, readBytes);
    const std::size_t channels = alpha_ ? 4 : 3;
    const std::size_t stride = channels * frame_.width;
    const std::size_t bytes = stride * frame_.height;
    decoded_ = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    WebPDecoderConfig config;
    if (WebPInitDecoderConfig(&config) == 0) {
        fail(Message::Unreachable);  // a libwebp of another interface than the one built against
    }
    config.output.colorspace = alpha_ ? MODE_RGBA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = decoded_.get();
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = bytes;
    // libwebp reports some allocations that fail as damage (a group's tables that it cannot have
    // leave the stream unread), so a failed one is told by the ENOMEM that malloc leaves.
    errno = 0;
    const VP8StatusCode status = WebPDecode(bitstream_.data(), bitstream_.size(), &config);
    if (status != VP8_STATUS_OK) {
        fail(errno == ENOMEM ? Message::NotEnoughMemory : failureOf(status));
    }
    bitstream_ = {};
    if (alpha_) {
        frameRow_.resize(3 * std::size_t{frame_.width});
    }
    row_.resize(3 * std::size_t{storedSizeX_});
}

PixelOrder WebpReader::pixelOrder() const
{
    return orientation_.isUpright() ? PixelOrder::TopRowFirst : PixelOrder::InRuns;
}

void WebpReader::readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer)
{
    const std::span<const std::uint8_t> row = storedRow(r, usedPixels_);
    std::copy(row.begin(), row.end(), rowBuffer.begin());
}

void WebpReader::readRuns(PixelRunSink& sink)
{
    TurnedRuns upright(orientation_, storedSizeX_, storedSizeY_, sink);
    for (std::uint32_t y = 0; y < storedSizeY_; ++y) {
        upright.addRun(rowRun(y, storedSizeX_), storedRow(y, storedSizeX_));
    }
}

std::span<const std::uint8_t> WebpReader::storedRow(std::uint32_t y, std::uint32_t pixels)
{
    if (!frame_.holdsRow(y)) {
        std::fill_n(row_.begin(), 3 * std::size_t{pixels}, backdropLevel(backdrop_));
        return std::span(row_).first(3 * std::size_t{pixels});
    }
    const std::size_t channels = alpha_ ? 4 : 3;
    const std::uint8_t* decoded = decoded_.get() + std::size_t{y - frame_.top} * channels * frame_.width;
    std::span<const std::uint8_t> frameRow(decoded, 3 * std::size_t{frame_.width});
    if (alpha_) {
        layOnto(backdrop_, decoded, frame_.width, frameRow_.data());
        frameRow = frameRow_;
    }
    if (frame_.left == 0 && frame_.width >= pixels) {
        return frameRow.first(3 * std::size_t{pixels});
    }
    placeFrameRow(frame_, frameRow, pixels, 3, backdropLevel(backdrop_), row_.data());
    return std::span(row_).first(3 * std::size_t{pixels});
}

}  // namespace kavrilo
