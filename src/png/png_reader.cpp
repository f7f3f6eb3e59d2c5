#include "png/png_reader.h"

#include "core/failure.h"
#include "core/little_endian.h"
#include "picture/exif_orientation.h"
#include "picture/opacity.h"
#include "picture/picture_limits.h"
#include "png/png_chunks.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdlib>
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

// libpng keeps no ancillary chunk here, and PLTE and tRNS hold at most 768 and 256 bytes; this caps
// whatever else it would buffer (a chunk that a later libpng reads itself, a decompressed text)
// at 1 MiB, beyond which it drops the chunk with a warning.
constexpr png_alloc_size_t CHUNK_BYTES_KEPT = png_alloc_size_t{1} << 20;

// libpng's allocations, its zlib's included, go through these, so that a failed one is told
// apart from damage: libpng reports both as an error.
png_voidp allocate(png_structp png, png_alloc_size_t size);
void release(png_structp, png_voidp memory)
{
    std::free(memory);
}

}  // namespace

// One libpng read, from the signature on. Every call into libpng runs under `guarded`, which
// turns libpng's error jump into a false result; nothing with a destructor lives in the frames
// that the jump skips.
class PngDecoder {
public:
    PngDecoder(ByteSource& input, Backdrop backdrop) : stream_{input}, backdrop_(backdrop)
    {
        png_ = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning, this, allocate, release);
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

    // Reads the chunks before the pixels and asks for rows of one palette index a byte, or of
    // 8-bit RGB or RGBA. An interlaced picture comes pass by pass, each row of a pass holding only
    // that pass's pixels.
    bool start()
    {
        return guarded([this] {
            // Every ancillary chunk is skipped unread but tRNS; eXIf is the chunk walk's.
            png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
            png_set_chunk_malloc_max(png_, CHUNK_BYTES_KEPT);
            png_read_info(png_, info_);
            indexed_ = png_get_color_type(png_, info_) == PNG_COLOR_TYPE_PALETTE;
            if (indexed_) {
                png_set_packing(png_);  // 1, 2 and 4 bits to a byte
                readPalette();
            } else {
                png_set_expand(png_);    // grey below 8 bits to 8, tRNS to alpha
                png_set_strip_16(png_);  // the high byte of each 16-bit sample
                png_set_gray_to_rgb(png_);
            }
            png_read_update_info(png_, info_);
            channels_ = png_get_channels(png_, info_);
            rowBytes_ = png_get_rowbytes(png_, info_);
            interlaced_ = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
        });
    }

    // The next row: of the picture, or of the current pass.
    bool readRow(std::uint8_t* row)
    {
        return guarded([this, row] { png_read_row(png_, row, nullptr); });
    }

    // Reads the chunks after the pixels, which tests the end of the file.
    bool finish()
    {
        return guarded([this] { png_read_end(png_, nullptr); });
    }

    bool interlaced() const { return interlaced_; }
    bool indexed() const { return indexed_; }
    const std::array<Colour, 256>& palette() const { return palette_; }
    std::uint16_t paletteEntries() const { return paletteEntries_; }
    std::uint32_t channels() const { return channels_; }  // 1 for palette indexes, 3, or 4 with alpha
    std::size_t rowBytes() const { return rowBytes_; }
    bool allocationFailed() const { return allocationFailed_; }

    void noteFailedAllocation() { allocationFailed_ = true; }

private:
    // The palette laid onto the backdrop by its tRNS alphas, as libpng's expansion would have laid each
    // pixel; the entries past PLTE stay black, and those past tRNS opaque, as libpng has them.
    void readPalette()
    {
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(png_, info_, &entries, &count);
        paletteEntries_ = static_cast<std::uint16_t>(std::clamp(count, 0, 256));
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        if (png_get_tRNS(png_, info_, &alphas, &alphaCount, nullptr) == 0) {
            alphaCount = 0;
        }
        for (int index = 0; index < count && index < 256; ++index) {
            const std::uint8_t entry[4] = {entries[index].red, entries[index].green, entries[index].blue,
                                           index < alphaCount ? alphas[index] : std::uint8_t{255}};
            std::uint8_t shown[3];
            layOnto(backdrop_, entry, 1, shown);
            palette_[static_cast<std::size_t>(index)] = Colour{shown[0], shown[1], shown[2]};
        }
    }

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
    Backdrop backdrop_;
    bool allocationFailed_ = false;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    bool interlaced_ = false;
    bool indexed_ = false;
    std::array<Colour, 256> palette_{};
    std::uint16_t paletteEntries_ = 0;
    std::uint32_t channels_ = 3;
    std::size_t rowBytes_ = 0;
};

