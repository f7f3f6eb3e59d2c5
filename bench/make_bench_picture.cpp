// Writes a large picture for the benchmark: make_bench_picture WIDTH HEIGHT FORM FILE, FORM one of
//   1, 2, 4, 8, 16, 24, 32   an uncompressed bottom-up BMP of that many bits a pixel, the palette
//                            a 6 x 6 x 6 cube (its first colours below 8 bits), 16 bits as 5-5-5
//   png-rgb, png-palette, png-palette-interlaced   a PNG of 8-bit RGB or of that palette
//                            (libpng, its default compression), the last one with Adam7 passes
//   jpeg                     a JPEG of quality 90 (libjpeg)
// The picture is a smooth colour field with a little noise on top, so that neighbouring pixels
// differ as they do in a dithered photograph and no cache of recent colours can do the work. Every
// pixel is a function of its place, so that rows are made one at a time, for each pass of an
// interlaced picture again: the generator needs no memory for the picture.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>

namespace {

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

void put16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    put16(bytes, offset, value & 0xFFFF);
    put16(bytes, offset + 2, value >> 16);
}

// A 0..255 level that changes slowly across the picture, plus up to 31 of noise.
std::uint8_t level(std::uint32_t a, std::uint32_t span, std::uint32_t noise)
{
    return static_cast<std::uint8_t>((a * 224 / span + (noise & 31)) & 0xFF);
}

class Field {
public:
    Field(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}

    Rgb colour(std::uint32_t x, std::uint32_t y) const
    {
        const std::uint32_t random = noise(x, y);
        return Rgb{level(x, width_, random >> 10), level(y, height_, random >> 5), level(x + y, width_ + height_, random)};
    }

    std::uint32_t index(std::uint32_t x, std::uint32_t y, std::uint32_t entries) const
    {
        const std::uint32_t random = noise(x, y);
        return (level(x, width_, random) + level(y, height_, random >> 5)) % entries;
    }

private:
    static std::uint32_t noise(std::uint32_t x, std::uint32_t y)
    {
        std::uint32_t v = x * 0x9E3779B1U ^ (y + 0x7F4A7C15U) * 0x85EBCA77U;
        v ^= v >> 15;
        v *= 0x2C1B3C6DU;
        v ^= v >> 12;
        return v;
    }

    std::uint32_t width_;
    std::uint32_t height_;
};

// Entry k of the palette: a 6 x 6 x 6 cube, then greys.
Rgb paletteEntry(std::uint32_t entry)
{
    const std::uint32_t cube = entry < 216 ? entry : entry - 216;
    return Rgb{static_cast<std::uint8_t>(entry < 216 ? (cube / 36) * 51 : entry), static_cast<std::uint8_t>((cube / 6 % 6) * 51),
               static_cast<std::uint8_t>((cube % 6) * 51)};
}

bool writeBmp(const Field& field, std::uint32_t width, std::uint32_t height, std::uint32_t bits, std::FILE* file)
{
    const std::uint32_t stride = ((width * bits + 31) >> 3) & ~3U;
    const std::uint32_t paletteEntries = bits > 8 ? 0 : 1U << bits;
    const std::uint32_t dataOffset = 54 + 4 * paletteEntries;
    std::vector<std::uint8_t> header(dataOffset, 0);
    header[0] = 'B';
    header[1] = 'M';
    put32(header, 2, static_cast<std::uint32_t>(dataOffset + std::uint64_t{stride} * height));
    put32(header, 10, dataOffset);
    put32(header, 14, 40);
    put32(header, 18, width);
    put32(header, 22, height);
    put16(header, 26, 1);
    put16(header, 28, bits);
    put32(header, 34, stride * height);
    for (std::uint32_t entry = 0; entry < paletteEntries; ++entry) {
        const Rgb colour = paletteEntry(entry);
        header[54 + 4 * entry] = colour.blue;
        header[54 + 4 * entry + 1] = colour.green;
        header[54 + 4 * entry + 2] = colour.red;
    }
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
        return false;
    }
    std::vector<std::uint8_t> row(stride);
    for (std::uint32_t stored = 0; stored < height; ++stored) {
        const std::uint32_t y = height - 1 - stored;
        std::fill(row.begin(), row.end(), 0);
        for (std::uint32_t x = 0; x < width; ++x) {
            if (bits > 8) {
                const Rgb colour = field.colour(x, y);
                if (bits == 16) {  // five bits a channel, red highest
                    put16(row, 2 * std::size_t{x}, (colour.red >> 3) << 10 | (colour.green >> 3) << 5 | colour.blue >> 3);
                    continue;
                }
                // blue, green, red, and for 32 bits a byte left unused
                const std::size_t at = std::size_t{x} * bits / 8;
                row[at] = colour.blue;
                row[at + 1] = colour.green;
                row[at + 2] = colour.red;
                continue;
            }
            const std::uint32_t bit = x * bits;
            row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | field.index(x, y, paletteEntries) << (8 - bits - bit % 8));
        }
        if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) {
            return false;
        }
    }
    return true;
}

bool writePng(const Field& field, std::uint32_t width, std::uint32_t height, bool palette, bool interlaced, std::FILE* file)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> entries(256);
    for (std::uint32_t entry = 0; entry < entries.size(); ++entry) {
        const Rgb colour = paletteEntry(entry);
        entries[entry] = png_color{colour.red, colour.green, colour.blue};
    }
    if (palette) {
        png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
    }
    png_write_info(png, info);
    // With the interlace handling on, libpng takes every whole row once a pass.
    const int passes = png_set_interlace_handling(png);
    std::vector<std::uint8_t> row((palette ? 1 : 3) * std::size_t{width});
    for (int pass = 0; pass < passes; ++pass) {
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                if (palette) {
                    row[x] = static_cast<std::uint8_t>(field.index(x, y, 256));
                    continue;
                }
                const Rgb colour = field.colour(x, y);
                row[3 * std::size_t{x}] = colour.red;
                row[3 * std::size_t{x} + 1] = colour.green;
                row[3 * std::size_t{x} + 2] = colour.blue;
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writeJpeg(const Field& field, std::uint32_t width, std::uint32_t height, std::FILE* file)
{
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);  // an error exits the program
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, file);
    jpeg.image_width = width;
    jpeg.image_height = height;
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 90, TRUE);
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<std::uint8_t> row(3 * std::size_t{width});
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const Rgb colour = field.colour(x, y);
            row[3 * std::size_t{x}] = colour.red;
            row[3 * std::size_t{x} + 1] = colour.green;
            row[3 * std::size_t{x} + 2] = colour.blue;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&jpeg, rows, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_bench_picture WIDTH HEIGHT FORM FILE\n");
        return 2;
    }
    const auto width = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const auto height = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const std::string form = argv[3];
    const auto bits = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    const bool bmp = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    const bool png = form == "png-rgb" || form == "png-palette" || form == "png-palette-interlaced";
    if (width == 0 || height == 0 || !(bmp || png || form == "jpeg")) {
        std::fprintf(stderr, "make_bench_picture: bad size or form\n");
        return 2;
    }
    const std::string path = argv[4];
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const Field field(width, height);
    const bool written = file != nullptr && (bmp   ? writeBmp(field, width, height, bits, file)
                                             : png ? writePng(field, width, height, form != "png-rgb",
                                                              form == "png-palette-interlaced", file)
                                                   : writeJpeg(field, width, height, file));
    if (!written || std::fclose(file) != 0) {
        std::fprintf(stderr, "make_bench_picture: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
