// Text of DXF values to and from the host's wide strings: UTF-8 (AutoCAD 2007
// and newer), the single-byte code page of older drawings, and \U+XXXX escapes.
#pragma once
#include <string>
#include <string_view>

namespace dxf
{

std::wstring Widen(std::string_view s);
// `utf8` for drawings of 2007 and newer; older ones get Latin-1 where it fits
// and \U+XXXX escapes for the rest.
std::string Narrow(const std::wstring& s, bool utf8 = true);

} // namespace dxf
