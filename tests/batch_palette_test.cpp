// Many pictures in one run and the palettes given, written and shared: the palette files' forms,
// the batch's files against each picture converted alone, and every refusal leaving the
// directory as it was.
#include "app/palette_file.h"
#include "core/colour_levels.h"
#include "support/picture_writers.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

// Runs the built program inside the test's own directory, so relative names in the arguments, and
// the output files named after the pictures, all resolve there.
ProgramResult kavrilo(const TemporaryDirectory& directory, const std::vector<std::string>& arguments)
{
    ProgramOptions options;
    options.workingDirectory = directory.path();
    return runProgram(KAVRILO_EXECUTABLE, arguments, options);
}

std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::string textOf(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// An RGB PNG whose pixels each come from colourAt(x, y).
template <typename ColourAt>
std::vector<std::uint8_t> rgbPng(std::uint32_t width, std::uint32_t height, const ColourAt& colourAt)
{
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const Colour colour = colourAt(x, y);
            // Samples go in row by row from the top, red, green, blue for each pixel, which is the
            // order a PNG keeps them in.
            picture.samples.insert(picture.samples.end(), {colour.red, colour.green, colour.blue});
        }
    }
    return writePng(picture);
}

// Smooth colours of its own for each seed, so that each picture wants another palette.
std::vector<std::uint8_t> photoLike(unsigned seed)
{
    return rgbPng(48, 40, [&](std::uint32_t x, std::uint32_t y) {
        // The casts wrap at 256: with seed 1, x = 47 gives red 235 + 40 = 275, stored as 19.
        return Colour{static_cast<std::uint8_t>(x * 5 + seed * 40), static_cast<std::uint8_t>(y * 6 + seed * 17),
                      static_cast<std::uint8_t>((x * y + seed * 90) & 0xFF)};
    });
}

// "p1" and the like; built by append, where a chain of + trips a false warning of GCC 12.
std::string numbered(unsigned seed, std::string_view extension = "")
{
    std::string name = "p";
    name.append(std::to_string(seed)).append(extension);
    return name;
}

// 15 colours of distinct levels, and the picture colour 0 never takes.
ScreenPalette testPalette()
{
    ScreenPalette palette{};
    for (std::uint8_t c = 1; c < PALETTE_COLOURS; ++c) {
        // Red keeps the low three bits of c and green tells its fourth, so no two entries agree: c
        // = 1 gives 1 1 3 and c = 9 gives 1 6 3. Green is at least 1, which keeps all 15 apart
        // from the black entry 0.
        palette[c] = {static_cast<std::uint8_t>(c & 7), static_cast<std::uint8_t>(c >> 3 ? 6 : 1),
                      static_cast<std::uint8_t>((c * 3) & 7)};
    }
    return palette;
}

// The 8-bit colour that stands for these levels. The tests rely on the program turning it back
// into the same levels, so a picture painted with it can match a palette entry exactly.
Colour shown(const PaletteLevels& levels)
{
    return {showLevel3(levels.red), showLevel3(levels.green), showLevel3(levels.blue)};
}

// SCREEN 5's palette table, at 0x7680 of the body.
std::vector<std::uint8_t> sc5Table(const std::vector<std::uint8_t>& file)
{
    // The 7 bytes skipped are the file's header; the table is 16 entries of 2 bytes. The file must
    // hold at least 7 + 30336 + 32 = 30375 bytes, since nothing here checks its length.
    return {file.begin() + 7 + 0x7680, file.begin() + 7 + 0x7680 + 32};
}

