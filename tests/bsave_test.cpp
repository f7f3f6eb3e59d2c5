#include "core/bsave_header.h"

#include <gtest/gtest.h>

#include <array>

using namespace kavrilo;

namespace {

TEST(BsaveHeader, CountsEveryLineInTheEndAddress)
{
    using Header = std::array<std::uint8_t, BSAVE_HEADER_BYTES>;
    EXPECT_EQ(bsaveHeader(212), (Header{0xFE, 0, 0, 0xFF, 0xD3, 0, 0}));
    EXPECT_EQ(bsaveHeader(200), (Header{0xFE, 0, 0, 0xFF, 0xC7, 0, 0}));
    EXPECT_EQ(bsaveHeader(188), (Header{0xFE, 0, 0, 0xFF, 0xBB, 0, 0}));
    EXPECT_EQ(bsaveHeader(1), (Header{0xFE, 0, 0, 0xFF, 0x00, 0, 0}));
}

}  // namespace
