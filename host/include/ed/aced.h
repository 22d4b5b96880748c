// Umbrella header of this host component: the editor functions (AcEd).
// Plug-in code includes it through arx.h and compiles as C++14.
#pragma once
#include "ed/ads.h"
#include "ed/ed_functions.h"
