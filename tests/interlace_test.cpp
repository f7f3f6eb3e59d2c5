// The interlaced pair: a woven body cut into its two page files, the names that tell the pages,
// and the previewer's weaving of them back together.
#include "core/bsave_header.h"
#include "core/interlace.h"
#include "io/file_name.h"
#include "view/run_view.h"
#include "view/scale_picture.h"
#include "view/view_options.h"
#include "support/bmp_builder.h"
#include "support/program_run.h"
#include "view/woven_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every byte of line y is y + 1 and the palette table counts from 0xA0: a line taken from the
// wrong place, or a table that misses, shows.
Bytes wovenBody(Screen screen, std::uint16_t lines)
{
    Bytes woven;
    for (std::uint16_t y = 0; y < lines; ++y) {
        woven.insert(woven.end(), lineBytesOf(screen), static_cast<std::uint8_t>(y + 1));
    }
    if (paletteTableAddress(screen)) {
        for (std::size_t i = 0; i < PALETTE_TABLE_BYTES; ++i) {
            woven.push_back(static_cast<std::uint8_t>(0xA0 + i));
        }
    }
    EXPECT_EQ(woven.size(), wovenBodyBytes(screen, lines));
    return woven;
}

TEST(PageFiles, HoldTheEvenLinesOnPage0AndTheOddOnPage1EachAScreenFileOfItsOwn)
{
    for (const Screen screen : {Screen::Sc5, Screen::Sc6, Screen::Sc7, Screen::Sc8}) {
        for (const std::uint16_t lines : {std::uint16_t{INTERLACED_LINES}, std::uint16_t{201}}) {
            const auto pages = pageFiles(screen, lines, wovenBody(screen, lines));
            const std::size_t lineBytes = lineBytesOf(screen);
            for (std::size_t page = 0; page < INTERLACED_PAGES; ++page) {
                const std::string name = std::string(screenNumeral(screen)) + " page " + std::to_string(page) +
                                         " of " + std::to_string(lines);
                const Bytes& file = pages[page];
                const std::uint16_t pageLines = static_cast<std::uint16_t>((lines + 1 - page) / 2);
                const auto header = bsaveHeader(endAddressOf(screen, pageLines));
                ASSERT_EQ(file.size(), BSAVE_HEADER_BYTES + endAddressOf(screen, pageLines) + 1U) << name;
                EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin())) << name;
                for (std::size_t k = 0; k < pageLines; ++k) {
                    const std::size_t at = BSAVE_HEADER_BYTES + k * lineBytes;
                    const auto wovenLine = static_cast<std::uint8_t>(2 * k + page + 1);
                    EXPECT_EQ(file[at], wovenLine) << name << " line " << k;
                    EXPECT_EQ(file[at + lineBytes - 1], wovenLine) << name << " line " << k;
                }
                if (const auto table = paletteTableAddress(screen)) {
                    EXPECT_EQ(file[BSAVE_HEADER_BYTES + *table], 0xA0) << name;
                    EXPECT_EQ(file[BSAVE_HEADER_BYTES + *table + PALETTE_TABLE_BYTES - 1], 0xBF) << name;
                    // Below the table, past the page's last line, nothing but zeros.
                    EXPECT_EQ(file[BSAVE_HEADER_BYTES + *table - 1], 0) << name;
                }
            }
        }
    }
}

TEST(PageFiles, AreNamedByTheScreenAndThePage)
{
    EXPECT_EQ(pageFileExtension(Screen::Sc5, 0), "S50");
    EXPECT_EQ(pageFileExtension(Screen::Sc8, 1), "S81");
    const std::pair<std::string_view, std::optional<std::pair<Screen, std::size_t>>> cases[] = {
        {"S50", std::pair{Screen::Sc5, 0}}, {"s61", std::pair{Screen::Sc6, 1}}, {"S71", std::pair{Screen::Sc7, 1}},
        {"s80", std::pair{Screen::Sc8, 0}}, {"S52", std::nullopt},              {"S40", std::nullopt},
        {"SC5", std::nullopt},              {"S501", std::nullopt},             {"X50", std::nullopt},
        {"SA0", std::nullopt},
    };
    for (const auto& [extension, expected] : cases) {
        const std::optional<PageFile> page = pageFileOf(extension);
        ASSERT_EQ(page.has_value(), expected.has_value()) << extension;
        if (page) {
            EXPECT_EQ(page->screen, expected->first) << extension;
            EXPECT_EQ(page->page, expected->second) << extension;
        }
    }
}

ViewOptions viewOptions(std::vector<const char*> words)
{
    words.insert(words.begin(), "kavrilo-view");
    return parseViewCommandLine(static_cast<int>(words.size()), words.data()).options;
}

