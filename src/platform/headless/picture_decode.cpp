#include "platform/headless/picture_decode.h"

// libjpeg's header wants FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/error.h"
#include "platform/scope_exit.h"

namespace veltrane::headless {

namespace {

using gfx::Bitmap32;
using gfx::PictureFormat;
using Bytes = std::vector<std::uint8_t>;

// The decoders write B, G, R, A bytes, which is our Color32 in memory only on
// a little-endian machine.
static_assert(std::endian::native == std::endian::little);

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint8_t* PixelBytes(Bitmap32& picture) {
  return reinterpret_cast<std::uint8_t*>(picture.Data());
}
std::size_t Stride(const Bitmap32& picture) { return std::size_t{4} * picture.Width(); }

// libpng and libjpeg report errors by longjmp. Everything the jump may cross
// is plain C data: the jobs below, the readers' callbacks and the functions
// that call setjmp. C++ objects with destructors live only in their callers.

// ---- PNG ------------------------------------------------------------------

struct MemoryInput {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
};

void PngReadData(png_structp png, png_bytep out, png_size_t count) {
  auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (count > in->size - in->at) png_error(png, "truncated");
  std::memcpy(out, in->data + in->at, count);
  in->at += count;
}
void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngIgnore(png_structp, png_const_charp) {}

struct PngJob {
  png_structp png;
  png_infop info;
  MemoryInput input;
  png_uint_32 width;
  png_uint_32 height;
};

// Reads the header and asks for 8-bit BGRA rows whatever the file holds.
bool PngStart(PngJob* job) {
  if (setjmp(png_jmpbuf(job->png))) return false;
  png_set_read_fn(job->png, &job->input, PngReadData);
  png_read_info(job->png, job->info);
  job->width = png_get_image_width(job->png, job->info);
  job->height = png_get_image_height(job->png, job->info);
  png_set_expand(job->png);  // palette and low-bit grey to 8 bits, transparency to alpha
  png_set_strip_16(job->png);
  png_set_gray_to_rgb(job->png);
  png_set_bgr(job->png);
  png_set_filler(job->png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(job->png);
  png_read_update_info(job->png, job->info);
  return true;
}

bool PngRows(PngJob* job, png_bytepp rows) {
  if (setjmp(png_jmpbuf(job->png))) return false;
  png_read_image(job->png, rows);
  return true;
}

// `as` names the format a refusal speaks of: an icon may hold a PNG.
Bitmap32 DecodePng(const std::uint8_t* data, std::size_t size, PictureFormat as) {
  PngJob job{};
  job.input = {data, size, 0};
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngIgnore);
  if (!job.png) throw std::bad_alloc();
  job.info = png_create_info_struct(job.png);
  const ScopeExit release(
      [&job] { png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr); });
  if (!job.info) throw std::bad_alloc();
  if (!PngStart(&job)) gfx::ThrowNotValid(as);
  gfx::CheckPixelCount(job.width, job.height);
  Bitmap32 picture(static_cast<int>(job.width), static_cast<int>(job.height));
  std::vector<png_bytep> rows(job.height);
  for (png_uint_32 y = 0; y < job.height; ++y) rows[y] = PixelBytes(picture) + y * Stride(picture);
  if (!PngRows(&job, rows.data())) gfx::ThrowNotValid(as);
  return picture;
}

// ---- JPEG -----------------------------------------------------------------

struct JpegErrors {
  jpeg_error_mgr manager;  // first, so the library's pointer is ours too
  std::jmp_buf jump;
  int code;
};

[[noreturn]] void JpegFail(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  errors->code = errors->manager.msg_code;
  std::longjmp(errors->jump, 1);
}

// A stream that ends before its picture does is refused, as the system's
// decoder refuses it, instead of being padded with grey: the file itself
// ends, or a scan reaches the next marker with blocks still to come.
void JpegMessage(j_common_ptr info, int level) {
  const int code = info->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) JpegFail(info);
}
void JpegQuiet(j_common_ptr) {}

struct JpegJob {
  jpeg_decompress_struct info;
  JpegErrors errors;
  bool cmyk;
  bool created;
};

bool JpegStart(JpegJob* job, const std::uint8_t* data, std::size_t size, long memoryLimit) {
  if (setjmp(job->errors.jump)) return false;
  jpeg_create_decompress(&job->info);
  job->created = true;
  jpeg_mem_src(&job->info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&job->info, TRUE);
  job->cmyk = job->info.jpeg_color_space == JCS_CMYK || job->info.jpeg_color_space == JCS_YCCK;
  job->info.out_color_space = job->cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  job->info.mem->max_memory_to_use = memoryLimit;
  return true;
}

