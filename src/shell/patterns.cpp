#include "shell/patterns.h"

#include "platform/error.h"
#include "platform/names.h"
#include "platform/registry.h"
#include "shell/contract.h"

namespace veltrane::shell {

std::optional<gfx::Bitmap32> LoadSystemPicture(os::Os& os, const std::wstring& systemDir, int id,
                                               const std::wstring& type) {
  std::optional<gfx::Bitmap32> picture;
  const SystemPicture wanted[] = {{id, type}};
  LoadSystemPictures(os, systemDir, wanted,
                     [&](std::size_t, gfx::Bitmap32 p) { picture = std::move(p); });
  return picture;
}

void LoadSystemPictures(os::Os& os, const std::wstring& systemDir,
                        std::span<const SystemPicture> wanted,
                        const std::function<void(std::size_t, gfx::Bitmap32)>& take) {
  const std::wstring path = JoinPath(systemDir, std::wstring(kPatternLibrary));
  if (!os.FileExists(path)) return;
  // The library goes on every path once it is loaded.
  const os::UniqueModule module(os, os.LoadLibrary(path));
  if (!module) return;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const auto bytes = os.ReadResource(module.Get(), wanted[i].id, std::wstring(wanted[i].type));
    if (!bytes) throw Error(Format(L"Resource %s not found", std::to_wstring(wanted[i].id)));
    take(i, os.DecodePicture(gfx::PictureFormat::Png, *bytes));
  }
}

bool WriteAccent(os::Os& os, int accentId) {
  RegistryAccessor reg(os, os::win::kHkeyCurrentUser, os::win::kKeyAllAccess);
  // With false a missing key is not created, and nothing is written.
  if (!reg.OpenKey(std::wstring(kAccentKey), false)) return false;
  reg.WriteDword(std::wstring(kAccentValue), static_cast<std::uint32_t>(accentId));
  return true;
}

}  // namespace veltrane::shell
