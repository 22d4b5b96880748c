// Resources stored inside the plug-in module, where the host finds them by
// type and id (FindResource, version information). Each resource is one
// record in the module's ".tlvrsrc" section: the mark "TRES", its type, its
// id and its size as 32-bit words, then its bytes, padded to four.
//
//   asm(TOLVANE_RESOURCE_BEGIN(16, 1) ".ascii \"...\"\n" TOLVANE_RESOURCE_END);
//   asm(TOLVANE_RESOURCE_BEGIN(10, 130) ".incbin \"/abs/path/logo0.png\"\n" TOLVANE_RESOURCE_END);
#pragma once

#define TOLVANE_RESOURCE_STR_(x) #x
#define TOLVANE_RESOURCE_STR(x) TOLVANE_RESOURCE_STR_(x)

#define TOLVANE_RESOURCE_BEGIN(type, id)                                                           \
    ".pushsection .tlvrsrc,\"a\",@progbits\n"                                                      \
    ".balign 4\n"                                                                                  \
    ".long 0x53455254, " TOLVANE_RESOURCE_STR(type) ", " TOLVANE_RESOURCE_STR(id) ", 2f - 1f\n"    \
                                                                                  "1:\n"

#define TOLVANE_RESOURCE_END                                                                       \
    "2:\n"                                                                                         \
    ".balign 4\n"                                                                                  \
    ".popsection\n"

// Resource types, as the Windows resource compiler numbers them.
#define TOLVANE_RT_ICON 3
#define TOLVANE_RT_DIALOG 5
#define TOLVANE_RT_RCDATA 10
#define TOLVANE_RT_GROUP_ICON 14
#define TOLVANE_RT_VERSION 16
