// Frames: a GIF's frames composed as a browser plays them (its transparent index, disposal to the
// background and to the previous frame), each written as the screen file of that picture, one
// palette for all (or the one imposed), named NAME-000 …; a WebP's frames blended over the canvas
// as libwebp composes them; a run that fails removes the frames it wrote; --frames of any other
// form is refused.
#include "app/convert_frames.h"
#include "core/bsave_header.h"
#include "core/failure.h"
#include "core/palette_table.h"
#include "gif/gif_animation.h"
#include "support/bmp_builder.h"
#include "support/conversion_run.h"
#include "support/picture_writers.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::vector<Colour> TABLE = {{10, 20, 30}, {200, 40, 40}, {40, 200, 40}, {40, 40, 200}};

GifFrame frameOf(std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height, std::uint8_t index,
                 int disposal, int transparentIndex = -1)
{
    GifFrame frame{left, top, width, height, false, {}, transparentIndex, Bytes(width * height, index), disposal};
    return frame;
}

// 6 x 4: the first frame covers the canvas in colour 0; the second puts colour 1 at (1,1) and is
// disposed to the background; the third puts colour 2 at (3,0) but its pixel (4,0) at its
// transparent index 3, and is disposed to the previous canvas; the fourth puts colour 3 at (0,0).
Bytes animation()
{
    GifPicture gif{6, 4, TABLE, {}};
    gif.frames.push_back(frameOf(0, 0, 6, 4, 0, 0));
    gif.frames.push_back(frameOf(1, 1, 2, 2, 1, 2));
    GifFrame third = frameOf(3, 0, 2, 2, 2, 3, 3);
    third.indexes[1] = 3;
    gif.frames.push_back(third);
    gif.frames.push_back(frameOf(0, 0, 1, 1, 3, 0));
    return writeGif(gif);
}

// The canvases as a browser shows them: a table index, or '.' for transparent.
const std::vector<std::vector<std::string>> SHOWN = {
    {"000000", "000000", "000000", "000000"},
    {"000000", "011000", "011000", "000000"},
    {"000200", "0..220", "0..000", "000000"},
    {"300000", "0..000", "0..000", "000000"},
};

}  // namespace

TEST(GifAnimation, ComposesEachFrameAsABrowserPlaysIt)
{
    MemorySource input(animation());
    GifAnimation frames(input);
    for (const std::vector<std::string>& shown : SHOWN) {
        ASSERT_TRUE(frames.nextFrame());
        ASSERT_EQ(frames.width(), 6U);
        ASSERT_EQ(frames.height(), 4U);
        for (std::uint32_t y = 0; y < 4; ++y) {
            for (std::uint32_t x = 0; x < 6; ++x) {
                const std::uint8_t* pixel = &frames.canvas()[(y * 6 + x) * 4];
                const char index = shown[y][x];
                const Colour expected = index == '.' ? Colour{} : TABLE[static_cast<std::size_t>(index - '0')];
                const Colour shownColour{pixel[0], pixel[1], pixel[2]};
                EXPECT_TRUE(pixel[3] == (index == '.' ? 0 : 255) && shownColour == expected)
                    << "frame " << &shown - SHOWN.data() << ", pixel " << x << "," << y;
            }
        }
    }
    EXPECT_FALSE(frames.nextFrame());
}

TEST(Frames, NameTheFilesByTheirNumberBeforeTheExtension)
{
    EXPECT_EQ(frameFileName("anim.SC5", 0), "anim-000.SC5");
    EXPECT_EQ(frameFileName("dir.d/anim.SC8", 12), "dir.d/anim-012.SC8");
    EXPECT_EQ(frameFileName("dir.d/anim", 1234), "dir.d/anim-1234");
    EXPECT_EQ(frameFileName(".hidden", 7), ".hidden-007");
}

namespace {

Settings framesSettings(const TemporaryDirectory& directory, Screen screen)
{
    Settings settings = conversionSettings(1, 7);
    settings.screen = screen;
    settings.frames = true;
    settings.dither = Dither::None;
    settings.outputName = (directory.path() / "anim.SCR").string();
    return settings;
}

void convert(const Settings& settings, const Bytes& gif)
{
    MemorySource input(gif);
    convertFrames(settings, input);
}

}  // namespace

TEST(Frames, EachIsTheScreenFileOfItsPictureInOnePalette)
{
    const TemporaryDirectory directory;
    // SCREEN 8 has no palette: each frame converts as the picture of its canvas laid onto black.
    convert(framesSettings(directory, Screen::Sc8), animation());
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{"anim-000.SCR", "anim-001.SCR", "anim-002.SCR", "anim-003.SCR"}));
    for (std::size_t frame = 0; frame < SHOWN.size(); ++frame) {
        const Bytes twin = BmpBuilder(6, 4, 24)
                               .fill([&](std::uint32_t x, std::uint32_t y) {
                                   const char index = SHOWN[frame][y][x];
                                   return index == '.' ? Colour{} : TABLE[static_cast<std::size_t>(index - '0')];
                               })
                               .bytes();
        Settings still = conversionSettings(1, 7);
        still.screen = Screen::Sc8;
        still.dither = Dither::None;
        EXPECT_TRUE(directory.read("anim-00" + std::to_string(frame) + ".SCR") == convertToScreenFile(still, twin).file)
            << frame;
    }
    // SCREEN 5: one palette table in every frame's file.
    const TemporaryDirectory palettes;
    convert(framesSettings(palettes, Screen::Sc5), animation());
    const Bytes first = palettes.read("anim-000.SCR");
    ASSERT_EQ(first.size(), BSAVE_HEADER_BYTES + 0x76A0U);
    for (const std::string name : {"anim-001.SCR", "anim-002.SCR", "anim-003.SCR"}) {
        const Bytes file = palettes.read(name);
        EXPECT_TRUE(std::equal(first.end() - 32, first.end(), file.end() - 32)) << name;
        EXPECT_FALSE(file == first) << name;
    }
}

