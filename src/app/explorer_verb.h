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

// The tray's "Add to Explorer's picture menu".
//
// Owns the entry's tick (whether the verb is registered for this program),
// keeps it in config.ini, and at start brings a ticked verb up to this
// program's place (a portable program may have moved) and to how this version
// writes it. Asks of the window only where to say that the registry refused;
// the window builds the menu entry from Ticked() and forwards its click.
class ExplorerVerb {
 public:
  class Host {
   public:
    virtual ~Host() = default;
    // The status label's transient news.
    virtual void ShowStatus(const std::wstring& text) = 0;
  };

  ExplorerVerb(os::Os& os, Host& host);

  // From the start-up sequence: nothing unless config.ini has the verb on.
  void StartUp();
  bool Ticked() const { return ticked_; }
  // The entry's click: adds or removes the verb, and keeps the choice once
  // the registry took it.
  void Toggle();

 private:
  os::Os& os_;
  Host& host_;
  bool ticked_ = false;
};

}  // namespace veltrane::app
