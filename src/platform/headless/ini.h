// Private-profile files as the system's GetPrivateProfileStringW and
// WritePrivateProfileStringW treat them (measured under Wine 8):
// - a file is read as UTF-16LE after an FF FE mark, UTF-8 after EF BB BF, and
//   as the ANSI code page (Windows-1252) otherwise;
// - names match without regard to case; keys and values are trimmed of
//   surrounding blanks; a value wrapped in a matching pair of double or single
//   quotes loses them on read;
// - a write rewrites the whole file with CRLF line ends and no blank lines,
//   keeps the spelling and place of an existing key, appends a new key at the
//   end of its section and a new section at the end of the file, and keeps
//   the file's encoding (ANSI for a new file).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::headless::ini {

struct Entry {
  std::wstring key;                   // trimmed; a line without "=" is all key
  std::optional<std::wstring> value;  // trimmed
};

struct Section {
  std::optional<std::wstring> name;  // none for lines before the first header
  std::vector<Entry> entries;
};

enum class Encoding { Ansi, Utf8Bom, Utf16Le };

struct File {
  Encoding encoding = Encoding::Ansi;
  std::vector<Section> sections;
};

File Parse(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> Serialize(const File& file);

// The value as GetPrivateProfileStringW returns it, before buffer truncation.
std::optional<std::wstring> Lookup(const File& file, const std::wstring& section,
                                   const std::wstring& key);
void Store(File& file, const std::wstring& section, const std::wstring& key,
           const std::wstring& value);

}  // namespace veltrane::headless::ini
