// Framing: --crop converts exactly the window, from every way a reader hands out its pixels (rows,
// rows of 1 and 4 bits cut off their byte, interlaced passes, a photo turned upright by its EXIF
// tag); a window outside the picture is refused; --position center moves the picture drawn at the
// left, whole, with colour 0 around it.
#include "app/screen_placement.h"
#include "core/bsave_header.h"
#include "support/bmp_builder.h"
#include "support/conversion_run.h"
#include "support/picture_writers.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t WIDTH = 37;
constexpr std::uint32_t HEIGHT = 23;

Colour colourAt(std::uint32_t x, std::uint32_t y)
{
    return Colour{static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 11 + x * x),
                  static_cast<std::uint8_t>(x * y * 5 + 3)};
}

Bytes indexedBmp(std::uint8_t bitCount)
{
    BmpBuilder bmp(WIDTH, HEIGHT, bitCount);
    const std::uint32_t entries = 1U << bitCount;
    for (std::uint32_t index = 0; index < entries; ++index) {
        bmp.colour(index, colourAt(index, index * 3));
    }
    for (std::uint32_t y = 0; y < HEIGHT; ++y) {
        for (std::uint32_t x = 0; x < WIDTH; ++x) {
            bmp.index(x, y, static_cast<std::uint8_t>((x * 3 + y * 5 + x * y) % entries));
        }
    }
    return bmp.bytes();
}

Bytes rgbPng(bool interlaced)
{
    PngPicture png{WIDTH, HEIGHT, PngColourType::Rgb, 8, interlaced, {}, {}, {}, {}};
    for (std::uint32_t y = 0; y < HEIGHT; ++y) {
        for (std::uint32_t x = 0; x < WIDTH; ++x) {
            const Colour colour = colourAt(x, y);
            png.samples.insert(png.samples.end(), {colour.red, colour.green, colour.blue});
        }
    }
    return writePng(png);
}

struct Fixture {
    const char* name;
    Bytes picture;
    std::uint32_t uprightWidth;  // of the picture once turned upright
    std::uint32_t uprightHeight;
};

std::vector<Fixture> fixtures()
{
    return {
        {"24-bit BMP", BmpBuilder(WIDTH, HEIGHT, 24).fill(colourAt).bytes(), WIDTH, HEIGHT},
        {"1-bit BMP", indexedBmp(1), WIDTH, HEIGHT},
        {"4-bit BMP", indexedBmp(4), WIDTH, HEIGHT},
        {"interlaced PNG", rgbPng(true), WIDTH, HEIGHT},
        {"PNG turned a quarter", withChunkAfterHeader(rgbPng(false), "eXIf", exifBlock(6), false), HEIGHT, WIDTH},
    };
}

// A plain BMP of the window of the upright picture.
Bytes windowTwin(const Fixture& fixture, const CropWindow& window)
{
    const std::vector<Colour> colours = pictureColours(fixture.picture);
    return BmpBuilder(window.width, window.height, 24)
        .fill([&](std::uint32_t x, std::uint32_t y) {
            return colours[std::size_t{window.y + y} * fixture.uprightWidth + window.x + x];
        })
        .bytes();
}

Settings cropping(std::uint8_t mode, const CropWindow& window)
{
    Settings settings = conversionSettings(mode);
    settings.crop = window;
    return settings;
}

}  // namespace

TEST(Crop, ConvertsExactlyTheWindowWhateverTheReader)
{
    const CropWindow windows[] = {{3, 5, 11, 9}, {0, 0, 1, 1}, {1, 2, 18, 17}};
    for (const Fixture& fixture : fixtures()) {
        for (const CropWindow& window : windows) {
            SCOPED_TRACE(std::string(fixture.name) + " at " + std::to_string(window.x) + "," + std::to_string(window.y));
            const Bytes twin = windowTwin(fixture, window);
            for (const std::uint8_t mode : {1, 2, 3}) {
                const Converted cropped = convertToScreenFile(cropping(mode, window), fixture.picture);
                ASSERT_EQ(cropped.message, "");
                EXPECT_TRUE(cropped.file == convertToScreenFile(conversionSettings(mode), twin).file) << int{mode};
            }
        }
    }
}

TEST(Crop, AWindowNotWhollyInsideThePictureIsRefused)
{
    const Fixture fixture = fixtures()[3];
    const std::uint32_t w = fixture.uprightWidth;
    const std::uint32_t h = fixture.uprightHeight;
    const CropWindow outside[] = {{w, 0, 1, 1}, {0, h, 1, 1}, {1, 0, w, 1}, {0, 1, 1, h}, {0, 0, w + 1, h},
                                  {4294967295U, 0, 2, 1}};
    for (const CropWindow& window : outside) {
        EXPECT_EQ(convertToScreenFile(cropping(2, window), fixture.picture).message,
                  "The --crop window does not lie inside the picture.")
            << window.x << "," << window.y << "," << window.width << "," << window.height;
    }
    EXPECT_EQ(convertToScreenFile(cropping(2, CropWindow{0, 0, w, h}), fixture.picture).message, "");
}

namespace {

// A portrait picture, which /M3 draws 256 x 212 (192) high and narrower than the screen; a
// landscape one, which it draws lower than the screen.
const Bytes PORTRAIT = BmpBuilder(40, 100, 24).fill(colourAt).bytes();
const Bytes LANDSCAPE = BmpBuilder(100, 23, 24).fill(colourAt).bytes();

Converted placed(Screen screen, Position position, const Bytes& picture)
{
    Settings settings = conversionSettings(3, 7);
    settings.screen = screen;
    settings.position = position;
    settings.dither = Dither::None;  // the quickest encoder of each screen: where it draws is the matter
    return convertToScreenFile(settings, picture);
}

// The byte of the body at address.
std::uint8_t at(const Bytes& file, std::size_t address)
{
    return file.at(BSAVE_HEADER_BYTES + address);
}

}  // namespace

