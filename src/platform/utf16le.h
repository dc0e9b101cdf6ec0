// Text as UTF-16LE bytes, the form Windows keeps text in wherever it is
// stored as bytes (registry values, Unicode files, records between
// processes), whatever the width of wchar_t: two bytes on Windows, where a
// character beyond U+FFFF is already a surrogate pair, and four elsewhere,
// where it is one wchar_t and becomes a pair here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

// The text's bytes, low byte first, with no terminator added.
std::vector<std::uint8_t> PackUtf16Le(std::wstring_view text);

// The text in the bytes: a trailing odd byte is ignored, a NUL is kept as a
// character, and a surrogate that is not half of a pair stays as it is.
std::wstring UnpackUtf16Le(std::span<const std::uint8_t> bytes);

}  // namespace veltrane
