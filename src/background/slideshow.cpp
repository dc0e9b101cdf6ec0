/*
 * Decides in which order a folder's pictures are tried and words the messages about it; no picture
 * is loaded here. SlideshowCandidates filters the names with IsSlideshowPicture, sorts them
 * through NameBefore and turns the list so that the current picture's successor leads. The
 * interval functions share one constant table, from which the menu is built. SkippedNote passes a
 * decoder's message through OneLine and then FirstSentence, while SlideshowTip fits its parts into
 * a fixed length.
 */
#include "background/slideshow.h"

#include <algorithm>

#include "background/crop_rect.h"
#include "background/picture_file.h"
#include "platform/gfx/picture.h"
#include "platform/names.h"

namespace veltrane::background {

namespace {
// Up to and with the first full stop that ends a sentence: one followed by a
// blank or the end, and outside a quoted name (a path may hold ". ").
std::wstring FirstSentence(const std::wstring& text) {
  // In 'Cannot open "C:\a. b.jpg". Try again.' the stop inside the quotes is passed over and the
  // text ends after the closing quote's stop. A stop as in "2.5" does not count either, and a
  // quote left open returns the whole text.
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'"') quoted = !quoted;
    if (!quoted && text[i] == L'.' && (i + 1 == text.size() || text[i + 1] == L' '))
      return text.substr(0, i + 1);
  }
  return text;
}

bool IsLineBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
}  // namespace

const std::vector<SlideshowInterval>& SlideshowIntervals() {
  // Keep the minutes ascending: SlideshowMenuIntervals looks for the first entry that is not
  // shorter and inserts before it.
  static const std::vector<SlideshowInterval> kIntervals{
      {0, L"Off"},         {1, L"1 minute"}, {10, L"10 minutes"},
      {30, L"30 minutes"}, {60, L"1 hour"},  {kMaxSlideshowMinutes, L"1 day"},
  };
  return kIntervals;
}

std::vector<SlideshowInterval> SlideshowMenuIntervals(int currentMinutes) {
  // A copy, so that the extra entry does not get into the shared table.
  std::vector<SlideshowInterval> menu = SlideshowIntervals();
  const auto at = std::find_if(menu.begin(), menu.end(), [&](const SlideshowInterval& i) {
    return i.minutes >= currentMinutes;
  });
  // With 45 the search stops at 60, and "Every 45 minutes" goes between "30 minutes" and "1 hour".
  // The end is tested first because it must not be dereferenced.
  if (at == menu.end() || at->minutes != currentMinutes)
    menu.insert(at, {currentMinutes, L"Every " + std::to_wstring(currentMinutes) + L" minutes"});
  return menu;
}

int ClampSlideshowMinutes(int minutes) { return std::clamp(minutes, 0, kMaxSlideshowMinutes); }

std::uint32_t SlideshowIntervalMs(int minutes) {
  // Clamping before the cast keeps a negative value from becoming a huge unsigned one, and bounds
  // the product: 1440 minutes are 86,400,000 ms, well within 32 bits.
  return static_cast<std::uint32_t>(ClampSlideshowMinutes(minutes)) * 60u * 1000u;
}

bool IsSlideshowPicture(const std::wstring& fileName) {
  return gfx::FormatForExtension(ExtensionOf(fileName)).has_value();
}

bool NameBefore(const std::wstring& a, const std::wstring& b, const NameComparison& compare) {
  const int order = compare(a, b);
  // The plain comparison breaks ties, so "A.jpg" comes before "a.jpg" whatever order the names
  // arrived in.
  return order != 0 ? order < 0 : a < b;
}

std::wstring SlideshowFolderPath(const std::wstring& saved, const std::wstring& appDir) {
  // An empty value means no folder and must stay empty; joined to appDir it would name a folder.
  if (saved.empty() || IsFullPath(saved)) return saved;
  // "\Pictures" lies on the program's drive.
  if (IsPathSeparator(saved.front()) && appDir.size() >= 2 && appDir[1] == L':')
    return appDir.substr(0, 2) + saved;
  // With appDir "D:\Tools", "Pictures" becomes "D:\Tools\Pictures". A path with a leading
  // separator also ends here when appDir has no drive letter, as on a network share.
  return JoinPath(appDir, saved);
}

