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

// The casts keep only the low byte, so channels wrap instead of clamping. Blue is computed
// unsigned: at x = 100, y = 0 it is 200 - 300, which wraps around and leaves 156. The fixtures use
// this one function for pictures and twins alike, so changing it moves both sides together.
Colour colourAt(std::uint32_t x, std::uint32_t y)
{
    return Colour{static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 11 + (x ^ y)),
                     static_cast<std::uint8_t>(200 - x * 3 + y * 5)};
}

// One picture in two encodings that must convert alike: `picture` in the format under test, `twin`
// as a BMP of the same pixels. `name` only labels failures, and fixtures of different sizes may
// share it.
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

// PNG keeps samples exactly, so the twin can be filled straight from colourAt instead of being
// decoded from the file.
Twins pngTwins(std::uint32_t width, std::uint32_t height)
{
    PngPicture png;
    png.width = width;
    png.height = height;
    const Bytes samples = rgbSamples(width, height);
    png.samples.assign(samples.begin(), samples.end());
    return Twins{"png", writePng(png), BmpBuilder(width, height, 24).fill(colourAt).bytes()};
}

// JPEG is lossy, so a twin made from colourAt would differ from what a decoder sees. The file is
// written first, decoded again, and the twin takes the decoded pixels.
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
            // Three bytes per pixel, top row first, with no padding between rows. Widening y first
            // makes the whole offset a std::size_t calculation.
            const std::uint8_t* rgb = decoded.data() + 3 * (std::size_t{y} * width + x);
            twin.pixel(x, y, Colour{rgb[0], rgb[1], rgb[2]});
        }
    }
    return Twins{"jpeg", file, twin.bytes()};
}

// Width and height must be at least 3: the frame takes two off each, and unsigned values below 2
// would wrap around.
Twins gifTwins(std::uint32_t width, std::uint32_t height, bool interlaced)
{
    GifPicture gif{width, height, {}, {}};
    BmpBuilder twin(width, height, 24);
    for (std::uint32_t index = 0; index < 64; ++index) {
        gif.globalTable.push_back(colourAt(index, index / 3));
    }
    // A frame inside the screen, one pixel from each edge: the others stay black.
    GifFrame frame{1, 1, width - 2, height - 2, interlaced, {}, -1, {}};
    // Indexes are pushed from the top row down, for an interlaced frame too, and number (width -
    // 2) * (height - 2). The twin gets its colour in the same step, at screen coordinates, so
    // frame and twin cannot drift apart.
    for (std::uint32_t y = 1; y + 1 < height; ++y) {
        for (std::uint32_t x = 1; x + 1 < width; ++x) {
            // The remainder keeps the index inside the 64 table entries: x = 40, y = 15 gives 13 +
            // 75 = 88, stored as 24.
            const auto index = static_cast<std::uint8_t>((x / 3 + y * 5) % 64);
            frame.indexes.push_back(index);
            twin.pixel(x, y, gif.globalTable[index]);
        }
    }
    gif.frames.push_back(frame);
    return Twins{interlaced ? "interlacedGif" : "gif", writeGif(gif), twin.bytes()};
}

// The twin holds the original colours, not decoded ones, so it matches only while the WebP is
// written without loss.
Twins webpTwins(std::uint32_t width, std::uint32_t height)
{
    const Bytes samples = rgbSamples(width, height);
    return Twins{"webp", writeWebp(WebpPicture{width, height, true, false, samples}),
                 BmpBuilder(width, height, 24).fill(colourAt).bytes()};
}

