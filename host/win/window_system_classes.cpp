// The system's control classes come from the controls part of the host; a
// build without it still has windows and dialogs of its own classes.
#include "win/system_controls.h"

__attribute__((weak)) void acHostRegisterSystemClasses() {}
