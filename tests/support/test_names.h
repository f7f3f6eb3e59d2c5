// Names of parameterised cases from their descriptions, which gtest allows only letters, digits
// and underscores in.
#pragma once

#include <cctype>
#include <string>

namespace kavrilo {

inline std::string testName(std::string description)
{
    for (char& c : description) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return description;
}

}  // namespace kavrilo
