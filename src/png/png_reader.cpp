#include "png/png_reader.h"

#include "core/failure.h"
#include "picture/opacity.h"
#include "picture/picture_limits.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <new>
#include <png.h>

namespace kavrilo {

namespace {

// libpng reports through these; its default handlers would print to the console. An error
// jumps back to the guard of the call that met it.
[[noreturn]] void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

struct PngStream {
    ByteSource& input;
    std::uint64_t offset = 0;
};

void readData(png_structp png, png_bytep data, std::size_t length)
{
    auto* stream = static_cast<PngStream*>(png_get_io_ptr(png));
    if (stream->input.readAt(stream->offset, std::span(data, length)) != length) {
        png_error(png, "truncated");
    }
    stream->offset += length;
}

std::uint32_t get32be(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

}  // namespace

// One libpng read, from the signature on. Every call into libpng runs under `guarded`, which
// turns libpng's error jump into a false result; nothing with a destructor lives in the frames
// that the jump skips.
class PngDecoder {
public:
    explicit PngDecoder(ByteSource& input) : stream_{input}
    {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
        info_ = png_ != nullptr ? png_create_info_struct(png_) : nullptr;
        if (info_ == nullptr) {
            png_destroy_read_struct(&png_, nullptr, nullptr);
            throw std::bad_alloc();
        }
        png_set_read_fn(png_, &stream_, readData);
    }

    ~PngDecoder() { png_destroy_read_struct(&png_, &info_, nullptr); }

    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    // Reads the chunks before the pixels and asks for 8-bit RGB or RGBA rows.
    bool start()
    {
        return guarded([this] {
            png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);  // all but tRNS
            png_read_info(png_, info_);
            png_set_expand(png_);    // palette to RGB, grey below 8 bits to 8, tRNS to alpha
            png_set_strip_16(png_);  // the high byte of each 16-bit sample
            png_set_gray_to_rgb(png_);
            passes_ = png_set_interlace_handling(png_);
            png_read_update_info(png_, info_);
            channels_ = png_get_channels(png_, info_);
            rowBytes_ = png_get_rowbytes(png_, info_);
        });
    }

    // One row of one pass; rows of an interlaced picture collect their pixels pass by pass.
    bool readRow(std::uint8_t* row)
    {
        return guarded([this, row] { png_read_row(png_, row, nullptr); });
    }

    // Reads the chunks after the pixels, which tests the end of the file.
    bool finish()
    {
        return guarded([this] { png_read_end(png_, nullptr); });
    }

    int passes() const { return passes_; }
    std::uint32_t channels() const { return channels_; }  // 3, or 4 with alpha
    std::size_t rowBytes() const { return rowBytes_; }

private:
    template <typename Step>
    bool guarded(const Step& step)
    {
        if (setjmp(png_jmpbuf(png_)) != 0) {
            return false;
        }
        step();
        return true;
    }

    PngStream stream_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    int passes_ = 1;
    std::uint32_t channels_ = 3;
    std::size_t rowBytes_ = 0;
};

PngReader::PngReader(ByteSource& input)
{
    // The signature, then the IHDR chunk: length, type, width, height, all big-endian. The sizes
    // are taken from the bytes, since libpng itself refuses a zero size without saying which.
    std::array<std::uint8_t, 24> start{};
    if (input.readAt(0, start) != start.size() || std::memcmp(start.data() + 12, "IHDR", 4) != 0) {
        fail(Message::FileReadError);
    }
    picture_.sizeX = get32be(start.data() + 16);
    picture_.sizeY = get32be(start.data() + 20);
    picture_.rowForm = RowForm::RedGreenBlue;
    testPictureSizes(picture_.sizeX, picture_.sizeY);
    decoder_ = std::make_unique<PngDecoder>(input);
    if (!decoder_->start()) {
        fail(Message::FileReadError);
    }
    scratch_.resize(decoder_->rowBytes());
}

PngReader::~PngReader() = default;

void PngReader::prepareRows(std::uint32_t readBytes)
{
    usedPixels_ = std::min(picture_.sizeX, readBytes / 3);
}

void PngReader::readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer)
{
    if (decoder_->passes() > 1) {
        if (wholePicture_.empty()) {
            decodeWholePicture();
        }
        toRedGreenBlue(wholePicture_.data() + std::size_t{r} * usedPixels_ * decoder_->channels(), rowBuffer);
        return;
    }
    for (; nextRow_ <= r; ++nextRow_) {
        if (!decoder_->readRow(scratch_.data())) {
            fail(Message::FileReadError);
        }
    }
    if (nextRow_ == picture_.sizeY && !decoder_->finish()) {
        fail(Message::FileReadError);
    }
    toRedGreenBlue(scratch_.data(), rowBuffer);
}

void PngReader::decodeWholePicture()
{
    // Each pass adds its pixels to the row it is given, so every row is carried from pass to
    // pass; only its used part is kept in between.
    const std::size_t keptBytes = std::size_t{usedPixels_} * decoder_->channels();
    wholePicture_.assign(std::size_t{picture_.sizeY} * keptBytes, 0);
    for (int pass = 0; pass < decoder_->passes(); ++pass) {
        for (std::uint32_t y = 0; y < picture_.sizeY; ++y) {
            std::uint8_t* kept = wholePicture_.data() + std::size_t{y} * keptBytes;
            std::copy_n(kept, keptBytes, scratch_.begin());
            if (!decoder_->readRow(scratch_.data())) {
                fail(Message::FileReadError);
            }
            std::copy_n(scratch_.begin(), keptBytes, kept);
        }
    }
    if (!decoder_->finish()) {
        fail(Message::FileReadError);
    }
}

void PngReader::toRedGreenBlue(const std::uint8_t* decoded, std::span<std::uint8_t> rowBuffer) const
{
    if (decoder_->channels() == 3) {
        std::copy_n(decoded, 3 * std::size_t{usedPixels_}, rowBuffer.begin());
        return;
    }
    for (std::uint32_t x = 0; x < usedPixels_; ++x) {
        const std::uint8_t* in = decoded + 4 * std::size_t{x};
        std::uint8_t* out = rowBuffer.data() + 3 * std::size_t{x};
        // onto black
        out[0] = weighted(in[0], in[3]);
        out[1] = weighted(in[1], in[3]);
        out[2] = weighted(in[2], in[3]);
    }
}

}  // namespace kavrilo
