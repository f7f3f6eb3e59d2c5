// Reads a PNG back with libpng, for the previewer's tests: the size, the header's bit depth and
// colour type as stored, and the pixels as 8-bit RGB.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kavrilo {

struct ReadBackPng {
    bool valid = false;
    std::string problem;  // libpng's message when not valid
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bitDepth = 0;     // as the IHDR chunk stores them
    std::uint8_t colourType = 0;
    std::vector<std::uint8_t> samples;  // red, green, blue per pixel, rows from the top

    std::vector<std::uint8_t> pixel(std::uint32_t x, std::uint32_t y) const
    {
        const auto at = samples.begin() + static_cast<std::ptrdiff_t>((std::size_t{y} * width + x) * 3);
        return {at, at + 3};
    }
};

inline ReadBackPng readBackPng(const std::vector<std::uint8_t>& bytes)
{
    ReadBackPng result;
    // The signature (8 bytes), then IHDR: length, type, width, height, bit depth, colour type.
    constexpr std::size_t BIT_DEPTH_OFFSET = 24;
    if (bytes.size() > BIT_DEPTH_OFFSET + 1) {
        result.bitDepth = bytes[BIT_DEPTH_OFFSET];
        result.colourType = bytes[BIT_DEPTH_OFFSET + 1];
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        result.problem = image.message;
        return result;
    }
    image.format = PNG_FORMAT_RGB;
    result.samples.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, result.samples.data(), 0, nullptr) == 0) {
        result.problem = image.message;
        png_image_free(&image);
        return result;
    }
    result.valid = true;
    result.width = image.width;
    result.height = image.height;
    return result;
}

}  // namespace kavrilo
