// The input formats as a user meets them: told apart by their first bytes, converted in every
// mode and quality like their plain BMP twins, and refused with one line and no file when
// damaged, without a word from the libraries.
#include "support/bmp_builder.h"
#include "support/conversion_run.h"
#include "support/picture_writers.h"
#include "support/program_run.h"
#include "support/twin_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;

Colour colourAt(std::uint32_t x, std::uint32_t y)
{
    return Colour{static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 11 + (x ^ y)),
                     static_cast<std::uint8_t>(200 - x * 3 + y * 5)};
}

struct Twins {
    const char* name;
    Bytes picture;
    Bytes twin;
};

// Red, green and blue of every pixel, top row first.
Bytes rgbSamples(std::uint32_t width, std::uint32_t height)
{
    Bytes samples;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const Colour colour = colourAt(x, y);
            samples.insert(samples.end(), {colour.red, colour.green, colour.blue});
        }
    }
    return samples;
}

Twins pngTwins(std::uint32_t width, std::uint32_t height)
{
    PngPicture png;
    png.width = width;
    png.height = height;
    const Bytes samples = rgbSamples(width, height);
    png.samples.assign(samples.begin(), samples.end());
    return Twins{"png", writePng(png), BmpBuilder(width, height, 24).fill(colourAt).bytes()};
}

Twins jpegTwins(std::uint32_t width, std::uint32_t height)
{
    JpegPicture jpeg;
    jpeg.width = width;
    jpeg.height = height;
    jpeg.progressive = true;
    jpeg.samples = rgbSamples(width, height);
    const Bytes file = writeJpeg(jpeg);
    const Bytes decoded = decodeJpeg(file);
    BmpBuilder twin(width, height, 24);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* rgb = decoded.data() + 3 * (std::size_t{y} * width + x);
            twin.pixel(x, y, Colour{rgb[0], rgb[1], rgb[2]});
        }
    }
    return Twins{"jpeg", file, twin.bytes()};
}

Twins gifTwins(std::uint32_t width, std::uint32_t height, bool interlaced)
{
    GifPicture gif{width, height, {}, {}};
    BmpBuilder twin(width, height, 24);
    for (std::uint32_t index = 0; index < 64; ++index) {
        gif.globalTable.push_back(colourAt(index, index / 3));
    }
    // A frame inside the screen, one pixel from each edge: the others stay black.
    GifFrame frame{1, 1, width - 2, height - 2, interlaced, {}, -1, {}};
    for (std::uint32_t y = 1; y + 1 < height; ++y) {
        for (std::uint32_t x = 1; x + 1 < width; ++x) {
            const auto index = static_cast<std::uint8_t>((x / 3 + y * 5) % 64);
            frame.indexes.push_back(index);
            twin.pixel(x, y, gif.globalTable[index]);
        }
    }
    gif.frames.push_back(frame);
    return Twins{interlaced ? "interlacedGif" : "gif", writeGif(gif), twin.bytes()};
}

Twins webpTwins(std::uint32_t width, std::uint32_t height)
{
    const Bytes samples = rgbSamples(width, height);
    return Twins{"webp", writeWebp(WebpPicture{width, height, true, false, samples}),
                 BmpBuilder(width, height, 24).fill(colourAt).bytes()};
}

BmpBuilder indexedBuilder(std::uint32_t width, std::uint32_t height, std::uint8_t bitCount)
{
    BmpBuilder builder(width, height, bitCount);
    for (std::size_t index = 0; index < (std::size_t{1} << bitCount); ++index) {
        builder.colour(index, colourAt(static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(index / 3)));
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Runs of equal indexes, as a run-length encoder would find them.
            builder.index(x, y, static_cast<std::uint8_t>(((x / 5) * 3 + y / 4) % (1U << bitCount)));
        }
    }
    return builder;
}

