// Points up: only the check can tell, since a header alone links whatever it includes.
#pragma once

#include "high/high.h"
