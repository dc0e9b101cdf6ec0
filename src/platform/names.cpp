#include "platform/names.h"

#include <algorithm>

namespace veltrane {

namespace {
// Ranges whose lower-case letter lies at a fixed distance above its capital.
struct CaseRange {
  wchar_t firstLower, lastLower;
  int offset;  // lower - upper
};
constexpr CaseRange kRanges[] = {
    {L'a', L'z', 0x20},     {0x00E0, 0x00FE, 0x20}, {0x03B1, 0x03CB, 0x20}, {0x0430, 0x044F, 0x20},
    {0x0450, 0x045F, 0x50}, {0x0561, 0x0586, 0x30}, {0xFF41, 0xFF5A, 0x20},
};
}  // namespace

wchar_t FoldCase(wchar_t c) {
  if (c == 0x00F7 || c == 0x03C2) return c;  // division sign; final sigma has no capital of its own
  for (const CaseRange& r : kRanges)
    if (c >= r.firstLower && c <= r.lastLower) return static_cast<wchar_t>(c - r.offset);
  // Latin Extended-A and Cyrillic supplement pair each capital with the next code.
  const bool pairedBlock = (c >= 0x0100 && c <= 0x017F && c != 0x0130 && c != 0x0131 &&
                            c != 0x0138 && c != 0x0149 && c != 0x017F) ||
                           (c >= 0x0460 && c <= 0x04BF);
  if (pairedBlock) {
    // Between 0x0139 and 0x0148 and from 0x0179 the capitals take the odd codes.
    const bool oddCapitals = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
    const bool isLower = oddCapitals ? (c % 2 == 0) : (c % 2 == 1);
    return isLower ? static_cast<wchar_t>(c - 1) : c;
  }
  return c;
}

std::wstring FoldCase(std::wstring text) {
  for (wchar_t& c : text) c = FoldCase(c);
  return text;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](wchar_t x, wchar_t y) { return FoldCase(x) == FoldCase(y); });
}

bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring FileNameOf(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring FolderOf(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty() || IsPathSeparator(folder.back())) return folder + name;
  return folder + L'\\' + name;
}

std::wstring ExtensionOf(const std::wstring& path) {
  const std::wstring name = FileNameOf(path);
  const auto dot = name.rfind(L'.');
  return dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
}

bool IsFullPath(const std::wstring& path) {
  if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) return true;
  return path.size() >= 3 && path[1] == L':' && IsPathSeparator(path[2]) &&
         ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

std::wstring ComparableFolder(const std::wstring& folder) {
  std::wstring f = folder;
  std::replace(f.begin(), f.end(), L'/', L'\\');
  if (f.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    f = L"\\\\" + f.substr(8);
  } else if (f.rfind(L"\\\\?\\", 0) == 0) {
    f = f.substr(4);
  }
  while (!f.empty() && f.back() == L'\\') f.pop_back();
  return FoldCase(std::move(f));
}

}  // namespace veltrane
