/*
 * Turns text and bytes into forms that can stand in a JSON answer. Both functions build a new
 * string in one pass; jsonString leaves bytes from 0x80 up as they are, so UTF-8 text stays UTF-8.
 */
#include "studio/json_text.h"

#include <algorithm>
#include <cstdio>

namespace kavrilo {

std::string jsonString(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            char escape[7];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string base64(std::span<const std::uint8_t> bytes)
{
    static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t present = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (present > 1) {
            group |= std::uint32_t{bytes[i + 1]} << 8;
        }
        if (present > 2) {
            group |= bytes[i + 2];
        }
        // Three bytes make four digits; a short last group is padded, one "=" for each byte missing.
        for (std::size_t digit = 0; digit < 4; ++digit) {
            // The single byte 0x4D makes the group 0x4D0000: digits 19 and 16, then padding,
            // "TQ==".
            text += digit <= present ? DIGITS[(group >> (18 - 6 * digit)) & 0x3F] : '=';
        }
    }
    return text;
}

}  // namespace kavrilo
