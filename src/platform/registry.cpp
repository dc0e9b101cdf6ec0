#include "platform/registry.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/error.h"
#include "platform/utf16le.h"

namespace veltrane {

namespace {
std::wstring Relative(const std::wstring& path) {
  return !path.empty() && path.front() == L'\\' ? path.substr(1) : path;
}
// Text as REG_SZ bytes, with its terminating zero.
std::vector<std::uint8_t> TextBytes(const std::wstring& text) {
  std::vector<std::uint8_t> bytes = PackUtf16Le(text);
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}
// First buffer for text values: large enough for any path the program
// writes. A longer value (someone else's Run command, say) is read again into
// a buffer twice as large, until it fits, so it is never taken for empty.
constexpr std::uint32_t kTextBufferBytes = 64 * 1024;
constexpr std::uint32_t kLargestTextBufferBytes = 256u * 1024 * 1024;
// A refused write of a value, whatever its type.
[[noreturn]] void ThrowCannotSet(const std::wstring& name) {
  throw Error(Format(L"Failed to set data for '%s'", name));
}
}  // namespace

RegistryAccessor::RegistryAccessor(os::Os& os, os::Hkey root, std::uint32_t access)
    : os_(os), root_(root), access_(access) {}

RegistryAccessor::~RegistryAccessor() = default;

void RegistryAccessor::CloseKey() { current_.Reset(); }

void RegistryAccessor::CreateKey(const std::wstring& path) {
  os::UniqueKey key;
  if (os_.RegCreateKeyEx(root_, Relative(path), access_, key.Put(os_)) != os::win::kErrorSuccess)
    throw Error(Format(L"Failed to create key %s", path));
}

bool RegistryAccessor::OpenKey(const std::wstring& path, bool canCreate) {
  return TryOpenKey(path, canCreate) == os::win::kErrorSuccess;
}

std::int32_t RegistryAccessor::TryOpenKey(const std::wstring& path, bool canCreate) {
  os::UniqueKey key;
  const std::int32_t rc = canCreate
                              ? os_.RegCreateKeyEx(root_, Relative(path), access_, key.Put(os_))
                              : os_.RegOpenKeyEx(root_, Relative(path), access_, key.Put(os_));
  if (rc == os::win::kErrorSuccess) current_ = std::move(key);
  return rc;
}

bool RegistryAccessor::OpenKeyReadOnly(const std::wstring& path) {
  for (std::uint32_t access :
       {os::win::kKeyRead, os::win::kKeyReadFallback, os::win::kKeyQueryValue}) {
    os::UniqueKey key;
    if (os_.RegOpenKeyEx(root_, Relative(path), access, key.Put(os_)) == os::win::kErrorSuccess) {
      current_ = std::move(key);
      return true;
    }
  }
  return false;
}

void RegistryAccessor::WriteString(const std::wstring& name, const std::wstring& value) {
  if (TryWriteString(name, value) != os::win::kErrorSuccess) ThrowCannotSet(name);
}

std::int32_t RegistryAccessor::TryWriteString(const std::wstring& name, const std::wstring& value) {
  return os_.RegSetValueEx(current_.Get(), name, os::win::kRegSz, TextBytes(value));
}

void RegistryAccessor::WriteDword(const std::wstring& name, std::uint32_t value) {
  std::vector<std::uint8_t> bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  if (os_.RegSetValueEx(current_.Get(), name, os::win::kRegDword, bytes) != os::win::kErrorSuccess)
    ThrowCannotSet(name);
}

std::wstring RegistryAccessor::ReadString(const std::wstring& name) {
  os::RegValue value;
  std::int32_t rc = os_.RegQueryValueEx(current_.Get(), name, kTextBufferBytes, &value);
  for (std::uint32_t bytes = kTextBufferBytes;
       rc == os::win::kErrorMoreData && bytes < kLargestTextBufferBytes;)
    rc = os_.RegQueryValueEx(current_.Get(), name, bytes *= 2, &value);
  if (rc != os::win::kErrorSuccess || value.data.empty()) return L"";
  if (value.type != os::win::kRegSz && value.type != os::win::kRegExpandSz)
    throw Error(Format(L"Invalid data type for '%s'", name));
  // The text ends at its first zero, whatever the stored size says.
  std::wstring text = UnpackUtf16Le(value.data);
  text.resize(std::min(text.size(), text.find(L'\0')));
  return text;
}

std::optional<std::uint32_t> RegistryAccessor::ReadDword(const std::wstring& name) {
  os::RegValue value;
  if (os_.RegQueryValueEx(current_.Get(), name, 4, &value) != os::win::kErrorSuccess ||
      value.type != os::win::kRegDword || value.data.size() != 4)
    return std::nullopt;
  std::uint32_t v = 0;
  std::memcpy(&v, value.data.data(), 4);
  return v;
}

bool RegistryAccessor::DeleteValue(const std::wstring& name) {
  return os_.RegDeleteValue(current_.Get(), name) == os::win::kErrorSuccess;
}

std::int32_t RegistryAccessor::CountEntries(std::uint32_t* subKeys, std::uint32_t* values) {
  return os_.RegQueryInfoKey(current_.Get(), subKeys, values);
}

std::int32_t RegistryAccessor::DeleteKey(const std::wstring& path) {
  return os_.RegDeleteKey(root_, Relative(path));
}

}  // namespace veltrane
