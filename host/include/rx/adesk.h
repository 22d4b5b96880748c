// Basic types and string literals of the host's programming interface.
#pragma once
#include <cstdint>

namespace Adesk
{
typedef std::int8_t Int8;
typedef std::int16_t Int16;
typedef std::int32_t Int32;
typedef std::int64_t Int64;
typedef std::uint8_t UInt8;
typedef std::uint16_t UInt16;
typedef std::uint32_t UInt32;
typedef std::uint64_t UInt64;
typedef std::intptr_t IntPtr;
typedef std::uintptr_t UIntPtr;
typedef std::intptr_t LongPtr;
typedef std::uintptr_t ULongPtr;
typedef bool Boolean;
typedef bool Bool;
const Boolean kFalse = false;
const Boolean kTrue = true;
} // namespace Adesk

// Text of the host is wide: wchar_t strings written with _T("...") or ACRX_T("...").
typedef wchar_t ACHAR;

#ifndef _T
#define TOLVANE_WIDEN_(x) L##x
#define _T(x) TOLVANE_WIDEN_(x)
#endif
#ifndef ACRX_T
#define ACRX_T(x) _T(x)
#endif
