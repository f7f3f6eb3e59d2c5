// The studio's parts that its browser test cannot reach: the command line shown under a tile must
// give a shell back the very words the tile was made with, whatever the picture's name; the JSON
// and base64 texts; the page's choices; the studio's own options.
#include "core/failure.h"
#include "studio/json_text.h"
#include "studio/studio_options.h"
#include "studio/studio_tiles.h"
#include "studio/tile_conversion.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace kavrilo {
namespace {

// The words that /bin/sh makes of a command line, one a line.
std::string wordsOfShell(const std::string& commandLine)
{
    const std::string script = "set -- " + commandLine + "; printf '%s\\n' \"$@\"";
    const std::array<const char*, 4> argv = {"sh", "-c", script.c_str(), nullptr};
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        execv("/bin/sh", const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string words;
    char buffer[256];
    for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        words.append(buffer, static_cast<std::size_t>(count));
    }
    close(pipeEnds[0]);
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
        if (named.fileWord == "--") {
            expected += named.pictureName + "\n";
        }
        EXPECT_EQ(wordsOfShell(line), expected) << named.pictureName << ": " << line;
    }
}

TEST(StudioTiles, PutThePagesChoicesAroundEachTilesOwnArguments)
{
    const std::optional<PageChoices> photo = pageChoices("2", "none");
    ASSERT_TRUE(photo);
    EXPECT_EQ(tileArguments(studioTiles()[0], *photo), (std::vector<std::string>{"/M2", "--screen", "2", "--dither", "none"}));
    const std::optional<PageChoices> ownDither = pageChoices("1", "");
    ASSERT_TRUE(ownDither);
    EXPECT_EQ(tileArguments(studioTiles()[3], *ownDither), (std::vector<std::string>{"/M1", "/Q7"}));
    for (const auto& [mode, dither] : std::vector<std::pair<const char*, const char*>>{
             {"0", ""}, {"4", ""}, {"", ""}, {"11", ""}, {"1", "Diffuse"}, {"1", "x"}, {"1", "none "}}) {
        EXPECT_FALSE(pageChoices(mode, dither)) << mode << " " << dither;
    }
}

TEST(StudioJson, EscapesStringsAndWritesBase64AsTheRfcDoes)
{
    EXPECT_EQ(jsonString("a\"b\\c\n\x01é"), "\"a\\\"b\\\\c\\u000a\\u0001é\"");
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
    EXPECT_EQ(parse({"--port=1", "--", "--no-open"}).options.pictureName, "--no-open");
    EXPECT_TRUE(parse({}).options.openBrowser);
    EXPECT_EQ(parse({"--version"}).action, StudioAction::ShowVersion);

    struct Refused {
        std::vector<const char*> words;
        Message message;
    };
    const std::vector<Refused> refused = {
        {{"--port", "0"}, Message::StudioBadPort},     {{"--port", "65536"}, Message::StudioBadPort},
        {{"--port=80x"}, Message::StudioBadPort},      {{"--port="}, Message::StudioBadPort},
        {{"--port"}, Message::StudioMissingValue},     {{"--open"}, Message::StudioUnknownOption},
        {{"a.png", "b.png"}, Message::StudioTooManyPictures},
    };
    for (const Refused& words : refused) {
        try {
            parse(words.words);
            ADD_FAILURE() << words.words[0] << " was taken";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.message(), words.message) << words.words[0];
        }
    }
}

}  // namespace
}  // namespace kavrilo
