// Choosing how a picture file is read: "BM" files are bitmaps whatever their
// name, the rest go by their extension without regard to case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/gfx/bitmap32.h"

namespace veltrane::gfx {

enum class PictureFormat { Bmp, Jpeg, Gif, Png, Tiff, Icon, Emf, Wmf };

// Everything the program says about one format: the open dialog's entries,
// the extensions that choose its reader and the name a refusal gives it.
struct PictureFormatInfo {
  PictureFormat format;
  const wchar_t* filterName;  // "JPEG Image File", one dialog entry per extension
  const wchar_t* what;        // "JPEG picture", as in "The file is not a valid JPEG picture."
  std::array<const wchar_t*, 2> extensions;  // lower case, without the dot; unused ones null
};
// Every format, in the order the open dialog lists them.
std::span<const PictureFormatInfo> PictureFormats();
const PictureFormatInfo& InfoOf(PictureFormat format);

// The format that reads files of `extension` (without its dot), compared
// without regard to case; nothing when no format claims it.
std::optional<PictureFormat> FormatForExtension(const std::wstring& extension);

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

// Refuses, before any decoder commits memory to it, a picture whose header
// states more pixels than we hold (too large), or more than the rest of the
// file could describe even at the best its compression can do (not valid):
// every 8 x 8 block of a JPEG takes a bit or two, a GIF code stands for at
// most 4096 pixels, a deflate stream grows at most 1032-fold. Such a file
// would only end in a refusal after its whole picture was allocated.
void CheckStatedPicture(PictureFormat format, const std::vector<std::uint8_t>& bytes);

// Above this many bytes of compressed text and colour profile, a PNG's zTXt,
// iTXt and iCCP chunks are taken out before a decoder sees the file: we use
// none of them, and a decoder would inflate each to up to 1032 times its size.
inline constexpr std::size_t kMaxPngMetadataBytes = 16 * 1024;

// The bytes a decoder needs of the file, when they are fewer than it holds:
// a PNG without its text and profile chunks once they pass
// kMaxPngMetadataBytes, the same for each PNG inside an icon, a GIF ended
// after its first picture (the only one shown). Nothing when the file goes
// to the decoder as it is.
std::optional<std::vector<std::uint8_t>> TrimmedForDecoder(PictureFormat format,
                                                           const std::vector<std::uint8_t>& bytes);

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
