// The parts of a file name: its last path component, and the extension, what follows the last
// dot of that component. A leading dot marks a hidden file, not an extension, and a dot in a
// directory's name is no extension of the file.
#pragma once

#include <string>
#include <string_view>

namespace kavrilo {

// What follows the last slash; the whole name where it has none.
std::string_view lastComponent(std::string_view path);

// Whether a last component can be the name of a file: not empty, ".", or "..".
bool namesAFile(std::string_view component);

// What a program is called in its help: the last component of the path by which it was started,
// or fallback when that is empty.
std::string baseName(std::string_view programPath, std::string_view fallback);

// Without its dot; empty when the name has none.
std::string_view extensionOf(std::string_view name);

// The name with its extension replaced by this one, or with this one added where it has none:
// photo.jpeg gives photo.SC8, photo gives photo.SC8.
std::string withExtension(std::string_view name, std::string_view extension);

}  // namespace kavrilo