TEST(PageFiles, AreFoundByThePreviewerFromEitherOrGivenBoth)
{
    using Names = std::array<std::string, 2>;
    struct Case {
        std::vector<const char*> words;
        Names pages;
        std::string output;
    };
    const Case cases[] = {
        {{"a.S50"}, Names{"a.S50", "a.S51"}, "a.S50.png"},
        {{"dir/a.s71"}, Names{"dir/a.s70", "dir/a.s71"}, "dir/a.s71.png"},
        {{"a.S81", "out.png"}, Names{"a.S80", "a.S81"}, "out.png"},
        {{"b.S51", "c.S50", "out.png"}, Names{"c.S50", "b.S51"}, "out.png"},
        {{"a.S60", "a.S61"}, Names{"a.S60", "a.S61"}, "a.S60.png"},
    };
    for (const Case& test : cases) {
        const ViewOptions options = viewOptions(test.words);
        ASSERT_TRUE(options.pageNames) << test.words[0];
        EXPECT_EQ(*options.pageNames, test.pages) << test.words[0];
        EXPECT_EQ(options.outputName, test.output) << test.words[0];
        EXPECT_EQ(screenModeOf(options), pageFileOf(extensionOf(test.words[0]))->screen);
    }
    EXPECT_FALSE(viewOptions({"a.SC5"}).pageNames);
    // Another screen's page is the output's name, not the other page.
    EXPECT_EQ(viewOptions({"a.S50", "a.S71"}).outputName, "a.S71");
}

TEST(WovenPages, TakeTheLinesInTurnPage0FirstInPage0sPalette)
{
    // SCREEN 5: page 0 of two lines of colour 1, page 1 of one line of colour 2; page 1's own table
    // differs and must not be shown.
    ScreenBitmap first{2, Bytes(2 * 128, 0x11), {}};
    ScreenBitmap second{1, Bytes(128, 0x22), {}};
    first.palette[1] = {7, 0, 0};
    first.palette[2] = {0, 7, 0};
    second.palette[2] = {0, 0, 7};
    const RgbPicture woven = wovenPages(first, second, Screen::Sc5, Machine::Msx2);
    ASSERT_EQ(woven.width, 256U);
    ASSERT_EQ(woven.height, 3U);
    EXPECT_EQ(woven.at(0, 0), (Colour{255, 0, 0}));
    EXPECT_EQ(woven.at(255, 1), (Colour{0, 255, 0}));
    EXPECT_EQ(woven.at(9, 2), (Colour{255, 0, 0}));
}

// A picture whose even lines are red and odd ones blue, one to one at 424 lines: page 0 must be
// all red and page 1 all blue, through the line encoders (SCREEN 8) and a screen encoded whole
// (SCREEN 5, whose page 0 colour must be the red of its palette).
TEST(PageFiles, OfTheConverterHoldTheFieldsOfThePicture)
{
    TemporaryDirectory directory;
    directory.write("PIC.BMP", BmpBuilder(4, INTERLACED_LINES, 24)
                                   .fill([](std::uint32_t, std::uint32_t y) {
                                       return y % 2 == 0 ? Colour{255, 0, 0} : Colour{0, 0, 255};
                                   })
                                   .bytes());
    for (const char* screen : {"8", "5"}) {
        const ProgramResult result = runProgram(
            KAVRILO_EXECUTABLE, {"--screen", screen, "--dither", "none", "--lines", "424", "PIC.BMP"},
            {.workingDirectory = directory.path()});
        ASSERT_EQ(result.status, 0) << result.output;
        const std::string name = std::string("PIC.S") + screen;
        const Bytes pages[] = {directory.read(name + "0"), directory.read(name + "1")};
        const std::size_t lineBytes = screen[0] == '8' ? 256 : 128;
        const std::uint8_t colours[] = {pages[0][BSAVE_HEADER_BYTES], pages[1][BSAVE_HEADER_BYTES]};
        if (screen[0] == '8') {
            EXPECT_EQ(colours[0], 0x1C);  // GGGRRRBB: red
            EXPECT_EQ(colours[1], 0x03);  // blue
        } else {
            const std::size_t red = colours[0] >> 4;
            EXPECT_EQ(pages[0][BSAVE_HEADER_BYTES + 0x7680 + 2 * red], 0x70);
            EXPECT_NE(colours[0], colours[1]);
        }
        for (std::size_t page = 0; page < INTERLACED_PAGES; ++page) {
            for (std::size_t line = 0; line < SCREEN_LINES; ++line) {
                ASSERT_EQ(pages[page][BSAVE_HEADER_BYTES + line * lineBytes], colours[page])
                    << name << page << " line " << line;
            }
        }
    }
}

TEST(WovenPages, KeepTheProportionsOfTheGlassWithAspect)
{
    // 424 lines of half the height: as wide with --aspect as 212 lines of a 256- or 512-pixel mode
    // would be shown at half the height, whichever the screen.
    for (const Screen screen : {Screen::Sc8, Screen::Sc7}) {
        const auto pages = pageFiles(screen, 4, wovenBody(screen, 4));
        ViewOptions options = viewOptions({screen == Screen::Sc8 ? "a.S80" : "a.S70"});
        options.aspect = true;
        const RgbPicture shown = shownPages(pages[0], pages[1], options);
        EXPECT_EQ(shown.width, scaledWidth(WIDE_LINE_PIXELS, 1, true)) << screenNumeral(screen);
        // A page with a palette table shows all 212 lines, those below the picture blank.
        EXPECT_EQ(shown.height, screen == Screen::Sc8 ? 4U : 424U) << screenNumeral(screen);
    }
}

}  // namespace
