// What the program relies on in the Windows 8 shell, named once.
#pragma once

#include <array>
#include <string_view>

namespace veltrane::shell {

// Windows.
inline constexpr std::wstring_view kLauncherClass = L"ImmersiveLauncher";
inline constexpr std::wstring_view kTileSurfaceClass = L"DirectUIHWND";
inline constexpr std::wstring_view kSearchPaneClass = L"SearchPane";

// Registry, under HKEY_CURRENT_USER.
inline constexpr std::wstring_view kAccentKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent";
inline constexpr std::wstring_view kAccentValue = L"AccentId_v8.00";
inline constexpr std::wstring_view kGridKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\ImmersiveShell\\Grid";
inline constexpr std::wstring_view kRowCountValue = L"Layout_MaximumRowCount";

// The pattern library in the system folder and its resources.
inline constexpr std::wstring_view kPatternLibrary = L"imageres.dll";
inline constexpr std::wstring_view kPatternResourceType = L"PNG";
inline constexpr std::wstring_view kColourStripResourceType = L"IMAGE";
inline constexpr int kColourStripResourceId = 4800;
inline constexpr int kPreviewIdOffset = 4;
inline constexpr int kFirstAccentId = 100;
// Thumbnail resource of pattern N at index N - 1.
inline constexpr std::array<int, 20> kPatternResourceIds = {
    10000, 10100, 10220, 10310, 10430, 10500, 10600, 10710, 10810, 10910,
    11010, 11100, 11210, 11300, 11430, 11510, 11600, 11700, 11800, 11900};

}  // namespace veltrane::shell
