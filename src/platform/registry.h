// A registry accessor over one root key: each routine makes its own, opens one
// key at a time, and the accessor closes whatever it opened when it goes, on
// every path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/os.h"

namespace veltrane {

class RegistryAccessor {
 public:
  RegistryAccessor(os::Os& os, os::Hkey root, std::uint32_t access);
  ~RegistryAccessor();
  RegistryAccessor(const RegistryAccessor&) = delete;
  RegistryAccessor& operator=(const RegistryAccessor&) = delete;

  // Makes sure the key exists and closes it at once. Throws "Failed to create
  // key %s" with the path as passed.
  void CreateKey(const std::wstring& path);
  // Opens (or, with canCreate, opens or creates) the key with the accessor's
  // access, closing the key opened before. A leading backslash makes the path
  // absolute: relative to the root, never to the key opened before.
  bool OpenKey(const std::wstring& path, bool canCreate);
  // As OpenKey, with the system's code, for a caller that reports its reason.
  std::int32_t TryOpenKey(const std::wstring& path, bool canCreate);
  // Opens for reading: KEY_READ, then the narrower read rights where refused.
  bool OpenKeyReadOnly(const std::wstring& path);
  void CloseKey();

  // Throws "Failed to set data for '%s'".
  void WriteString(const std::wstring& name, const std::wstring& value);
  // As WriteString, with the system's code instead of an exception.
  std::int32_t TryWriteString(const std::wstring& name, const std::wstring& value);
  void WriteDword(const std::wstring& name, std::uint32_t value);
  // Empty for a missing or empty value; throws "Invalid data type for '%s'"
  // for a value that is not text.
  std::wstring ReadString(const std::wstring& name);
  // The value when it is a 4-byte REG_DWORD; nothing otherwise.
  std::optional<std::uint32_t> ReadDword(const std::wstring& name);
  bool DeleteValue(const std::wstring& name);
  // The open key's number of subkeys and values (RegQueryInfoKey).
  std::int32_t CountEntries(std::uint32_t* subKeys, std::uint32_t* values);
  // Deletes a key below the root that holds no subkey; the system's code.
  std::int32_t DeleteKey(const std::wstring& path);

 private:
  os::Os& os_;
  os::Hkey root_;
  std::uint32_t access_;
  os::UniqueKey current_;
};

}  // namespace veltrane
