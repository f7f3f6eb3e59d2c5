/*
 * Makes PNG, JPEG, GIF and WebP pictures in memory with the usual libraries, and sets bytes by
 * hand where a test needs a form that the libraries do not readily write. A writer collects the
 * library's output in a byte vector or copies it there from a buffer that it then frees. Other
 * functions take a finished file and return it with a chunk, a size, a scan or a row order
 * changed, so they can be applied to a writer's result. Failed library calls become exceptions,
 * except in libpng, where they end the process. Two decoders turn JPEG and WebP files back into
 * plain samples.
 */
#include "support/picture_writers.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

namespace kavrilo {

namespace {

// Writes the most significant byte first, as PNG stores its numbers: 258 becomes 00 00 01 02. The
// four bytes must already exist, since at() throws beyond the end.
void put32be(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i) {
        bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

// A palette picture has one channel because its samples are indexes into the palette.
int channelsOf(PngColourType type)
{
    switch (type) {
    case PngColourType::Grey:
    case PngColourType::Palette: return 1;
    case PngColourType::GreyAlpha: return 2;
    case PngColourType::Rgb: return 3;
    case PngColourType::RgbAlpha: return 4;
    }
    return 0;
}

// The fixtures are valid pictures, so an error here is a broken test.
[[noreturn]] void pngFailed(png_structp, png_const_charp message)
{
    std::fprintf(stderr, "libpng could not write the fixture: %s\n", message);
    // libpng does not allow its error callback to return, and no jump target is set for it, so the
    // process has to end here.
    std::abort();
}

// The io pointer is the vector that writePng hands to png_set_write_fn.
void appendPng(png_structp png, png_bytep data, std::size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The manager must stay the first member: jpegFailed gets only a pointer to it and casts that to
// the whole struct to reach the jump buffer.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's own error exit, which would end the process. It jumps back to the setjmp of
// the running function and makes it return 1, so this function never returns to libjpeg.
[[noreturn]] void jpegFailed(j_common_ptr common)
{
    std::longjmp(reinterpret_cast<JpegFailure*>(common->err)->jump, 1);
}

void require(bool condition, const char* what)
{
    if (!condition) {
        throw std::runtime_error(what);
    }
}

// A TIFF writer in one byte order.
class TiffWriter {
public:
    explicit TiffWriter(bool bigEndian) : bigEndian_(bigEndian) {}

    void put(std::uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i) {
            // The number 42 in two bytes has shifts 8 and 0 in big-endian order, giving 00 2A, and
            // shifts 0 and 8 in little-endian order, giving 2A 00.
            const int shift = 8 * (bigEndian_ ? bytes - 1 - i : i);
            bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }

    // One directory entry: tag, type, count, value (a 16-bit value in the first two bytes).
    void entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value)
    {
        put(tag, 2);
        put(type, 2);
        put(count, 4);
        // Type 3 is a 16-bit number, which sits at the front of the four-byte field in both byte
        // orders. Written as four big-endian bytes, a 6 would be 00 00 00 06 and read as 0; here
        // it is 00 06 00 00.
        if (type == 3 && count == 1) {
            put(value, 2);
            put(0, 2);
        } else {
            put(value, 4);
        }
    }

    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    bool bigEndian_;
    std::vector<std::uint8_t> bytes_;
};

// An empty list gives null, which giflib takes as no colour table. Otherwise the caller owns the
// table and must free it; giflib makes its own copy when the table is written, so it can be freed
// right after that call.
ColorMapObject* gifTable(const std::vector<Colour>& colours)
{
    if (colours.empty()) {
        return nullptr;
    }
    std::vector<GifColorType> entries;
    for (const Colour& colour : colours) {
        entries.push_back(GifColorType{colour.red, colour.green, colour.blue});
    }
    ColorMapObject* table = GifMakeMapObject(static_cast<int>(entries.size()), entries.data());
    // giflib returns null when the number of entries is not a power of two.
    require(table != nullptr, "a GIF colour table needs 2, 4, ... 256 entries");
    return table;
}

int appendGif(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    // giflib compares the returned count with the length it asked for, and treats a smaller one as
    // a write error.
    return length;
}

// Owns the mux handle, so it is deleted even when a require throws halfway through building a
// file.
struct WebpMux {
    WebPMux* mux = WebPMuxNew();
    ~WebpMux() { WebPMuxDelete(mux); }

    std::vector<std::uint8_t> assemble() const
    {
        WebPData assembled{};
        require(WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK, "libwebpmux could not assemble the fixture");
        std::vector<std::uint8_t> out(assembled.bytes, assembled.bytes + assembled.size);
        // The assembled bytes belong to the caller, so they are released once they have been
        // copied.
        WebPDataClear(&assembled);
        return out;
    }
};

}  // namespace

std::vector<std::uint8_t> writePng(const PngPicture& picture)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, nullptr);
    png_infop info = png_create_info_struct(png);
    // From here on libpng's output lands in out, which is complete only after png_write_end.
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, static_cast<int>(picture.colourType),
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (const Colour& colour : picture.palette) {
        palette.push_back(png_color{colour.red, colour.green, colour.blue});
    }
    if (!palette.empty()) {
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    png_color_16 transparent{};
    if (picture.transparent) {
        // libpng takes the grey field for grey pictures and the three colour fields for RGB ones,
        // so the first value fills both grey and red.
        transparent.gray = (*picture.transparent)[0];
        transparent.red = (*picture.transparent)[0];
        transparent.green = (*picture.transparent)[1];
        transparent.blue = (*picture.transparent)[2];
    }
    // A palette picture has its transparency as one alpha an entry, the others as one transparent
    // colour; the side that is not given is passed as null.
    if (!picture.paletteAlpha.empty() || picture.transparent) {
        png_set_tRNS(png, info, picture.paletteAlpha.empty() ? nullptr : picture.paletteAlpha.data(),
                     static_cast<int>(picture.paletteAlpha.size()), picture.transparent ? &transparent : nullptr);
    }
    png_write_info(png, info);
    if (picture.bitDepth < 8) {
        png_set_packing(png);  // one sample a byte in, packed in the file
    }
    // Row by row, each pass of an interlaced picture asking for every row again, so that only one
    // row is ever held: a picture without samples may be as large as the limits allow.
    const int passes = png_set_interlace_handling(png);
    const std::size_t samplesPerRow = std::size_t{picture.width} * channelsOf(picture.colourType);
    // Below 8 bits a sample still takes a whole byte in the row, because libpng does the packing.
    const std::size_t bytesPerSample = picture.bitDepth == 16 ? 2 : 1;
    std::vector<std::uint8_t> row(samplesPerRow * bytesPerSample);
    for (int pass = 0; pass < passes; ++pass) {
        for (std::uint32_t y = 0; y < picture.height; ++y) {
            // Without samples the row keeps its initial zeros and is written again and again.
            for (std::size_t i = 0; i < samplesPerRow && !picture.samples.empty(); ++i) {
                const std::uint16_t sample = picture.samples.at(y * samplesPerRow + i);
                if (bytesPerSample == 2) {
                    row[2 * i] = static_cast<std::uint8_t>(sample >> 8);
                }
                // With 16 bits the high byte goes first: sample 0x1234 at i = 1 puts 12 in row[2]
                // and 34 in row[3]. With one byte a sample the index is simply i.
                row[bytesPerSample * i + bytesPerSample - 1] = static_cast<std::uint8_t>(sample);
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {

// The position must be a boundary between two chunks, and type must have at least the four letters
// that are copied.
std::vector<std::uint8_t> withChunkAt(std::vector<std::uint8_t> png, std::size_t at, const std::string& type,
                                      const std::vector<std::uint8_t>& data, bool damagedCrc)
{
    // Length, type, data, then the CRC of type and data.
    std::vector<std::uint8_t> chunk(12 + data.size());
    put32be(chunk, 0, static_cast<std::uint32_t>(data.size()));
    std::copy_n(type.begin(), 4, chunk.begin() + 4);
    std::copy(data.begin(), data.end(), chunk.begin() + 8);
    const auto crc = static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(4 + data.size())));
    // Flipping the lowest bit makes the CRC wrong while the length and the data stay intact, so
    // the checksum is the only thing a reader can object to.
    put32be(chunk, 8 + data.size(), damagedCrc ? crc ^ 1 : crc);
    png.insert(png.begin() + static_cast<std::ptrdiff_t>(at), chunk.begin(), chunk.end());
    return png;
}

}  // namespace

std::vector<std::uint8_t> withChunkAfterHeader(std::vector<std::uint8_t> png, const std::string& type,
                                               const std::vector<std::uint8_t>& data, bool damagedCrc)
{
    // The signature has 8 bytes, and IHDR has 12 bytes of length, type and CRC around its 13 bytes
    // of data, so the new chunk starts at offset 33.
    const std::size_t afterHeader = 8 + 12 + 13;
    return withChunkAt(std::move(png), afterHeader, type, data, damagedCrc);
}

std::vector<std::uint8_t> withChunkBeforeEnd(std::vector<std::uint8_t> png, const std::string& type,
                                             const std::vector<std::uint8_t>& data, bool damagedCrc)
{
    // The position is worked out before the call, because moving png away would lose its size.
    const std::size_t end = png.size() - 12;  // IEND is empty
    return withChunkAt(std::move(png), end, type, data, damagedCrc);
}

namespace {

// With wholeCoefficientScans a progressive picture is written in one DC scan and one AC scan a
// component, each with its coefficients whole (successive approximation 0), so that no scan
// refines an earlier one.
std::vector<std::uint8_t> compressJpeg(const JpegPicture& picture, bool wholeCoefficientScans)
{
    jpeg_compress_struct compress{};
    JpegFailure failure{};
    // The error manager must be in place before the compressor is created, since creating it can
    // already report an error.
    compress.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFailed;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(failure.jump) != 0) {
        jpeg_destroy_compress(&compress);
        std::free(buffer);
        throw std::runtime_error("libjpeg could not write the fixture");
    }
    jpeg_create_compress(&compress);
    // libjpeg allocates the output buffer and sets buffer and size when compression finishes; the
    // buffer has to be released with free.
    jpeg_mem_dest(&compress, &buffer, &size);
    compress.image_width = picture.width;
    compress.image_height = picture.height;
    const bool inks = picture.colours == JpegColours::Cmyk || picture.colours == JpegColours::AdobeCmyk;
    compress.input_components = picture.colours == JpegColours::Grey ? 1 : inks ? 4 : 3;
    compress.in_color_space = picture.colours == JpegColours::Grey ? JCS_GRAYSCALE : inks ? JCS_CMYK : JCS_RGB;
    // The defaults depend on in_color_space, so that must be set first. They also overwrite the
    // sampling factors, the Adobe marker and the scan script, which is why those are adjusted only
    // afterwards.
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, picture.quality, TRUE);
    // Without fullChroma the loop does not run and libjpeg's default sampling stays. With it, all
    // components are stored at full resolution.
    for (int component = 0; picture.fullChroma && component < compress.num_components; ++component) {
        compress.comp_info[component].h_samp_factor = 1;
        compress.comp_info[component].v_samp_factor = 1;
    }
    // For four inks the defaults switch the Adobe marker on, so a plain Cmyk picture needs it
    // switched off here.
    compress.write_Adobe_marker = picture.colours == JpegColours::AdobeCmyk ? TRUE : FALSE;
    if (picture.progressive) {
        jpeg_simple_progression(&compress);
    }
    // libjpeg keeps a pointer to this script, so the vector must live until compression has
    // finished. Three components need four scans: one for all DC coefficients and one for each
    // component's AC coefficients.
    std::vector<jpeg_scan_info> scans(1 + static_cast<std::size_t>(compress.num_components));
    if (wholeCoefficientScans) {
        // Ss, Se, Ah and Al stay zero from the vector's initialisation, which makes this the DC
        // scan.
        scans[0].comps_in_scan = compress.num_components;
        for (int component = 0; component < compress.num_components; ++component) {
            scans[0].component_index[component] = component;
            jpeg_scan_info& ac = scans[1 + static_cast<std::size_t>(component)];
            ac.comps_in_scan = 1;
            ac.component_index[0] = component;
            ac.Ss = 1;
            ac.Se = 63;
        }
        // Replaces the script that jpeg_simple_progression has set up.
        compress.scan_info = scans.data();
        compress.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&compress, TRUE);
    const std::size_t rowSamples = std::size_t{picture.width} * static_cast<std::size_t>(compress.input_components);
    std::vector<std::uint8_t> row(rowSamples);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the next
    // row of samples.
    while (compress.next_scanline < compress.image_height) {
        const std::uint8_t* samples = picture.samples.data() + compress.next_scanline * rowSamples;
        std::transform(samples, samples + rowSamples, row.begin(), [&](std::uint8_t sample) {
            // Adobe's CMYK files hold the inks inverted, so an ink of 0 is stored as 255. The
            // samples given by a test therefore mean the same for Cmyk and AdobeCmyk.
            return picture.colours == JpegColours::AdobeCmyk ? static_cast<std::uint8_t>(255 - sample) : sample;
        });
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&compress, rows, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    // Destroying the compressor does not release the output buffer, so it can still be copied
    // here.
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

}  // namespace

std::vector<std::uint8_t> writeJpeg(const JpegPicture& picture)
{
    return compressJpeg(picture, false);
}

// Appends the given number of extra copies of the last scan. Each scan holds its coefficients
// whole, so a copy sets the same values again instead of refining them, and the Huffman tables
// defined before the scan stay in force for the copies.
std::vector<std::uint8_t> writeJpegWithRepeatedScan(JpegPicture picture, int repeats)
{
    picture.progressive = true;
    const std::vector<std::uint8_t> jpeg = compressJpeg(picture, true);
    // The last scan: from its SOS marker to the end-of-picture marker.
    std::size_t lastScan = 0;
    // The search starts after the two-byte start marker and keeps the latest match. Within coded
    // data an FF byte is followed by 00 or a restart marker, so FF DA does not occur there.
    for (std::size_t at = 2; at + 1 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA) {
            lastScan = at;
        }
    }
    const std::vector<std::uint8_t> scan(jpeg.begin() + static_cast<std::ptrdiff_t>(lastScan), jpeg.end() - 2);
    // The end marker is left off so that the copies come before it; it is added again at the end.
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.end() - 2);
    for (int repeat = 0; repeat < repeats; ++repeat) {
        out.insert(out.end(), scan.begin(), scan.end());
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// Changes only the sizes in the first matching frame header and leaves the coded data alone, so
// the file can claim a size that its data does not fill. Both sizes are stored high byte first.
std::vector<std::uint8_t> withJpegSizes(std::vector<std::uint8_t> jpeg, std::uint16_t width, std::uint16_t height)
{
    // FF C0 or FF C2, the length, the precision, then height and width.
    for (std::size_t at = 2; at + 8 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && (jpeg[at + 1] == 0xC0 || jpeg[at + 1] == 0xC2)) {
            jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[at + 6] = static_cast<std::uint8_t>(height);
            jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[at + 8] = static_cast<std::uint8_t>(width);
            return jpeg;
        }
    }
    throw std::runtime_error("no frame header");
}

std::vector<std::uint8_t> withJpegExif(std::vector<std::uint8_t> jpeg, const std::vector<std::uint8_t>& block)
{
    // The segment length counts its own two bytes and the six of the Exif signature: a block of 82
    // bytes gives 90. It has to fit in 16 bits, so the block can have at most 65527 bytes.
    const std::size_t length = 2 + 6 + block.size();
    std::vector<std::uint8_t> segment{0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length),
                                      'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), block.begin(), block.end());
    // Offset 2 is right behind the start marker, which makes this the first segment.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

// Builds a small TIFF block with two directories. The offsets are fixed sums over the parts, so
// adding an entry or changing the text means changing them too: the first directory is at 8, the
// text at 50, the resolution at 56 and the second directory at 64.
std::vector<std::uint8_t> exifBlock(std::uint16_t value, bool bigEndian)
{
    TiffWriter tiff(bigEndian);
    tiff.bytes() = bigEndian ? std::vector<std::uint8_t>{'M', 'M'} : std::vector<std::uint8_t>{'I', 'I'};
    tiff.put(42, 2);
    tiff.put(8, 4);  // IFD0 right after the header
    // IFD0: make (ASCII, pointing at the text after the directory), orientation, x resolution
    // (RATIONAL, pointing likewise), then the offset of IFD1.
    tiff.put(3, 2);
    // The header, the entry count, three entries of 12 bytes and the offset of the next directory:
    // 8 + 2 + 36 + 4 = 50.
    const std::uint32_t afterDirectory = 8 + 2 + 3 * 12 + 4;
    tiff.entry(0x010F, 2, 6, afterDirectory);
    tiff.entry(0x0112, 3, 1, value);
    tiff.entry(0x011A, 5, 1, afterDirectory + 6);
    // The text takes 6 bytes and the resolution 8, so IFD1 starts 14 bytes after the directory.
    tiff.put(afterDirectory + 14, 4);
    for (const char letter : std::string("Maker")) {
        tiff.put(static_cast<std::uint8_t>(letter), 1);
    }
    // The closing zero is the sixth byte of the text that its entry counts.
    tiff.put(0, 1);
    // A rational is a numerator and a denominator, here 72 / 1.
    tiff.put(72, 4);
    tiff.put(1, 4);
    // IFD1, the thumbnail's, with an orientation of its own that must not count.
    tiff.put(1, 2);
    // The value differs from IFD0's whatever that is, so a reader that takes the thumbnail's
    // orientation gives itself away.
    tiff.entry(0x0112, 3, 1, value == 1 ? 3 : 1);
    // A next offset of zero ends the chain of directories.
    tiff.put(0, 4);
    return tiff.bytes();
}

std::vector<std::uint8_t> writeGif(const GifPicture& picture)
{
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendGif, &error);
    require(gif != nullptr, "giflib could not start the fixture");
    // The control block belongs to GIF 89a. The version must be chosen before the screen
    // descriptor, because the signature is written along with it.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = gifTable(picture.globalTable);
    require(EGifPutScreenDesc(gif, static_cast<int>(picture.screenWidth), static_cast<int>(picture.screenHeight), 8, 0,
                              global) == GIF_OK,
            "giflib could not write the screen");
    GifFreeMapObject(global);
    for (const GifFrame& frame : picture.frames) {
        // A frame without transparency and with disposal 0 gets no control block. A negative index
        // stands for no transparent colour.
        if (frame.transparentIndex >= 0 || frame.disposal != 0) {
            GraphicsControlBlock control{frame.disposal, false, 0, frame.transparentIndex};
            GifByteType extension[4];
            const std::size_t length = EGifGCBToExtension(&control, extension);
            require(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK,
                    "giflib could not write the control block");
        }
        ColorMapObject* local = gifTable(frame.localTable);
        require(EGifPutImageDesc(gif, static_cast<int>(frame.left), static_cast<int>(frame.top),
                                 static_cast<int>(frame.width), static_cast<int>(frame.height), frame.interlaced,
                                 local) == GIF_OK,
                "giflib could not write the frame header");
        GifFreeMapObject(local);
        // An interlaced frame is written in the order of its passes: every 8th row from 0, every
        // 8th from 4, every 4th from 2, every 2nd from 1.
        std::vector<std::uint32_t> order;
        const std::vector<std::pair<std::uint32_t, std::uint32_t>> passes =
            frame.interlaced ? std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 8}, {4, 8}, {2, 4}, {1, 2}}
                             : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}};
        // For an interlaced frame of 10 rows the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9. A pass
        // whose first row is beyond the height adds nothing.
        for (const auto& [first, step] : passes) {
            for (std::uint32_t y = first; y < frame.height; y += step) {
                order.push_back(y);
            }
        }
        std::vector<GifPixelType> row(frame.width, 0);
        for (const std::uint32_t y : order) {
            // Without indexes each row stays at index 0, so a large frame needs no pixel data from
            // the test.
            if (!frame.indexes.empty()) {
                std::copy_n(frame.indexes.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * frame.width), frame.width,
                            row.begin());
            }
            require(EGifPutLine(gif, row.data(), static_cast<int>(frame.width)) == GIF_OK, "giflib could not write a row");
        }
    }
    // Closing writes the trailer and frees gif, so out is complete only after this.
    require(EGifCloseFile(gif, &error) == GIF_OK, "giflib could not finish the fixture");
    return out;
}

