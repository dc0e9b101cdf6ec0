/*
 * Converts wide text to little-endian UTF-16 bytes and back, whether wchar_t has two bytes or
 * four. Packing splits characters beyond 0xFFFF into surrogate pairs, and unpacking joins them
 * again only where one wchar_t can hold the result. Unpaired surrogates pass through unchanged in
 * both directions.
 */
#include "platform/utf16le.h"

namespace veltrane {

namespace {
constexpr std::uint32_t kHighSurrogate = 0xD800;
constexpr std::uint32_t kLowSurrogate = 0xDC00;
constexpr std::uint32_t kSurrogatesEnd = 0xE000;
constexpr std::uint32_t kFirstBeyondBmp = 0x10000;
constexpr std::uint32_t kLastCharacter = 0x10FFFF;
constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

std::uint32_t UnitAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | (std::uint32_t{bytes[at + 1]} << 8);
}
}  // namespace

std::vector<std::uint8_t> PackUtf16Le(std::wstring_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(2 * text.size());
  const auto put = [&bytes](std::uint32_t unit) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((unit >> 8) & 0xFF));
  };
  for (const wchar_t ch : text) {
    std::uint32_t c = static_cast<std::uint32_t>(ch);
    if (c > kLastCharacter) c = kReplacementCharacter;  // no character, only a 4-byte wchar_t
    if (c >= kFirstBeyondBmp) {
      // The offset's upper ten bits go into the first unit, the lower ten into the second: 0x1F600
      // leaves 0xF600, which gives 0xD83D and 0xDE00.
      put(kHighSurrogate + ((c - kFirstBeyondBmp) >> 10));
      put(kLowSurrogate + ((c - kFirstBeyondBmp) & 0x3FF));
    } else {
      put(c);
    }
  }
  return bytes;
}

std::wstring UnpackUtf16Le(std::span<const std::uint8_t> bytes) {
  std::wstring text;
  text.reserve(bytes.size() / 2);
  // An odd byte at the end is ignored.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    std::uint32_t c = UnitAt(bytes, i);
    // With a two-byte wchar_t a pair is already the string's own form, so its units are copied
    // singly.
    if constexpr (sizeof(wchar_t) == 4) {
      // The bound makes sure that both bytes of a second unit exist before they are read.
      if (c >= kHighSurrogate && c < kLowSurrogate && i + 3 < bytes.size()) {
        const std::uint32_t low = UnitAt(bytes, i + 2);
        if (low >= kLowSurrogate && low < kSurrogatesEnd) {
          c = kFirstBeyondBmp + ((c - kHighSurrogate) << 10) + (low - kLowSurrogate);
          i += 2;
        }
      }
    }
    text.push_back(static_cast<wchar_t>(c));
  }
  return text;
}

}  // namespace veltrane
