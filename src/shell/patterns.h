// The system's twenty Start Screen background patterns: their pictures live
// in the system's pattern library, loaded anew for every picture.
#pragma once

#include <optional>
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
bool WriteAccent(os::Os& os, int accentId);

}  // namespace veltrane::shell
