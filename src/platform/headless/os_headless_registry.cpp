// The current user's registry: keys opened by handle, values read and
// written, access denied where the desktop says so.
#include "platform/headless/os_headless.h"
#include "platform/headless/os_headless_shared.h"

namespace veltrane::headless {

namespace {

using namespace os::win;

// Keeps a registry as a map from full key path to values, and hands out numeric handles that stand
// for a path plus the access asked for. OpenOrCreate makes the handles and the value calls turn
// them back into a path through KeyFor, check the stored access and then go to the desktop. Since
// a handle holds a path and not a pointer, deleting a key leaves its handles open, and later calls
// must look the key up again. Status codes are returned directly and are not passed to Fail.
constexpr std::int32_t kErrorBadPathname = 161;

}  // namespace

// The pointer refers to the entry inside keys_, so it must not be used after RegCloseKey has
// erased that handle.
const HeadlessOs::OpenKey* HeadlessOs::KeyFor(os::Hkey key) const {
  auto it = keys_.find(key);
  return it == keys_.end() ? nullptr : &it->second;
}

// Joins the root's path and the subkey into the full path that keys the desktop's map. The current
// user's root has the empty path; another root must be an open handle. With parent a\b, subkey c
// gives a\b\c and an empty subkey gives a\b itself. On failure *path is left untouched.
std::int32_t HeadlessOs::KeyPath(os::Hkey root, const std::wstring& subKey,
                                 std::wstring* path) const {
  std::wstring base;
  if (root != kHkeyCurrentUser) {
    const OpenKey* parent = KeyFor(root);
    if (!parent) return sim::kErrorInvalidHandle;
    base = parent->path;
  }
  // The raw subkey is tested before RegPathKey converts it, so a leading separator is refused
  // whatever the root is.
  if (!subKey.empty() && subKey[0] == L'\\') return kErrorBadPathname;
  const std::wstring relative = Desktop::RegPathKey(subKey);
  *path = base.empty() ? relative : relative.empty() ? base : base + L"\\" + relative;
  return 0;
}

// Shared body of the open and create calls; function is both the name logged and the name a
// planned failure is looked up by. *result is written only on success, once all access checks have
// passed.
std::int32_t HeadlessOs::OpenOrCreate(const char* function, os::Hkey root,
                                      const std::wstring& subKey, std::uint32_t access, bool create,
                                      os::Hkey* result) {
  Log(std::string(function) + "(" + U(root) + ", " + Q(subKey) + ", " + U(access) + ")");
  if (auto e = desktop_.TakeFailure(function)) return *e;
  std::wstring path;
  if (const std::int32_t e = KeyPath(root, subKey, &path)) return e;
  // One denied bit among those requested is enough to refuse the whole request.
  auto denies = [&](const std::wstring& p, std::uint32_t bits) {
    auto d = desktop_.regDenied.find(p);
    return d != desktop_.regDenied.end() && (d->second & bits) != 0;
  };
  if (!desktop_.RegKeyExists(path)) {
    if (!create) return kErrorFileNotFound;
    // Each missing key is made in its parent, which must allow that.
    std::wstring existing = path;
    // Finds the nearest ancestor that exists: for a\b\c with only a present, it tries a\b, then a,
    // and the create right is checked on a. With no separator left the path becomes empty and
    // stays so, so the loop relies on RegKeyExists accepting the empty path.
    while (!desktop_.RegKeyExists(existing)) {
      const std::size_t cut = existing.rfind(L'\\');
      existing = cut == std::wstring::npos ? std::wstring() : existing.substr(0, cut);
    }
    if (denies(existing, kKeyCreateSubKey) || denies(path, access)) return kErrorAccessDenied;
    desktop_.CreateRegKey(path);
  } else if (denies(path, access)) {
    return kErrorAccessDenied;
  }
  const os::Hkey handle = nextKey_;
  // Handles are not reused, so a closed one does not come to mean a key opened later.
  nextKey_ += 4;
  // The access is kept as requested; later calls test this mask and do not consult regDenied again
  // for values.
  keys_[handle] = OpenKey{path, access};
  ++desktop_.openRegKeys;
  *result = handle;
  return kErrorSuccess;
}

std::int32_t HeadlessOs::RegOpenKeyEx(os::Hkey root, const std::wstring& subKey,
                                      std::uint32_t access, os::Hkey* result) {
  return OpenOrCreate("RegOpenKeyExW", root, subKey, access, false, result);
}

std::int32_t HeadlessOs::RegCreateKeyEx(os::Hkey root, const std::wstring& subKey,
                                        std::uint32_t access, os::Hkey* result) {
  return OpenOrCreate("RegCreateKeyExW", root, subKey, access, true, result);
}

std::int32_t HeadlessOs::RegQueryValueEx(os::Hkey key, const std::wstring& name,
                                         std::uint32_t bufferBytes, os::RegValue* value) {
  Log("RegQueryValueExW(" + U(key) + ", " + Q(name) + ", " + U(bufferBytes) + ")");
  if (auto e = desktop_.TakeFailure("RegQueryValueExW")) return *e;
  const OpenKey* open = KeyFor(key);
  if (!open) return sim::kErrorInvalidHandle;
  if (!(open->access & kKeyQueryValue)) return kErrorAccessDenied;
  // The key may have been deleted meanwhile; its values went with it.
  auto found = desktop_.GetRegValue(open->path, name);
  if (!found) return kErrorFileNotFound;
  // A buffer of exactly the data's size is enough: 8 bytes fit in 8, while 7 give kErrorMoreData.
  if (found->data.size() > bufferBytes) {
    // Like the system: the type is reported, the data is not.
    value->type = found->type;
    value->data.clear();
    return kErrorMoreData;
  }
  *value = *found;
  return kErrorSuccess;
}

std::int32_t HeadlessOs::RegSetValueEx(os::Hkey key, const std::wstring& name, std::uint32_t type,
                                       const std::vector<std::uint8_t>& data) {
  Log("RegSetValueExW(" + U(key) + ", " + Q(name) + ", " + U(type) + ", " + U(data.size()) + ")");
  if (auto e = desktop_.TakeFailure("RegSetValueExW")) return *e;
  const OpenKey* open = KeyFor(key);
  if (!open) return sim::kErrorInvalidHandle;
  if (!(open->access & kKeySetValue)) return kErrorAccessDenied;
  // Without this test a write through a handle that outlived its key would go on to SetRegValue
  // for a key that no longer exists.
  if (!desktop_.RegKeyExists(open->path)) return kErrorKeyDeleted;
  desktop_.SetRegValue(open->path, name, type, data);
  return kErrorSuccess;
}

std::int32_t HeadlessOs::RegDeleteValue(os::Hkey key, const std::wstring& name) {
  Log("RegDeleteValueW(" + U(key) + ", " + Q(name) + ")");
  if (auto e = desktop_.TakeFailure("RegDeleteValueW")) return *e;
  const OpenKey* open = KeyFor(key);
  if (!open) return sim::kErrorInvalidHandle;
  if (!(open->access & kKeySetValue)) return kErrorAccessDenied;
  // Deleting a missing value is an error, not a silent success.
  if (!desktop_.GetRegValue(open->path, name)) return kErrorFileNotFound;
  desktop_.DeleteRegValue(open->path, name);
  return kErrorSuccess;
}

std::int32_t HeadlessOs::RegDeleteKey(os::Hkey root, const std::wstring& subKey) {
  Log("RegDeleteKeyW(" + U(root) + ", " + Q(subKey) + ")");
  if (auto e = desktop_.TakeFailure("RegDeleteKeyW")) return *e;
  std::wstring path;
  if (const std::int32_t e = KeyPath(root, subKey, &path)) return e;
  // An empty path is the current user's root itself, which cannot be deleted.
  if (path.empty()) return kErrorAccessDenied;
  if (!desktop_.RegKeyExists(path)) return kErrorFileNotFound;
  // A key with subkeys stays, as the system refuses to delete it.
  auto after = desktop_.regKeys.lower_bound(path + L"\\");
  // The map is ordered, so the first entry at or after the path plus separator is a descendant if
  // there is one. Including the separator keeps a sibling such as ab from counting as a child of
  // a.
  if (after != desktop_.regKeys.end() && after->first.rfind(path + L"\\", 0) == 0)
    return kErrorAccessDenied;
  constexpr std::uint32_t kDelete = 0x10000;
  auto denied = desktop_.regDenied.find(path);
  if (denied != desktop_.regDenied.end() && (denied->second & kDelete)) return kErrorAccessDenied;
  desktop_.regKeys.erase(path);
  return kErrorSuccess;
}

std::int32_t HeadlessOs::RegQueryInfoKey(os::Hkey key, std::uint32_t* subKeys,
                                         std::uint32_t* values) {
  Log("RegQueryInfoKeyW(" + U(key) + ")");
  if (auto e = desktop_.TakeFailure("RegQueryInfoKeyW")) return *e;
  const OpenKey* open = KeyFor(key);
  if (!open) return sim::kErrorInvalidHandle;
  if (!(open->access & kKeyQueryValue)) return kErrorAccessDenied;
  const auto found = desktop_.regKeys.find(open->path);
  if (found == desktop_.regKeys.end()) return kErrorKeyDeleted;
  // Only the direct children count; the map holds every key by its full path.
  std::uint32_t children = 0;
  const std::wstring prefix = open->path + L"\\";
  // Keys with this prefix lie next to each other in the ordered map, so the scan can stop at the
  // first mismatch. Under a, the key a\b counts, but a\b\c has a further separator and does not.
  for (auto it = desktop_.regKeys.lower_bound(prefix);
       it != desktop_.regKeys.end() && it->first.rfind(prefix, 0) == 0; ++it)
    if (it->first.find(L'\\', prefix.size()) == std::wstring::npos) ++children;
  *subKeys = children;
  *values = static_cast<std::uint32_t>(found->second.values.size());
  return kErrorSuccess;
}

std::int32_t HeadlessOs::RegCloseKey(os::Hkey key) {
  Log("RegCloseKey(" + U(key) + ")");
  // Closing a handle twice fails here, before the count of open keys is touched.
  if (!keys_.erase(key)) return sim::kErrorInvalidHandle;
  --desktop_.openRegKeys;
  return kErrorSuccess;
}

}  // namespace veltrane::headless
