// Picture decoding for the headless backend: PNG, JPEG and GIF through
// stb_image, icons by their largest image, bitmaps through our own reader.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/picture.h"

namespace veltrane::headless {

// Throws veltrane::Error naming the format and the decoder's reason when the
// bytes cannot be read, and for formats the simulation does not decode
// (TIFF, EMF, WMF). Pictures of more than Bitmap32::kMaxPixels pixels are
// refused before any pixel memory is allocated.
gfx::Bitmap32 DecodePictureBytes(gfx::PictureFormat format, const std::vector<std::uint8_t>& bytes);

}  // namespace veltrane::headless
