// The extension of a file name: what follows the last dot of its last path component. A leading
// dot marks a hidden file, not an extension, and a dot in a directory's name is no extension of
// the file.
#pragma once

#include <string>
#include <string_view>

namespace kavrilo {

// Without its dot; empty when the name has none.
std::string_view extensionOf(std::string_view name);

// The name with its extension replaced by this one, or with this one added where it has none:
// photo.jpeg gives photo.SC8, photo gives photo.SC8.
std::string withExtension(std::string_view name, std::string_view extension);

}  // namespace kavrilo
