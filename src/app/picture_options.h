// The options that frame the picture and mark its transparent pixels: "--crop X,Y,W,H",
// "--position left|center" and "--transparent alpha|#RRGGBB", each also as "--crop=X,Y,W,H"; and
// "--frames", every frame of an animation.
#pragma once

#include "app/settings.h"

#include <string_view>

namespace kavrilo {

// "--frames", which takes no value; false for any other word.
bool applyPictureFlag(Settings& settings, std::string_view argument);

bool isPictureOption(std::string_view name);

// Applies one of them with its value, failing with its own message when the value is bad; false
// for any other option.
bool applyPictureOption(Settings& settings, std::string_view name, std::string_view value);

// Fails where the picture options do not agree with the screen written or with a batch.
void reconcilePictureOptions(const Settings& settings);

}  // namespace kavrilo
