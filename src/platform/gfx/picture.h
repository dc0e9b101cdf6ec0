// Choosing how a picture file is read: "BM" files are bitmaps whatever their
// name, the rest go by their extension without regard to case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/gfx/bitmap32.h"

namespace veltrane::gfx {

enum class PictureFormat { Bmp, Jpeg, Gif, Png, Tiff, Icon, Emf, Wmf };

// ---- What the user reads when a picture cannot be taken --------------------
// Both backends' decoders speak only these sentences, so a file gives the
// same message in the program as in the simulation. The bitmap reader keeps
// its own "Bitmap image is not valid".

// A refusal by a decoder. The caller that knows the file puts its name in
// front (see background::DecodePicture).
class PictureError : public Error {
 public:
  using Error::Error;
};

// "The file is not a valid JPEG picture." and the like.
std::wstring NotValidText(PictureFormat format);
// "The picture is too large to handle (W x H pixels)."
std::wstring TooLargeText(std::int64_t width, std::int64_t height);
// When memory runs out before the picture's size is known.
inline constexpr const wchar_t* kNotEnoughMemoryText =
    L"There is not enough memory to load the picture.";

[[noreturn]] void ThrowNotValid(PictureFormat format);
[[noreturn]] void ThrowTooLarge(std::int64_t width, std::int64_t height);
// Throws the too-large error when width x height pixels cannot be held
// (Bitmap32::kMaxPixels); sizes of 0 pass, the caller reports them as small.
void CheckPixelCount(std::int64_t width, std::int64_t height);

struct PixelSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};
// The picture size a PNG, JPEG or GIF file states in its header, read
// without decoding anything; nothing for other formats or when the header
// cannot be found. Lets a huge picture be refused by its size, in the same
// words on every backend, before a decoder commits memory to it.
std::optional<PixelSize> StatedSize(PictureFormat format, const std::vector<std::uint8_t>& bytes);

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
