/*
 * Reads a GIF's first frame row by row and lays it on the logical screen, with the giflib helpers
 * that GifAnimation shares. The constructor reads as far as the frame's header, settles sizes,
 * palette and row form, and walks the frame's data to its end; prepareRows must follow before rows
 * are asked for, as it sizes row_. Rows then come through readSourceRow, top to bottom, or through
 * readRuns for an interlaced frame. Both decode into frameRow_ and let pictureRow place that row
 * in the picture's. giflib decodes only forwards, so one reader serves one pass over the picture.
 */
#include "gif/gif_reader.h"

#include "core/failure.h"
#include "io/forward_bytes.h"
#include "picture/picture_limits.h"

#include <algorithm>
#include <array>
#include <new>

#include <gif_lib.h>

namespace kavrilo {

namespace {


// The frame's data, sub-blocks of a length byte and that many bytes from where giflib has read its
// header to, walked to the empty one that ends them, so that a frame cut short is refused even
// when the conversion needs only its first rows.
void testFrameEnd(ByteSource& input, std::uint64_t offset)
{
    // Works on its own offset, so giflib's stream stays at the start of the data for the rows to
    // be decoded later.
    ForwardBytes bytes(input, offset);
    for (std::uint8_t length = bytes.next(); length != 0; length = bytes.next()) {
        bytes.skip(length);
    }
}

}  // namespace

int readGif(GifFileType* gif, unsigned char* bytes, int length)
{
    auto* stream = static_cast<GifStream*>(gif->UserData);
    // A short read is handed on as it is; giflib takes a count below the length it asked for as an
    // error.
    const std::size_t got = stream->input.readAt(stream->offset, std::span(bytes, static_cast<std::size_t>(length)));
    stream->offset += got;
    return static_cast<int>(got);
}

Message failureOf(int error)
{
    return error == D_GIF_ERR_NOT_ENOUGH_MEM ? Message::NotEnoughMemory : Message::FileReadError;
}

std::optional<FrameControl> readToNextFrame(GifFileType* gif)
{
    const auto check = [gif](int result) {
        if (result != GIF_OK) {
            fail(failureOf(gif->Error));
        }
    };
    // Kept outside the loop: the last graphic control block before the frame counts, and without
    // one the defaults stand.
    FrameControl frame;
    for (GifRecordType record = UNDEFINED_RECORD_TYPE; record != IMAGE_DESC_RECORD_TYPE;) {
        check(DGifGetRecordType(gif, &record));
        if (record == TERMINATE_RECORD_TYPE) {
            return std::nullopt;
        }
        if (record != EXTENSION_RECORD_TYPE) {
            continue;
        }
        int code = 0;
        GifByteType* block = nullptr;
        check(DGifGetExtension(gif, &code, &block));
        GraphicsControlBlock control{};
        // block[0] is the length of the block that follows it
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
            frame = FrameControl{control.TransparentColor, control.DisposalMode};
        }
        // The remaining sub-blocks must be read to the end, or the next record type would be taken
        // from the middle of an extension.
        while (block != nullptr) {
            check(DGifGetExtensionNext(gif, &block));
        }
    }
    check(DGifGetImageHeader(gif));
    return frame;
}

void GifFileCloser::operator()(GifFileType* gif) const
{
    int error = 0;
    DGifCloseFile(gif, &error);
}

GifReader::GifReader(ByteSource& input, Backdrop backdrop) : stream_{input}, backdrop_(backdrop)
{
    int error = 0;
    gif_.reset(DGifOpen(&stream_, readGif, &error));
    if (!gif_) {
        fail(failureOf(error));
    }
    readFirstFrameHeader();
    // Only now is the offset just past the header, where the sub-blocks begin.
    testFrameEnd(input, stream_.offset);
}

void GifReader::check(int result) const
{
    if (result != GIF_OK) {
        fail(failureOf(gif_->Error));
    }
}

void GifReader::readFirstFrameHeader()
{
    const std::optional<FrameControl> control = readToNextFrame(gif_.get());
    if (!control) {
        fail(Message::FileReadError);  // no frame at all
    }
    const int transparentIndex = control->transparentIndex;
    const GifImageDesc& image = gif_->Image;
    frame_ = FrameArea{static_cast<std::uint32_t>(image.Left), static_cast<std::uint32_t>(image.Top),
                       static_cast<std::uint32_t>(image.Width), static_cast<std::uint32_t>(image.Height)};
    interlaced_ = image.Interlace;
    // One size of zero makes both zero, so a frame 10 wide and 0 high does not widen the picture
    // by its 10 columns.
    if (frame_.width == 0 || frame_.height == 0) {
        frame_.width = frame_.height = 0;  // no rows to read
    }
    picture_.sizeX = std::max(static_cast<std::uint32_t>(gif_->SWidth), frame_.left + frame_.width);
    picture_.sizeY = std::max(static_cast<std::uint32_t>(gif_->SHeight), frame_.top + frame_.height);
    testPictureSizes(picture_.sizeX, picture_.sizeY);
    choosePalette(transparentIndex);
    frameRow_.resize(frame_.width);
}