TEST(PaletteText, ReadsLevelsOrEightBitValuesAndRefusesAnythingElse)
{
    const auto parsed = [](const std::string& text) { return parsePaletteText(text); };
    // A line may end in CR LF and a blank line counts for no colour, so 1 2 3 is colour 2 and not
    // colour 3.
    const std::optional<ScreenPalette> levels = parsed("0 0 0\n7 0 3\r\n\n1 2 3\n");
    // ASSERT rather than EXPECT, because the lines below dereference the optional, which is
    // undefined when it is empty.
    ASSERT_TRUE(levels);
    EXPECT_EQ((*levels)[1], (PaletteLevels{7, 0, 3}));
    EXPECT_EQ((*levels)[2], (PaletteLevels{1, 2, 3}));
    EXPECT_EQ((*levels)[15], (PaletteLevels{7, 0, 3})) << "the entries left out repeat colour 1";
    // One number above 7 makes every number of the file 8-bit: 7 is then nearly black.
    const std::optional<ScreenPalette> values = parsed("0 0 0\n255 36 7\n146 109 220\n");
    ASSERT_TRUE(values);
    // Scaled by 7/255, 36 comes to 0.99 and the 109 below to 2.99, so a conversion that merely cut
    // off the fraction would give 0 and 2 and fail here.
    EXPECT_EQ((*values)[1], (PaletteLevels{7, 1, 0}));
    EXPECT_EQ((*values)[2], (PaletteLevels{4, 3, 6}));
    // In turn: no colour at all, only colour 0 (which leaves no colour 1 to repeat), too few
    // numbers, too many, one above 255, a negative one, a letter, and commas for spaces.
    for (const std::string bad : {"", "0 0 0\n", "0 0 0\n1 2\n", "0 0 0\n1 2 3 4\n", "0 0 0\n1 2 256\n",
                                  "0 0 0\n1 -2 3\n", "0 0 0\n1 x 3\n", "0 0 0\n1,2,3\n"}) {
        EXPECT_FALSE(parsed(bad)) << bad;
    }
    // One line more than the 16 entries of a palette; each line is valid in itself, so only their
    // number can be the reason for the refusal.
    std::string seventeen;
    for (int line = 0; line < 17; ++line) {
        seventeen += "1 1 1\n";
    }
    EXPECT_FALSE(parsed(seventeen));
    // Writing and reading must be inverse to each other, since a file from --palette-out is given
    // back through --palette in the tests below.
    EXPECT_EQ(parsed(paletteText(testPalette())), testPalette());
}

TEST(Batch, WritesTheFilesOfEachPictureAloneAndCountsThem)
{
    TemporaryDirectory directory;
    for (unsigned seed = 0; seed < 3; ++seed) {
        directory.write(numbered(seed, ".png"), photoLike(seed));
    }
    // The directory has to exist beforehand: the program refuses an --out-dir that is not a
    // directory. With the batch writing there and the single runs beside the pictures, both sets
    // of files remain for the comparison.
    std::filesystem::create_directory(directory.path() / "out");
    for (const std::vector<std::string>& screen : {std::vector<std::string>{"--screen", "5"}, {"--screen", "4"}, {"/Q8"}}) {
        std::vector<std::string> arguments = screen;
        arguments.insert(arguments.end(), {"--batch", "--out-dir", "out", "p0.png", "p1.png", "p2.png"});
        const ProgramResult batch = kavrilo(directory, arguments);
        ASSERT_EQ(batch.status, 0) << batch.output;
        EXPECT_EQ(batch.output, "3 converted, 0 failed.\n");
        for (unsigned seed = 0; seed < 3; ++seed) {
            const std::string name = numbered(seed);
            std::vector<std::string> alone = screen;
            alone.insert(alone.end(), {name + ".png"});
            ASSERT_EQ(kavrilo(directory, alone).status, 0);
            // screen[0] is tested first because the /Q8 entry has only one element, so screen[1]
            // would be out of range for it.
            const std::string extension = screen[0] == "/Q8" ? ".SCC" : screen[1] == "5" ? ".SC5" : ".SC4";
            EXPECT_EQ(directory.read("out/" + name + extension), directory.read(name + extension)) << name << extension;
        }
    }
}

TEST(Batch, APictureThatFailsIsNamedAndTheOthersGoOn)
{
    TemporaryDirectory directory;
    directory.write("good.png", photoLike(1));
    // Just the first four bytes of the PNG signature, so the file can be opened but holds no
    // picture.
    directory.write("broken.png", {0x89, 'P', 'N', 'G'});
    // The good picture stands between two that fail, so the run has to go on after a failure and
    // also keep its result when a later one fails.
    const ProgramResult result = kavrilo(directory, {"--batch", "--screen", "5", "missing.png", "good.png", "broken.png"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("missing.png: File read error.\n"), std::string::npos) << result.output;
    // Only the name is checked here, not which message follows it. The total at the end and the
    // status 1 show that it counted as a failure.
    EXPECT_NE(result.output.find("broken.png: "), std::string::npos) << result.output;
    EXPECT_TRUE(result.output.ends_with("1 converted, 2 failed.\n")) << result.output;
    // The whole listing is compared, so a picture that failed must not leave a partly written
    // screen file behind.
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{"broken.png", "good.SC5", "good.png"}));
}

