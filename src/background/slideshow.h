// The slideshow behind the Start Screen: which picture of the folder comes
// next, which files count, and what the status label says about the ones
// that could not be used. Loading and applying stay with the main window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veltrane::background {

// One choice of "Change picture every"; 0 minutes is "Off".
struct SlideshowInterval {
  int minutes;
  const wchar_t* text;
};
// In menu order.
const std::vector<SlideshowInterval>& SlideshowIntervals();

// A day, the longest interval offered.
inline constexpr int kMaxSlideshowMinutes = 24 * 60;
// A saved interval made usable: below 0 is off, more than a day is a day.
int ClampSlideshowMinutes(int minutes);
std::uint32_t SlideshowIntervalMs(int minutes);

// Whether the open dialog would offer the file: its extension, in any case,
// is one of the picture filters'.
bool IsSlideshowPicture(const std::wstring& fileName);

// Name order as the file system compares names: without regard to case,
// names equal but for case in their exact order.
bool NameBefore(const std::wstring& a, const std::wstring& b);

// `folder` and `name` joined by one backslash.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);
// The part after the last backslash or slash.
std::wstring FileNameOf(const std::wstring& path);

// The full paths to try, in order, for the next picture: the picture files
// among `names` in name order, starting with the first after the current
// picture's name and wrapping round, so the current one (when it lies in
// this folder) comes last. A current picture from elsewhere, or none,
// starts at the first.
std::vector<std::wstring> SlideshowCandidates(const std::wstring& folder,
                                              std::vector<std::wstring> names,
                                              const std::wstring& currentPicture);

// Status texts.
std::wstring SkippedNote(const std::wstring& fileName, const std::wstring& reason);
std::wstring TooSmallReason();
std::wstring NoPictureNote(const std::wstring& folder);
std::wstring MissingFolderNote(const std::wstring& folder);

}  // namespace veltrane::background
