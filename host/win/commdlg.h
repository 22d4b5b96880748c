// Common dialogs: the colour chooser.
#pragma once
#include "win/wintypes.h"
