// The floor of a compressed picture for the benchmark: its library's own decoding of every pixel,
// and nothing else, as bare_read FILE. A PNG is read by libpng row by row as stored (each pass of
// an interlaced one as its own rows, palette indexes as they are, no transformation), to its end
// chunk; a JPEG is decoded by libjpeg into RGB rows, one at a time. Exits 1 on any other file or
// a decoding error.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>

namespace {

bool readPng(std::FILE* file)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const std::uint32_t width = png_get_image_width(png, info);
    const std::uint32_t height = png_get_image_height(png, info);
    std::vector<std::uint8_t> row(png_get_rowbytes(png, info));
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    for (int pass = 0; pass < (interlaced ? PNG_INTERLACE_ADAM7_PASSES : 1); ++pass) {
        const std::uint32_t rows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
        for (std::uint32_t y = 0; (!interlaced || PNG_PASS_COLS(width, pass) != 0) && y < rows; ++y) {
            png_read_row(png, row.data(), nullptr);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool readJpeg(std::FILE* file)
{
    jpeg_decompress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);  // an error exits the program
    jpeg_create_decompress(&jpeg);
    jpeg_stdio_src(&jpeg, file);
    jpeg_read_header(&jpeg, TRUE);
    jpeg.out_color_space = JCS_RGB;
    jpeg_start_decompress(&jpeg);
    std::vector<std::uint8_t> row(std::size_t{jpeg.output_width} * jpeg.output_components);
    while (jpeg.output_scanline < jpeg.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&jpeg, rows, 1);
    }
    jpeg_finish_decompress(&jpeg);
    jpeg_destroy_decompress(&jpeg);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::FILE* file = argc == 2 ? std::fopen(argv[1], "rb") : nullptr;
    std::uint8_t start[8] = {};
    if (file == nullptr || std::fread(start, 1, sizeof start, file) != sizeof start) {
        std::fprintf(stderr, "usage: bare_read PNG-OR-JPEG-FILE\n");
        return 1;
    }
    std::rewind(file);
    const bool read = png_sig_cmp(start, 0, sizeof start) == 0      ? readPng(file)
                      : start[0] == 0xFF && start[1] == 0xD8 ? readJpeg(file)
                                                             : false;
    std::fclose(file);
    return read ? 0 : 1;
}
