#include "app/explorer_verb.h"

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

std::vector<std::uint8_t> RegSzBytes(const std::wstring& text) {
  std::vector<std::uint8_t> bytes;
  for (wchar_t ch : text) {
    bytes.push_back(static_cast<std::uint8_t>(ch & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((ch >> 8) & 0xFF));
  }
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

[[noreturn]] void Refused(os::Os& os, std::int32_t code) {
  const std::wstring number = L"error " + std::to_wstring(code);
  const std::wstring text =
      TrimSystemText(os.FormatSystemMessage(static_cast<std::uint32_t>(code)));
  throw Error(text.empty() ? number : text + L" (" + number + L")");
}

// Creates the key and sets its text values; the first refusal's code.
std::int32_t WriteKey(os::Os& os, const std::wstring& path,
                      const std::vector<std::pair<std::wstring, std::wstring>>& values) {
  os::Hkey key = 0;
  std::int32_t rc = os.RegCreateKeyEx(kHkeyCurrentUser, path, kKeySetValue, &key);
  if (rc != kErrorSuccess) return rc;
  for (const auto& [name, text] : values) {
    rc = os.RegSetValueEx(key, name, kRegSz, RegSzBytes(text));
    if (rc != kErrorSuccess) break;
  }
  os.RegCloseKey(key);
  return rc;
}

// Deletes the key when it holds no subkey and no value; true when it went.
bool DeleteIfEmpty(os::Os& os, const std::wstring& path) {
  os::Hkey key = 0;
  if (os.RegOpenKeyEx(kHkeyCurrentUser, path, kKeyQueryValue, &key) != kErrorSuccess) return false;
  std::uint32_t subKeys = 1, values = 1;
  const bool empty =
      os.RegQueryInfoKey(key, &subKeys, &values) == kErrorSuccess && subKeys == 0 && values == 0;
  os.RegCloseKey(key);
  return empty && os.RegDeleteKey(kHkeyCurrentUser, path) == kErrorSuccess;
}

// The command key first: a key with subkeys cannot go. Then the keys above
// the verb that ticking it may have made (the type's "shell" and its own
// key, "SystemFileAssociations", "Classes"), each only while it is left
// empty: the first that holds anything, of ours or another program's, stops
// the walk, and "Software" itself is never touched.
std::int32_t RemoveOne(os::Os& os, const std::wstring& extension) {
  const std::wstring verb = ExplorerVerbKey(extension);
  for (const std::wstring& path : {verb + L"\\command", verb}) {
    const std::int32_t rc = os.RegDeleteKey(kHkeyCurrentUser, path);
    if (rc != kErrorSuccess && rc != kErrorFileNotFound) return rc;
  }
  std::wstring parent = verb.substr(0, verb.rfind(L'\\'));
  while (parent.size() > kSoftware.size() && DeleteIfEmpty(os, parent))
    parent.resize(parent.rfind(L'\\'));
  return kErrorSuccess;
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

}  // namespace veltrane::app
