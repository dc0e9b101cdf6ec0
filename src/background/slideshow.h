// The slideshow behind the Start Screen: which picture of the folder comes
// next, which files count, and what the status label and the tray tip say
// about it. Loading and applying stay with the main window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace veltrane::background {

// One choice of "Change picture every"; 0 minutes is "Off".
struct SlideshowInterval {
  int minutes;
  std::wstring text;
};
// In menu order.
const std::vector<SlideshowInterval>& SlideshowIntervals();
// The submenu for a running interval: the choices, and a hand-edited
// interval that is none of them as one more, "Every N minutes", in its place
// by length, so that the menu always shows what runs.
std::vector<SlideshowInterval> SlideshowMenuIntervals(int currentMinutes);

// A day, the longest interval offered.
inline constexpr int kMaxSlideshowMinutes = 24 * 60;
// A saved interval made usable: below 0 is off, more than a day is a day.
int ClampSlideshowMinutes(int minutes);
std::uint32_t SlideshowIntervalMs(int minutes);

// Whether the open dialog would offer the file: its extension (after the
// last dot), in any case, is one of the picture filters'.
bool IsSlideshowPicture(const std::wstring& fileName);

// The system's comparison of two names (StrCmpLogicalW): below, at or above 0.
using NameComparison = std::function<int(const std::wstring&, const std::wstring&)>;
// Name order as Explorer shows it, by `compare`; names it holds equal (they
// differ in case only) keep a fixed order among themselves.
bool NameBefore(const std::wstring& a, const std::wstring& b, const NameComparison& compare);

// The folder as saved, made a full path: a relative one (hand-edited) lies
// in the program's folder `appDir`, wherever the program was started from.
std::wstring SlideshowFolderPath(const std::wstring& saved, const std::wstring& appDir);

// The full paths to try, in order, for the next picture: the picture files
// among `names` in name order, starting with the first after the current
// picture's name and wrapping round, so the current one (when it lies in
// this folder, however either path is written) comes last. A current
// picture from elsewhere, or none, starts at the first.
std::vector<std::wstring> SlideshowCandidates(const std::wstring& folder,
                                              std::vector<std::wstring> names,
                                              const std::wstring& currentPicture,
                                              const NameComparison& compare);

// Status texts, each one line.
// The files one change skipped: the first by name, without its folder, with
// the first sentence of why, and how many there were.
std::wstring SkippedNote(const std::wstring& firstPath, const std::wstring& reason, int count);
std::wstring TooSmallReason();
std::wstring NoPictureNote(const std::wstring& folder);
std::wstring MissingFolderNote(const std::wstring& folder);
// Line breaks and the blanks around them become one space.
std::wstring OneLine(const std::wstring& text);

// The tray tip while the window is hidden, at most kMaxTipChars characters.
struct SlideshowState {
  std::wstring picture;     // the picture shown, empty for none
  std::wstring nextChange;  // when the next change comes ("14:05"), empty when none will
  int skippedAtLastChange = 0;
  bool stopped = false;
};
inline constexpr std::size_t kMaxTipChars = 127;  // and the terminating zero
std::wstring SlideshowTip(const std::wstring& title, const SlideshowState& state);

}  // namespace veltrane::background
