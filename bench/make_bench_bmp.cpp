// Writes a large uncompressed bottom-up BMP for the benchmark: make_bench_bmp WIDTH HEIGHT BITS FILE,
// BITS 1, 2, 4, 8, 16, 24 or 32.
// The picture is a smooth colour field with a little noise on top, so that neighbouring pixels
// differ as they do in a dithered photograph and no cache of recent colours can do the work.
// Written one row at a time: the generator itself needs no memory for the picture.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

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

std::uint32_t nextNoise(std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// A 0..255 level that changes slowly across the picture, plus up to 31 of noise.
std::uint8_t level(std::uint32_t a, std::uint32_t span, std::uint32_t noise)
{
    return static_cast<std::uint8_t>((a * 224 / span + (noise & 31)) & 0xFF);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_bench_bmp WIDTH HEIGHT BITS FILE\n");
        return 2;
    }
    const auto width = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const auto height = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const auto bits = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    if (width == 0 || height == 0 || (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        std::fprintf(stderr, "make_bench_bmp: bad size or bit count\n");
        return 2;
    }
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
    // A spread of colours: a 6 x 6 x 6 cube for 8 bits, the first colours of it for fewer.
    for (std::uint32_t entry = 0; entry < paletteEntries; ++entry) {
        const std::uint32_t cube = entry < 216 ? entry : entry - 216;
        header[54 + 4 * entry] = static_cast<std::uint8_t>((cube % 6) * 51);
        header[54 + 4 * entry + 1] = static_cast<std::uint8_t>((cube / 6 % 6) * 51);
        header[54 + 4 * entry + 2] = static_cast<std::uint8_t>(entry < 216 ? (cube / 36) * 51 : entry);
    }

    const std::string path = argv[4];
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
        std::fprintf(stderr, "make_bench_bmp: cannot write %s\n", path.c_str());
        return 1;
    }
    std::vector<std::uint8_t> row(stride);
    std::uint32_t noise = 2463534242U;
    for (std::uint32_t stored = 0; stored < height; ++stored) {
        const std::uint32_t y = height - 1 - stored;
        std::fill(row.begin(), row.end(), 0);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t random = nextNoise(noise);
            const std::uint8_t blue = level(x + y, width + height, random);
            const std::uint8_t green = level(y, height, random >> 5);
            const std::uint8_t red = level(x, width, random >> 10);
            if (bits == 16) {  // five bits a channel, red highest
                put16(row, 2 * std::size_t{x}, (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3);
                continue;
            }
            if (bits == 24 || bits == 32) {  // blue, green, red, and for 32 bits a byte left unused
                const std::size_t at = std::size_t{x} * bits / 8;
                row[at] = blue;
                row[at + 1] = green;
                row[at + 2] = red;
                continue;
            }
            const std::uint32_t index = (level(x, width, random) + level(y, height, random >> 5)) % paletteEntries;
            const std::uint32_t bit = x * bits;
            row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | index << (8 - bits - bit % 8));
        }
        if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) {
            std::fprintf(stderr, "make_bench_bmp: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (std::fclose(file) != 0) {
        std::fprintf(stderr, "make_bench_bmp: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