// An RLE8 stream as an encoder writes it: encoded runs of equal indexes, an end of line after
// each row but the last, an end of picture.
Bytes rle8Stream(std::uint32_t width, std::uint32_t height, const BmpBuilder& builder)
{
    const Bytes plain = builder.bytes();
    Bytes stream;
    for (std::uint32_t stored = 0; stored < height; ++stored) {
        const std::uint8_t* row = plain.data() + builder.dataOffset() + std::size_t{stored} * builder.rowStride();
        for (std::uint32_t x = 0; x < width;) {
            std::uint32_t run = 1;
            while (x + run < width && run < 255 && row[x + run] == row[x]) {
                ++run;
            }
            stream.insert(stream.end(), {static_cast<std::uint8_t>(run), row[x]});
            x += run;
        }
        if (stored + 1 < height) {
            stream.insert(stream.end(), {0x00, 0x00});
        }
    }
    stream.insert(stream.end(), {0x00, 0x01});
    return stream;
}

Twins rleTwins(std::uint32_t width, std::uint32_t height)
{
    const BmpBuilder builder = indexedBuilder(width, height, 8);
    return Twins{"rle8", withRleStream(builder.bytes(), rle8Stream(width, height, builder)), builder.bytes()};
}

Twins topDownTwins(std::uint32_t width, std::uint32_t height)
{
    const Bytes plain = indexedBuilder(width, height, 4).bytes();
    return Twins{"topDown4", storedTopDown(plain), plain};
}

// A few pictures: odd sizes, enlarged and reduced in both directions.
const std::vector<Twins>& fixtures()
{
    static const std::vector<Twins> all{pngTwins(37, 23),          pngTwins(301, 250),      jpegTwins(300, 251),
                                        jpegTwins(19, 5),          gifTwins(40, 23, false), gifTwins(301, 250, true),
                                        webpTwins(37, 23),         webpTwins(301, 250),     rleTwins(45, 30),
                                        rleTwins(333, 217),        topDownTwins(33, 250)};
    return all;
}

// The program with its standard error joined to its standard output, so that a library's word
// on either would show.
ProgramResult runConsole(const std::vector<std::string>& arguments, const TemporaryDirectory& directory)
{
    std::vector<std::string> words{"-c", "exec \"$0\" \"$@\" 2>&1", KAVRILO_EXECUTABLE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    ProgramOptions options;
    options.workingDirectory = directory.path();
    return runProgram("/bin/sh", words, options);
}

}  // namespace

class EveryModeAndQuality : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(EveryModeAndQuality, KeepsTheTwinRule)
{
    const auto [mode, quality] = GetParam();
    for (const Twins& twins : fixtures()) {
        SCOPED_TRACE(twins.name);
        expectTwins(twins.picture, twins.twin, {static_cast<std::uint8_t>(mode)}, static_cast<std::uint8_t>(quality));
    }
}

INSTANTIATE_TEST_SUITE_P(AllOptions, EveryModeAndQuality,
                         testing::Combine(testing::Values(1, 2, 3), testing::Range(1, 10)));

TEST(InputFormat, IsToldByTheFirstBytesNotByTheName)
{
    TemporaryDirectory directory;
    const Twins png = pngTwins(37, 23);
    const Twins jpeg = jpegTwins(19, 5);
    directory.write("photo.bmp", png.picture);
    directory.write("drawing.png", png.twin);
    directory.write("scan.gif", jpeg.picture);
    for (const auto& [input, output, picture] :
         {std::tuple{"photo.bmp", "photo.SC8", &png.picture}, std::tuple{"drawing.png", "drawing.SC8", &png.twin},
          std::tuple{"scan.gif", "scan.SC8", &jpeg.picture}}) {
        const ProgramResult result = runConsole({"/M2", std::string(input)}, directory);
        EXPECT_EQ(result.status, 0) << input;
        EXPECT_EQ(result.output, "") << input;
        EXPECT_TRUE(directory.read(output) == convertToScreenFile(conversionSettings(2), *picture).file) << input;
    }
}