TEST(ImposedPalette, APictureOfItsColoursKeepsEveryPixelInEveryForm)
{
    const ScreenPalette palette = testPalette();
    // A fixed seed, and mt19937 gives the same sequence on every platform, so the picture is the
    // same in each run.
    std::mt19937 random(5);
    std::vector<std::uint8_t> entries(64 * 30);
    for (std::uint8_t& entry : entries) {
        // Gives 1 to 15, as colour 0 is the one a picture never takes.
        entry = static_cast<std::uint8_t>(1 + random() % 15);
    }
    TemporaryDirectory directory;
    directory.write("pic.png", rgbPng(64, 30, [&](std::uint32_t x, std::uint32_t y) { return shown(palette[entries[y * 64 + x]]); }));
    directory.write("pal.txt", bytesOf(paletteText(palette)));
    PngPicture indexed;
    indexed.width = 2;
    indexed.colourType = PngColourType::Palette;
    for (const PaletteLevels& levels : palette) {
        indexed.palette.push_back(shown(levels));
    }
    // The pixels use just entries 1 and 2, yet the check below wants all 16 colours back, so they
    // must be read from the PNG's palette and not gathered from its pixels.
    indexed.samples = {1, 2};
    directory.write("pal.png", writePng(indexed));
    std::vector<std::uint8_t> fromText;
    // The order matters: text.SC5 does not exist at first and is written during the first pass,
    // from the result of pal.txt with search.
    for (const std::string form : {"pal.txt", "pal.png", "text.SC5"}) {
        for (const std::string dither : {"search", "diffuse", "none"}) {
            // Removes the last pass's file, so that a run that wrote nothing could not pass on an
            // old result.
            std::filesystem::remove(directory.path() / "out.SC5");
            const ProgramResult result =
                kavrilo(directory, {"--screen", "5", "--dither", dither, "--palette", form, "pic.png", "out.SC5"});
            ASSERT_EQ(result.status, 0) << form << " " << result.output;
            const std::vector<std::uint8_t> file = directory.read("out.SC5");
            std::size_t changed = 0;
            for (std::size_t y = 0; y < 30; ++y) {
                for (std::size_t x = 0; x < 64; ++x) {
                    // Past the 7 header bytes a row takes 128 bytes at two pixels each, the left
                    // one in the high half. Pixel x = 5, y = 2 is in byte 7 + 256 + 2 = 265, in
                    // its low half.
                    const std::uint8_t byte = file[7 + y * 128 + x / 2];
                    // The conditional is evaluated first and its value compared with the entry;
                    // the resulting true or false adds 1 or 0.
                    changed += (x % 2 == 0 ? byte >> 4 : byte & 15) != entries[y * 64 + x];
                }
            }
            EXPECT_EQ(changed, 0U) << form << " " << dither;
            const std::vector<std::uint8_t> table = sc5Table(file);
            EXPECT_EQ(unpackPaletteTable(std::span<const std::uint8_t, 32>(table.data(), 32)), palette) << form;
            if (fromText.empty()) {
                fromText = file;
                directory.write("text.SC5", file);
            }
            // The reference came from a search run, so only search runs are compared byte for
            // byte; the other two dithers are held to the pixels and the table above.
            if (dither == "search") {
                EXPECT_EQ(file, fromText) << form << ": every form gives the same palette";
            }
        }
    }
}

TEST(SharedPalette, IsWrittenOnceAndEachFileIsThePictureAloneWithIt)
{
    TemporaryDirectory directory;
    for (unsigned seed = 0; seed < 3; ++seed) {
        directory.write(numbered(seed, ".png"), photoLike(seed));
    }
    for (const std::string screen : {"5", "4", "10"}) {
        // From the second screen on, shared.txt already exists; the program replaces it because it
        // holds a palette text.
        const ProgramResult batch = kavrilo(directory, {"--screen", screen, "--batch", "--shared-palette", "--palette-out",
                                                        "shared.txt", "p0.png", "p1.png", "p2.png"});
        ASSERT_EQ(batch.status, 0) << batch.output;
        const std::optional<ScreenPalette> shared = parsePaletteText(textOf(directory.read("shared.txt")));
        ASSERT_TRUE(shared);
        const std::string extension = screen == "5" ? ".SC5" : screen == "4" ? ".SC4" : ".SCA";
        for (unsigned seed = 0; seed < 3; ++seed) {
            const std::string name = numbered(seed);
            // Read from the name the batch derived. The single run below is given the output name
            // alone, so it leaves the batch's file as it was.
            const std::vector<std::uint8_t> fromBatch = directory.read(name + extension);
            ASSERT_EQ(kavrilo(directory, {"--screen", screen, "--palette", "shared.txt", name + ".png", "alone"}).status, 0);
            EXPECT_EQ(fromBatch, directory.read("alone")) << name << extension;
        }
    }
    // The shared palette is one for all three, where each alone takes its own.
    ASSERT_EQ(kavrilo(directory, {"--screen", "5", "--palette-out", "own.txt", "p1.png", "own.SC5"}).status, 0);
    EXPECT_NE(directory.read("own.txt"), directory.read("shared.txt"));
}

