#include "platform/headless/ini.h"

#include "platform/headless/text.h"

namespace veltrane::headless::ini {

namespace {

// Windows-1252 in 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::wstring DecodeAnsi(const std::vector<std::uint8_t>& bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (std::uint8_t b : bytes)
    out += (b >= 0x80 && b < 0xA0) ? static_cast<wchar_t>(kCp1252High[b - 0x80])
                                   : static_cast<wchar_t>(b);
  return out;
}

std::string EncodeAnsi(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    char mapped = '?';
    for (int i = 0; i < 32; ++i)
      if (static_cast<wchar_t>(kCp1252High[i]) == c) mapped = static_cast<char>(0x80 + i);
    out += mapped;
  }
  return out;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring Trim(const std::wstring& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

Section* FindSection(File& file, const std::wstring& name) {
  for (Section& s : file.sections)
    if (s.name && EqualNoCase(*s.name, name)) return &s;
  return nullptr;
}

}  // namespace

File Parse(const std::vector<std::uint8_t>& bytes) {
  File file;
  std::wstring text;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    file.encoding = Encoding::Utf16Le;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
  } else if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    file.encoding = Encoding::Utf8Bom;
    text = FromUtf8(std::string(bytes.begin() + 3, bytes.end()));
  } else {
    text = DecodeAnsi(bytes);
  }

  Section* current = nullptr;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    if (line[0] == L'[') {
      std::size_t close = line.rfind(L']');
      if (close == std::wstring::npos || close == 0) close = line.size();
      file.sections.push_back(Section{Trim(line.substr(1, close - 1)), {}});
      current = &file.sections.back();
      continue;
    }
    if (!current) {
      file.sections.push_back(Section{std::nullopt, {}});
      current = &file.sections.back();
    }
    const std::size_t eq = line.find(L'=');
    if (eq == std::wstring::npos || line[0] == L';')
      current->entries.push_back(Entry{line, std::nullopt});
    else
      current->entries.push_back(Entry{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
  }
  return file;
}

std::vector<std::uint8_t> Serialize(const File& file) {
  std::wstring text;
  for (const Section& s : file.sections) {
    if (s.name) text += L"[" + *s.name + L"]\r\n";
    for (const Entry& e : s.entries) text += e.key + (e.value ? L"=" + *e.value : L"") + L"\r\n";
  }
  std::vector<std::uint8_t> out;
  switch (file.encoding) {
    case Encoding::Utf16Le:
      out = {0xFF, 0xFE};
      for (wchar_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
      }
      break;
    case Encoding::Utf8Bom: {
      out = {0xEF, 0xBB, 0xBF};
      const std::string utf8 = ToUtf8(text);
      out.insert(out.end(), utf8.begin(), utf8.end());
      break;
    }
    case Encoding::Ansi: {
      const std::string ansi = EncodeAnsi(text);
      out.assign(ansi.begin(), ansi.end());
      break;
    }
  }
  return out;
}

std::optional<std::wstring> Lookup(const File& file, const std::wstring& section,
                                   const std::wstring& key) {
  for (const Section& s : file.sections) {
    if (!s.name || !EqualNoCase(*s.name, section)) continue;
    for (const Entry& e : s.entries) {
      if (!EqualNoCase(e.key, key)) continue;
      std::wstring v = e.value.value_or(L"");
      if (v.size() >= 2 && (v[0] == L'"' || v[0] == L'\'') && v.back() == v[0])
        v = v.substr(1, v.size() - 2);
      return v;
    }
    return std::nullopt;  // only the first section of a name counts
  }
  return std::nullopt;
}

void Store(File& file, const std::wstring& section, const std::wstring& key,
           const std::wstring& value) {
  // The system drops leading blanks of the value it writes, and keeps the rest.
  std::size_t lead = 0;
  while (lead < value.size() && IsBlank(value[lead])) ++lead;
  const std::wstring written = value.substr(lead);
  const std::wstring name = Trim(key);
  Section* s = FindSection(file, Trim(section));
  if (!s) {
    file.sections.push_back(Section{Trim(section), {}});
    s = &file.sections.back();
  }
  for (Entry& e : s->entries)
    if (EqualNoCase(e.key, name)) {
      e.value = written;
      return;
    }
  s->entries.push_back(Entry{name, written});
}

}  // namespace veltrane::headless::ini