bool JpegRows(JpegJob* job, std::uint8_t* pixels, std::size_t stride, JSAMPROW cmykRow) {
  if (setjmp(job->errors.jump)) return false;
  jpeg_start_decompress(&job->info);
  while (job->info.output_scanline < job->info.output_height) {
    std::uint8_t* out = pixels + job->info.output_scanline * stride;
    JSAMPROW row = job->cmyk ? cmykRow : out;
    if (jpeg_read_scanlines(&job->info, &row, 1) != 1) return false;
    if (!job->cmyk) continue;
    // Adobe's files store the inks inverted.
    const bool inverted = job->info.saw_Adobe_marker;
    for (JDIMENSION x = 0; x < job->info.output_width; ++x, row += 4, out += 4) {
      const unsigned k = inverted ? row[3] : 255u - row[3];
      for (int c = 0; c < 3; ++c) {
        const unsigned ink = inverted ? row[c] : 255u - row[c];
        out[2 - c] = static_cast<std::uint8_t>((ink * k + 127) / 255);
      }
      out[3] = 0xFF;
    }
  }
  return true;
}

Bitmap32 DecodeJpeg(const Bytes& bytes) {
  if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
    gfx::ThrowNotValid(PictureFormat::Jpeg);
  JpegJob job{};
  job.info.err = jpeg_std_error(&job.errors.manager);
  job.errors.manager.error_exit = JpegFail;
  job.errors.manager.emit_message = JpegMessage;
  job.errors.manager.output_message = JpegQuiet;
  const ScopeExit release([&job] {
    if (job.created) jpeg_destroy_decompress(&job.info);
  });
  // The decoder's own working memory (progressive files keep every
  // coefficient) is held to the size of the picture we would accept.
  const long memoryLimit = static_cast<long>(Bitmap32::kMaxPixels * 2);
  if (!JpegStart(&job, bytes.data(), bytes.size(), memoryLimit))
    gfx::ThrowNotValid(PictureFormat::Jpeg);
  const JDIMENSION width = job.info.image_width, height = job.info.image_height;
  gfx::CheckPixelCount(width, height);
  Bitmap32 picture(static_cast<int>(width), static_cast<int>(height));
  std::vector<JSAMPLE> cmykRow(job.cmyk ? std::size_t{4} * width : 0);
  if (!JpegRows(&job, PixelBytes(picture), Stride(picture), cmykRow.data())) {
    const int code = job.errors.code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE)
      gfx::ThrowTooLarge(width, height);
    gfx::ThrowNotValid(PictureFormat::Jpeg);
  }
  return picture;
}

// ---- GIF ------------------------------------------------------------------

int GifReadData(GifFileType* gif, GifByteType* out, int count) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), in->size - in->at);
  if (n != 0) std::memcpy(out, in->data + in->at, n);  // an empty file has no data pointer
  in->at += n;
  return static_cast<int>(n);
}

// The first picture of the file at its own size, as the system shows it;
// the transparent colour of its control block becomes alpha 0.
Bitmap32 DecodeGif(const Bytes& bytes) {
  auto fail = [] { gfx::ThrowNotValid(PictureFormat::Gif); };
  MemoryInput input{bytes.data(), bytes.size(), 0};
  int error = 0;
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(
      DGifOpen(&input, GifReadData, &error), [](GifFileType* g) { DGifCloseFile(g, nullptr); });
  if (!gif) fail();
  int transparent = NO_TRANSPARENT_COLOR;
  while (true) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) fail();
    if (record == TERMINATE_RECORD_TYPE) fail();  // no picture in the file
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) fail();
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
          transparent = control.TransparentColor;
      }
      while (block)
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) fail();
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) fail();
    break;
  }
  const GifImageDesc& desc = gif->Image;
  const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (!colours || desc.Width < 0 || desc.Height < 0) fail();
  gfx::CheckPixelCount(desc.Width, desc.Height);
  Bitmap32 picture(desc.Width, desc.Height);
  if (picture.Empty()) return picture;  // the caller finds it too small

  gfx::Color32 palette[256] = {};
  for (int i = 0; i < colours->ColorCount && i < 256; ++i) {
    const GifColorType& c = colours->Colors[i];
    palette[i] = gfx::Argb(i == transparent ? 0 : 255, c.Red, c.Green, c.Blue);
  }
  std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
  auto readRow = [&](int y) {
    if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) fail();
    gfx::Color32* out = picture.Row(y);
    for (int x = 0; x < desc.Width; ++x) out[x] = palette[line[static_cast<std::size_t>(x)]];
  };
  if (desc.Interlace) {
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) readRow(y);
  } else {
    for (int y = 0; y < desc.Height; ++y) readRow(y);
  }
  return picture;
}