TEST(Position, CenterMovesTheBitmapOfTheLeftPictureWithColourZeroAround)
{
    for (const Screen screen :
         {Screen::Sc5, Screen::Sc6, Screen::Sc7, Screen::Sc8, Screen::Sc10, Screen::Sc11, Screen::Sc12}) {
        for (const Bytes* picture : {&PORTRAIT, &LANDSCAPE}) {
            SCOPED_TRACE(std::string(screenNumeral(screen)) + (picture == &PORTRAIT ? " portrait" : " landscape"));
            const Converted left = placed(screen, Position::Left, *picture);
            const Converted centre = placed(screen, Position::Center, *picture);
            ASSERT_EQ(centre.message, "");
            const std::size_t lineBytes = lineBytesOf(screen);
            // The portrait is 40 x 212 x 4 / (100 x 5) = 67.8, so 68 pixels wide: 188 pixels of
            // room, the picture moved 88 (half of it down to a multiple of 8); the landscape is
            // 23 x 256 x 5 / (4 x 100) = 73.6, so 74 lines high: 138 of room, 69 lines down. On
            // the 512 pixels of SCREEN 6 and 7 the portrait is 135.7, so 136 wide: 376 of room, 184.
            const bool wide = lineWidthOf(screen) == WIDE_LINE_PIXELS;
            const std::size_t right = (picture == &PORTRAIT ? (wide ? 184 : 88) : 0) * lineBytes / lineWidthOf(screen);
            const std::size_t down = picture == &PORTRAIT ? 0 : 69;
            const std::size_t lines = picture == &PORTRAIT ? SCREEN_LINES : 74;
            for (std::size_t y = 0; y < SCREEN_LINES; ++y) {
                for (std::size_t x = 0; x < lineBytes; ++x) {
                    const bool inside = y >= down && y < down + lines && x >= right;
                    const std::uint8_t expected =
                        inside ? at(left.file, (y - down) * lineBytes + x - right) : std::uint8_t{0};
                    if (y * lineBytes + x + BSAVE_HEADER_BYTES < centre.file.size()) {
                        ASSERT_EQ(at(centre.file, y * lineBytes + x), expected) << "line " << y << ", byte " << x;
                    }
                }
            }
            ASSERT_GE(centre.file.size(), BSAVE_HEADER_BYTES + (down + lines) * lineBytes);
            if (const std::optional<std::uint16_t> table = paletteTableAddress(screen)) {
                EXPECT_TRUE(std::equal(left.file.begin() + BSAVE_HEADER_BYTES + *table, left.file.end(),
                                       centre.file.begin() + BSAVE_HEADER_BYTES + *table))
                    << "the palette table";
            }
        }
    }
}

TEST(Position, CenterMovesTheCharactersOfSc2AndSc4)
{
    for (const Screen screen : {Screen::Sc2, Screen::Sc4}) {
        for (const Bytes* picture : {&PORTRAIT, &LANDSCAPE}) {
            SCOPED_TRACE(std::string(screenNumeral(screen)) + (picture == &PORTRAIT ? " portrait" : " landscape"));
            const Converted left = placed(screen, Position::Left, *picture);
            const Converted centre = placed(screen, Position::Center, *picture);
            ASSERT_EQ(centre.message, "");
            ASSERT_EQ(centre.file.size(), left.file.size());
            // On 192 lines the portrait is 40 x 192 x 4 / 500 = 61.4, so 62 pixels wide: 194 of
            // room, 96 pixels or 12 columns to the right; the landscape is 74 lines high again:
            // 118 of room, 56 lines or 7 character rows down.
            const std::size_t right = picture == &PORTRAIT ? 12 : 0;
            const std::size_t down = picture == &PORTRAIT ? 0 : 7;
            for (std::size_t row = 0; row < 24; ++row) {
                for (std::size_t column = 0; column < 32; ++column) {
                    const bool inside = row >= down && column >= right;
                    for (const std::size_t table : {std::size_t{SC2_PATTERN_TABLE}, std::size_t{SC2_COLOUR_TABLE}}) {
                        for (std::size_t line = 0; line < 8; ++line) {
                            const std::uint8_t expected =
                                inside ? at(left.file, table + (row - down) * 256 + (column - right) * 8 + line) : 0;
                            ASSERT_EQ(at(centre.file, table + row * 256 + column * 8 + line), expected)
                                << "row " << row << ", column " << column;
                        }
                    }
                }
            }
            EXPECT_TRUE(std::equal(left.file.begin() + BSAVE_HEADER_BYTES + SC2_NAME_TABLE,
                                   left.file.begin() + BSAVE_HEADER_BYTES + SC2_COLOUR_TABLE,
                                   centre.file.begin() + BSAVE_HEADER_BYTES + SC2_NAME_TABLE))
                << "names, sprites and palette";
        }
    }
}

TEST(Crop, ARefusedWindowChangesNoFile)
{
    const TemporaryDirectory directory;
    directory.write("PIC.BMP", BmpBuilder(20, 10, 24).fill(colourAt).bytes());
    directory.write("PIC.SC8", {0xFE, 0, 0, 0, 0, 0, 0});
    const Snapshot before = snapshot(directory);
    ProgramOptions options;
    options.workingDirectory = directory.path();
    const ProgramResult result = runProgram(KAVRILO_EXECUTABLE, {"--crop", "10,0,11,10", "PIC.BMP"}, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "The --crop window does not lie inside the picture.\n");
    EXPECT_EQ(snapshot(directory), before);
}
