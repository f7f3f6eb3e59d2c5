#include "jpeg/jpeg_reader.h"

#include "core/failure.h"
#include "jpeg/jpeg_markers.h"
#include "picture/exif_orientation.h"
#include "picture/opacity.h"
#include "picture/picture_limits.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>  // after <cstdio>: it needs FILE and size_t

#include <jerror.h>

namespace kavrilo {

namespace {

constexpr std::size_t WINDOW_BYTES = 4096;

// libjpeg's own error exit ends the process and its messages go to the console; here an error
// jumps back to the guard of the call that met it and every message is dropped.
struct ErrorExit {
    jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is a pointer to this
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr common)
{
    std::longjmp(reinterpret_cast<ErrorExit*>(common->err)->jump, 1);
}

// Warnings that mean pixel data was lost are damage. The others (an unknown JFIF revision,
// stray bytes between segments, a bad colour profile, an unknown Adobe transform) leave the
// picture whole and are dropped with the rest of the messages.
bool meansLostPixels(int code)
{
    switch (code) {
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        return true;
    default:
        return false;
    }
}

void onMessage(j_common_ptr common, int level)
{
    if (level < 0 && meansLostPixels(common->err->msg_code)) {
        onError(common);
    }
}

void onOutput(j_common_ptr) {}

// Called by libjpeg as it reads each row of blocks, from the headers to the end.
void onProgress(j_common_ptr common)
{
    if (reinterpret_cast<j_decompress_ptr>(common)->input_scan_number > JPEG_MAX_SCANS) {
        onError(common);
    }
}

bool meansNoMemory(int code)
{
    return code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE;
}

// The source: the file read forward through a small window. Its end is an error, not the fake
// end-of-picture marker that libjpeg's own sources insert, so a truncated file is refused.
struct JpegStream {
    jpeg_source_mgr manager;  // first, as with ErrorExit
    ByteSource* input;
    std::uint64_t offset;
    std::array<JOCTET, WINDOW_BYTES> window;
};

JpegStream& streamOf(j_decompress_ptr decompress)
{
    return *reinterpret_cast<JpegStream*>(decompress->src);
}

void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr decompress)
{
    JpegStream& stream = streamOf(decompress);
    const std::size_t got = stream.input->readAt(stream.offset, stream.window);
    if (got == 0) {
        decompress->err->msg_code = JERR_INPUT_EOF;
        onError(reinterpret_cast<j_common_ptr>(decompress));
    }
    stream.offset += got;
    stream.manager.next_input_byte = stream.window.data();
    stream.manager.bytes_in_buffer = got;
    return TRUE;
}

void skipInput(j_decompress_ptr decompress, long count)
{
    JpegStream& stream = streamOf(decompress);
    if (count <= 0) {
        return;
    }
    const auto skip = static_cast<std::size_t>(count);
    if (skip <= stream.manager.bytes_in_buffer) {
        stream.manager.next_input_byte += skip;
        stream.manager.bytes_in_buffer -= skip;
    } else {
        stream.offset += skip - stream.manager.bytes_in_buffer;
        stream.manager.bytes_in_buffer = 0;
    }
}

void termSource(j_decompress_ptr) {}

std::uint8_t nextByte(j_decompress_ptr decompress)
{
    jpeg_source_mgr& source = *decompress->src;
    if (source.bytes_in_buffer == 0) {
        source.fill_input_buffer(decompress);  // never suspends: the end of the file is an error
    }
    --source.bytes_in_buffer;
    return *source.next_input_byte++;
}

bool isCmyk(J_COLOR_SPACE space)
{
    return space == JCS_CMYK || space == JCS_YCCK;
}

bool isSupported(J_COLOR_SPACE space)
{
    return space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB || isCmyk(space);
}

// The light that an ink lets through, 255 for none of it.
std::uint8_t lightThrough(std::uint8_t ink, bool inverted)
{
    return inverted ? ink : static_cast<std::uint8_t>(255 - ink);
}

}  // namespace

