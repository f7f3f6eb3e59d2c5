// The studio's parts that its browser test cannot reach: the command line shown under a tile must
// give a shell back the very words the tile was made with, whatever the picture's name; the JSON
// and base64 texts; the page's choices and the download's options; a tile drawn in the user's
// palette and watched line by line; the studio's own options.
#include "app/palette_file.h"
#include "core/failure.h"
#include "io/byte_source.h"
#include "studio/json_text.h"
#include "studio/studio_options.h"
#include "studio/studio_tiles.h"
#include "studio/tile_conversion.h"
#include "support/bmp_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace kavrilo {
namespace {

// The words that /bin/sh makes of a command line, one a line.
std::string wordsOfShell(const std::string& commandLine)
{
    // The shell itself undoes the quoting: set makes the words its positional parameters, and
    // printf reuses its format for each, so every word ends in a newline. The -- keeps set from
    // reading a leading dash as an option of its own.
    const std::string script = "set -- " + commandLine + "; printf '%s\\n' \"$@\"";
    const std::array<const char*, 4> argv = {"sh", "-c", script.c_str(), nullptr};
    int pipeEnds[2];
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a string.
    EXPECT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        execv("/bin/sh", const_cast<char* const*>(argv.data()));
        // Reached only when execv fails. _exit leaves the forked copy of the test program at once,
        // without flushing its inherited stdio buffers a second time or running its exit handlers.
        _exit(127);
    }
    // The parent must drop its own write end before it reads. While any write end is open, read
    // waits for more instead of returning 0, and the loop below would never end.
    close(pipeEnds[1]);
    std::string words;
    char buffer[256];
    for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        words.append(buffer, static_cast<std::size_t>(count));
    }
    close(pipeEnds[0]);
    // Waiting comes after the pipe is drained, since a child blocked on a full pipe would never
    // exit. The call also reaps the child, so none is left over from each case.
    waitpid(child, nullptr, 0);
    return words;
}

TEST(StudioCommandLine, GivesTheShellBackTheWordsOfTheTile)
{
    const std::vector<std::string> arguments = {"/M3", "--screen", "5", "--dither", "none"};
    struct Case {
        std::string pictureName;
        std::string fileWord;  // the picture as the converter is to take it
    };
    // The names cover what a shell would split or expand (spaces, quotes, $HOME, backquotes) and
    // what the converter would take for an option. A leading slash and any directories are
    // dropped, and a name that leaves nothing usable, empty or "..", becomes "picture".
    const std::vector<Case> cases = {
        {"photo.jpg", "photo.jpg"},
        {"my photo's copy.png", "my photo's copy.png"},
        {"$HOME `ls` \"x\".bmp", "$HOME `ls` \"x\".bmp"},
        {"--help", "--"},
        {"/Q1", "Q1"},
        {"../../secret/pic.png", "pic.png"},
        {"", "picture"},
        {"..", "picture"},
    };
    for (const Case& named : cases) {
        const std::string line = commandLineText(arguments, named.pictureName);
        std::string expected = "kavrilo\n/M3\n--screen\n5\n--dither\nnone\n" + named.fileWord + "\n";
        // A name with a leading dash is kept whole but put after a -- word, so "--help" must come
        // back as two lines, "--" and then "--help".
        if (named.fileWord == "--") {
            expected += named.pictureName + "\n";
        }
        EXPECT_EQ(wordsOfShell(line), expected) << named.pictureName << ": " << line;
    }
}

TEST(StudioTiles, PutThePagesChoicesAroundEachTilesOwnArguments)
{
    // The mode goes in front of the tile's own arguments and the dither behind them: "2" and
    // "none" around "--screen 2" give /M2 --screen 2 --dither none.
    const std::optional<PageChoices> photo = pageChoices("2", "none");
    ASSERT_TRUE(photo);
    EXPECT_EQ(tileArguments(studioTiles()[0], *photo), (std::vector<std::string>{"/M2", "--screen", "2", "--dither", "none"}));
    // An empty dither is a valid choice that adds no words, so only the mode and the tile's own
    // /Q7 remain.
    const std::optional<PageChoices> ownDither = pageChoices("1", "");
    ASSERT_TRUE(ownDither);
    EXPECT_EQ(tileArguments(studioTiles()[5], *ownDither), (std::vector<std::string>{"/M1", "/Q7"}));
    // Both texts must match as a whole: "11" is not taken for "1", and neither a capital nor a
    // trailing space is forgiven in a dither.
    for (const auto& [mode, dither] : std::vector<std::pair<const char*, const char*>>{
             {"0", ""}, {"4", ""}, {"", ""}, {"11", ""}, {"1", "Diffuse"}, {"1", "x"}, {"1", "none "}}) {
        EXPECT_FALSE(pageChoices(mode, dither)) << mode << " " << dither;
    }
}

