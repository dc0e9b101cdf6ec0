// Run at log-on: one value under the current user's Run key starts the
// program hidden in the tray.
#include "app/form1.h"
#include "app/product_names.h"
#include "platform/registry.h"

namespace veltrane::app {

namespace {
const std::wstring kRunKey = L"\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring kRunValue(kMainWindowClass);

void AddRunAtStartup(os::Os& os) {
  RegistryAccessor reg(os, os::win::kHkeyCurrentUser, os::win::kKeyAllAccess);
  reg.CreateKey(kRunKey);
  if (!reg.OpenKey(kRunKey, false)) return;
  // Quoted, so a path with spaces still starts with exactly one argument.
  const std::wstring data = L"\"" + os.GetModuleFileName() + L"\" " + std::wstring(kHiddenArgument);
  // The write makes sure of its key again by itself, by the absolute path, as
  // every earlier version did: the registry sees the same calls in the same
  // order, and a key removed in between is made again rather than missed.
  reg.CreateKey(kRunKey);
  if (!reg.OpenKey(kRunKey, false)) return;
  reg.WriteString(kRunValue, data);
}

void RemoveRunAtStartup(os::Os& os) {
  RegistryAccessor reg(os, os::win::kHkeyCurrentUser, os::win::kKeyAllAccess);
  if (reg.OpenKey(kRunKey, false)) reg.DeleteValue(kRunValue);
}
}  // namespace

void TForm1::ReadRunAtStartup() {
  std::wstring text;
  {
    RegistryAccessor reg(Os(), os::win::kHkeyCurrentUser, os::win::kKeyAllAccess);
    if (reg.OpenKey(kRunKey, false)) text = reg.ReadString(kRunValue);
  }
  // Ticking runs the click handler, which rewrites the value with this
  // program's path.
  if (!text.empty()) CheckBox1.SetChecked(true);
}

void TForm1::CheckBox1Click(ui::Control&) {
  if (CheckBox1.Checked())
    AddRunAtStartup(Os());
  else
    RemoveRunAtStartup(Os());
}

}  // namespace veltrane::app
