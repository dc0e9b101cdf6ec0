// File names and paths as Windows treats them: one case folding and one set
// of path rules for the program and for the simulated desktop alike.
#pragma once

#include <functional>
#include <string>

namespace veltrane {

// Upper case as the file system compares names, in every script the program
// meets (Latin, Greek, Cyrillic, Armenian, full-width Latin); characters
// without a case pass through.
wchar_t FoldCase(wchar_t c);
std::wstring FoldCase(std::wstring text);
bool EqualNoCase(const std::wstring& a, const std::wstring& b);

bool IsPathSeparator(wchar_t c);
// The part after the last backslash or slash.
std::wstring FileNameOf(const std::wstring& path);
// The part before the last backslash or slash, without it; empty when none.
std::wstring FolderOf(const std::wstring& path);
// `folder` and `name` joined by one backslash.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);
// What follows the last dot of the file name, as typed: "beach.2020.jpg"
// gives "jpg"; empty when the name has no dot.
std::wstring ExtensionOf(const std::wstring& path);
// "C:\..." or "\\server\...": a path that names its drive or share.
bool IsFullPath(const std::wstring& path);
// A folder path made comparable: without the "\\?\" prefix (and "\\?\UNC\"
// back to "\\"), slashes as backslashes, without trailing separators, and
// case-folded.
std::wstring ComparableFolder(const std::wstring& folder);

// How wide a text is drawn, in pixels.
using TextWidth = std::function<int(const std::wstring&)>;

// `path` fitted into `maxWidth` as Explorer shortens a path: its middle
// becomes "\u2026" while its start and its file name stay. A file name too
// wide on its own keeps its start and its end (the extension). Unchanged
// when it fits.
std::wstring ShortenPathInMiddle(const std::wstring& path, int maxWidth, const TextWidth& widthOf);

// Every path in `text` wider than `maxWidth` shortened so, and any other run
// without a blank likewise in its middle, so that each line of the text
// wraps within `maxWidth`. A path starts at "X:\" or "\\" and ends at a
// quote, a line break, a character no path holds, or the text's end.
std::wstring ShortenPathsInText(const std::wstring& text, int maxWidth, const TextWidth& widthOf);

}  // namespace veltrane
