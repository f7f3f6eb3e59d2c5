#include "view/screen_decode.h"

#include "core/sc12_group.h"
#include "core/screen_geometry.h"

#include <span>

namespace kavrilo {

RgbPicture decodeSc8Screen(const ScreenBitmap& bitmap, Machine machine)
{
    RgbPicture picture(LINE_BYTES, bitmap.lines);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            picture.set(x, y, sc8Colour(bitmap.bytes[y * LINE_BYTES + x], machine));
        }
    }
    return picture;
}

RgbPicture decodeSc12Screen(const ScreenBitmap& bitmap)
{
    RgbPicture picture(LINE_BYTES, bitmap.lines);
    const std::span<const std::uint8_t> bytes(bitmap.bytes);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; x += YJK_GROUP_PIXELS) {
            const auto colours = sc12GroupColours(bytes.subspan(y * LINE_BYTES + x).first<YJK_GROUP_PIXELS>());
            for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
                picture.set(x + static_cast<std::uint32_t>(i), y, colours[i]);
            }
        }
    }
    return picture;
}

}  // namespace kavrilo