void GifReader::choosePalette(int transparentIndex)
{
    const ColorMapObject* table = gif_->Image.ColorMap != nullptr ? gif_->Image.ColorMap : gif_->SColorMap;
    const int entries = table != nullptr ? std::min(table->ColorCount, 256) : 0;
    for (int index = 0; index < entries; ++index) {
        const GifColorType& entry = table->Colors[index];
        picture_.palette[static_cast<std::size_t>(index)] = Colour{entry.Red, entry.Green, entry.Blue};
    }
    picture_.rowForm = RowForm::Indexed8;
    const std::uint8_t level = backdropLevel(backdrop_);
    const Colour backdrop{level, level, level};
    // Transparent and uncovered pixels look the same, so the transparent index serves for both
    // once its colour is the backdrop. This replaces the entry copied from the table, so it must
    // follow the loop above.
    if (transparentIndex >= 0 && transparentIndex < 256) {
        picture_.palette[static_cast<std::size_t>(transparentIndex)] = backdrop;
        blackIndex_ = static_cast<std::uint8_t>(transparentIndex);
        return;
    }
    if (frame_.covers(picture_.sizeX, picture_.sizeY)) {
        return;  // no pixel needs black
    }
    // A table of 16 colours leaves index 16 free for the uncovered pixels.
    if (entries < 256) {
        blackIndex_ = static_cast<std::uint8_t>(entries);  // past the table
        picture_.palette[blackIndex_] = backdrop;
        return;
    }
    const auto black = std::find(picture_.palette.begin(), picture_.palette.end(), Colour{});
    if (black != picture_.palette.end()) {
        blackIndex_ = static_cast<std::uint8_t>(black - picture_.palette.begin());
        return;
    }
    // All 256 indexes are in use, so rows carry colours, three bytes a pixel: a frame 20 wide
    // needs 60 bytes in frameColours_.
    picture_.rowForm = RowForm::RedGreenBlue;
    frameColours_.resize(3 * std::size_t{frame_.width});
}

void GifReader::prepareRows(std::uint32_t readBytes)
{
    usedPixels_ = pixelsWithin(picture_, readBytes);
    row_.resize(std::size_t{picture_.sizeX} * bitsPerPixel(picture_.rowForm) / 8);
}

PixelOrder GifReader::pixelOrder() const
{
    return interlaced_ ? PixelOrder::InRuns : PixelOrder::TopRowFirst;
}

void GifReader::readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer)
{
    // Catches up to row r, decoding skipped rows too: with the frame's top at 10, a first request
    // for row 12 reads frame rows 0, 1 and 2 and leaves 2 in frameRow_. Requests must therefore
    // not go back to an earlier row.
    for (; frame_.holdsRow(r) && frame_.top + nextFrameRow_ <= r; ++nextFrameRow_) {
        check(DGifGetLine(gif_.get(), frameRow_.data(), static_cast<int>(frame_.width)));
    }
    const std::span<const std::uint8_t> row = pictureRow(r, usedPixels_);
    std::copy(row.begin(), row.end(), rowBuffer.begin());
}

void GifReader::readRuns(PixelRunSink& sink)
{
    // Rows that the frame does not touch need no decoding and go first; the passes below add each
    // of the others once.
    for (std::uint32_t y = 0; y < picture_.sizeY; ++y) {
        if (!frame_.holdsRow(y)) {
            sink.addRun(rowRun(y, picture_.sizeX), pictureRow(y, picture_.sizeX));
        }
    }
    for (const InterlacePass& pass : INTERLACE_PASSES) {
        // A frame of 10 rows arrives as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
        for (std::uint32_t frameRow = pass.firstRow; frameRow < frame_.height; frameRow += pass.rowStep) {
            check(DGifGetLine(gif_.get(), frameRow_.data(), static_cast<int>(frame_.width)));
            const std::uint32_t y = frame_.top + frameRow;
            sink.addRun(rowRun(y, picture_.sizeX), pictureRow(y, picture_.sizeX));
        }
    }
}

std::span<const std::uint8_t> GifReader::pictureRow(std::uint32_t y, std::uint32_t pixels)
{
    const bool indexed = picture_.rowForm == RowForm::Indexed8;
    const std::size_t bytesPerPixel = indexed ? 1 : 3;
    const std::span<const std::uint8_t> frameRow = frame_.holdsRow(y) ? std::span(frameRow_) : std::span<std::uint8_t>();
    if (!indexed) {
        for (std::size_t x = 0; x < frameRow.size(); ++x) {
            const Colour& colour = picture_.palette[frameRow[x]];
            frameColours_[3 * x] = colour.red;
            frameColours_[3 * x + 1] = colour.green;
            frameColours_[3 * x + 2] = colour.blue;
        }
    }
    // A row outside the frame is passed on with an empty area, so that what frameRow_ still holds
    // from another row is not placed in it.
    const FrameArea crossing = frame_.holdsRow(y) ? frame_ : FrameArea{};
    placeFrameRow(crossing, indexed ? frameRow : std::span<const std::uint8_t>(frameColours_), pixels, bytesPerPixel,
                  indexed ? blackIndex_ : backdropLevel(backdrop_), row_.data());
    // A view into row_, which the next call overwrites, so it must be used or copied before then.
    return std::span(row_).first(pixels * bytesPerPixel);
}

}  // namespace kavrilo