// --palette goes only to the screens that take one, so that every tile's command line still runs.
TEST(StudioTiles, NameThePaletteOnlyWhereTheScreenTakesIt)
{
    PageChoices choices = *pageChoices("3", "");
    choices.paletteName = "game.pal";
    for (const StudioTile& tile : studioTiles()) {
        const std::vector<std::string> arguments = tileArguments(tile, choices);
        const bool named = std::find(arguments.begin(), arguments.end(), "--palette") != arguments.end();
        const bool takes = tile.label.starts_with("SCREEN 4") || tile.label.starts_with("SCREEN 5") ||
                           tile.label.starts_with("SCREEN 7") || tile.label.starts_with("SCREEN 10");
        EXPECT_EQ(named, takes) << tile.label;
        if (named) {
            // The name must be the last word, so the palette option follows everything else that
            // the tile and the page contribute.
            EXPECT_EQ(arguments.back(), "game.pal") << tile.label;
        }
    }
}

TEST(StudioDownloads, AddEachOptionOnlyWhereItsFormTakesIt)
{
    struct Case {
        std::array<const char*, 4> choices;   // output, compress, part, asm-syntax
        std::vector<std::string> arguments;
    };
    // A choice that its form doesn't take is dropped, not refused: bsave ignores all three others,
    // and rom keeps the compression but neither part nor syntax. An empty choice adds nothing,
    // while an explicit "none" is still passed on as --compress none.
    const std::vector<Case> cases = {
        {{"bsave", "pletter", "palette", "sdasz80"}, {}},
        {{"raw", "", "", "sdasz80"}, {"--output", "raw"}},
        {{"c", "pletter", "", ""}, {"--output", "c", "--compress", "pletter"}},
        {{"asm", "zx0", "patterns", "sdasz80"},
         {"--output", "asm", "--compress", "zx0", "--part", "patterns", "--asm-syntax", "sdasz80"}},
        {{"rom", "none", "palette", "pasmo"}, {"--output", "rom", "--compress", "none"}},
        {{"palette-text", "zx0", "image", ""}, {"--palette-out", "photo.pal"}},
    };
    for (const Case& form : cases) {
        const std::optional<DownloadChoices> choices =
            downloadChoices(form.choices[0], form.choices[1], form.choices[2], form.choices[3]);
        ASSERT_TRUE(choices) << form.choices[0];
        EXPECT_EQ(downloadArguments(*choices, "photo.pal"), form.arguments) << form.choices[0];
    }
    // One unknown value refuses the whole form, even where the others are empty. The output itself
    // may not be empty, unlike the other three.
    for (const std::array<const char*, 4>& refused : std::vector<std::array<const char*, 4>>{
             {"", "", "", ""}, {"--batch", "", "", ""}, {"c", "zx7", "", ""}, {"c", "", "sprites", ""}, {"asm", "", "", "sjasm"}}) {
        EXPECT_FALSE(downloadChoices(refused[0], refused[1], refused[2], refused[3])) << refused[0] << refused[1];
    }
}

TEST(StudioDownloads, AreWhatTheConverterMakesOfTheTilesFileOrItsRefusal)
{
    const std::vector<std::uint8_t> picture = BmpBuilder(16, 8, 24).fill([](std::uint32_t x, std::uint32_t y) {
        return Colour{static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 32), 200};
    }).bytes();
    const std::vector<std::string> screen5 = {"/M1", "--screen", "5"};
    const TileOutcome tile = convertTile({picture, "shot.bmp", {}}, screen5);
    ASSERT_EQ(tile.message, "");

    const DownloadOutcome text = downloadFile(tile.file, "shot.bmp", {"/M1", "--screen", "5", "--palette-out", "shot.pal"});
    ASSERT_EQ(text.message, "");
    EXPECT_EQ(text.fileName, "shot.pal");
    EXPECT_EQ(text.commandLine, "kavrilo /M1 --screen 5 --palette-out shot.pal shot.bmp");
    MemorySource written(tile.file);
    // The expected text is made from the palette read back out of the tile's file, so the test
    // holds whichever colours the conversion picked.
    EXPECT_EQ(std::string(text.bytes.begin(), text.bytes.end()), paletteText(*screenFilePalette(written)));

    const DownloadOutcome source = downloadFile(tile.file, "shot.bmp", {"/M1", "--screen", "5", "--output", "c"});
    ASSERT_EQ(source.message, "");
    EXPECT_EQ(source.fileName, "shot.c");
    EXPECT_NE(std::string(source.bytes.begin(), source.bytes.end()).find("const unsigned char shot[]"), std::string::npos);

    // A refusal comes back as a message with no bytes, not as an exception.
    const DownloadOutcome refused = downloadFile(tile.file, "shot.bmp", {"/M1", "--screen", "5", "--output", "raw", "--part", "names"});
    EXPECT_NE(refused.message, "");
    EXPECT_TRUE(refused.bytes.empty());
    // The same file gave up its palette above under --screen 5; asked for with /Q7 the palette
    // ends in a message.
    const DownloadOutcome noTable = downloadFile(tile.file, "shot.bmp", {"/M1", "/Q7", "--palette-out", "shot.pal"});
    EXPECT_NE(noTable.message, "");
}

