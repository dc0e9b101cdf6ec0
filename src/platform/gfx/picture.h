// Choosing how a picture file is read: "BM" files are bitmaps whatever their
// name, the rest go by their extension without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/bitmap32.h"

namespace veltrane::gfx {

enum class PictureFormat { Bmp, Jpeg, Gif, Png, Tiff, Icon, Emf, Wmf };

// The format for a file: Bmp when `bytes` begin with "BM"; otherwise by the
// extension of `path`. Throws veltrane::Error "Unknown picture file extension
// (.%s)" with the extension as typed, without its dot.
PictureFormat FormatForFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes);

// Our own Windows bitmap reader (1, 4, 8, 16, 24 and 32 bits; BI_RGB,
// BI_BITFIELDS and RLE4/RLE8; bottom-up and top-down). Throws veltrane::Error
// "Bitmap image is not valid" for anything that is not one, and refuses sizes
// too large to hold without allocating them.
Bitmap32 ReadBmp(const std::vector<std::uint8_t>& bytes);

}  // namespace veltrane::gfx
