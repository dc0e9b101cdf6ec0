#include "background/slideshow.h"

#include <algorithm>

#include "background/picture_file.h"
#include "platform/gfx/picture.h"

namespace veltrane::background {

namespace {
// Upper case for ASCII and Latin-1 letters, as Windows folds names there.
wchar_t Fold(wchar_t c) {
  if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<wchar_t>(c - 32);
  return c;
}

std::wstring Folded(std::wstring s) {
  std::transform(s.begin(), s.end(), s.begin(), Fold);
  return s;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The folder part of a path, without a trailing separator.
std::wstring FolderOf(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring WithoutTrailingSeparators(std::wstring folder) {
  while (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
  return folder;
}

}  // namespace

const std::vector<SlideshowInterval>& SlideshowIntervals() {
  static const std::vector<SlideshowInterval> kIntervals{
      {0, L"Off"},         {1, L"1 minute"}, {10, L"10 minutes"},
      {30, L"30 minutes"}, {60, L"1 hour"},  {kMaxSlideshowMinutes, L"1 day"},
  };
  return kIntervals;
}

int ClampSlideshowMinutes(int minutes) { return std::clamp(minutes, 0, kMaxSlideshowMinutes); }

std::uint32_t SlideshowIntervalMs(int minutes) {
  return static_cast<std::uint32_t>(ClampSlideshowMinutes(minutes)) * 60u * 1000u;
}

bool IsSlideshowPicture(const std::wstring& fileName) {
  return gfx::FormatForExtension(gfx::ExtensionOf(fileName)).has_value();
}

bool NameBefore(const std::wstring& a, const std::wstring& b) {
  const std::wstring fa = Folded(a), fb = Folded(b);
  return fa != fb ? fa < fb : a < b;
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty() || IsSeparator(folder.back())) return folder + name;
  return folder + L'\\' + name;
}

std::wstring FileNameOf(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::vector<std::wstring> SlideshowCandidates(const std::wstring& folder,
                                              std::vector<std::wstring> names,
                                              const std::wstring& currentPicture) {
  std::erase_if(names, [](const std::wstring& n) { return !IsSlideshowPicture(n); });
  std::sort(names.begin(), names.end(), NameBefore);
  const bool currentHere =
      !currentPicture.empty() && Folded(WithoutTrailingSeparators(FolderOf(currentPicture))) ==
                                     Folded(WithoutTrailingSeparators(folder));
  auto first = names.begin();
  if (currentHere) {
    const std::wstring current = FileNameOf(currentPicture);
    // The first name after the current one, even if that file is gone now.
    first = std::find_if(names.begin(), names.end(),
                         [&](const std::wstring& n) { return NameBefore(current, n); });
  }
  std::rotate(names.begin(), first, names.end());
  std::vector<std::wstring> paths;
  for (const std::wstring& n : names) paths.push_back(JoinPath(folder, n));
  return paths;
}

std::wstring SkippedNote(const std::wstring& fileName, const std::wstring& reason) {
  return L"Skipped " + fileName + L": " + reason;
}

std::wstring TooSmallReason() {
  return L"smaller than " + std::to_wstring(kMinPictureWidth) + L" x " +
         std::to_wstring(kMinPictureHeight) + L" pixels";
}

std::wstring NoPictureNote(const std::wstring& folder) {
  return L"Slideshow stopped: no usable picture in " + folder;
}

std::wstring MissingFolderNote(const std::wstring& folder) {
  return L"Slideshow stopped: the folder " + folder + L" cannot be read";
}

}  // namespace veltrane::background
