/*
 * Decodes each page to RGB on its own, then builds a picture of about twice the height by copying
 * rows from the two in turn.
 */
#include "view/woven_pages.h"

#include "view/screen_decode.h"

#include <algorithm>

namespace kavrilo {

RgbPicture wovenPages(const ScreenBitmap& firstPage, ScreenBitmap secondPage, Screen screen, Machine machine)
{
    // The parameter is a copy, so the caller's bitmap keeps its own palette.
    secondPage.palette = firstPage.palette;
    const RgbPicture first = decodeScreen(firstPage, screen, machine);
    const RgbPicture second = decodeScreen(secondPage, screen, machine);
    const std::uint32_t pairs = std::min(first.height, second.height);
    const std::uint32_t height = 2 * pairs + (first.height > pairs ? 1 : 0);
    RgbPicture woven(first.width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        const RgbPicture& page = y % 2 == 0 ? first : second;
        for (std::uint32_t x = 0; x < woven.width; ++x) {
            woven.set(x, y, page.at(x, y / 2));
        }
    }
    return woven;
}

}  // namespace kavrilo
