// Text and its UTF-16LE bytes, the same on a 2-byte wchar_t (Windows) and a
// 4-byte one (here): a character beyond U+FFFF is a surrogate pair in the bytes.
#include "platform/utf16le.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace veltrane {
namespace {

// Two tables feed the conversions row by row. Whole texts must survive both PackUtf16Le and
// UnpackUtf16Le, while damaged bytes are only unpacked, since a dropped odd byte cannot come back
// from the text.
struct Row {
  const char* what;
  std::wstring text;
  std::vector<std::uint8_t> bytes;
};

TEST(Utf16Le, TextAndBytesGoBothWays) {
  // U+1F600 less 0x10000 is 0xF600, which splits into 0xD83D and 0xDE00, low byte first. The NUL
  // row gives its length, because the bare literal would end at the NUL.
  const Row rows[] = {
      {"nothing", L"", {}},
      {"ASCII", L"Ab", {0x41, 0x00, 0x62, 0x00}},
      {"a high byte", L"\u00E9\u20AC", {0xE9, 0x00, 0xAC, 0x20}},
      {"the last of the first plane", L"\uFFFD", {0xFD, 0xFF}},
      {"a character beyond U+FFFF",
       L"a\U0001F600b",
       {0x61, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0x62, 0x00}},
      {"the last character", L"\U0010FFFF", {0xFF, 0xDB, 0xFF, 0xDF}},
      {"a NUL inside", std::wstring(L"a\0b", 3), {0x61, 0x00, 0x00, 0x00, 0x62, 0x00}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(PackUtf16Le(row.text), row.bytes);
    EXPECT_EQ(UnpackUtf16Le(row.bytes), row.text);
  }
}

TEST(Utf16Le, BytesThatAreNoWholeTextUnpackAsFarAsTheyGo) {
  // Half a unit is dropped, but an unpaired surrogate stays as one wchar_t. The casts are needed
  // because a literal may not name a surrogate.
  const Row rows[] = {
      {"an odd last byte", L"A", {0x41, 0x00, 0x42}},
      {"a lone high surrogate at the end",
       std::wstring(1, static_cast<wchar_t>(0xD83D)),
       {0x3D, 0xD8}},
      {"a high surrogate before no low one",
       std::wstring{static_cast<wchar_t>(0xD83D), L'A'},
       {0x3D, 0xD8, 0x41, 0x00}},
      {"a lone low surrogate", std::wstring(1, static_cast<wchar_t>(0xDE00)), {0x00, 0xDE}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(UnpackUtf16Le(row.bytes), row.text);
  }
}

}  // namespace
}  // namespace veltrane
