// Pictures decoded by the host's libraries, as the system's decoders would.
#include <string>
#include <utility>

#include "platform/headless/os_headless.h"
#include "platform/headless/os_headless_shared.h"
#include "platform/headless/picture_decode.h"
#include "platform/scope_exit.h"

namespace veltrane::headless {

namespace {

const char* FormatName(gfx::PictureFormat f) {
  switch (f) {
    case gfx::PictureFormat::Bmp:
      return "Bmp";
    case gfx::PictureFormat::Jpeg:
      return "Jpeg";
    case gfx::PictureFormat::Gif:
      return "Gif";
    case gfx::PictureFormat::Png:
      return "Png";
    case gfx::PictureFormat::Tiff:
      return "Tiff";
    case gfx::PictureFormat::Icon:
      return "Icon";
    case gfx::PictureFormat::Emf:
      return "Emf";
    case gfx::PictureFormat::Wmf:
      return "Wmf";
  }
  return "?";
}

}  // namespace

gfx::Bitmap32 HeadlessOs::DecodePicture(gfx::PictureFormat format,
                                        const std::vector<std::uint8_t>& bytes) {
  // A call a worker job may make, with those it makes in turn.
  const bool outer = std::exchange(inWorkerCall_, true);
  const ScopeExit restore([this, outer] { inWorkerCall_ = outer; });
  Log(std::string("DecodePicture(\"") + FormatName(format) + "\", " + U(bytes.size()) + ")");
  return DecodePictureBytes(format, bytes);
}

}  // namespace veltrane::headless