TEST(PaletteOut, WritesThePaletteTableOfTheFile)
{
    TemporaryDirectory directory;
    directory.write("p.png", photoLike(2));
    // Offsets of the 32-byte table within the body, to which the 7 header bytes are added below.
    // Screens 4 and 2 keep it at the same place.
    for (const auto& [screen, tableAddress] : {std::pair<std::string, std::size_t>{"5", 0x7680}, {"4", 0x1B80},
                                               {"2", 0x1B80}, {"11", 0xFA80}}) {
        ASSERT_EQ(kavrilo(directory, {"--screen", screen, "--palette-out", "p.txt", "p.png", "p.scr"}).status, 0);
        const std::vector<std::uint8_t> file = directory.read("p.scr");
        const std::optional<ScreenPalette> written = parsePaletteText(textOf(directory.read("p.txt")));
        ASSERT_TRUE(written) << screen;
        EXPECT_EQ(*written, unpackPaletteTable(std::span<const std::uint8_t, 32>(file.data() + 7 + tableAddress, 32)))
            << screen;
    }
}

TEST(SharedPalette, HoldsTheColoursOfEveryPictureWhateverItsWidth)
{
    const PaletteLevels red{6, 1, 1};
    const PaletteLevels blue{1, 2, 7};
    TemporaryDirectory directory;
    // One colour fills each picture, 1920 pixels of red against 320 of blue, so a palette that
    // favoured the larger picture could lose the blue.
    directory.write("wide.png", rgbPng(48, 40, [&](std::uint32_t, std::uint32_t) { return shown(red); }));
    directory.write("narrow.png", rgbPng(8, 40, [&](std::uint32_t, std::uint32_t) { return shown(blue); }));
    const ProgramResult batch = kavrilo(directory, {"--screen", "5", "--batch", "--shared-palette", "--palette-out",
                                                    "shared.txt", "wide.png", "narrow.png"});
    ASSERT_EQ(batch.status, 0) << batch.output;
    const std::optional<ScreenPalette> shared = parsePaletteText(textOf(directory.read("shared.txt")));
    ASSERT_TRUE(shared);
    // The search starts behind entry 0, which no pixel takes: a colour found only there would be
    // of no use to the pictures.
    EXPECT_NE(std::find(shared->begin() + 1, shared->end(), red), shared->end());
    EXPECT_NE(std::find(shared->begin() + 1, shared->end(), blue), shared->end());
}

TEST(SharedPalette, IsChosenForThePixelsThatShow)
{
    // Four fifths of each picture transparent: read as black, they would take a palette entry.
    const PaletteLevels red{6, 1, 1};
    const PaletteLevels blue{1, 2, 7};
    const Colour key{255, 0, 255};
    TemporaryDirectory directory;
    for (const auto& [name, levels] : {std::pair<std::string, PaletteLevels>{"red.png", red}, {"blue.png", blue}}) {
        // Columns 0 to 31 of 40 carry the key, so 1280 of the 1600 pixels are transparent and 320
        // show the picture's colour.
        directory.write(name, rgbPng(40, 40, [&](std::uint32_t x, std::uint32_t) { return x < 32 ? key : shown(levels); }));
    }
    const ProgramResult batch =
        kavrilo(directory, {"--screen", "5", "--dither", "none", "--transparent", "#FF00FF", "--batch", "--shared-palette",
                            "--palette-out", "shared.txt", "red.png", "blue.png"});
    ASSERT_EQ(batch.status, 0) << batch.output;
    const std::optional<ScreenPalette> shared = parsePaletteText(textOf(directory.read("shared.txt")));
    ASSERT_TRUE(shared);
    for (std::size_t c = 1; c < shared->size(); ++c) {
        const PaletteLevels& entry = (*shared)[c];
        // The shown colours reach level 6 in red and 7 in blue, so an entry with no level above 2
        // would be a dark one that neither picture shows. Entry 0 is left out of the check.
        EXPECT_GT(std::max({entry.red, entry.green, entry.blue}), 2) << "colour " << c;
    }
}