// One libjpeg decompression. Every call into libjpeg runs under `guarded`, which turns the error
// jump into a false result; nothing with a destructor lives in the frames that the jump skips.
// libjpeg's memory manager is told the ceiling of decoder memory: it finds what the coefficients
// of a progressive picture need from the frame header, and refuses (JERR_NO_BACKING_STORE) before
// it takes more than the ceiling.
class JpegDecoder {
public:
    explicit JpegDecoder(ByteSource& input) : stream_{{}, &input, 0, {}}
    {
        decompress_.err = jpeg_std_error(&errors_.manager);
        errors_.manager.error_exit = onError;
        errors_.manager.emit_message = onMessage;
        errors_.manager.output_message = onOutput;
        if (!guarded([this] { jpeg_create_decompress(&decompress_); })) {
            jpeg_destroy_decompress(&decompress_);
            throw std::bad_alloc();
        }
        decompress_.mem->max_memory_to_use = static_cast<long>(DECODER_MEMORY_CEILING);
        progress_.progress_monitor = onProgress;
        decompress_.progress = &progress_;
        decompress_.client_data = this;
        jpeg_set_marker_processor(&decompress_, JPEG_APP0 + 1, readApp1);
        stream_.manager.init_source = initSource;
        stream_.manager.fill_input_buffer = fillInput;
        stream_.manager.skip_input_data = skipInput;
        stream_.manager.resync_to_restart = jpeg_resync_to_restart;
        stream_.manager.term_source = termSource;
        decompress_.src = &stream_.manager;
    }

    ~JpegDecoder() { jpeg_destroy_decompress(&decompress_); }

    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    bool readHeader()
    {
        return guarded([this] { jpeg_read_header(&decompress_, TRUE); });
    }

    // Asks for red-green-blue rows, or CMYK ones for the ink spaces, and starts decoding.
    bool start()
    {
        decompress_.out_color_space = isCmyk(decompress_.jpeg_color_space) ? JCS_CMYK : JCS_EXT_RGB;
        return guarded([this] { jpeg_start_decompress(&decompress_); });
    }

    bool readRow(std::uint8_t* row)
    {
        return guarded([this, row] {
            JSAMPROW rows[1] = {row};
            jpeg_read_scanlines(&decompress_, rows, 1);
        });
    }

    // Reads on to the end-of-picture marker, which tests the rest of the file.
    bool finish()
    {
        return guarded([this] { jpeg_finish_decompress(&decompress_); });
    }

    const jpeg_decompress_struct& info() const { return decompress_; }
    int lastMessage() const { return errors_.manager.msg_code; }
    // The first EXIF block of the file, without its "Exif\0\0"; empty when there is none.
    std::span<const std::uint8_t> exif() const { return std::span(exif_).first(exifBytes_); }

    // How a failed step ends the run: an allocation refused, or damage.
    Message failure() const { return meansNoMemory(lastMessage()) ? Message::NotEnoughMemory : Message::FileReadError; }

private:
    // The APP1 segments: the first EXIF block is kept, the others are skipped unread, so that
    // many segments cost no memory. Called from inside libjpeg, so it neither allocates nor
    // throws; a segment holds at most 65533 bytes.
    static boolean readApp1(j_decompress_ptr decompress)
    {
        auto& decoder = *static_cast<JpegDecoder*>(decompress->client_data);
        const std::uint32_t high = nextByte(decompress);
        const std::uint32_t length = high << 8 | nextByte(decompress);
        std::uint32_t left = length >= 2 ? length - 2 : 0;
        if (decoder.exifBytes_ == 0 && left > EXIF_PREFIX.size()) {
            std::array<std::uint8_t, EXIF_PREFIX.size()> start{};
            for (std::uint8_t& byte : start) {
                byte = nextByte(decompress);
            }
            left -= static_cast<std::uint32_t>(start.size());
            if (start == EXIF_PREFIX) {
                for (; decoder.exifBytes_ < left; ++decoder.exifBytes_) {
                    decoder.exif_[decoder.exifBytes_] = nextByte(decompress);
                }
                left = 0;
            }
        }
        decompress->src->skip_input_data(decompress, static_cast<long>(left));
        return TRUE;
    }

    template <typename Step>
    bool guarded(const Step& step)
    {
        if (setjmp(errors_.jump) != 0) {
            return false;
        }
        step();
        return true;
    }

