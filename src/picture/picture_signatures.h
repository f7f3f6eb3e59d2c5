// The first bytes by which every picture form that the converter reads is told, whatever the
// file is called: the converter picks its reader by them (and the BMP reader tests its own
// with it), and the previewer looks for its mark only after the PNG signature.
//
//   BMP   "BM"
//   PNG   89 50 4E 47 0D 0A 1A 0A
//   JPEG  FF D8 FF (the start-of-image marker and the first byte of the next marker)
//   GIF   "GIF87a" or "GIF89a"
//   WebP  "RIFF", the 32-bit length of the rest, "WEBP"
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kavrilo {

inline constexpr std::array<std::uint8_t, 2> BMP_SIGNATURE{'B', 'M'};
inline constexpr std::array<std::uint8_t, 8> PNG_SIGNATURE{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
inline constexpr std::array<std::uint8_t, 3> JPEG_SIGNATURE{0xFF, 0xD8, 0xFF};
inline constexpr std::array<std::uint8_t, 6> GIF87A_SIGNATURE{'G', 'I', 'F', '8', '7', 'a'};
inline constexpr std::array<std::uint8_t, 6> GIF89A_SIGNATURE{'G', 'I', 'F', '8', '9', 'a'};
inline constexpr std::array<std::uint8_t, 4> RIFF_SIGNATURE{'R', 'I', 'F', 'F'};
inline constexpr std::array<std::uint8_t, 4> WEBP_FORM{'W', 'E', 'B', 'P'};
inline constexpr std::size_t WEBP_FORM_OFFSET = 8;

// Enough of the start of a file to tell every form above.
inline constexpr std::size_t PICTURE_SIGNATURE_BYTES = WEBP_FORM_OFFSET + WEBP_FORM.size();

enum class PictureForm { Bmp, Png, Jpeg, Gif, Webp, Unknown };

template <std::size_t N>
bool bytesAt(std::span<const std::uint8_t> start, std::size_t offset, const std::array<std::uint8_t, N>& expected)
{
    return start.size() >= offset + N && std::equal(expected.begin(), expected.end(), start.begin() + offset);
}

// The form that the first bytes of a file announce; a shorter start than a form's signature is
// not that form.
PictureForm pictureFormOf(std::span<const std::uint8_t> start);

}  // namespace kavrilo