// Builds a palette BMP with all 2^bitCount entries set. Indexes are cast to a byte, so bitCount
// can be 8 at most. An index holds for five columns and four rows: with 4 bits, x = 25, y = 8
// gives 15 + 2 = 17, wrapped to 1.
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
    // The rows are taken back from the finished BMP, so the stream follows the order in which the
    // file stores them. The builder must be an 8-bit one, since a row is read as one byte per
    // pixel.
    const Bytes plain = builder.bytes();
    Bytes stream;
    for (std::uint32_t stored = 0; stored < height; ++stored) {
        const std::uint8_t* row = plain.data() + builder.dataOffset() + std::size_t{stored} * builder.rowStride();
        // Stops at width, not at the row stride, so padding bytes never enter the stream.
        for (std::uint32_t x = 0; x < width;) {
            std::uint32_t run = 1;
            // A run's length is stored in one byte, hence the limit of 255. The width test comes
            // first so that the row is not read past its last pixel. A row of 45 pixels from
            // indexedBuilder becomes nine runs of five, 18 bytes.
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

// Both files come from the same 4-bit BMP, so only the order of the stored rows should tell them
// apart.
Twins topDownTwins(std::uint32_t width, std::uint32_t height)
{
    const Bytes plain = indexedBuilder(width, height, 4).bytes();
    return Twins{"topDown4", storedTopDown(plain), plain};
}

// A few pictures: odd sizes, enlarged and reduced in both directions.
const std::vector<Twins>& fixtures()
{
    // Built on the first call and kept, so later tests in the same process reuse the encoded
    // pictures. Callers get a const reference and must not expect fresh copies.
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
    // After -c and its script, sh takes the next word as $0 and the rest as "$@", so the program's
    // path must come directly before its arguments. The quotes keep arguments with spaces whole,
    // and exec puts the program in the shell's place, so the status is the program's own.
    std::vector<std::string> words{"-c", "exec \"$0\" \"$@\" 2>&1", KAVRILO_EXECUTABLE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    ProgramOptions options;
    options.workingDirectory = directory.path();
    return runProgram("/bin/sh", words, options);
}

}  // namespace

// The parameters are mode, then quality, both int because that is what Values and Range produce
// here; the test narrows them to bytes.
class EveryModeAndQuality : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(EveryModeAndQuality, KeepsTheTwinRule)
{
    const auto [mode, quality] = GetParam();
    for (const Twins& twins : fixtures()) {
        SCOPED_TRACE(twins.name);
        // The casts are explicit because braces refuse to narrow an int to a byte.
        expectTwins(twins.picture, twins.twin, {static_cast<std::uint8_t>(mode)}, static_cast<std::uint8_t>(quality));
    }
}

// Range leaves out its end, so the qualities are 1 to 9. With three modes that makes 27 tests,
// each going through the whole fixture list.
INSTANTIATE_TEST_SUITE_P(AllOptions, EveryModeAndQuality,
                         testing::Combine(testing::Values(1, 2, 3), testing::Range(1, 10)));

// Every extension contradicts the content: a PNG named .bmp, a BMP named .png and a JPEG named
// .gif. A choice made by name would pick the wrong decoder each time.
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
        // The expected file comes from converting the same bytes inside the test process, so this
        // also ties the program to the library call.
        EXPECT_TRUE(directory.read(output) == convertToScreenFile(conversionSettings(2), *picture).file) << input;
    }
}

TEST(InputFormat, AnythingElseIsNotABmp)
{
    TemporaryDirectory directory;
    // The size field counts what follows the first eight bytes, so 92 agrees with the 100 bytes of
    // the finished file. Only the form type after it is wrong for a WebP.
    Bytes riff{'R', 'I', 'F', 'F', 92, 0, 0, 0, 'W', 'A', 'V', 'E'};  // a RIFF file of another kind
    riff.resize(100);
    directory.write("a.wav", riff);
    Bytes gif{'G', 'I', 'F', '8', '8', 'a'};  // no such version
    gif.resize(100);
    directory.write("a.gif", gif);
    directory.write("b.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A});  // a signature cut short
    // Starts with the JPEG start marker, but the third byte is 0x00 where the 0xFF of the next
    // marker belongs.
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
        // A fresh directory for each case lets the last check demand that the input is the only
        // entry, so a partly written output would fail it.
        TemporaryDirectory directory;
        directory.write(name, bytes);
        const ProgramResult result = runConsole({"/M2", name}, directory);
        EXPECT_EQ(result.output, "File read error.\n") << name;
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_EQ(directory.entries(), std::vector<std::string>{name}) << name;
    }
}

