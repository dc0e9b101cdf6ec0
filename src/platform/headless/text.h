// Text helpers of the simulation: UTF-8 on the host side, UTF-16-ish
// std::wstring on the Windows side. Class, key and value names fold case as
// file names do (platform/names.h).
#pragma once

#include <string>

#include "platform/names.h"

namespace veltrane::headless {

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
// StrCmpLogicalW as the system answers it for the names the tests use: a run
// of digits against another compares by value and comes before any other
// character, other characters compare with their case folded, and a name
// that is the start of another comes first. (The system compares letters by
// the user's language; code order stands in for it here.)
int CompareLogically(const std::wstring& a, const std::wstring& b);

}  // namespace veltrane::headless
