/*
 * Reads, writes and deletes the shell's row limit in the registry, and nudges the Start Screen to
 * take it up. Writing and deleting do not refresh by themselves; the caller runs
 * RefreshStartScreen afterwards.
 */
#include "shell/row_count.h"

#include "platform/error.h"
#include "platform/registry.h"
#include "shell/contract.h"
#include "shell/keys.h"

namespace veltrane::shell {

RowCountRead ReadRowCountValue(os::Os& os) {
  RegistryAccessor reg(os, os::win::kHkeyCurrentUser, os::win::kKeyRead);
  RowCountRead result;
  result.keyOpened = reg.OpenKeyReadOnly(std::wstring(kGridKey));
  // `rows` is also empty when the key opened without a usable value; keyOpened tells the two cases
  // apart.
  if (result.keyOpened) result.rows = reg.ReadDword(std::wstring(kRowCountValue));
  return result;
}

bool WriteRowCountValue(os::Os& os, int rows, bool* written) {
  RegistryAccessor reg(os, os::win::kHkeyCurrentUser, os::win::kKeyAllAccess);
  *written = false;
  if (!reg.OpenKey(std::wstring(kGridKey), true)) return false;
  try {
    reg.WriteDword(std::wstring(kRowCountValue), static_cast<std::uint32_t>(rows));
    *written = true;
  } catch (const Error&) {
    // A refused write changes nothing the user could act on.
  }
  return true;
}

bool DeleteRowCountValue(os::Os& os) {
  RegistryAccessor reg(os, os::win::kHkeyCurrentUser, os::win::kKeyAllAccess);
  if (!reg.OpenKey(std::wstring(kGridKey), true)) return false;
  reg.DeleteValue(std::wstring(kRowCountValue));
  return true;
}

void RefreshStartScreen(os::Os& os, os::Hwnd mainWindow) {
  os.ShChangeNotify(os::win::kShcneAssocChanged, os::win::kShcnfIdList);
  os.Sleep(1000);
  PressWinQ(os);
  // Looked up about 1570 ms after the notice: the 1000 ms sleep plus the 570 ms of pauses in
  // PressWinQ.
  if (os.FindWindow(std::wstring(kSearchPaneClass)) != 0) OpenStartScreen(os, mainWindow);
}

}  // namespace veltrane::shell
