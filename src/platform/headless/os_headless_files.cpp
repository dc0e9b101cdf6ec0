// Files and folders, read from and written to the host folder the desktop
// maps its drive to, failing the way the system fails.
#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>

#include "platform/headless/os_headless.h"
#include "platform/headless/os_headless_shared.h"
#include "platform/headless/text.h"
#include "platform/scope_exit.h"

namespace veltrane::headless {

namespace {

using namespace os::win;

}  // namespace

std::uint64_t HostFileSize(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

std::optional<std::vector<std::uint8_t>> ReadHostFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  if (ec || !in) return std::nullopt;
  // One block of the file's size, as the system's ReadFile fills: a block
  // grown while reading would hold the old and the new one at once, and
  // keep up to twice the file's size. A file that shrank since its size was
  // asked gives what it still holds.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// Any trouble in looking up the path counts as "no", and the desktop's last error is not set.
bool HeadlessOs::FileExists(const std::wstring& path) {
  Log("GetFileAttributesW(" + Q(path) + ")");
  // A folder is not a file: the program asks whether it can read one.
  std::error_code ec;
  return std::filesystem::is_regular_file(desktop_.HostPath(path), ec);
}

bool HeadlessOs::FolderExists(const std::wstring& path) {
  // A failed read asks this to name its reason, on the worker too: it only
  // reads the file system, as a job may.
  const bool outer = std::exchange(inWorkerCall_, true);
  const ScopeExit restore([this, outer] { inWorkerCall_ = outer; });
  Log("GetFileAttributesW(" + Q(path) + ")");
  std::error_code ec;
  return std::filesystem::is_directory(desktop_.HostPath(path), ec);
}

// Works on the text alone: the path need not exist, and only the current directory is read from
// the desktop. With "C:\app" as the current directory, "..\x.ini" becomes "\app\..\x.ini" after
// the drive and comes out as "C:\x.ini". The current directory must begin with a drive such as
// "C:", as its first two characters are taken for one.
std::wstring HeadlessOs::GetFullPathName(const std::wstring& path) {
  Log("GetFullPathNameW(" + Q(path) + ")");
  if (path.empty()) return path;
  std::wstring text = path;
  for (wchar_t& ch : text)
    if (ch == L'/') ch = L'\\';
  const std::wstring& cwd = desktop_.currentDirectory;
  std::wstring prefix;  // the drive, "C:"
  std::wstring rest;
  if (text.size() >= 2 && text[1] == L':') {
    prefix = text.substr(0, 2);
    rest = text.substr(2);
    // A drive without a separator after it is relative: "C:x" continues from the current
    // directory, while "C:\x" starts at the root.
    if (rest.empty() || rest[0] != L'\\') rest = cwd.substr(2) + L"\\" + rest;
  } else if (text.rfind(L"\\\\", 0) == 0) {
    // A network path is returned with its slashes turned but with "." and ".." left in it.
    return text;
  } else if (text[0] == L'\\') {
    prefix = cwd.substr(0, 2);
    rest = text;
  } else {
    prefix = cwd.substr(0, 2);
    rest = cwd.substr(2) + L"\\" + text;
  }
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find(L'\\', start);
    if (end == std::wstring::npos) end = rest.size();
    const std::wstring part = rest.substr(start, end - start);
    if (part == L"..") {
      // At the root there is nothing left to remove, so extra ".." parts are dropped: "C:\..\x"
      // gives "C:\x".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      // Empty parts are skipped, which merges doubled separators, including those made above by
      // joining to a current directory that ends in one.
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::wstring full = prefix;
  for (const std::wstring& part : parts) full += L"\\" + part;
  // A trailing separator stays, as the system keeps it.
  if (parts.empty() || text.back() == L'\\') full += L"\\";
  return full;
}

// There are two ways to get nothing. A failure sets the last error and, if asked for, its message;
// a file over `maxBytes` only sets `tooLarge` and leaves the error alone, so a caller that passes
// a limit should look at `tooLarge` too.
std::optional<std::vector<std::uint8_t>> HeadlessOs::ReadFile(const std::wstring& path,
                                                              std::uint64_t maxBytes,
                                                              std::wstring* error,
                                                              std::uint64_t* tooLarge) {
  // A call a worker job may make, with those it makes in turn.
  const bool outer = std::exchange(inWorkerCall_, true);
  const ScopeExit restore([this, outer] { inWorkerCall_ = outer; });
  Log("ReadFile(" + Q(path) + ")");
  auto fail = [&](std::int32_t code) -> std::optional<std::vector<std::uint8_t>> {
    Fail(code);
    if (error) *error = FormatSystemMessage(static_cast<std::uint32_t>(code));
    return std::nullopt;
  };
  // A failure set up on the desktop comes first and wins over whatever the host folder holds.
  if (auto e = desktop_.TakeFailure("ReadFile")) return fail(*e);
  const std::filesystem::path host = desktop_.HostPath(path);
  std::error_code ec;
  // Tested ahead of the read because ReadHostFile also refuses a folder, which would then be
  // reported as a file not found.
  if (std::filesystem::is_directory(host, ec)) return fail(kErrorAccessDenied);
  if (!std::filesystem::exists(host.parent_path(), ec)) return fail(3);  // path not found
  // Refused from its size alone, as the system's file size is asked first.
  if (const std::uintmax_t size = std::filesystem::file_size(host, ec); !ec && size > maxBytes) {
    if (tooLarge) *tooLarge = size;
    return std::nullopt;
  }
  auto bytes = ReadHostFile(host);
  if (!bytes) return fail(kErrorFileNotFound);
  return bytes;
}

// Gives bare file names without the folder, in whatever order the host lists them, and does not go
// into subfolders. An empty folder gives an empty list, not a failure.
std::optional<std::vector<std::wstring>> HeadlessOs::ListFiles(const std::wstring& folder) {
  Log("FindFirstFileW(" + Q(folder) + ")");
  // The comma runs Fail for its effect on the last error and then returns nothing, since Fail's
  // own result is a bool.
  if (auto e = desktop_.TakeFailure("FindFirstFileW")) return Fail(*e), std::nullopt;
  std::error_code ec;
  const std::filesystem::path host = desktop_.HostPath(folder);
  if (!std::filesystem::is_directory(host, ec)) return Fail(3), std::nullopt;  // path not found
  std::vector<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(host, ec))
    if (entry.is_regular_file(ec)) names.push_back(FromUtf8(entry.path().filename().string()));
  if (ec) return Fail(kErrorAccessDenied), std::nullopt;
  return names;
}

bool HeadlessOs::WriteFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
  Log("WriteFile(" + Q(path) + ", " + U(bytes.size()) + ")");
  if (auto e = desktop_.TakeFailure("WriteFile")) return Fail(*e);
  const std::filesystem::path host = desktop_.HostPath(path);
  std::error_code ec;
  if (std::filesystem::is_directory(host, ec)) return Fail(kErrorAccessDenied);
  if (!std::filesystem::is_directory(host.parent_path(), ec)) return Fail(3);  // path not found
  const auto partial = desktop_.TakePartialWrite();
  const std::size_t count = desktop_.TakeRoom(
      HostFileSize(host), partial ? std::min(partial->bytesWritten, bytes.size()) : bytes.size());
  std::ofstream stream(host, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(count));
  if (!stream) return Fail(kErrorAccessDenied);
  if (partial) return Fail(partial->error);
  if (count < bytes.size()) return Fail(kErrorDiskFull);
  return true;
}

bool HeadlessOs::MoveFileEx(const std::wstring& from, const std::wstring& to, std::uint32_t flags) {
  Log("MoveFileExW(" + Q(from) + ", " + Q(to) + ", " + U(flags) + ")");
  if (auto e = desktop_.TakeFailure("MoveFileExW")) return Fail(*e);
  const std::filesystem::path source = desktop_.HostPath(from), target = desktop_.HostPath(to);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(source, ec)) return Fail(kErrorFileNotFound);
  if (std::filesystem::is_directory(target, ec)) return Fail(kErrorAccessDenied);
  if (!std::filesystem::is_directory(target.parent_path(), ec)) return Fail(3);
  if (std::filesystem::exists(target, ec) && !(flags & kMoveFileReplaceExisting))
    return Fail(183);  // already exists
  const std::uint64_t replaced = HostFileSize(target);
  std::filesystem::rename(source, target, ec);
  if (ec) return Fail(kErrorAccessDenied);
  desktop_.GiveRoom(replaced);
  return true;
}