TEST(InputFormat, AnythingElseIsNotABmp)
{
    TemporaryDirectory directory;
    Bytes riff{'R', 'I', 'F', 'F', 92, 0, 0, 0, 'W', 'A', 'V', 'E'};  // a RIFF file of another kind
    riff.resize(100);
    directory.write("a.wav", riff);
    Bytes gif{'G', 'I', 'F', '8', '8', 'a'};  // no such version
    gif.resize(100);
    directory.write("a.gif", gif);
    directory.write("b.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A});  // a signature cut short
    Bytes almostJpeg{0xFF, 0xD8, 0x00, 0xE0};
    almostJpeg.resize(100);
    directory.write("c.jpg", almostJpeg);
    for (const char* input : {"a.wav", "a.gif", "b.png", "c.jpg"}) {
        const ProgramResult result = runConsole({input}, directory);
        EXPECT_EQ(result.output, "This is not BMP file.\n") << input;
        EXPECT_EQ(result.status, 1) << input;
    }
}

TEST(DamagedInput, EndsWithOneLineAndLeavesNoFile)
{
    const Bytes png = pngTwins(301, 250).picture;
    const Bytes jpeg = jpegTwins(300, 251).picture;
    const Bytes jpegSequential = writeJpeg(JpegPicture{64, 300, JpegColours::Colour, false, 90, Bytes(64 * 300 * 3, 99)});
    const Bytes gif = gifTwins(301, 250, true).picture;
    const Bytes webp = webpTwins(301, 250).picture;
    const Twins rle = rleTwins(45, 30);
    Bytes rleDamaged = rle.picture;
    rleDamaged.resize(rleDamaged.size() - 4);  // the last run and the end of picture missing
    // Damage found only after many lines have been written.
    const std::vector<std::pair<const char*, Bytes>> cases{
        {"png.png", Bytes(png.begin(), png.end() - 200)},
        {"jpeg.jpg", Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2))},
        {"sequential.jpg", Bytes(jpegSequential.begin(), jpegSequential.end() - 60)},
        {"gif.gif", Bytes(gif.begin(), gif.end() - 200)},
        {"webp.wbp", Bytes(webp.begin(), webp.end() - 200)},
        {"rle.bmp", rleDamaged},
    };
    for (const auto& [name, bytes] : cases) {
        TemporaryDirectory directory;
        directory.write(name, bytes);
        const ProgramResult result = runConsole({"/M2", name}, directory);
        EXPECT_EQ(result.output, "File read error.\n") << name;
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_EQ(directory.entries(), std::vector<std::string>{name}) << name;
    }
}

TEST(LibraryWarnings, NeverReachTheConsole)
{
    // Both pictures make their library warn: an ancillary chunk with a wrong CRC, and bytes
    // between two JPEG segments. The pictures are whole, so they convert.
    const Bytes cleanPng = pngTwins(37, 23).picture;
    const Bytes png = withChunkAfterHeader(cleanPng, "tEXt", {'k', 0, 'v'}, true);
    const Bytes cleanJpeg = jpegTwins(19, 5).picture;
    Bytes jpeg = cleanJpeg;
    const std::size_t afterFirstSegment = 4 + (std::size_t{jpeg[4]} << 8 | jpeg[5]);
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(afterFirstSegment), {0x00, 0x55});
    TemporaryDirectory directory;
    directory.write("warned.png", png);
    directory.write("warned.jpg", jpeg);
    for (const auto& [input, output, picture] :
         {std::tuple{"warned.png", "warned.SC8", &cleanPng}, std::tuple{"warned.jpg", "warned.SC8", &cleanJpeg}}) {
        const ProgramResult result = runConsole({"/M3", std::string(input)}, directory);
        EXPECT_EQ(result.output, "") << input;
        EXPECT_EQ(result.status, 0) << input;
        EXPECT_TRUE(directory.read(output) == convertToScreenFile(conversionSettings(3), *picture).file) << input;
    }
}