std::vector<std::wstring> SlideshowCandidates(const std::wstring& folder,
                                              std::vector<std::wstring> names,
                                              const std::wstring& currentPicture,
                                              const NameComparison& compare) {
  std::erase_if(names, [](const std::wstring& n) { return !IsSlideshowPicture(n); });
  const auto before = [&](const std::wstring& a, const std::wstring& b) {
    return NameBefore(a, b, compare);
  };
  std::sort(names.begin(), names.end(), before);
  // Folders are compared in their comparable form, since the same folder may be written in two
  // ways.
  const bool currentHere = !currentPicture.empty() &&
                           ComparableFolder(FolderOf(currentPicture)) == ComparableFolder(folder);
  auto first = names.begin();
  if (currentHere) {
    // Looked up with the same order as the sort; with another one, the first name after the
    // current might not be its neighbour in the list.
    const std::wstring current = FileNameOf(currentPicture);
    // The first name after the current one, even if that file is gone now.
    first = std::find_if(names.begin(), names.end(),
                         [&](const std::wstring& n) { return before(current, n); });
  }
  // With a, b, c and b current, the result is c, a, b; if b has been deleted it is c, a. When the
  // current name is the last one, first is the end and the list stays as sorted.
  std::rotate(names.begin(), first, names.end());
  std::vector<std::wstring> paths;
  paths.reserve(names.size());
  for (const std::wstring& n : names) paths.push_back(JoinPath(folder, n));
  return paths;
}

std::wstring OneLine(const std::wstring& text) {
  std::wstring out;
  bool pendingBlank = false;
  for (const wchar_t c : text) {
    if (c == L'\r' || c == L'\n') {
      while (!out.empty() && IsLineBlank(out.back())) out.pop_back();
      // A break sets only a reminder, and the space is added when more text follows. So several
      // breaks in a row give one space, and a break at the start or end gives none.
      pendingBlank = !out.empty();
      continue;
    }
    if (pendingBlank) {
      if (IsLineBlank(c)) continue;
      out += L' ';
      pendingBlank = false;
    }
    out += c;
  }
  return out;
}

std::wstring SkippedNote(const std::wstring& firstPath, const std::wstring& reason, int count) {
  // A decoder's message starts with the file's path on a line of its own;
  // the note names the file already.
  std::wstring why = reason;
  // Searching from position 0 matches only at the very start. This must happen before OneLine,
  // which would turn the line break after the path into a space.
  if (why.rfind(firstPath + L"\n", 0) == 0) why.erase(0, firstPath.size() + 1);
  why = FirstSentence(OneLine(why));
  const std::wstring name = FileNameOf(firstPath);
  if (count <= 1) return L"Skipped " + name + L": " + why;
  return L"Skipped " + std::to_wstring(count) + L" files, first " + name + L": " + why;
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

std::wstring SlideshowTip(const std::wstring& title, const SlideshowState& state) {
  // Most important first: whatever the limit cuts comes off the end, and the
  // picture's name gives way before the rest.
  std::wstring tail;
  // Stopped wins over a time that may still be set in nextChange.
  if (state.stopped) {
    tail += L"\nSlideshow stopped";
  } else if (!state.nextChange.empty()) {
    tail += L"\nNext picture at " + state.nextChange;
  }
  if (state.skippedAtLastChange > 0)
    tail += L"\nSkipped " + std::to_wstring(state.skippedAtLastChange) +
            (state.skippedAtLastChange == 1 ? L" file" : L" files") + L" at the last change";
  std::wstring picture;
  if (!state.picture.empty()) picture = L"\n" + FileNameOf(state.picture);
  std::wstring tip = title;
  // Compared before subtracting, because the sizes are unsigned and would wrap. A title of 20 and
  // a tail of 22 characters leave 85 for the picture, its line break included.
  const std::size_t room =
      kMaxTipChars > title.size() + tail.size() ? kMaxTipChars - title.size() - tail.size() : 0;
  if (picture.size() > room) {
    const std::wstring ellipsis = L"\u2026";
    // A cut name fills the room exactly: with 85, 84 characters and the ellipsis. Below 3 there is
    // no space for the line break, one character and the ellipsis, so the picture line is dropped.
    picture = room > ellipsis.size() + 1 ? picture.substr(0, room - ellipsis.size()) + ellipsis
                                         : std::wstring();
  }
  tip += picture + tail;
  // Takes effect only when title and tail alone exceed the limit; the picture line is empty by
  // then.
  if (tip.size() > kMaxTipChars) tip.resize(kMaxTipChars);
  return tip;
}

}  // namespace veltrane::background
