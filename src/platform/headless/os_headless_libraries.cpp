// Libraries loaded from the desktop's table of modules, and their resources.
#include <system_error>

#include "platform/headless/os_headless.h"
#include "platform/headless/os_headless_shared.h"
#include "platform/headless/text.h"

namespace veltrane::headless {

// Models the system's loader with desktop_.libraries as the set of loadable modules and modules_
// as the handles in use. A load must name a regular host file that the table also lists, and the
// host path it is stored under is what ReadResource uses later to reach the resources. Repeated
// loads of one path share a module and raise its count, so it stays valid until FreeLibrary has
// been called once for each successful load.
os::Module HeadlessOs::LoadLibrary(const std::wstring& path) {
  Log("LoadLibraryW(" + Q(path) + ")");
  if (auto e = desktop_.TakeFailure("LoadLibraryW")) return Fail(*e), 0;
  const std::filesystem::path host = desktop_.HostPath(path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(host, ec)) return Fail(sim::kErrorModNotFound), 0;
  const std::string key = host.string();
  if (!desktop_.libraries.count(key)) return Fail(sim::kErrorBadExeFormat), 0;
  ++desktop_.loadedLibraries;
  for (auto& [module, loaded] : modules_)
    if (loaded.hostPath == key) {
      ++loaded.refs;
      return module;
    }
  const os::Module module = nextModule_;
  // The number only rises, so a later load does not reuse the number of a module already freed.
  nextModule_ += 0x10000;
  modules_[module] = LoadedModule{key, 1};
  return module;
}

std::optional<std::vector<std::uint8_t>> HeadlessOs::ReadResource(os::Module module, int id,
                                                                  const std::wstring& type) {
  Log("FindResourceW(" + U(module) + ", " + N(id) + ", " + Q(type) + ")");
  if (auto e = desktop_.TakeFailure("FindResourceW")) return Fail(*e), std::nullopt;
  auto loaded = modules_.find(module);
  if (loaded == modules_.end()) return Fail(sim::kErrorInvalidHandle), std::nullopt;
  auto lib = desktop_.libraries.find(loaded->second.hostPath);
  if (lib == desktop_.libraries.end()) return Fail(sim::kErrorModNotFound), std::nullopt;
  // The map key pairs the folded type with the id, so both must match.
  auto res = lib->second.resources.find({FoldCase(type), id});
  if (res == lib->second.resources.end())
    return Fail(1814), std::nullopt;  // resource name not found
  return res->second;
}

bool HeadlessOs::FreeLibrary(os::Module module) {
  Log("FreeLibrary(" + U(module) + ")");
  auto loaded = modules_.find(module);
  if (loaded == modules_.end()) return Fail(sim::kErrorInvalidHandle);
  // This total counts loads, not distinct modules: loading one path twice adds 2, and each
  // successful free takes 1 back.
  --desktop_.loadedLibraries;
  if (--loaded->second.refs == 0) modules_.erase(loaded);
  return true;
}

}  // namespace veltrane::headless
