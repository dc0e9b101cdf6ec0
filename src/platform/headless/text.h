// Text helpers of the simulation: UTF-8 on the host side, UTF-16-ish
// std::wstring on the Windows side, and the case folding Windows uses for
// class, key and section names.
#pragma once

#include <string>

namespace veltrane::headless {

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
// Upper case for ASCII and Latin-1 letters, which covers every name the
// program and its tests use; the rest passes through unchanged.
wchar_t UpperChar(wchar_t c);
std::wstring ToUpper(std::wstring text);
bool EqualNoCase(const std::wstring& a, const std::wstring& b);

}  // namespace veltrane::headless
