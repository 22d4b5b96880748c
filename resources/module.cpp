// The module's own translation unit: the plug-in's code comes whole from the
// shell, geometry, engine and ui libraries (the exports are in
// shell/module_entry.cpp, listed in exports.map); this file carries the
// module's resources.
#include "version_resource.h"
