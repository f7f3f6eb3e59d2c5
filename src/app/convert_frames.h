// --frames: every frame of an animated GIF or WebP as a screen file of its own, NAME-000, NAME-001 … (the
// output's name with the frame's number, three digits or more, before its extension), each frame
// as a browser shows it while the animation plays (gif/gif_animation.h, webp/webp_animation.h), framed, made transparent
// and encoded as one picture is.
//
// The screens whose palette is chosen for the picture (SCREEN 4, 5, 7, 10 and 11) take one palette
// for all the frames, imposed on each as --palette imposes one: the one --palette reads, or else
// one chosen for them all. A first reading of the frames fills one screen of averages, each line
// from one frame (line y from frame f with a chance of 1 / (f + 1), from a hash, so every frame
// has the same share of the lines and the file is the same on every run), whose palette the
// screen chooses as for one picture (chosenPalette); a second reading encodes every frame in it.
// Only one frame and that screen are held at a time, whatever the number of frames.
//
// A frame's file is written once the frame is encoded. A run that fails removes the frames'
// files it made, and leaves those that it replaced (screen files, as for one picture) replaced.
#pragma once

#include "app/settings.h"
#include "io/byte_source.h"

#include <cstddef>
#include <string>

namespace kavrilo {

// The name of frame `index`: "-" and its number, three digits or more, before the extension of
// the last component, or at the end.
std::string frameFileName(const std::string& outputName, std::size_t index);

void convertFrames(const Settings& settings, ByteSource& input);

}  // namespace kavrilo
