// "Set as Start background" on the right-click menu of pictures in
// Explorer: one static verb per picture extension under the current user's
// classes, whose command starts this program with the picture. No shell
// extension, no administrator rights.
#pragma once

#include <string>
#include <vector>

#include "platform/os.h"

namespace veltrane::app {

inline constexpr std::wstring_view kExplorerVerbText = L"Set as Start background";

// The verb's key for one extension (".jpg"), under HKEY_CURRENT_USER.
std::wstring ExplorerVerbKey(const std::wstring& extension);
// What Explorer runs: the program, quoted, with the picture, quoted.
std::wstring ExplorerVerbCommand(const std::wstring& programPath);

// Writes the verb (its text, the program's icon and the command) for every
// extension. When the registry refuses, what this call wrote is removed
// again and veltrane::Error carries the system's reason.
void AddExplorerVerb(os::Os& os, const std::wstring& programPath,
                     const std::vector<std::wstring>& extensions);
// Removes the verb's keys and nothing else; a verb already gone is no error.
// Throws veltrane::Error with the system's reason when a key stays.
void RemoveExplorerVerb(os::Os& os, const std::vector<std::wstring>& extensions);
// Whether every extension's verb starts this program with its icon: false
// after the program moved, or when a key is missing.
bool ExplorerVerbIsCurrent(os::Os& os, const std::wstring& programPath,
                           const std::vector<std::wstring>& extensions);

}  // namespace veltrane::app