    ErrorExit errors_{};
    JpegStream stream_;
    jpeg_progress_mgr progress_{};
    std::array<std::uint8_t, 65535> exif_;
    std::size_t exifBytes_ = 0;
    jpeg_decompress_struct decompress_{};
};

JpegReader::JpegReader(ByteSource& input) : decoder_(std::make_unique<JpegDecoder>(input))
{
    const bool headerRead = decoder_->readHeader();
    const jpeg_decompress_struct& info = decoder_->info();
    // The sizes of a frame header are tested before any later failure is reported; libjpeg itself
    // stops at a zero size, right after reading both.
    const bool sizesRead = headerRead || decoder_->lastMessage() == JERR_EMPTY_IMAGE ||
                           (info.image_width != 0 && info.image_height != 0);
    if (sizesRead) {
        testPictureSizes(info.image_width, info.image_height);
    }
    if (!headerRead) {
        fail(decoder_->lastMessage() == JERR_BAD_PRECISION ? Message::NotSupportedColorMode : decoder_->failure());
    }
    if (!isSupported(info.jpeg_color_space)) {
        fail(Message::NotSupportedColorMode);
    }
    testJpegEnd(input);
    orientation_ = exifOrientation(decoder_->exif());
    setUprightSize(picture_, orientation_, info.image_width, info.image_height);
    picture_.rowForm = RowForm::RedGreenBlue;
}

JpegReader::~JpegReader() = default;

// Decoding starts here rather than with the first row: a progressive picture is gathered whole
// now, so that its memory and its scans are refused before any output exists.
void JpegReader::prepareRows(std::uint32_t readBytes)
{
    usedPixels_ = pixelsWithin(picture_, readBytes);
    check(decoder_->start());
    scratch_.resize(std::size_t{decoder_->info().output_width} * decoder_->info().output_components);
    if (decoder_->info().out_color_space == JCS_CMYK) {
        light_.resize(3 * std::size_t{decoder_->info().output_width});
    }
}

PixelOrder JpegReader::pixelOrder() const
{
    return orientation_.isUpright() ? PixelOrder::TopRowFirst : PixelOrder::InRuns;
}

void JpegReader::readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer)
{
    for (; nextRow_ <= r; ++nextRow_) {
        readRow();
    }
    const std::span<const std::uint8_t> row = redGreenBlue(usedPixels_);
    std::copy(row.begin(), row.end(), rowBuffer.begin());
}

void JpegReader::readRuns(PixelRunSink& sink)
{
    const std::uint32_t storedSizeX = decoder_->info().image_width;
    const std::uint32_t storedSizeY = decoder_->info().image_height;
    TurnedRuns upright(orientation_, storedSizeX, storedSizeY, sink);
    for (std::uint32_t y = 0; y < storedSizeY; ++y) {
        readRow();
        upright.addRun(rowRun(y, storedSizeX), redGreenBlue(storedSizeX));
    }
}

void JpegReader::check(bool done) const
{
    if (!done) {
        fail(decoder_->failure());
    }
}

// The end of the file is tested once the last row is read.
void JpegReader::readRow()
{
    check(decoder_->readRow(scratch_.data()));
    if (decoder_->info().output_scanline == decoder_->info().output_height) {
        check(decoder_->finish());
    }
}

std::span<const std::uint8_t> JpegReader::redGreenBlue(std::uint32_t pixels)
{
    if (decoder_->info().out_color_space != JCS_CMYK) {
        return std::span(scratch_).first(3 * std::size_t{pixels});
    }
    const bool inverted = decoder_->info().saw_Adobe_marker != 0;
    for (std::uint32_t x = 0; x < pixels; ++x) {
        const std::uint8_t* ink = scratch_.data() + 4 * std::size_t{x};  // cyan, magenta, yellow, black
        const std::uint8_t black = lightThrough(ink[3], inverted);
        std::uint8_t* out = light_.data() + 3 * std::size_t{x};
        out[0] = weighted(lightThrough(ink[0], inverted), black);
        out[1] = weighted(lightThrough(ink[1], inverted), black);
        out[2] = weighted(lightThrough(ink[2], inverted), black);
    }
    return std::span(light_).first(3 * std::size_t{pixels});
}

}  // namespace kavrilo
