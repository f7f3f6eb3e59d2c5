/*
 * Turns the row form known at run time into pixelOf's compile-time argument.
 */
#include "resample/read_pixel.h"

namespace kavrilo {

Colour readPixel(std::span<const std::uint8_t> row, const Picture& picture, std::uint32_t x)
{
    return withRowForm(picture.rowForm, [&](auto form) { return pixelOf<form.value>(row, picture, x); });
}

}  // namespace kavrilo
