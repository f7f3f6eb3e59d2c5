// A colour, or the error of one, per channel, neither limited nor rounded: in linear light or in
// 8-bit samples, as the encoder that holds it says.
#pragma once

namespace kavrilo {

struct FloatColour {
    float red = 0;
    float green = 0;
    float blue = 0;
};

}  // namespace kavrilo
