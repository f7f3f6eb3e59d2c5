// The BMP header tests, in the order they run, each ending the run with its own message: the
// headers present (the information header as long as its form needs) and the signature, the bit
// count, the compression, the channel masks, the sizes.
#pragma once

#include "bmp/bmp_image.h"
#include "io/byte_source.h"

#include <cstdint>

namespace kavrilo {

// Reads and tests the file and information headers and reads the palette or the masks. A
// palette or masks that the file does not hold in full are left partly zero here;
// checkPictureComplete refuses them later, after the size tests and the plan have had their say.
BmpImage readBmpHeader(ByteSource& input);

}  // namespace kavrilo
