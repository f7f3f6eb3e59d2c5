// The pixels of a row in the picture's row form, one at a time.
#pragma once

#include "core/colour.h"
#include "picture/picture.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace kavrilo {

// The colour of pixel x of a row: 1- and 4-bit pixels are packed from the high bits of each
// byte, 1-, 4- and 8-bit pixels index the palette, true-colour pixels are three bytes or four.
Colour readPixel(std::span<const std::uint8_t> row, const Picture& picture, std::uint32_t x);

// readPixel for a row form known where it is called, so that a loop over many pixels does not
// choose the form again for each one.
template <RowForm FORM>
Colour pixelOf(std::span<const std::uint8_t> row, const Picture& picture, std::uint32_t x)
{
    if constexpr (FORM == RowForm::Indexed1) {
        return picture.palette[(row[x / 8] >> (7 - x % 8)) & 1];
    } else if constexpr (FORM == RowForm::Indexed4) {
        return picture.palette[x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F];
    } else if constexpr (FORM == RowForm::Indexed8) {
        return picture.palette[row[x]];
    } else {
        constexpr SampleOrder order = sampleOrder(FORM);
        const std::uint8_t* pixel = &row[trueColourPixelBytes(FORM) * std::size_t{x}];
        return Colour{pixel[order.red], pixel[order.green], pixel[order.blue]};
    }
}

// Calls use(std::integral_constant<RowForm, form>{}) with the picture's row form.
template <typename Use>
decltype(auto) withRowForm(RowForm form, Use&& use)
{
    switch (form) {
    case RowForm::Indexed1: return use(std::integral_constant<RowForm, RowForm::Indexed1>{});
    case RowForm::Indexed4: return use(std::integral_constant<RowForm, RowForm::Indexed4>{});
    case RowForm::Indexed8: return use(std::integral_constant<RowForm, RowForm::Indexed8>{});
    case RowForm::RedGreenBlue: return use(std::integral_constant<RowForm, RowForm::RedGreenBlue>{});
    case RowForm::BlueGreenRedUnused: return use(std::integral_constant<RowForm, RowForm::BlueGreenRedUnused>{});
    case RowForm::BlueGreenRed: break;
    }
    return use(std::integral_constant<RowForm, RowForm::BlueGreenRed>{});
}

}  // namespace kavrilo