// A PNG, a sequential JPEG and a GIF of 600 rows, of which /M1 reads the top 213: the end of the
// file (of a GIF's first frame) is tested all the same, while the rows below the screen are not
// decoded.
Bytes tallPng()
{
    return pngTwins(40, 600).picture;
}

// The frame number only shifts the pattern, so the first frame is the same however many follow.
// The test that cuts a file inside its second frame depends on this when it compares with the
// one-frame GIF.
GifPicture tallGif(std::size_t frames)
{
    GifPicture gif{40, 600, {Colour{}, Colour{200, 10, 10}}, {}};
    for (std::size_t frame = 0; frame < frames; ++frame) {
        Bytes indexes(40 * 600);
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            // The comparison yields 0 or 1, matching the two colours of the table. For i = 41 in
            // frame 0, 287 + 3 = 290 divides by 5, so the index is 1; in frame 1 it is 0.
            indexes[i] = static_cast<std::uint8_t>((i * 7 + i / 40 * 3 + frame) % 5 == 0);
        }
        gif.frames.push_back(GifFrame{0, 0, 40, 600, false, {}, -1, indexes});
    }
    return gif;
}

Bytes tallJpeg()
{
    return writeJpeg(JpegPicture{40, 600, JpegColours::Colour, false, 90, rgbSamples(40, 600)});
}

