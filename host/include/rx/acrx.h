// Umbrella header of this host component: the application and command
// services (AcRx), the command stack of the editor and the command line.
// Plug-in code includes it through arx.h and compiles as C++14.
#pragma once
#include <cstddef>
#include <cstdint>

#include "rx/acad_error.h"
#include "rx/adesk.h"
#include "rx/command_line.h"
#include "rx/command_stack.h"
#include "rx/dynamic_linker.h"
#include "rx/host_window.h"
#include "rx/rx_entry.h"
#include "rx/rx_system_registry.h"