// ---- TIFF -----------------------------------------------------------------

tmsize_t TiffRead(thandle_t handle, void* out, tmsize_t count) {
  auto* in = static_cast<MemoryInput*>(handle);
  if (count < 0) return -1;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), in->size - in->at);
  if (n != 0) std::memcpy(out, in->data + in->at, n);
  in->at += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return -1; }
toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto* in = static_cast<MemoryInput*>(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = in->at;
  if (whence == SEEK_END) base = in->size;
  const std::uint64_t to = base + offset;
  if (to < base || to > in->size) return static_cast<toff_t>(-1);
  in->at = static_cast<std::size_t>(to);
  return to;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<MemoryInput*>(handle)->size; }
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

// The first page, through libtiff's general RGBA reader.
Bitmap32 DecodeTiff(const Bytes& bytes) {
  static const bool quiet = [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return true;
  }();
  (void)quiet;
  auto fail = [] { gfx::ThrowNotValid(PictureFormat::Tiff); };
  MemoryInput input{bytes.data(), bytes.size(), 0};
  std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(
      TIFFClientOpen("picture", "rm", &input, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize,
                     TiffMap, TiffUnmap),
      TIFFClose);
  if (!tiff) fail();
  std::uint32_t width = 0, height = 0;
  if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
    fail();
  gfx::CheckPixelCount(width, height);
  Bitmap32 picture(static_cast<int>(width), static_cast<int>(height));
  if (picture.Empty()) return picture;
  char reason[1024] = "";
  if (!TIFFRGBAImageOK(tiff.get(), reason)) fail();
  if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, picture.Data(), ORIENTATION_TOPLEFT, 1))
    fail();
  // libtiff packs red in the low byte; ours has blue there.
  for (gfx::Color32 *p = picture.Data(), *end = p + std::size_t{width} * height; p != end; ++p)
    *p = (*p & 0xFF00FF00u) | ((*p & 0xFFu) << 16) | ((*p >> 16) & 0xFFu);
  return picture;
}

// ---- Icons ----------------------------------------------------------------

