// --transparent: the picture is read twice, its transparent pixels laid onto black and then onto
// white (picture/opacity.h), so each cell's average over white is lighter by 255 x its share of
// transparency. A cell whose transparent share is more than 127/255 (at one pixel to one: a pixel
// whose alpha is below one half, or of the key colour) is transparent, colour 0 in the screens
// that have one; any other cell takes the colour of its opaque part, its average over black
// divided by its opacity, so the edge of a figure scaled down keeps its colour instead of
// darkening toward black.
#pragma once

#include "core/screen_averages.h"

namespace kavrilo {

void markTransparency(ScreenAverages& overBlack, const ScreenAverages& overWhite);

}  // namespace kavrilo