std::vector<std::uint8_t> writeWebp(const WebpPicture& picture)
{
    const int width = static_cast<int>(picture.width);
    const int height = static_cast<int>(picture.height);
    // The samples have no padding between rows, so the stride is just the width times 3 or 4
    // bytes.
    const int stride = width * (picture.alpha ? 4 : 3);
    std::uint8_t* encoded = nullptr;
    std::size_t size = 0;
    const std::uint8_t* samples = picture.samples.data();
    if (picture.lossless) {
        size = picture.alpha ? WebPEncodeLosslessRGBA(samples, width, height, stride, &encoded)
                             : WebPEncodeLosslessRGB(samples, width, height, stride, &encoded);
    } else {
        size = picture.alpha ? WebPEncodeRGBA(samples, width, height, stride, 90, &encoded)
                             : WebPEncodeRGB(samples, width, height, stride, 90, &encoded);
    }
    // libwebp reports a failed encoding by a size of 0.
    require(size != 0, "libwebp could not write the fixture");
    std::vector<std::uint8_t> out(encoded, encoded + size);
    WebPFree(encoded);
    return out;
}

WebPSize webpSize(const std::vector<std::uint8_t>& webp)
{
    WebPBitstreamFeatures features{};
    require(WebPGetFeatures(webp.data(), webp.size(), &features) == VP8_STATUS_OK, "libwebp could not read the fixture");
    return WebPSize{static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height)};
}