std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t Le16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// An icon image stored as a DIB: its header gives twice the height because
// the colour bitmap is followed by a 1-bit transparency mask.
Bitmap32 DecodeIconDib(const Bytes& dib) {
  auto refuse = [] { gfx::ThrowNotValid(PictureFormat::Icon); };
  if (dib.size() < 40) refuse();
  const std::uint32_t headerSize = Le32(dib, 0);
  const auto width = static_cast<std::int32_t>(Le32(dib, 4));
  const auto doubledHeight = static_cast<std::int32_t>(Le32(dib, 8));
  const std::uint16_t bpp = Le16(dib, 14);
  const std::uint32_t compression = Le32(dib, 16);
  const std::uint32_t colorsUsed = Le32(dib, 32);
  if (headerSize < 40 || headerSize > dib.size() || width <= 0 || doubledHeight <= 1 ||
      (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
    refuse();
  const std::int32_t height = doubledHeight / 2;
  gfx::CheckPixelCount(width, height);
  std::uint64_t palette = bpp <= 8 ? (colorsUsed ? colorsUsed : (1u << bpp)) * 4ull : 0;
  if (compression == 3 && headerSize == 40) palette = 12;  // BI_BITFIELDS masks
  const std::uint64_t pixelsAt = headerSize + palette;
  const std::uint64_t xorStride =
      ((std::uint64_t{static_cast<std::uint32_t>(width)} * bpp + 31) / 32) * 4;
  const std::uint64_t andStride =
      ((std::uint64_t{static_cast<std::uint32_t>(width)} + 31) / 32) * 4;
  const std::uint64_t xorSize = xorStride * height;
  if (pixelsAt + xorSize > dib.size()) refuse();

  // Re-frame the colour part as a bitmap file for the portable reader.
  // Sized once and filled in place (growing a 14-byte vector trips a false
  // bounds warning in GCC 12's optimiser).
  const auto dibBytes = static_cast<std::size_t>(pixelsAt + xorSize);
  Bytes bmp(14 + dibBytes, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  std::copy_n(dib.begin(), dibBytes, bmp.begin() + 14);
  Put32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
  Put32(bmp, 10, static_cast<std::uint32_t>(14 + pixelsAt));
  Put32(bmp, 14 + 8, static_cast<std::uint32_t>(height));
  if (compression == 0) Put32(bmp, 14 + 20, 0);  // image size: the doubled one no longer fits
  Bitmap32 out;
  try {
    out = gfx::ReadBmp(bmp);
  } catch (const gfx::PictureError&) {
    throw;
  } catch (const Error&) {
    refuse();  // the bitmap reader's refusal, in an icon's words
  }
  if (out.Width() != width || out.Height() != height) refuse();

  // Rows of both parts are stored bottom-up.
  bool anyAlpha = false;
  if (bpp == 32)
    for (std::int32_t y = 0; y < height && !anyAlpha; ++y)
      for (std::int32_t x = 0; x < width && !anyAlpha; ++x)
        anyAlpha = dib[pixelsAt + y * xorStride + x * 4 + 3] != 0;
  const std::uint64_t andAt = pixelsAt + xorSize;
  const bool hasMask = andAt + andStride * height <= dib.size();
  for (std::int32_t y = 0; y < height; ++y) {
    const std::int32_t row = height - 1 - y;
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t alpha = 255;
      if (anyAlpha) {
        alpha = dib[pixelsAt + row * xorStride + x * 4 + 3];
      } else if (hasMask) {
        const std::uint8_t bits = dib[andAt + row * andStride + x / 8];
        if (bits & (0x80 >> (x % 8))) alpha = 0;
      }
      out.Set(x, y, (out.At(x, y) & 0x00FFFFFFu) | (gfx::Color32{alpha} << 24));
    }
  }
  return out;
}

Bitmap32 DecodeIcon(const Bytes& bytes) {
  if (bytes.size() < 6 || Le16(bytes, 0) != 0 || (Le16(bytes, 2) != 1 && Le16(bytes, 2) != 2))
    gfx::ThrowNotValid(PictureFormat::Icon);
  const std::uint16_t count = Le16(bytes, 4);
  if (count == 0 || 6 + std::size_t{count} * 16 > bytes.size())
    gfx::ThrowNotValid(PictureFormat::Icon);
  std::size_t best = 0;
  std::int64_t bestArea = -1;
  int bestDepth = -1;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t e = 6 + i * 16;
    const int w = bytes[e] ? bytes[e] : 256;
    const int h = bytes[e + 1] ? bytes[e + 1] : 256;
    const int depth = Le16(bytes, e + 6);
    if (std::int64_t{w} * h > bestArea || (std::int64_t{w} * h == bestArea && depth > bestDepth)) {
      best = e;
      bestArea = std::int64_t{w} * h;
      bestDepth = depth;
    }
  }
  const std::uint64_t size = Le32(bytes, best + 8);
  const std::uint64_t offset = Le32(bytes, best + 12);
  if (size == 0 || offset + size > bytes.size()) gfx::ThrowNotValid(PictureFormat::Icon);
  const std::uint8_t* image = bytes.data() + offset;
  if (size >= 8 && std::memcmp(image, kPngSignature, 8) == 0)
    return DecodePng(image, static_cast<std::size_t>(size), PictureFormat::Icon);
  return DecodeIconDib(Bytes(image, image + size));
}

}  // namespace

Bitmap32 DecodePictureBytes(PictureFormat format, const Bytes& bytes) {
  // The program checks the stated size before it calls any decoder; the
  // simulation's decoders hold to it on their own too.
  if (format != PictureFormat::Bmp) gfx::CheckStatedPicture(format, bytes);
  switch (format) {
    case PictureFormat::Bmp:
      return gfx::ReadBmp(bytes);
    case PictureFormat::Png:
      if (bytes.size() < 8 || std::memcmp(bytes.data(), kPngSignature, 8) != 0)
        gfx::ThrowNotValid(PictureFormat::Png);
      return DecodePng(bytes.data(), bytes.size(), PictureFormat::Png);
    case PictureFormat::Jpeg:
      return DecodeJpeg(bytes);
    case PictureFormat::Gif:
      return DecodeGif(bytes);
    case PictureFormat::Tiff:
      return DecodeTiff(bytes);
    case PictureFormat::Icon:
      return DecodeIcon(bytes);
    case PictureFormat::Emf:
      throw Error(L"EMF pictures cannot be read here");
    case PictureFormat::Wmf:
      throw Error(L"WMF pictures cannot be read here");
  }
  gfx::ThrowNotValid(format);
}

}  // namespace veltrane::headless
