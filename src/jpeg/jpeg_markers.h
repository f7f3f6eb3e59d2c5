// The markers of a JPEG file, walked from the start-of-image marker to the end-of-image marker
// before anything is decoded, so that a file cut short is refused even when the conversion needs
// only its first rows:
//   a marker is FF, any number of FF fill bytes, and a code; SOI (D8), EOI (D9), RST0 to RST7
//   (D0 to D7) and TEM (01) stand alone, every other code is followed by a 16-bit big-endian
//   length that counts itself and the segment's data;
//   after the header of a scan (SOS, DA) come its entropy-coded bytes, in which FF is followed
//   by 00 (a stuffed byte) or by a restart marker.
// Between segments, anything that is not a marker is skipped, as libjpeg skips stray bytes; so the
// entropy-coded data needs no state of its own: the walk looks for the next FF and its code.
// Whatever follows EOI (a second picture, padding) is not read.
#pragma once

#include "io/byte_source.h"

namespace kavrilo {

// Fails with "File read error." when the file ends before EOI, or a length is below 2.
void testJpegEnd(ByteSource& input);

}  // namespace kavrilo