std::vector<std::uint8_t> decodeWebp(const std::vector<std::uint8_t>& webp)
{
    WebPBitstreamFeatures features{};
    require(WebPGetFeatures(webp.data(), webp.size(), &features) == VP8_STATUS_OK, "libwebp could not read the fixture");
    int width = 0;
    int height = 0;
    std::uint8_t* decoded = features.has_alpha ? WebPDecodeRGBA(webp.data(), webp.size(), &width, &height)
                                               : WebPDecodeRGB(webp.data(), webp.size(), &width, &height);
    require(decoded != nullptr, "libwebp could not decode the fixture");
    // The result has four bytes a pixel with alpha and three without, matching the decoder chosen
    // above. The product is computed in size_t so that large pictures do not overflow an int.
    std::vector<std::uint8_t> out(decoded, decoded + std::size_t{static_cast<std::uint32_t>(width)} *
                                                         static_cast<std::uint32_t>(height) * (features.has_alpha ? 4 : 3));
    WebPFree(decoded);
    return out;
}

std::vector<std::uint8_t> withLosslessWebpSizes(std::vector<std::uint8_t> webp, std::uint32_t width, std::uint32_t height)
{
    // "RIFF", size, "WEBP", "VP8L", size, then the bitstream: the signature 0x2F and, from the low
    // bit of byte 21 on, width - 1 and height - 1 in 14 bits each.
    std::uint32_t bits = static_cast<std::uint32_t>(webp.at(21)) | static_cast<std::uint32_t>(webp.at(22)) << 8 |
                         static_cast<std::uint32_t>(webp.at(23)) << 16 | static_cast<std::uint32_t>(webp.at(24)) << 24;
    // The mask keeps the top four bits, which are the alpha flag and the version. A size of 3 x 2
    // gives 2 | 1 << 14 = 0x4002 below them. Both sizes must be from 1 to 16384, or they spill
    // into neighbouring bits.
    bits = (bits & 0xF0000000U) | (width - 1) | (height - 1) << 14;
    for (std::size_t i = 0; i < 4; ++i) {
        webp[21 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    return webp;
}

namespace {

// Bits written least significant first, as a lossless WebP bitstream holds them.
class LosslessBits {
public:
    void put(std::uint32_t value, std::uint32_t count)
    {
        for (std::uint32_t i = 0; i < count; ++i, ++bits_) {
            // A new zero byte is started at each multiple of 8 bits, so back() is the byte being
            // filled. In an empty stream put(5, 3) gives 0x05, and put(1, 1) after it makes that
            // 0x0D.
            if (bits_ % 8 == 0) {
                bytes_.push_back(0);
            }
            bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | ((value >> i) & 1) << (bits_ % 8));
        }
    }

    // A prefix code's bits go first bit first.
    void putCode(std::uint32_t code, std::uint32_t length)
    {
        // Code 6 of length 3 goes out as 1, 1, 0, the reverse of what put would do. A length of 0
        // writes nothing.
        for (std::uint32_t i = length; i-- > 0;) {
            put(code >> i, 1);
        }
    }

    // A simple prefix code of one 1-bit symbol, 0: no bits for any pixel.
    void putOneSymbolCode() { put(0b0001, 4); }

    // Symbols 0 to 2^length - 1, each of that code length (so symbol s is coded as s): the code
    // lengths coded by a code of one length symbol, `length`, with a count of 2^length of them.
    void putFlatCode(std::uint32_t length)
    {
        if (length == 0) {
            putOneSymbolCode();
            return;
        }
        // The format stores the lengths of the code length code in this order. Length 4 has place
        // 6, so seven of them are written.
        constexpr std::array<std::uint32_t, 19> order{17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        const auto place = static_cast<std::uint32_t>(std::find(order.begin(), order.end(), length) - order.begin());
        // At least four lengths are stored, since the field below holds their number less 4.
        const std::uint32_t stored = std::max(place + 1, 4U);
        put(0, 1);
        put(stored - 4, 4);
        for (std::uint32_t i = 0; i < stored; ++i) {
            // Just one symbol gets a length, so naming it takes no bits, and the flat code's
            // lengths need no further data after the count.
            put(i == place ? 1 : 0, 3);
        }
        put(1, 1);  // a count of lengths follows, in 2 + 2 x 3 bits
        put(3, 3);
        // The count is stored less 2: length 1 writes 0 and length 8 writes 254, so 8 is the
        // largest length that fits.
        put((1U << length) - 2, 8);
    }

    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t bits_ = 0;
};

// The smallest number of bits that can number that many values: 1 gives 0, 5 gives 3 and 256 gives
// 8.
std::uint32_t bitsFor(std::uint32_t values)
{
    std::uint32_t bits = 0;
    while ((1U << bits) < values) {
        ++bits;
    }
    return bits;
}

}  // namespace

// Writes a lossless WebP bit by bit, with the requested number of prefix code groups and next to
// no pixel data. The fields must follow each other exactly as the decoder reads them, so the order
// of the put calls is the format itself.
std::vector<std::uint8_t> losslessWebpWithGroups(std::uint32_t width, std::uint32_t height, std::uint32_t groups,
                                                 std::uint32_t cacheBits)
{
    LosslessBits bits;
    bits.put(0x2F, 8);
    bits.put(width - 1, 14);
    bits.put(height - 1, 14);
    bits.put(0, 4);  // no alpha, version 0
    bits.put(0, 1);  // no transform
    bits.put(cacheBits != 0 ? 1 : 0, 1);
    if (cacheBits != 0) {
        bits.put(cacheBits, 4);
    }
    bits.put(1, 1);  // meta prefix codes, one group a block of 4 x 4 pixels
    bits.put(0, 3);
    // The entropy image: no cache; green and red flat codes wide enough for the group numbers, the
    // other three of one symbol; block b belongs to group b % groups.
    const std::uint32_t greenBits = bitsFor(std::min(groups, 256U));
    // The red channel holds the high byte of the group number: 1000 groups need 4 values, so 2
    // bits. Group 999 is 0x3E7, with green 0xE7 and red 3.
    const std::uint32_t redBits = bitsFor((groups + 255) / 256);
    bits.put(0, 1);
    bits.putFlatCode(greenBits);
    bits.putFlatCode(redBits);
    for (int code = 0; code < 3; ++code) {
        bits.putOneSymbolCode();
    }
    // Partial blocks count as whole ones: 10 x 5 pixels make 3 * 2 = 6 blocks.
    const std::uint32_t blocks = ((width + 3) / 4) * ((height + 3) / 4);
    for (std::uint32_t block = 0; block < blocks; ++block) {
        // A decoder takes the number of groups from the largest number found here, so there must
        // be at least as many blocks as groups. groups must not be 0.
        const std::uint32_t group = block % groups;
        bits.putCode(group & 0xFF, greenBits);
        bits.putCode(group >> 8, redBits);
    }
    // Every group: five codes of one symbol each, so every pixel is black and takes no bits.
    for (std::uint32_t group = 0; group < groups; ++group) {
        for (int code = 0; code < 5; ++code) {
            bits.putOneSymbolCode();
        }
    }
    const std::vector<std::uint8_t>& stream = bits.bytes();
    std::vector<std::uint8_t> webp{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 0, 0, 0, 0};
    // The chunk size leaves out the padding byte, while the RIFF size below includes it. A stream
    // of 21 bytes is padded to 22, which gives a chunk size of 21 and a RIFF size of 42 - 8 = 34.
    put32le(webp, 16, static_cast<std::uint32_t>(stream.size()));
    webp.insert(webp.end(), stream.begin(), stream.end());
    if (stream.size() % 2 != 0) {
        webp.push_back(0);
    }
    put32le(webp, 4, static_cast<std::uint32_t>(webp.size() - 8));
    return webp;
}

std::vector<std::uint8_t> withWebpExif(const std::vector<std::uint8_t>& webp, const std::vector<std::uint8_t>& block)
{
    WebpMux mux;
    // These only point at the vectors' bytes; the 1 passed in the calls below makes libwebpmux
    // copy them.
    const WebPData image{webp.data(), webp.size()};
    const WebPData exif{block.data(), block.size()};
    require(WebPMuxSetImage(mux.mux, &image, 1) == WEBP_MUX_OK && WebPMuxSetChunk(mux.mux, "EXIF", &exif, 1) == WEBP_MUX_OK,
            "libwebpmux could not add the EXIF chunk");
    return mux.assemble();
}

std::vector<std::uint8_t> writeWebpAnimation(std::uint32_t canvasWidth, std::uint32_t canvasHeight,
                                             const std::vector<WebpFrame>& frames)
{
    WebpMux mux;
    const WebPMuxAnimParams parameters{0xFFFFFFFF, 0};  // a white background, which is not shown
    require(WebPMuxSetCanvasSize(mux.mux, static_cast<int>(canvasWidth), static_cast<int>(canvasHeight)) == WEBP_MUX_OK &&
                WebPMuxSetAnimationParams(mux.mux, &parameters) == WEBP_MUX_OK,
            "libwebpmux could not start the animation");
    for (const WebpFrame& frame : frames) {
        WebPMuxFrameInfo info{};
        info.bitstream = WebPData{frame.webp.data(), frame.webp.size()};
        // The format stores offsets halved, so libwebpmux rounds an odd offset down to an even
        // one.
        info.x_offset = static_cast<int>(frame.left);
        info.y_offset = static_cast<int>(frame.top);
        info.duration = 100;
        info.id = WEBP_CHUNK_ANMF;
        info.dispose_method = WEBP_MUX_DISPOSE_NONE;
        info.blend_method = WEBP_MUX_BLEND;
        require(WebPMuxPushFrame(mux.mux, &info, 1) == WEBP_MUX_OK, "libwebpmux could not add a frame");
    }
    return mux.assemble();
}

std::vector<std::uint8_t> decodeJpeg(const std::vector<std::uint8_t>& jpeg)
{
    jpeg_decompress_struct decompress{};
    JpegFailure failure{};
    decompress.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFailed;
    if (setjmp(failure.jump) != 0) {
        jpeg_destroy_decompress(&decompress);
        throw std::runtime_error("libjpeg could not decode the fixture");
    }
    jpeg_create_decompress(&decompress);
    jpeg_mem_src(&decompress, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&decompress, TRUE);
    // libjpeg can turn YCCK into CMYK but not into RGB, so pictures in inks come out with four
    // samples a pixel. The inversion of Adobe's files is not undone here.
    const bool inks = decompress.jpeg_color_space == JCS_CMYK || decompress.jpeg_color_space == JCS_YCCK;
    decompress.out_color_space = inks ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&decompress);
    // The output width and the number of components are known only once decompression has started.
    const std::size_t rowSamples = std::size_t{decompress.output_width} * decompress.output_components;
    std::vector<std::uint8_t> samples(rowSamples * decompress.output_height);
    while (decompress.output_scanline < decompress.output_height) {
        JSAMPROW rows[1] = {samples.data() + decompress.output_scanline * rowSamples};
        jpeg_read_scanlines(&decompress, rows, 1);
    }
    jpeg_finish_decompress(&decompress);
    jpeg_destroy_decompress(&decompress);
    return samples;
}

// Reverses the stored rows and negates the height, so the picture stays the same but is stored
// from the top. The input must have a positive height and uncompressed rows.
std::vector<std::uint8_t> storedTopDown(std::vector<std::uint8_t> bmp)
{
    const std::uint32_t dataOffset = get32le(bmp, 10);
    const std::uint32_t width = get32le(bmp, 18);
    const std::uint32_t height = get32le(bmp, 22);
    // Rows are padded to whole groups of 32 bits: 3 pixels of 24 bits are 72 bits, which take 12
    // bytes.
    const std::uint32_t stride = ((width * bmp.at(28) + 31) / 32) * 4;
    // The rows are copied first, because reversing them in place would overwrite rows still to be
    // read.
    std::vector<std::uint8_t> rows(bmp.begin() + dataOffset, bmp.begin() + dataOffset + std::size_t{stride} * height);
    for (std::uint32_t stored = 0; stored < height; ++stored) {
        std::copy_n(rows.begin() + std::size_t{height - 1 - stored} * stride, stride,
                    bmp.begin() + dataOffset + std::size_t{stored} * stride);
    }
    // A negative height marks rows stored from the top; 2 becomes 0xFFFFFFFE, which is -2 as a
    // signed number.
    put32le(bmp, 22, 0U - height);
    return bmp;
}

std::vector<std::uint8_t> withRleStream(std::vector<std::uint8_t> bmp, const std::vector<std::uint8_t>& stream)
{
    const std::uint32_t dataOffset = get32le(bmp, 10);
    // Drops the old pixel data but keeps the headers and the palette in front of it.
    bmp.resize(dataOffset);
    bmp.insert(bmp.end(), stream.begin(), stream.end());
    // The file size is taken after the stream has been added.
    put32le(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
    // Compression 1 is RLE8 and 2 is RLE4, so a bit depth other than 8 is taken to be 4.
    put32le(bmp, 30, bmp.at(28) == 8 ? 1 : 2);
    put32le(bmp, 34, static_cast<std::uint32_t>(stream.size()));
    return bmp;
}

}  // namespace kavrilo
