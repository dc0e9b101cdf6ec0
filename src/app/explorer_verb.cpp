#include "app/explorer_verb.h"

#include "background/picture_file.h"
#include "background/settings_file.h"
#include "platform/error.h"
#include "platform/registry.h"

namespace veltrane::app {

namespace {

using namespace os::win;

// Named after the program so no other program's verb shares the key.
constexpr std::wstring_view kVerbName = L"Veltrane.SetAsStartBackground";
constexpr std::wstring_view kSoftware = L"Software";
constexpr std::wstring_view kClassesRoot = L"Software\\Classes\\SystemFileAssociations\\";

// Offered for one selected picture only, as a "set this picture" command
// is: Explorer would start one copy per selected file.
const std::pair<std::wstring, std::wstring> kSingleSelection{L"MultiSelectModel", L"Single"};

std::wstring IconOf(const std::wstring& programPath) { return programPath + L",0"; }

[[noreturn]] void Refused(os::Os& os, std::int32_t code) {
  const std::wstring number = L"error " + std::to_wstring(code);
  const std::wstring text =
      TrimSystemText(os.FormatSystemMessage(static_cast<std::uint32_t>(code)));
  throw Error(text.empty() ? number : text + L" (" + number + L")");
}

// Creates the key and sets its text values; the first refusal's code.
std::int32_t WriteKey(os::Os& os, const std::wstring& path,
                      const std::vector<std::pair<std::wstring, std::wstring>>& values) {
  RegistryAccessor reg(os, kHkeyCurrentUser, kKeySetValue);
  std::int32_t rc = reg.TryOpenKey(path, true);
  for (auto value = values.begin(); rc == kErrorSuccess && value != values.end(); ++value)
    rc = reg.TryWriteString(value->first, value->second);
  return rc;
}

// Deletes the key when it holds no subkey and no value; true when it went.
bool DeleteIfEmpty(os::Os& os, const std::wstring& path) {
  RegistryAccessor reg(os, kHkeyCurrentUser, kKeyQueryValue);
  if (!reg.OpenKey(path, false)) return false;
  std::uint32_t subKeys = 1, values = 1;
  const bool empty =
      reg.CountEntries(&subKeys, &values) == kErrorSuccess && subKeys == 0 && values == 0;
  // A key still open cannot go.
  reg.CloseKey();
  return empty && reg.DeleteKey(path) == kErrorSuccess;
}

// The command key first: a key with subkeys cannot go. Then the keys above
// the verb that ticking it may have made (the type's "shell" and its own
// key, "SystemFileAssociations", "Classes"), each only while it is left
// empty: the first that holds anything, of ours or another program's, stops
// the walk, and "Software" itself is never touched.
std::int32_t RemoveOne(os::Os& os, const std::wstring& extension) {
  const std::wstring verb = ExplorerVerbKey(extension);
  RegistryAccessor reg(os, kHkeyCurrentUser, kKeyAllAccess);
  for (const std::wstring& path : {verb + L"\\command", verb}) {
    const std::int32_t rc = reg.DeleteKey(path);
    if (rc != kErrorSuccess && rc != kErrorFileNotFound) return rc;
  }
  std::wstring parent = verb.substr(0, verb.rfind(L'\\'));
  while (parent.size() > kSoftware.size() && DeleteIfEmpty(os, parent))
    parent.resize(parent.rfind(L'\\'));
  return kErrorSuccess;
}

std::wstring RefusedNote(const std::wstring& reason) {
  return L"Explorer's picture menu was not changed: " + reason;
}

}  // namespace

std::wstring ExplorerVerbKey(const std::wstring& extension) {
  return std::wstring(kClassesRoot) + extension + L"\\shell\\" + std::wstring(kVerbName);
}

std::wstring ExplorerVerbCommand(const std::wstring& programPath) {
  return L"\"" + programPath + L"\" \"%1\"";
}

void AddExplorerVerb(os::Os& os, const std::wstring& programPath,
                     const std::vector<std::wstring>& extensions) {
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    const std::wstring verb = ExplorerVerbKey(extensions[i]);
    std::int32_t rc = WriteKey(
        os, verb,
        {{L"", std::wstring(kExplorerVerbText)}, {L"Icon", IconOf(programPath)}, kSingleSelection});
    if (rc == kErrorSuccess)
      rc = WriteKey(os, verb + L"\\command", {{L"", ExplorerVerbCommand(programPath)}});
    if (rc != kErrorSuccess) {
      // Half a menu is worse than none: take back this call's keys.
      for (std::size_t j = 0; j <= i; ++j) RemoveOne(os, extensions[j]);
      Refused(os, rc);
    }
  }
  os.ShChangeNotify(kShcneAssocChanged, kShcnfIdList);
}

void RemoveExplorerVerb(os::Os& os, const std::vector<std::wstring>& extensions) {
  std::int32_t firstRefusal = kErrorSuccess;
  for (const std::wstring& extension : extensions) {
    const std::int32_t rc = RemoveOne(os, extension);
    if (firstRefusal == kErrorSuccess) firstRefusal = rc;
  }
  os.ShChangeNotify(kShcneAssocChanged, kShcnfIdList);
  if (firstRefusal != kErrorSuccess) Refused(os, firstRefusal);
}

bool ExplorerVerbIsCurrent(os::Os& os, const std::wstring& programPath,
                           const std::vector<std::wstring>& extensions) {
  try {
    for (const std::wstring& extension : extensions) {
      RegistryAccessor reg(os, kHkeyCurrentUser, kKeyRead);
      const std::wstring verb = L"\\" + ExplorerVerbKey(extension);
      if (!reg.OpenKeyReadOnly(verb) || reg.ReadString(L"Icon") != IconOf(programPath) ||
          reg.ReadString(kSingleSelection.first) != kSingleSelection.second)
        return false;
      if (!reg.OpenKeyReadOnly(verb + L"\\command") ||
          reg.ReadString(L"") != ExplorerVerbCommand(programPath))
        return false;
    }
  } catch (const Error&) {
    return false;  // a value of another type: not ours as written
  }
  return true;
}

ExplorerVerb::ExplorerVerb(os::Os& os, Host& host) : os_(os), host_(host) {}

void ExplorerVerb::StartUp() {
  const background::SettingsFile file(os_);
  if (file.Read(background::key::kExplorerVerb) != 1) return;
  // Portable: the program may have moved since the verb was written.
  const std::wstring program = os_.GetModuleFileName();
  const std::vector<std::wstring> extensions = background::PictureExtensions();
  try {
    if (!ExplorerVerbIsCurrent(os_, program, extensions)) AddExplorerVerb(os_, program, extensions);
    ticked_ = true;
  } catch (const Error& e) {
    host_.ShowStatus(RefusedNote(e.Message()));
  }
}

void ExplorerVerb::Toggle() {
  const std::vector<std::wstring> extensions = background::PictureExtensions();
  try {
    if (ticked_)
      RemoveExplorerVerb(os_, extensions);
    else
      AddExplorerVerb(os_, os_.GetModuleFileName(), extensions);
  } catch (const Error& e) {
    // Added: nothing of it stays, so the tick stays off. Removed: some keys
    // stay, so the tick stays on and the user can try again.
    host_.ShowStatus(RefusedNote(e.Message()));
    return;
  }
  ticked_ = !ticked_;
  background::SettingsFile file(os_);
  file.Write(background::key::kExplorerVerb, ticked_ ? 1 : 0);
}

}  // namespace veltrane::app