// The palette given, not one read from a file of that name (there is none), and every line read
// told in order; a throw of the watch ends the conversion at that line and goes on to the caller.
TEST(StudioTileConversion, DrawsInTheGivenPaletteAndTellsEachLineRead)
{
    const std::vector<std::uint8_t> picture = BmpBuilder(8, 6, 24).fill([](std::uint32_t x, std::uint32_t) {
        return Colour{static_cast<std::uint8_t>(x * 32), 0, 0};
    }).bytes();
    ScreenPalette palette{};
    for (std::size_t colour = 1; colour < palette.size(); ++colour) {
        // Colours 1 to 15 all differ, 9 being {1, 1, 3}, and each has some blue although the
        // picture has none, so a palette fitted to the picture would not pass for this one.
        palette[colour] = {static_cast<std::uint8_t>(colour % 8), static_cast<std::uint8_t>(colour / 8), 3};
    }
    std::vector<std::uint16_t> told;
    const TileOutcome outcome = convertTile({picture, "red.bmp", palette}, {"/M1", "--screen", "5", "--palette", "absent.pal"},
                                            [&](std::uint16_t linesRead, std::uint16_t lines) {
                                                EXPECT_EQ(lines, 6);
                                                told.push_back(linesRead);
                                            });
    ASSERT_EQ(outcome.message, "");
    MemorySource written(outcome.file);
    EXPECT_EQ(screenFilePalette(written), palette);
    // The conversion's lines, then the measuring's, told as all read.
    EXPECT_EQ(told, (std::vector<std::uint16_t>{1, 2, 3, 4, 5, 6, 6, 6, 6, 6, 6, 6}));

    // Derived from nothing, so a handler for std::exception on the way would not stop it.
    struct Stop {};
    std::uint16_t last = 0;
    EXPECT_THROW(convertTile({picture, "red.bmp", {}}, {"/M1", "--screen", "8"},
                             [&](std::uint16_t linesRead, std::uint16_t) {
                                 last = linesRead;
                                 if (linesRead == 3) {
                                     throw Stop{};
                                 }
                             }),
                 Stop);
    // Still 3: the watch was not called again after it threw.
    EXPECT_EQ(last, 3);
}

TEST(StudioJson, EscapesStringsAndWritesBase64AsTheRfcDoes)
{
    EXPECT_EQ(jsonString("a\"b\\c\n\x01é"), "\"a\\\"b\\\\c\\u000a\\u0001é\"");
    // The texts run through every remainder of three bytes, hence two, one or no padding signs.
    // The last has bytes above 0x7F and reaches the end of the alphabet: FF FE FD splits into 63,
    // 63, 59, 61, which is //79.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"}};
    for (const auto& [text, encoded] : vectors) {
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        EXPECT_EQ(base64(bytes), encoded) << text;
    }
}

TEST(StudioOptions, TakesAPortAPictureAndNoOpenAndRefusesTheRest)
{
    const auto parse = [](std::vector<const char*> words) {
        words.insert(words.begin(), "kavrilo-studio");
        return parseStudioCommandLine(static_cast<int>(words.size()), words.data());
    };
    const StudioCommand taken = parse({"--port", "8080", "--no-open", "photo.jpg"});
    EXPECT_EQ(taken.options.port, 8080);
    EXPECT_FALSE(taken.options.openBrowser);
    EXPECT_EQ(taken.options.pictureName, "photo.jpg");
    // After -- even a word that looks like an option is the picture.
    EXPECT_EQ(parse({"--port=1", "--", "--no-open"}).options.pictureName, "--no-open");
    EXPECT_TRUE(parse({}).options.openBrowser);
    EXPECT_EQ(parse({"--version"}).action, StudioAction::ShowVersion);

    struct Refused {
        std::vector<const char*> words;
        Message message;
    };
    // 0 and 65536 lie just outside the port range. "--port=" has a value, though an empty one, and
    // so is a bad port, whereas a bare "--port" lacks its value.
    const std::vector<Refused> refused = {
        {{"--port", "0"}, Message::StudioBadPort},     {{"--port", "65536"}, Message::StudioBadPort},
        {{"--port=80x"}, Message::StudioBadPort},      {{"--port="}, Message::StudioBadPort},
        {{"--port"}, Message::StudioMissingValue},     {{"--open"}, Message::StudioUnknownOption},
        {{"a.png", "b.png"}, Message::StudioTooManyPictures},
    };
    for (const Refused& words : refused) {
        try {
            parse(words.words);
            // Reached only if parse returns. It records the failure without ending the test, so
            // the remaining cases still run.
            ADD_FAILURE() << words.words[0] << " was taken";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.message(), words.message) << words.words[0];
        }
    }
}

}  // namespace
}  // namespace kavrilo
