#include "shell/patterns.h"

#include "platform/error.h"
#include "platform/names.h"
#include "platform/registry.h"
#include "shell/contract.h"

namespace veltrane::shell {

std::optional<gfx::Bitmap32> LoadSystemPicture(os::Os& os, const std::wstring& systemDir, int id,
                                               const std::wstring& type) {
  const std::wstring path = JoinPath(systemDir, std::wstring(kPatternLibrary));
  if (!os.FileExists(path)) return std::nullopt;
  // The library goes on every path once it is loaded.
  const os::UniqueModule module(os, os.LoadLibrary(path));
  if (!module) return std::nullopt;
  const auto bytes = os.ReadResource(module.Get(), id, type);
  if (!bytes) throw Error(Format(L"Resource %s not found", std::to_wstring(id)));
  return os.DecodePicture(gfx::PictureFormat::Png, *bytes);
}

bool WriteAccent(os::Os& os, int accentId) {
  RegistryAccessor reg(os, os::win::kHkeyCurrentUser, os::win::kKeyAllAccess);
  if (!reg.OpenKey(std::wstring(kAccentKey), false)) return false;
  reg.WriteDword(std::wstring(kAccentValue), static_cast<std::uint32_t>(accentId));
  return true;
}

}  // namespace veltrane::shell