TEST(PaletteOptions, RefusedChangeNothing)
{
    TemporaryDirectory directory;
    directory.write("a.png", photoLike(0));
    directory.write("b.png", photoLike(1));
    // These three bytes are no picture, but the case that uses the file is refused for its name:
    // b.png and b.jpg would both become b.SC5.
    directory.write("b.jpg", {1, 2, 3});
    directory.write("pal.txt", bytesOf(paletteText(testPalette())));
    directory.write("notes.txt", bytesOf("keep me\n"));
    // Each case pairs a command line with the one line it must print. Among the --palette-out
    // cases the clash is with an output name derived from the picture, with one given outright,
    // and with one spelled differently: ./new.SC5 and new.SC5 must be seen as one file though
    // neither exists yet.
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"--palette", "pal.txt", "a.png"}, "--palette and --shared-palette are taken only with --screen 4, 5, 7, 10 or 11."},
        {{"--screen", "6", "--palette", "pal.txt", "a.png"}, "--palette and --shared-palette are taken only with --screen 4, 5, 7, 10 or 11."},
        {{"/Q8", "--palette-out", "out.txt", "a.png"}, "--palette-out is taken only with --screen 2, 4, 5, 6, 7, 10 or 11."},
        {{"--screen", "5", "--shared-palette", "a.png"}, "--out-dir and --shared-palette are taken only with --batch."},
        {{"--screen", "5", "--out-dir", ".", "a.png"}, "--out-dir and --shared-palette are taken only with --batch."},
        {{"--screen", "5", "--batch", "--out-dir", "nowhere", "a.png"}, "Output directory 'nowhere' is not a directory."},
        {{"--screen", "5", "--batch", "--shared-palette", "--palette", "pal.txt", "a.png"},
         "--shared-palette chooses the palette that --palette imposes: give one."},
        {{"--screen", "5", "--batch", "--palette-out", "out.txt", "a.png"},
         "--palette-out in a batch is taken only with --shared-palette or --palette."},
        {{"--screen", "5", "--batch", "a.png", "b.png", "b.jpg"}, "Output file 'b.SC5' would be written for two pictures."},
        {{"--screen", "5", "--palette", "missing.txt", "a.png"}, "Palette file 'missing.txt' cannot be read."},
        {{"--screen", "5", "--palette", "notes.txt", "a.png"},
         "Palette file 'notes.txt' is not a palette: up to 16 lines of R G B, each 0 to 7 or 0 to 255, a screen file "
         "with a palette, or an indexed PNG of at most 16 colours."},
        {{"--screen", "5", "--palette", "a.png", "a.png"},
         "Palette file 'a.png' is not a palette: up to 16 lines of R G B, each 0 to 7 or 0 to 255, a screen file "
         "with a palette, or an indexed PNG of at most 16 colours."},
        {{"--screen", "5", "--palette-out", "notes.txt", "a.png"}, "Palette output file 'notes.txt' exists and is not a palette text."},
        {{"--screen", "5", "--batch", "--shared-palette", "--palette-out", "notes.txt", "a.png", "b.png"},
         "Palette output file 'notes.txt' exists and is not a palette text."},
        {{"--screen", "5", "--palette"}, "Option '--palette' needs a value."},
        {{"--screen", "5", "--palette-out", "a.SC5", "a.png"}, "--palette-out names a screen file of the run."},
        {{"--screen", "5", "--palette-out", "./new.SC5", "a.png", "new.SC5"}, "--palette-out names a screen file of the run."},
        {{"--screen", "5", "--batch", "--shared-palette", "--palette-out", "b.SC5", "a.png", "b.png"},
         "--palette-out names a screen file of the run."},
    };
    // Taken once, after the last fixture is written, so a trace left by one case also shows in
    // every case after it.
    const Snapshot before = snapshot(directory);
    for (const auto& refused : cases) {
        const ProgramResult result = kavrilo(directory, refused.arguments);
        EXPECT_EQ(result.status, 1) << refused.line;
        // The entire output is compared, so a refused run may print nothing before or after its
        // one line.
        EXPECT_EQ(result.output, refused.line + "\n");
        EXPECT_EQ(snapshot(directory), before) << refused.line;
    }
    // A palette text of ours is replaced.
    ASSERT_EQ(kavrilo(directory, {"--screen", "5", "--palette-out", "pal.txt", "a.png"}).status, 0);
    // The test palette was in the file before, so different bytes show that the palette chosen for
    // a.png took its place.
    EXPECT_NE(directory.read("pal.txt"), bytesOf(paletteText(testPalette())));
}

}  // namespace
