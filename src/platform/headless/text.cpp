/*
 * Converts text between UTF-8 and std::wstring and orders names the way a file list does. Both
 * converters walk their input once and never throw for malformed text: FromUtf8 puts U+FFFD in
 * place of a bad byte, while ToUtf8 encodes an unpaired surrogate as three bytes like any other
 * value.
 */
#include "platform/headless/text.h"

#include <algorithm>

namespace veltrane::headless {

std::string ToUtf8(const std::wstring& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = static_cast<std::uint32_t>(text[i]);
    // Windows-side text may arrive as UTF-16 surrogate pairs.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      const std::uint32_t low = static_cast<std::uint32_t>(text[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        // For example 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The second unit is
        // skipped so that it is not encoded again.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::wstring FromUtf8(const std::string& text) {
  std::wstring out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // A stray continuation byte or a sequence cut off by the end costs one byte only, so decoding
    // resumes at the very next one.
    if (extra < 0 || i + extra >= text.size()) {
      out += static_cast<wchar_t>(0xFFFD);
      ++i;
      continue;
    }
    std::uint32_t c = extra == 0 ? b : (b & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (cont & 0x3F);
    }
    if (!ok) {
      out += static_cast<wchar_t>(0xFFFD);
      ++i;
      continue;
    }
    out += static_cast<wchar_t>(c);
    i += extra + 1;
  }
  return out;
}

int CompareLogically(const std::wstring& a, const std::wstring& b) {
  const auto isDigit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
  std::size_t i = 0, j = 0;
  while (i < a.size()) {
    if (j >= b.size()) return 1;
    if (isDigit(a[i]) && isDigit(b[j])) {
      const std::size_t ai = i, bj = j;
      while (i < a.size() && isDigit(a[i])) ++i;
      while (j < b.size() && isDigit(b[j])) ++j;
      std::wstring x = a.substr(ai, i - ai), y = b.substr(bj, j - bj);
      // A run of zeros yields npos, which std::min turns into erasing it all. Equal values such as
      // "007" and "7" let the comparison go on behind them.
      x.erase(0, std::min(x.find_first_not_of(L'0'), x.size()));
      y.erase(0, std::min(y.find_first_not_of(L'0'), y.size()));
      // Without leading zeros the longer run is the larger number, so "10" follows "9" and no run
      // is too long to compare.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (x != y) return x < y ? -1 : 1;
      continue;
    }
    if (isDigit(a[i]) != isDigit(b[j])) return isDigit(a[i]) ? -1 : 1;
    const wchar_t x = FoldCase(a[i]), y = FoldCase(b[j]);
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  return j < b.size() ? -1 : 0;
}

}  // namespace veltrane::headless
