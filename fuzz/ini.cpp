// The simulated settings file against any bytes and any reads and writes:
// no memory fault, a rewrite that settles after one round, a write that
// reports "unchanged" only when the file's bytes would not change, and plain
// values written and read back from the file's bytes as they went in.
//
// Input: a 16-bit little-endian length, that many bytes of file, then steps
// until the data ends. A step is one byte (bit 0: write, else read; bits 1-3:
// the buffer size of a read) and three strings, each ended by a 00 byte, in
// which FF lo hi stands for any UTF-16 unit (a NUL included) and any other
// byte for itself: the section, the key, and the value or default.
#include "platform/headless/ini.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace ini = veltrane::headless::ini;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  bool Done() const { return p_ >= end_; }
  std::uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
  std::vector<std::uint8_t> Bytes(std::size_t n) {
    n = std::min<std::size_t>(n, static_cast<std::size_t>(end_ - p_));
    std::vector<std::uint8_t> out(p_, p_ + n);
    p_ += n;
    return out;
  }
  std::wstring Text() {
    std::wstring out;
    while (p_ < end_) {
      const std::uint8_t b = *p_++;
      if (b == 0) break;
      if (b == 0xFF) {
        const unsigned lo = Byte(), hi = Byte();
        out += static_cast<wchar_t>(lo | (hi << 8));
      } else {
        out += static_cast<wchar_t>(b);
      }
    }
    return out;
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

void Print(const char* label, const std::wstring& s) {
  std::fprintf(stderr, " %s \"", label);
  for (wchar_t c : s)
    if (c >= 0x20 && c < 0x7F && c != L'\\')
      std::fputc(static_cast<int>(c), stderr);
    else
      std::fprintf(stderr, "\\u%04X", static_cast<unsigned>(c));
  std::fputc('"', stderr);
}

[[noreturn]] void Fail(const char* what, const std::wstring& section = {},
                       const std::wstring& key = {}, const std::wstring& value = {}) {
  std::fprintf(stderr, "ini fuzz: %s;", what);
  Print("section", section);
  Print("key", key);
  Print("value", value);
  std::fputc('\n', stderr);
  std::abort();
}

// Text that survives a trip through any encoding and any line of the file.
bool Plain(const std::wstring& s, bool isName) {
  for (wchar_t c : s)
    if (c < 0x20 || c > 0x7E || (isName && (c == L'=' || c == L'[' || c == L']'))) return false;
  return true;
}

std::wstring TrimSpaces(std::wstring s) {
  while (!s.empty() && s.back() == L' ') s.pop_back();
  while (!s.empty() && s.front() == L' ') s.erase(0, 1);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::size_t low = in.Byte();
  const std::size_t fileLength = low | (std::size_t{in.Byte()} << 8);
  ini::File file = ini::Parse(in.Bytes(fileLength));

  // Rewriting a rewritten file changes nothing more.
  const std::vector<std::uint8_t> first = ini::Serialize(file);
  const ini::File second = ini::Parse(first);
  const std::vector<std::uint8_t> once = ini::Serialize(second);
  const ini::File third = ini::Parse(once);
  // An ANSI file whose rewrite starts with the bytes of a byte-order mark
  // turns into another encoding, as it does on the system; the rest settles.
  const bool sameEncoding = second.encoding == file.encoding && third.encoding == file.encoding;
  if (sameEncoding && ini::Serialize(third) != once) Fail("a rewrite does not settle");

  // A file whose rewrite reads back otherwise (a name that ends in a NUL
  // after a blank, say) may shadow the sections that plain steps write to;
  // so may one whose rewrite reads as another encoding: a first line of a
  // blank, the bytes of a UTF-8 mark and "[Settings]" comes back as the
  // mark and a second "[Settings]" ahead of the one the steps write to.
  bool plainSoFar = once == first && second.encoding == file.encoding;
  while (!in.Done()) {
    const std::uint8_t op = in.Byte();
    const std::wstring section = in.Text(), key = in.Text(), value = in.Text();
    if (op & 1) {
      const std::vector<std::uint8_t> before = ini::Serialize(file);
      const bool changed = ini::Store(file, section, key, value);
      if (!changed && ini::Serialize(file) != before)
        Fail("an unchanged write changed the file", section, key, value);
      const std::optional<std::wstring> held = ini::Lookup(file, section, key);
      if (!held) Fail("a written key is not found", section, key, value);
      // Text of other kinds may break lines or turn into other names; after
      // such a write the file's lines are no longer what the steps wrote.
      plainSoFar = plainSoFar && Plain(section, true) && Plain(key, true) && Plain(value, false) &&
                   !TrimSpaces(key).empty();
      if (plainSoFar) {
        const auto reread = ini::Lookup(ini::Parse(ini::Serialize(file)), section, key);
        if (reread != TrimSpaces(value))
          Fail("a plain value does not read back from the file", section, key, value);
      }
    } else {
      static constexpr std::uint32_t kBuffers[8] = {2048, 0, 1, 2, 3, 4, 16, 40000};
      const std::uint32_t buffer = kBuffers[(op >> 1) & 7];
      const std::wstring got = ini::ReadResult(ini::Lookup(file, section, key), value, buffer);
      if (got.size() + 1 > std::max<std::uint32_t>(buffer, 1)) Fail("a read overflows its buffer");
    }
  }
  return 0;
}