namespace {

png_voidp allocate(png_structp png, png_alloc_size_t size)
{
    void* memory = std::malloc(size);
    if (memory == nullptr) {
        static_cast<PngDecoder*>(png_get_mem_ptr(png))->noteFailedAllocation();
    }
    return memory;
}

// Where the rows of the seven passes of Adam7 interlacing lie: pass rows start at startRow and
// follow every rowStep rows, their pixels start at startColumn and follow every columnStep pixels.
struct Pass {
    std::uint32_t startRow;
    std::uint32_t startColumn;
    std::uint32_t rowStep;
    std::uint32_t columnStep;
};

Pass passOf(int pass)
{
    return Pass{static_cast<std::uint32_t>(PNG_PASS_START_ROW(pass)), static_cast<std::uint32_t>(PNG_PASS_START_COL(pass)),
                1U << PNG_PASS_ROW_SHIFT(pass), 1U << PNG_PASS_COL_SHIFT(pass)};
}

}  // namespace

PngReader::PngReader(ByteSource& input, Backdrop backdrop) : backdrop_(backdrop)
{
    // The signature, then the IHDR chunk: length, type, width, height, all big-endian. The sizes
    // are taken from the bytes, since libpng itself refuses a zero size without saying which.
    std::array<std::uint8_t, 24> start{};
    if (input.readAt(0, start) != start.size() || std::memcmp(start.data() + 12, "IHDR", 4) != 0) {
        fail(Message::FileReadError);
    }
    storedSizeX_ = bigEndian(start.data() + 16, 4);
    storedSizeY_ = bigEndian(start.data() + 20, 4);
    testPictureSizes(storedSizeX_, storedSizeY_);
    const PngChunks chunks = walkPngChunks(input);
    decoder_ = std::make_unique<PngDecoder>(input, backdrop);
    check(decoder_->start());
    orientation_ = exifOrientation(chunks.exif);
    setUprightSize(picture_, orientation_, storedSizeX_, storedSizeY_);
    picture_.rowForm = decoder_->indexed() ? RowForm::Indexed8 : RowForm::RedGreenBlue;
    picture_.palette = decoder_->palette();
    picture_.paletteEntries = decoder_->paletteEntries();
    scratch_.resize(decoder_->rowBytes());
    if (decoder_->channels() == 4) {
        opaque_.resize(3 * std::size_t{storedSizeX_});
    }
}

PngReader::~PngReader() = default;

void PngReader::prepareRows(std::uint32_t readBytes)
{
    usedPixels_ = pixelsWithin(picture_, readBytes);
}

PixelOrder PngReader::pixelOrder() const
{
    return decoder_->interlaced() || !orientation_.isUpright() ? PixelOrder::InRuns : PixelOrder::TopRowFirst;
}

void PngReader::readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer)
{
    for (; nextRow_ <= r; ++nextRow_) {
        readRow();
    }
    if (nextRow_ == storedSizeY_) {
        check(decoder_->finish());
    }
    const std::span<const std::uint8_t> row = rowPixels(usedPixels_);
    std::copy(row.begin(), row.end(), rowBuffer.begin());
}

void PngReader::readRuns(PixelRunSink& sink)
{
    TurnedRuns upright(orientation_, storedSizeX_, storedSizeY_, sink);
    if (!decoder_->interlaced()) {
        for (std::uint32_t y = 0; y < storedSizeY_; ++y) {
            readRow();
            upright.addRun(rowRun(y, storedSizeX_), rowPixels(storedSizeX_));
        }
    } else {
        for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
            const Pass where = passOf(pass);
            const std::uint32_t rows = PNG_PASS_ROWS(storedSizeY_, pass);
            const std::uint32_t columns = PNG_PASS_COLS(storedSizeX_, pass);
            // libpng skips the passes that hold no pixel of a small picture, and so does this loop.
            for (std::uint32_t i = 0; columns != 0 && i < rows; ++i) {
                readRow();
                const PixelRun run{where.startColumn, where.startRow + i * where.rowStep,
                                   static_cast<std::int32_t>(where.columnStep), 0, columns};
                upright.addRun(run, rowPixels(columns));
            }
        }
    }
    check(decoder_->finish());
}

void PngReader::check(bool done) const
{
    if (!done) {
        fail(decoder_->allocationFailed() ? Message::NotEnoughMemory : Message::FileReadError);
    }
}

void PngReader::readRow()
{
    check(decoder_->readRow(scratch_.data()));
}

std::span<const std::uint8_t> PngReader::rowPixels(std::uint32_t pixels)
{
    if (decoder_->channels() != 4) {
        return std::span(scratch_).first(decoder_->channels() * std::size_t{pixels});
    }
    layOnto(backdrop_, scratch_.data(), pixels, opaque_.data());
    return std::span(opaque_).first(3 * std::size_t{pixels});
}

}  // namespace kavrilo
