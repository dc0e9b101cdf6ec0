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

namespace {

constexpr wchar_t kEllipsis = L'\u2026';

// The most characters `n` in [0, limit] for which fits(n) holds, fits being
// true at 0 and turning false once for good as n grows.
template <class Fits>
std::size_t MostThatFit(std::size_t limit, Fits fits) {
  std::size_t low = 0, high = limit;
  while (low < high) {
    const std::size_t mid = low + (high - low + 1) / 2;
    if (fits(mid))
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

// `text` with its middle cut out, as much of both ends kept as fits; the end
// gets the odd character, since it holds the extension.
std::wstring CutMiddle(const std::wstring& text, const std::wstring& before, int maxWidth,
                       const TextWidth& widthOf) {
  const auto kept = [&](std::size_t n) {
    const std::size_t tail = (n + 1) / 2, head = n - tail;
    return before + text.substr(0, head) + kEllipsis + text.substr(text.size() - tail);
  };
  return kept(
      MostThatFit(text.size(), [&](std::size_t n) { return widthOf(kept(n)) <= maxWidth; }));
}

bool EndsPath(wchar_t c) {
  return c == L'"' || c == L'<' || c == L'>' || c == L'|' || c == L'*' || c == L'?' || c == L':' ||
         c < 0x20;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// Where a path starts at `at`: "X:\" or "\\" after a character that is not a
// letter, digit or separator of its own.
bool StartsPath(const std::wstring& text, std::size_t at) {
  if (at > 0 && (IsAsciiLetter(text[at - 1]) || (text[at - 1] >= L'0' && text[at - 1] <= L'9') ||
                 IsPathSeparator(text[at - 1])))
    return false;
  if (at + 2 < text.size() && IsAsciiLetter(text[at]) && text[at + 1] == L':' &&
      IsPathSeparator(text[at + 2]))
    return true;
  return at + 1 < text.size() && text[at] == L'\\' && text[at + 1] == L'\\';
}

}  // namespace

std::wstring ShortenPathInMiddle(const std::wstring& path, int maxWidth, const TextWidth& widthOf) {
  if (widthOf(path) <= maxWidth) return path;
  const auto slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos || slash == 0) return CutMiddle(path, L"", maxWidth, widthOf);
  const std::wstring name = path.substr(slash);  // with its separator
  const std::wstring marked = std::wstring(1, kEllipsis) + name;
  if (widthOf(marked) > maxWidth)
    return CutMiddle(name.substr(1), std::wstring(1, kEllipsis) + name[0], maxWidth, widthOf);
  const std::size_t head = MostThatFit(
      slash, [&](std::size_t n) { return widthOf(path.substr(0, n) + marked) <= maxWidth; });
  return path.substr(0, head) + marked;
}

std::wstring ShortenPathsInText(const std::wstring& text, int maxWidth, const TextWidth& widthOf) {
  std::wstring out;
  std::size_t at = 0;
  while (at < text.size()) {
    if (IsBlank(text[at])) {
      out += text[at++];
      continue;
    }
    std::size_t end = at;
    if (StartsPath(text, at)) {
      end = at + 2;  // past "X:" or "\\"
      while (end < text.size() && !EndsPath(text[end])) ++end;
      out += ShortenPathInMiddle(text.substr(at, end - at), maxWidth, widthOf);
    } else {
      while (end < text.size() && !IsBlank(text[end]) && !StartsPath(text, end)) ++end;
      const std::wstring run = text.substr(at, end - at);
      out += widthOf(run) <= maxWidth ? run : CutMiddle(run, L"", maxWidth, widthOf);
    }
    at = end;
  }
  return out;
}

}  // namespace veltrane