TEST(Frames, ARunThatFailsRemovesTheFramesItWrote)
{
    const TemporaryDirectory directory;
    directory.write("anim-002.SCR", {'t', 'e', 'x', 't'});
    directory.write("anim-000.SCR", {});  // empty: replaced, and so not the run's to remove
    try {
        convert(framesSettings(directory, Screen::Sc8), animation());
        ADD_FAILURE() << "the third frame replaced a file that is no screen file";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.message(), Message::OutputNotScreenFile);
    }
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{"anim-000.SCR", "anim-002.SCR"}));
    EXPECT_EQ(directory.read("anim-002.SCR"), (Bytes{'t', 'e', 'x', 't'}));
}

TEST(Frames, OfAWebpAreComposedAsABrowserPlaysThem)
{
    // A red canvas, then a green square over its middle whose left half is transparent.
    const auto still = [](std::uint32_t size, Colour colour, bool halfClear) {
        WebpPicture webp{size, size, true, true, {}};
        for (std::uint32_t y = 0; y < size; ++y) {
            for (std::uint32_t x = 0; x < size; ++x) {
                const auto alpha = static_cast<std::uint8_t>(halfClear && x < size / 2 ? 0 : 255);
                webp.samples.insert(webp.samples.end(), {colour.red, colour.green, colour.blue, alpha});
            }
        }
        return writeWebp(webp);
    };
    const Colour red{200, 30, 30};
    const Colour green{30, 200, 30};
    const Bytes animated = writeWebpAnimation(8, 8, {{still(8, red, false), 0, 0}, {still(4, green, true), 2, 2}});
    const TemporaryDirectory directory;
    convert(framesSettings(directory, Screen::Sc8), animated);
    ASSERT_EQ(directory.entries(), (std::vector<std::string>{"anim-000.SCR", "anim-001.SCR"}));
    Settings still8 = conversionSettings(1, 7);
    still8.screen = Screen::Sc8;
    still8.dither = Dither::None;
    for (std::size_t frame = 0; frame < 2; ++frame) {
        const Bytes twin = BmpBuilder(8, 8, 24)
                               .fill([&](std::uint32_t x, std::uint32_t y) {
                                   const bool square = frame == 1 && x >= 4 && x < 6 && y >= 2 && y < 6;
                                   return square ? green : red;
                               })
                               .bytes();
        EXPECT_TRUE(directory.read("anim-00" + std::to_string(frame) + ".SCR") == convertToScreenFile(still8, twin).file)
            << frame;
    }
}

TEST(Frames, OfAPictureOfAnotherFormAreRefused)
{
    const TemporaryDirectory directory;
    try {
        convert(framesSettings(directory, Screen::Sc8), BmpBuilder(4, 4, 24).bytes());
        ADD_FAILURE() << "a BMP has no frames";
    } catch (const Failure& failure) {
        EXPECT_EQ(converterLine(failure), "--frames takes a GIF or WebP picture.");
    }
    EXPECT_TRUE(directory.entries().empty());
}

TEST(Frames, TheirPaletteIsChosenForAllOfThem)
{
    // A dark blue frame, then a red one: one palette must hold both.
    GifPicture gif{16, 16, TABLE, {}};
    gif.frames.push_back(frameOf(0, 0, 16, 16, 0, 0));
    gif.frames.push_back(frameOf(0, 0, 16, 16, 1, 0));
    const TemporaryDirectory directory;
    convert(framesSettings(directory, Screen::Sc5), writeGif(gif));
    const Bytes file = directory.read("anim-001.SCR");
    bool red = false;
    bool dark = false;
    for (std::size_t entry = 1; entry < 16; ++entry) {
        // The table's two bytes a colour: red in bits 6-4 and blue in bits 2-0, then green.
        const std::uint8_t redBlue = file[file.size() - 32 + 2 * entry];
        const std::uint8_t green = file[file.size() - 32 + 2 * entry + 1];
        red = red || ((redBlue >> 4) >= 5 && green <= 2);
        dark = dark || ((redBlue >> 4) <= 1 && green <= 1);
    }
    EXPECT_TRUE(red && dark) << "red " << red << ", dark " << dark;
}

TEST(Frames, TakeThePaletteThatIsImposedInEveryFrame)
{
    // SCREEN 7, whose frames share one palette as SCREEN 5's do; --palette's is that one.
    ScreenPalette imposed{};
    for (std::uint8_t c = 1; c < PALETTE_COLOURS; ++c) {
        imposed[c] = PaletteLevels{static_cast<std::uint8_t>(c % 8), static_cast<std::uint8_t>(c * 3 % 8),
                                   static_cast<std::uint8_t>(c * 5 % 8)};
    }
    const TemporaryDirectory directory;
    Settings settings = framesSettings(directory, Screen::Sc7);
    settings.imposedPalette = imposed;
    convert(settings, animation());
    const PaletteTableBytes table = packPaletteTable(imposed);
    for (const std::string name : {"anim-000.SCR", "anim-001.SCR", "anim-002.SCR", "anim-003.SCR"}) {
        const Bytes file = directory.read(name);
        ASSERT_EQ(file.size(), BSAVE_HEADER_BYTES + 0xFAA0U) << name;
        EXPECT_TRUE(std::equal(table.begin(), table.end(), file.end() - PALETTE_TABLE_BYTES)) << name;
    }
}