// The size must not exceed that of the input, or the end iterator would lie outside it.
Bytes cutTo(const Bytes& bytes, std::size_t size)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// The first argument is taken by value, which leaves the caller's bytes alone and lets a picture
// be appended to itself: the inserted range then belongs to another vector.
Bytes appended(Bytes bytes, const Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

TEST(CutOffInput, IsRefusedInEveryModeThoughOneToOneReadsOnlyTheTopRows)
{
    const Bytes png = tallPng();
    const Bytes jpeg = tallJpeg();
    const Bytes gif = writeGif(tallGif(1));
    Bytes lastPixelsDamaged = png;
    // IEND takes the last 12 bytes and the CRC the 4 before it, so this hits the second-last data
    // byte and leaves the stored CRC as it was.
    lastPixelsDamaged[png.size() - 12 - 6] ^= 0x01;  // in the last IDAT chunk, so that its CRC is wrong
    // The new chunk starts where IEND did, 12 bytes before the old end, so 52 of its bytes remain:
    // 8 of length and type, and 44 of the 100 data bytes.
    const Bytes textCutShort = cutTo(withChunkBeforeEnd(png, "tEXt", Bytes(100, 'a'), false), png.size() + 40);
    Bytes commentCutShort = cutTo(jpeg, jpeg.size() - 2);
    // A comment segment in place of the end marker. Its length of 16 includes the two length
    // bytes, so 14 bytes of text are promised and one is there.
    commentCutShort.insert(commentCutShort.end(), {0xFF, 0xFE, 0x00, 0x10, 'a'});
    // The fixed cuts follow the formats' endings: 12 bytes are a whole IEND, 2 bytes a JPEG end
    // marker, and in a GIF the trailer plus the empty block that closes the frame's data.
    const std::vector<std::pair<const char*, Bytes>> cases{
        {"png cut at 60 %", cutTo(png, png.size() * 6 / 10)},
        {"png without IEND", cutTo(png, png.size() - 12)},
        {"png cut inside IEND's CRC", cutTo(png, png.size() - 2)},
        {"png with its last pixels' CRC wrong", lastPixelsDamaged},
        {"png cut inside a chunk after the pixels", textCutShort},
        {"jpeg cut at 60 %", cutTo(jpeg, jpeg.size() * 6 / 10)},
        {"jpeg without its end marker", cutTo(jpeg, jpeg.size() - 2)},
        {"jpeg cut inside a segment after the pixels", commentCutShort},
        {"gif cut at 60 %", cutTo(gif, gif.size() * 6 / 10)},
        {"gif cut before the block that ends the frame", cutTo(gif, gif.size() - 2)},
    };
    for (const auto& [what, bytes] : cases) {
        for (const std::uint8_t mode : {1, 2}) {
            // A byte would be streamed as a character, so the mode is widened to int for the
            // message.
            EXPECT_EQ(messageOf(bytes, mode), "File read error.") << what << ", /M" << int{mode};
        }
    }
}

TEST(CutOffInput, BytesAfterTheEndAndChunksAfterThePixelsChangeNothing)
{
    const Bytes png = tallPng();
    const Bytes jpeg = tallJpeg();
    const Bytes gif = writeGif(tallGif(1));
    const Bytes twoFrames = writeGif(tallGif(2));
    // Each call inserts just before IEND, so the inner chunk, fcTL, comes first in the file and
    // fdAT follows it.
    const Bytes frameChunks = withChunkBeforeEnd(withChunkBeforeEnd(png, "fcTL", Bytes(26, 1), false), "fdAT", Bytes(5000, 7), false);
    // The pointer names the untouched picture whose conversion the altered bytes must reproduce. A
    // wrong CRC is tolerated here in a text chunk, while the test above refuses one in the pixel
    // data.
    const std::vector<std::tuple<const char*, Bytes, const Bytes*>> cases{
        {"png and bytes after IEND", appended(png, Bytes(300, 0xAB)), &png},
        {"png and a second png", appended(png, png), &png},
        {"png with animation frames after the pixels", frameChunks, &png},
        {"png with a damaged text after the pixels", withChunkBeforeEnd(png, "tEXt", Bytes(9, 'a'), true), &png},
        {"jpeg and bytes after its end marker", appended(jpeg, Bytes(300, 0xFF)), &jpeg},
        {"jpeg and a second jpeg", appended(jpeg, jpeg), &jpeg},
        {"gif and bytes after its end", appended(gif, Bytes(300, 0x21)), &gif},
        {"gif cut inside its second frame", cutTo(twoFrames, twoFrames.size() - 100), &gif},
    };
    for (const auto& [what, bytes, whole] : cases) {
        for (const std::uint8_t mode : {1, 2}) {
            const Converted converted = convertToScreenFile(conversionSettings(mode), bytes);
            EXPECT_EQ(converted.message, "") << what << ", /M" << int{mode};
            EXPECT_TRUE(converted.file == convertToScreenFile(conversionSettings(mode), *whole).file) << what;
        }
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
    // The start marker and the first segment's marker take four bytes. The big-endian length after
    // them counts itself, so the segment ends at 4 plus that length: bytes 00 10 would give 20.
    const std::size_t afterFirstSegment = 4 + (std::size_t{jpeg[4]} << 8 | jpeg[5]);
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(afterFirstSegment), {0x00, 0x55});
    TemporaryDirectory directory;
    directory.write("warned.png", png);
    directory.write("warned.jpg", jpeg);
    // Both inputs produce warned.SC8 in one directory, so each result has to be read before the
    // next run. The expected file comes from the clean picture, which shows that the warning
    // changed no pixel.
    for (const auto& [input, output, picture] :
         {std::tuple{"warned.png", "warned.SC8", &cleanPng}, std::tuple{"warned.jpg", "warned.SC8", &cleanJpeg}}) {
        const ProgramResult result = runConsole({"/M3", std::string(input)}, directory);
        EXPECT_EQ(result.output, "") << input;
        EXPECT_EQ(result.status, 0) << input;
        EXPECT_TRUE(directory.read(output) == convertToScreenFile(conversionSettings(3), *picture).file) << input;
    }
}