bool HeadlessOs::FlushFile(const std::wstring& path) {
  Log("FlushFileBuffers(" + Q(path) + ")");
  if (auto e = desktop_.TakeFailure("FlushFileBuffers")) return Fail(*e);
  std::error_code ec;
  const std::filesystem::path host = desktop_.HostPath(path);
  if (std::filesystem::is_directory(host, ec)) return Fail(kErrorAccessDenied);
  if (!std::filesystem::is_regular_file(host, ec)) return Fail(kErrorFileNotFound);
  return true;
}

bool HeadlessOs::DeleteFile(const std::wstring& path) {
  Log("DeleteFileW(" + Q(path) + ")");
  if (auto e = desktop_.TakeFailure("DeleteFileW")) return Fail(*e);
  const std::filesystem::path host = desktop_.HostPath(path);
  std::error_code ec;
  if (std::filesystem::is_directory(host, ec)) return Fail(kErrorAccessDenied);
  if (!std::filesystem::is_regular_file(host, ec)) return Fail(kErrorFileNotFound);
  const std::uint64_t size = HostFileSize(host);
  if (!std::filesystem::remove(host, ec) || ec) return Fail(kErrorAccessDenied);
  desktop_.GiveRoom(size);
  return true;
}

std::optional<std::uint64_t> HeadlessOs::GetDiskFreeSpace(const std::wstring& folder) {
  Log("GetDiskFreeSpaceExW(" + Q(folder) + ")");
  if (auto e = desktop_.TakeFailure("GetDiskFreeSpaceExW")) return Fail(*e), std::nullopt;
  std::error_code ec;
  if (!std::filesystem::is_directory(desktop_.HostPath(folder), ec)) return Fail(3), std::nullopt;
  // A drive with room to spare: the host's own free space means nothing here.
  return desktop_.DiskFree().value_or(std::uint64_t{1} << 40);
}

}  // namespace veltrane::headless
