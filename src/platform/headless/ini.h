// Private-profile files as the system's GetPrivateProfileStringW and
// WritePrivateProfileStringW treat them (measured under Wine 8; the cases in
// tests/contract/ini_cases hold both backends to it):
// - a file is read as UTF-16LE after FF FE, UTF-16BE after FE FF, UTF-8 after
//   EF BB BF (bad sequences become U+FFFD) and as the ANSI code page
//   (Windows-1252) otherwise; a write keeps the encoding, ANSI for a new file,
//   and writes characters outside the code page as their closest match;
// - lines end at CR or LF; tab, LF, VT, FF, CR, space and 0x1A are the blanks
//   trimmed around lines, names and values; a NUL ends a name or value;
// - "[name]" (up to the last "]") opens a section, anything else is a key,
//   with or without "="; the lines before the first header make a section
//   named "", and of several sections of one name only the first is seen;
// - names match with ASCII letters folded to one case and nothing else;
// - a write rewrites the whole file with CRLF line ends and no blank lines,
//   leaves out the header of a section named "", keeps the spelling and place
//   of an existing key, appends a new key at the end of its section and a new
//   section at the end of the file, and leaves the file untouched when the
//   key already holds the value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::headless::ini {

struct Entry {
  std::wstring key;
  std::optional<std::wstring> value;  // none for a line without "="
};

struct Section {
  std::wstring name;  // "" for the lines before the first header and for "[]"
  std::vector<Entry> entries;
};

enum class Encoding { Ansi, Utf8Bom, Utf16Le, Utf16Be };

// Text is held as UTF-16 code units, one per wchar_t.
struct File {
  Encoding encoding = Encoding::Ansi;
  std::vector<Section> sections{Section{}};  // the first is always the headerless one
};

File Parse(const std::vector<std::uint8_t>& bytes);

// Text of the ANSI code page (Windows-1252) and of UTF-8, converted as the
// system's MultiByteToWideChar and WideCharToMultiByte do.
std::wstring AnsiToText(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> TextToAnsi(const std::wstring& text);
std::wstring Utf8ToText(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> TextToUtf8(const std::wstring& text);
std::vector<std::uint8_t> Serialize(const File& file);

// The raw value of a key, or nothing when the key is missing or has no "=".
std::optional<std::wstring> Lookup(const File& file, const std::wstring& section,
                                   const std::wstring& key);
// What a read hands back in a buffer of `bufferChars` characters: the value
// found or else the default (without its trailing spaces), with a matching
// pair of quotes around it taken off.
std::wstring ReadResult(const std::optional<std::wstring>& found, const std::wstring& defaultValue,
                        std::uint32_t bufferChars);
// False when the key already held the value: nothing to write then.
bool Store(File& file, const std::wstring& section, const std::wstring& key,
           const std::wstring& value);

}  // namespace veltrane::headless::ini
