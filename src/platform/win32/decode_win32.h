// Picture decoders of the system: the imaging component for the raster
// formats, GDI for the two metafile formats.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/picture.h"

namespace veltrane::win32 {

// Placeable metafiles give their size in units per inch; we show them at the
// classic screen resolution so a picture keeps the size it was drawn for.
inline constexpr int kMetafilePixelsPerInch = 96;

// Decodes `bytes` as `format` (anything but Bmp, which the portable reader
// handles) into 32-bit ARGB. Throws gfx::PictureError in the words every
// backend uses (not a valid picture of its format, too large), or
// std::bad_alloc when memory runs out before the size is known.
gfx::Bitmap32 DecodePicture(gfx::PictureFormat format, const std::vector<std::uint8_t>& bytes);

// For its lifetime, the thread that makes it keeps one imaging factory for
// all its decodes, made at the first: making one costs more than decoding a
// thumbnail. The thread's COM must outlive it, so the thread that starts COM
// makes it after and ends it before (a factory given back at thread exit
// would go after COM, and under the loader's lock). A thread without one
// makes a factory for each decode.
class KeptImagingFactory {
 public:
  KeptImagingFactory();
  ~KeptImagingFactory();
  KeptImagingFactory(const KeptImagingFactory&) = delete;
  KeptImagingFactory& operator=(const KeptImagingFactory&) = delete;

  struct Slot;

 private:
  Slot* slot_;
};

}  // namespace veltrane::win32
