// The system's twenty Start Screen background patterns: their pictures live
// in the system's pattern library, loaded anew for every picture a click
// needs, and once for all those the start-up shows.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/gfx/bitmap32.h"
#include "platform/os.h"

namespace veltrane::shell {

// The picture of resource `id` of `type` in <systemDir>imageres.dll, decoded
// as PNG. Nothing when the library is missing or cannot be loaded; throws
// veltrane::Error "Resource <id> not found", or the decoder's error, after
// releasing the library.
std::optional<gfx::Bitmap32> LoadSystemPicture(os::Os& os, const std::wstring& systemDir, int id,
                                               const std::wstring& type);

// Writes the accent value when the user's accent key can be opened; true
// then. Throws "Failed to set data for '%s'" when the write fails.
// Several pictures of <systemDir>imageres.dll from one load of the library,
// in order, each handed to `take` with its place in `wanted` as soon as it is
// decoded. Nothing when the library is missing or cannot be loaded; at the
// first picture that fails, throws as LoadSystemPicture does, after
// releasing the library (the pictures before it were taken).
struct SystemPicture {
  int id;
  std::wstring_view type;
};
void LoadSystemPictures(os::Os& os, const std::wstring& systemDir,
                        std::span<const SystemPicture> wanted,
                        const std::function<void(std::size_t, gfx::Bitmap32)>& take);

bool WriteAccent(os::Os& os, int accentId);

}  // namespace veltrane::shell
