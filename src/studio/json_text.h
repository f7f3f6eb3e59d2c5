// The pieces of the server's JSON answers: strings escaped as JSON wants them, and bytes in
// base64, the form in which a page turns them into an image or a download.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kavrilo {

// The text in double quotes, with the quote, the backslash and every control character escaped.
std::string jsonString(std::string_view text);

// RFC 4648 base64, padded with "=".
std::string base64(std::span<const std::uint8_t> bytes);

}  // namespace kavrilo
