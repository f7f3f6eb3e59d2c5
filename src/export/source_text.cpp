/*
 * Writes bytes as a C array or an assembler table and recognises such files by their first line.
 * cSource and asmSource both open with their mark, which startsWithSourceMark looks for at byte 0,
 * so nothing may be put in front of it. Both leave the hexadecimal rows to byteLines and differ in
 * the text around each row; they take the name as given, so it should come from sourceName.
 */
#include "export/source_text.h"

#include <algorithm>
#include <array>

namespace kavrilo {

namespace {

constexpr std::size_t BYTES_PER_LINE = 16;

// The size is part of the type: a word added without raising 54 does not compile.
constexpr std::array<std::string_view, 54> C_KEYWORDS = {
    "alignas", "alignof", "auto", "bool", "break", "case", "char", "const", "constexpr", "continue", "default",
    "do", "double", "else", "enum", "extern", "false", "float", "for", "goto", "if", "inline", "int", "long",
    "nullptr", "register", "restrict", "return", "short", "signed", "sizeof", "static", "static_assert", "struct",
    "switch", "thread_local", "true", "typedef", "typeof", "typeof_unqual", "union", "unsigned", "void",
    "volatile", "while", "_Alignas", "_Alignof", "_Atomic", "_Bool", "_Complex", "_Generic", "_Imaginary",
    "_Noreturn", "_Thread_local",
};

bool isNameCharacter(char c)
{
    // Only ASCII passes, whatever the locale; a letter of two bytes in UTF-8 becomes two
    // underscores.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string hexByte(std::uint8_t byte)
{
    constexpr std::string_view DIGITS = "0123456789abcdef";
    return {'0', 'x', DIGITS[byte >> 4], DIGITS[byte & 15]};
}

// The bytes BYTES_PER_LINE to a line, each line opened by `lineStart`, the bytes parted by
// `separator`, and ended by `lineEnd`.
std::string byteLines(std::span<const std::uint8_t> bytes, std::string_view lineStart, std::string_view separator,
                      std::string_view lineEnd)
{
    std::string text;
    for (std::size_t first = 0; first < bytes.size(); first += BYTES_PER_LINE) {
        text += lineStart;
        const std::size_t last = std::min(bytes.size(), first + BYTES_PER_LINE);
        for (std::size_t i = first; i < last; ++i) {
            text += hexByte(bytes[i]);
            if (i + 1 < last) {
                text += separator;
            }
        }
        text += lineEnd;
    }
    return text;
}

}  // namespace

std::string sourceName(std::string_view outputName)
{
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    const std::string_view component = outputName.substr(outputName.find_last_of('/') + 1);
    // Only the last extension goes: "a.b.c" leaves "a.b", which becomes a_b.
    std::string name(component.substr(0, component.find_last_of('.')));
    std::replace_if(name.begin(), name.end(), [](char c) { return !isNameCharacter(c); }, '_');
    // Tested after the replacement, on the name as it will stand: "int.c" gives picture_int.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9') ||
        std::find(C_KEYWORDS.begin(), C_KEYWORDS.end(), name) != C_KEYWORDS.end()) {
        name.insert(0, "picture_");
    }
    return name;
}

std::string cSource(std::string_view name, std::string_view description, std::span<const std::uint8_t> bytes)
{
    std::string text = std::string(C_MARK) + ": " + std::string(description) + " */\n";
    text += "const unsigned char " + std::string(name) + "[] = {\n";
    // C allows the comma that ends the last row before the closing brace; the assembler rows end
    // without one.
    text += byteLines(bytes, "    ", ", ", ",\n");
    text += "};\n";
    return text;
}

std::string asmSource(std::string_view name, std::string_view description, std::span<const std::uint8_t> bytes,
                      AsmSyntax syntax)
{
    std::string text(ASM_MARK);
    text.append(": ").append(description).append("\n");
    const bool sdas = syntax == AsmSyntax::Sdasz80;
    if (sdas) {
        text.append("        .area   _CODE\n");
    }
    text.append("_").append(name).append(sdas ? "::\n" : ":\n");
    text.append(byteLines(bytes, sdas ? "        .db     " : "        db      ", ",", "\n"));
    return text;
}

bool startsWithSourceMark(std::span<const std::uint8_t> start)
{
    // The view carries its length, so the bytes need no terminating zero, and a start shorter than
    // the mark gives false.
    const std::string_view text(reinterpret_cast<const char*>(start.data()), start.size());
    return text.starts_with(C_MARK) || text.starts_with(ASM_MARK);
}

}  // namespace kavrilo
