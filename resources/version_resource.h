// The module's version information: "Name=Value" lines; the file version is
// the project's version. Included once, by module.cpp.
#pragma once
#include "resource_section.h"

// clang-format off
asm(TOLVANE_RESOURCE_BEGIN(16, 1)
    ".ascii \"Translation=0409,04B0\\n\"\n"
    ".ascii \"CompanyName=Tolvane developers\\n\"\n"
    ".ascii \"FileDescription=Tolvane: closed boundaries of selected curves\\n\"\n"
    ".ascii \"FileVersion=" TOLVANE_VERSION_STRING "\\n\"\n"
    ".ascii \"InternalName=Tolvane\\n\"\n"
    ".ascii \"ProductName=Tolvane\\n\"\n"
    ".ascii \"ProductVersion=" TOLVANE_VERSION_STRING "\\n\"\n"
    TOLVANE_RESOURCE_END);
// clang-format on
