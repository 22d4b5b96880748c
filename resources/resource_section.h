// Resources stored inside the plug-in module, where the host finds them by
// type and id (FindResource, version information). Each resource is one
// record in the module's ".tlvrsrc" section, aligned to four:
//   numbered type: the mark "TRES", the type, the id and the size as 32-bit
//                  words, then the bytes;
//   named type:    the mark "TRSN", the id, the size and the length of the type
//                  name as 32-bit words, the name's ASCII characters padded to
//                  four, then the bytes.
// Readers skip records whose mark they do not know, so the named kind could be
// added beside the numbered one without touching the version records.
//
//   asm(TOLVANE_RESOURCE_BEGIN(16, 1) ".ascii \"...\"\n" TOLVANE_RESOURCE_END);
//   asm(TOLVANE_NAMED_RESOURCE_BEGIN("PNG_DATA", 130) ".incbin \"/abs/logo0.png\"\n"
//       TOLVANE_RESOURCE_END);
#pragma once

#define TOLVANE_RESOURCE_STR_(x) #x
#define TOLVANE_RESOURCE_STR(x) TOLVANE_RESOURCE_STR_(x)

#define TOLVANE_RESOURCE_BEGIN(type, id)                                                           \
    ".pushsection .tlvrsrc,\"a\",@progbits\n"                                                      \
    ".balign 4\n"                                                                                  \
    ".long 0x53455254, " TOLVANE_RESOURCE_STR(type) ", " TOLVANE_RESOURCE_STR(id) ", 2f - 1f\n"    \
                                                                                  "1:\n"

// `name` is a string literal: "PNG_DATA".
#define TOLVANE_NAMED_RESOURCE_BEGIN(name, id)                                                     \
    ".pushsection .tlvrsrc,\"a\",@progbits\n"                                                      \
    ".balign 4\n"                                                                                  \
    ".long 0x4E535254, " TOLVANE_RESOURCE_STR(id) ", 2f - 1f, 4f - 3f\n"                           \
                                                  "3:\n"                                           \
                                                  ".ascii \"" name "\"\n"                          \
                                                  "4:\n"                                           \
                                                  ".balign 4\n"                                    \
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
