// The private-profile INI calls over the host file, with the system's own
// parsing and rewriting rules.
#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/headless/ini.h"
#include "platform/headless/os_headless.h"
#include "platform/headless/os_headless_shared.h"

namespace veltrane::headless {

namespace {

using namespace os::win;

}  // namespace

std::wstring HeadlessOs::GetPrivateProfileString(const std::wstring& section,
                                                 const std::wstring& key,
                                                 const std::wstring& defaultValue,
                                                 const std::wstring& path,
                                                 std::uint32_t bufferChars) {
  Log("GetPrivateProfileStringW(" + Q(section) + ", " + Q(key) + ", " + Q(defaultValue) + ", " +
      Q(path) + ", " + U(bufferChars) + ")");
  std::optional<std::wstring> found;
  if (auto e = desktop_.TakeFailure("GetPrivateProfileStringW")) {
    Fail(*e);
  } else if (auto bytes = ReadHostFile(desktop_.HostPath(path))) {
    found = ini::Lookup(ini::Parse(*bytes), section, key);
  } else {
    Fail(kErrorFileNotFound);
  }
  return ini::ReadResult(found, defaultValue, bufferChars);
}

bool HeadlessOs::WritePrivateProfileString(const std::wstring& section, const std::wstring& key,
                                           const std::wstring& value, const std::wstring& path) {
  Log("WritePrivateProfileStringW(" + Q(section) + ", " + Q(key) + ", " + Q(value) + ", " +
      Q(path) + ")");
  if (auto e = desktop_.TakeFailure("WritePrivateProfileStringW")) return Fail(*e);
  const std::filesystem::path host = desktop_.HostPath(path);
  std::error_code ec;
  // The system creates the file but not its folder, and cannot write over a folder.
  if (std::filesystem::is_directory(host, ec)) return Fail(kErrorAccessDenied);
  if (!std::filesystem::is_directory(host.parent_path(), ec)) return Fail(3);
  ini::File file;
  if (auto bytes = ReadHostFile(host)) file = ini::Parse(*bytes);
  // The system leaves the file alone when the key already holds the value.
  if (!ini::Store(file, section, key, value)) return true;
  const std::vector<std::uint8_t> out = ini::Serialize(file);
  // Out of room the file ends where the room did, and the call still answers
  // TRUE: the system does not look at what its writes did.
  const auto partial = desktop_.TakePartialWrite();
  const std::size_t count = desktop_.TakeRoom(
      HostFileSize(host), partial ? std::min(partial->bytesWritten, out.size()) : out.size());
  std::ofstream stream(host, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(count));
  if (!stream) return Fail(kErrorAccessDenied);
  return true;
}

void HeadlessOs::FlushPrivateProfile(const std::wstring& path) {
  // Every write here goes to the file at once: there is nothing to flush.
  Log("WritePrivateProfileStringW(NULL, NULL, NULL, " + Q(path) + ")");
}

}  // namespace veltrane::headless
