// The twin rule: a picture read from any input form gives the same pixels, row by row, and the
// same screen file, byte for byte, as its twin stored as a plain BMP.
#pragma once

#include "support/conversion_run.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>

namespace kavrilo {

inline void PrintTo(const Colour& colour, std::ostream* out)
{
    *out << '(' << int{colour.red} << ',' << int{colour.green} << ',' << int{colour.blue} << ')';
}

inline void expectTwins(const std::vector<std::uint8_t>& picture, const std::vector<std::uint8_t>& twin,
                        std::initializer_list<std::uint8_t> modes = {1, 2, 3}, std::uint8_t quality = 1)
{
    EXPECT_EQ(pictureColours(picture), pictureColours(twin));
    for (const std::uint8_t mode : modes) {
        const Converted converted = convertToScreenFile(conversionSettings(mode, quality), picture);
        const Converted expected = convertToScreenFile(conversionSettings(mode, quality), twin);
        EXPECT_EQ(converted.message, "") << "mode " << int{mode};
        EXPECT_EQ(expected.message, "") << "mode " << int{mode};
        EXPECT_FALSE(converted.file.empty()) << "mode " << int{mode};
        EXPECT_TRUE(converted.file == expected.file) << "mode " << int{mode} << ", quality " << int{quality};
    }
}

}  // namespace kavrilo
