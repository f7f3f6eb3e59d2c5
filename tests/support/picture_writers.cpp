#include "support/picture_writers.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace kavrilo {

namespace {

void put32be(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i) {
        bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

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
    std::abort();
}

void appendPng(png_structp png, png_bytep data, std::size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegFailed(j_common_ptr common)
{
    std::longjmp(reinterpret_cast<JpegFailure*>(common->err)->jump, 1);
}

}  // namespace

std::vector<std::uint8_t> writePng(const PngPicture& picture)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, nullptr);
    png_infop info = png_create_info_struct(png);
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
        transparent.gray = (*picture.transparent)[0];
        transparent.red = (*picture.transparent)[0];
        transparent.green = (*picture.transparent)[1];
        transparent.blue = (*picture.transparent)[2];
    }
    if (!picture.paletteAlpha.empty() || picture.transparent) {
        png_set_tRNS(png, info, picture.paletteAlpha.empty() ? nullptr : picture.paletteAlpha.data(),
                     static_cast<int>(picture.paletteAlpha.size()), picture.transparent ? &transparent : nullptr);
    }
    png_write_info(png, info);
    if (picture.bitDepth < 8) {
        png_set_packing(png);  // one sample a byte in, packed in the file
    }
    const std::size_t samplesPerRow = std::size_t{picture.width} * channelsOf(picture.colourType);
    const std::size_t bytesPerSample = picture.bitDepth == 16 ? 2 : 1;
    std::vector<std::vector<std::uint8_t>> rows(picture.height);
    std::vector<png_bytep> rowPointers;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::size_t i = 0; i < samplesPerRow; ++i) {
            const std::uint16_t sample = picture.samples.at(y * samplesPerRow + i);
            if (bytesPerSample == 2) {
                rows[y].push_back(static_cast<std::uint8_t>(sample >> 8));
            }
            rows[y].push_back(static_cast<std::uint8_t>(sample));
        }
        rowPointers.push_back(rows[y].data());
    }
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> withChunkAfterHeader(std::vector<std::uint8_t> png, const std::string& type,
                                               const std::vector<std::uint8_t>& data, bool damagedCrc)
{
    // Length, type, data, then the CRC of type and data.
    std::vector<std::uint8_t> chunk(12 + data.size());
    put32be(chunk, 0, static_cast<std::uint32_t>(data.size()));
    std::copy_n(type.begin(), 4, chunk.begin() + 4);
    std::copy(data.begin(), data.end(), chunk.begin() + 8);
    const auto crc = static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(4 + data.size())));
    put32be(chunk, 8 + data.size(), damagedCrc ? crc ^ 1 : crc);
    const std::size_t afterHeader = 8 + 12 + 13;
    png.insert(png.begin() + afterHeader, chunk.begin(), chunk.end());
    return png;
}

std::vector<std::uint8_t> writeJpeg(const JpegPicture& picture)
{
    jpeg_compress_struct compress{};
    JpegFailure failure{};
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
    jpeg_mem_dest(&compress, &buffer, &size);
    compress.image_width = picture.width;
    compress.image_height = picture.height;
    const bool inks = picture.colours == JpegColours::Cmyk || picture.colours == JpegColours::AdobeCmyk;
    compress.input_components = picture.colours == JpegColours::Grey ? 1 : inks ? 4 : 3;
    compress.in_color_space = picture.colours == JpegColours::Grey ? JCS_GRAYSCALE : inks ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, picture.quality, TRUE);
    compress.write_Adobe_marker = picture.colours == JpegColours::AdobeCmyk ? TRUE : FALSE;
    if (picture.progressive) {
        jpeg_simple_progression(&compress);
    }
    jpeg_start_compress(&compress, TRUE);
    const std::size_t rowSamples = std::size_t{picture.width} * static_cast<std::size_t>(compress.input_components);
    std::vector<std::uint8_t> row(rowSamples);
    while (compress.next_scanline < compress.image_height) {
        const std::uint8_t* samples = picture.samples.data() + compress.next_scanline * rowSamples;
        std::transform(samples, samples + rowSamples, row.begin(), [&](std::uint8_t sample) {
            return picture.colours == JpegColours::AdobeCmyk ? static_cast<std::uint8_t>(255 - sample) : sample;
        });
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&compress, rows, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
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
    const bool inks = decompress.jpeg_color_space == JCS_CMYK || decompress.jpeg_color_space == JCS_YCCK;
    decompress.out_color_space = inks ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&decompress);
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

std::vector<std::uint8_t> storedTopDown(std::vector<std::uint8_t> bmp)
{
    const std::uint32_t dataOffset = get32le(bmp, 10);
    const std::uint32_t width = get32le(bmp, 18);
    const std::uint32_t height = get32le(bmp, 22);
    const std::uint32_t stride = ((width * bmp.at(28) + 31) / 32) * 4;
    std::vector<std::uint8_t> rows(bmp.begin() + dataOffset, bmp.begin() + dataOffset + std::size_t{stride} * height);
    for (std::uint32_t stored = 0; stored < height; ++stored) {
        std::copy_n(rows.begin() + std::size_t{height - 1 - stored} * stride, stride,
                    bmp.begin() + dataOffset + std::size_t{stored} * stride);
    }
    put32le(bmp, 22, 0U - height);
    return bmp;
}

std::vector<std::uint8_t> withRleStream(std::vector<std::uint8_t> bmp, const std::vector<std::uint8_t>& stream)
{
    const std::uint32_t dataOffset = get32le(bmp, 10);
    bmp.resize(dataOffset);
    bmp.insert(bmp.end(), stream.begin(), stream.end());
    put32le(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
    put32le(bmp, 30, bmp.at(28) == 8 ? 1 : 2);
    put32le(bmp, 34, static_cast<std::uint32_t>(stream.size()));
    return bmp;
}

}  // namespace kavrilo
