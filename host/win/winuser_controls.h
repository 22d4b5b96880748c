// Styles, messages and notifications of the system's control classes
// (buttons, statics, edits).
#pragma once
#include "win/wintypes.h"
