/*
 * Turns the words of the picture options into fields of Settings. applyPictureFlag takes the word
 * without a value, applyPictureOption a name with its value; both answer false for a word that is
 * not theirs. A bad value ends in fail, and the parsers rely on fail not returning, since they go
 * on to use the number they tested. reconcilePictureOptions compares fields with each other, so it
 * belongs after all options have been applied.
 */
#include "app/picture_options.h"

#include "core/failure.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>

namespace kavrilo {

namespace {

// The options that need a value, so --frames is absent; a name added here needs its branch in
// applyPictureOption.
constexpr std::string_view PICTURE_OPTIONS[] = {"--crop", "--position", "--transparent"};

// A whole decimal number, digits only.
std::optional<std::uint32_t> numberOf(std::string_view text)
{
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops without an error at the first character after the digits, so the end is
    // tested too, or "12a" would pass as 12. A number too large for 32 bits comes back as an
    // error.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

// X,Y,W,H with a width and a height of at least one pixel.
CropWindow cropWindowOf(std::string_view value)
{
    std::array<std::uint32_t, 4> numbers{};
    std::string_view rest = value;
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        // The last number takes all that is left, so "1,2,3,4,5" ends with "4,5", which numberOf
        // refuses. In "1,2,3" the third number is good but has no comma after it, hence the test
        // for npos.
        const std::size_t comma = index + 1 < numbers.size() ? rest.find(',') : rest.size();
        const std::optional<std::uint32_t> number = numberOf(rest.substr(0, comma));
        if (!number || comma == std::string_view::npos) {
            fail(Message::BadCrop, value);
        }
        numbers[index] = *number;
        // After the last number comma + 1 lies past the end, where substr would throw.
        rest = rest.substr(std::min(rest.size(), comma + 1));
    }
    if (numbers[2] == 0 || numbers[3] == 0) {
        fail(Message::BadCrop, value);
    }
    return CropWindow{numbers[0], numbers[1], numbers[2], numbers[3]};
}

// alpha, or #RRGGBB in hexadecimal digits of either case.
TransparentPixels transparentPixelsOf(std::string_view value)
{
    if (value == "alpha") {
        return TransparentPixels{};
    }
    std::array<std::uint8_t, 3> levels{};
    // A value of the wrong shape skips the loop and fails below; "#FF8000" gives 255, 128, 0.
    for (std::size_t c = 0; c < levels.size() && value.size() == 7 && value[0] == '#'; ++c) {
        const std::string_view digits = value.substr(1 + 2 * c, 2);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + 2, levels[c], 16);
        if (error != std::errc{} || end != digits.data() + 2) {
            fail(Message::BadTransparent, value);
        }
    }
    if (value.size() != 7 || value[0] != '#') {
        fail(Message::BadTransparent, value);
    }
    return TransparentPixels{Colour{levels[0], levels[1], levels[2]}};
}

}  // namespace

bool applyPictureFlag(Settings& settings, std::string_view argument)
{
    if (argument == "--frames") {
        settings.frames = true;
        return true;
    }
    return false;
}

bool isPictureOption(std::string_view name)
{
    return std::find(std::begin(PICTURE_OPTIONS), std::end(PICTURE_OPTIONS), name) != std::end(PICTURE_OPTIONS);
}

bool applyPictureOption(Settings& settings, std::string_view name, std::string_view value)
{
    if (name == "--crop") {
        settings.crop = cropWindowOf(value);
    } else if (name == "--position") {
        if (value != "left" && value != "center") {
            fail(Message::BadPosition, value);
        }
        settings.position = value == "left" ? Position::Left : Position::Center;
    } else if (name == "--transparent") {
        settings.transparent = transparentPixelsOf(value);
    } else {
        return false;
    }
    return true;
}

void reconcilePictureOptions(const Settings& settings)
{
    const Screen screen = settings.screenWritten();
    if (settings.transparent && (screen == Screen::Sc8 || screen == Screen::Sc12)) {
        fail(Message::TransparentNotForScreen);
    }
    // Each frame is a file of its own, named after the one output: a batch's many outputs and the
    // one palette text of a picture have no frames' counterpart.
    if (settings.frames && (settings.batch || !settings.paletteOut.empty())) {
        fail(Message::FramesNotWithBatch);
    }
}

}  // namespace kavrilo
