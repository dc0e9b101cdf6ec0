// Picture decoding for the headless backend, through the system's maintained
// libraries: libpng, libjpeg-turbo, giflib and libtiff; icons by their
// largest image, bitmaps through our own reader.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/picture.h"

namespace veltrane::headless {

// Decodes straight into the picture's own pixels. Throws gfx::PictureError
// in the words the real program uses: the file is not a valid picture of its
// format, or it is too large (refused before its pixels are allocated, by
// the checks of gfx::CheckStatedPicture and then the decoder's header). The
// simulation plays no metafiles: EMF and WMF throw veltrane::Error.
gfx::Bitmap32 DecodePictureBytes(gfx::PictureFormat format, const std::vector<std::uint8_t>& bytes);

}  // namespace veltrane::headless
