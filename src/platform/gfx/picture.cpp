#include "platform/gfx/picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <optional>

#include "platform/error.h"
#include "platform/names.h"

namespace veltrane::gfx {
namespace {

// ---- Format dispatch -------------------------------------------------------

constexpr PictureFormatInfo kFormats[] = {
    {PictureFormat::Jpeg, L"JPEG Image File", L"JPEG picture", {L"jpg", L"jpeg"}},
    {PictureFormat::Gif, L"GIF Image", L"GIF picture", {L"gif", nullptr}},
    {PictureFormat::Png, L"Portable Network Graphics", L"PNG picture", {L"png", nullptr}},
    {PictureFormat::Bmp, L"Bitmaps", L"bitmap", {L"bmp", nullptr}},
    {PictureFormat::Tiff, L"TIFF Images", L"TIFF picture", {L"tif", L"tiff"}},
    {PictureFormat::Icon, L"Icons", L"icon", {L"ico", nullptr}},
    {PictureFormat::Emf, L"Enhanced Metafiles", L"enhanced metafile", {L"emf", nullptr}},
    {PictureFormat::Wmf, L"Metafiles", L"Windows metafile", {L"wmf", nullptr}},
};

std::wstring AsciiLower(std::wstring s) {
  for (wchar_t& c : s)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return s;
}

// ---- Bitmap reader ---------------------------------------------------------

[[noreturn]] void NotValid() { throw Error(L"Bitmap image is not valid"); }

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

// Bounds-checked little-endian reads: every lie in a header ends up here.
class ByteReader {
 public:
  explicit ByteReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::size_t Size() const { return bytes_.size(); }
  std::uint8_t U8(std::size_t at) const {
    if (at >= bytes_.size()) NotValid();
    return bytes_[at];
  }
  std::uint16_t U16(std::size_t at) const {
    return static_cast<std::uint16_t>(U8(at) | (U8(at + 1) << 8));
  }
  std::uint32_t U32(std::size_t at) const {
    return std::uint32_t{U16(at)} | (std::uint32_t{U16(at + 2)} << 16);
  }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  const std::uint8_t* Data() const { return bytes_.data(); }

 private:
  const std::vector<std::uint8_t>& bytes_;
};

// One colour channel described by a bit mask: where it sits and how to widen
// it to eight bits. A zero mask reads as 0.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;

  static Channel From(std::uint32_t mask) {
    Channel c;
    if (mask == 0) return c;
    c.mask = mask;
    c.shift = std::countr_zero(mask);
    const std::uint32_t bits = mask >> c.shift;
    if ((bits & (bits + 1)) != 0) NotValid();  // scattered bits describe no channel
    c.max = bits;
    return c;
  }
  std::uint8_t Read(std::uint32_t pixel) const {
    if (max == 0) return 0;
    const std::uint64_t v = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
  }
};

struct Layout {
  int width = 0;
  int height = 0;  // always positive; topDown says where row 0 is
  bool topDown = false;
  int bitCount = 0;
  std::uint32_t compression = kRgb;
  std::size_t pixelsAt = 0;
  std::size_t pixelsEnd = 0;  // end of the pixel data within the file
  std::array<Color32, 256> palette{};
  int paletteSize = 0;
  Channel red, green, blue, alpha;
  bool hasAlpha = false;
};

struct Header {
  std::uint32_t size = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t sizeImage = 0;
  std::uint32_t colorsUsed = 0;
};

bool KnownInfoSize(std::uint32_t size) {
  return size == kInfoHeaderSize || size == 52 || size == 56 || size == 108 || size == 124;
}

Layout ParseLayout(const ByteReader& in) {
  if (in.Size() < kFileHeaderSize + kCoreHeaderSize || in.U8(0) != 'B' || in.U8(1) != 'M')
    NotValid();
  const std::size_t offBits = in.U32(10);

  Header h;
  h.size = in.U32(kFileHeaderSize);
  const std::size_t hdr = kFileHeaderSize;
  if (h.size == kCoreHeaderSize) {
    h.width = in.U16(hdr + 4);
    h.height = in.U16(hdr + 6);
    h.planes = in.U16(hdr + 8);
    h.bitCount = in.U16(hdr + 10);
  } else if (KnownInfoSize(h.size)) {
    h.width = in.I32(hdr + 4);
    h.height = in.I32(hdr + 8);
    h.planes = in.U16(hdr + 12);
    h.bitCount = in.U16(hdr + 14);
    h.compression = in.U32(hdr + 16);
    h.sizeImage = in.U32(hdr + 20);
    h.colorsUsed = in.U32(hdr + 32);
  } else {
    NotValid();
  }
  if (hdr + h.size > in.Size()) NotValid();

  Layout l;
  if (h.planes != 1 || h.width <= 0 || h.height == 0) NotValid();
  l.topDown = h.height < 0;
  const std::int64_t height = h.height < 0 ? -h.height : h.height;
  if (height > INT_MAX || h.width * height > Bitmap32::kMaxPixels) NotValid();
  l.width = static_cast<int>(h.width);
  l.height = static_cast<int>(height);
  l.bitCount = h.bitCount;
  l.compression = h.compression;

  switch (h.compression) {
    case kRgb:
      if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 16 &&
          h.bitCount != 24 && h.bitCount != 32)
        NotValid();
      break;
    case kRle8:
      if (h.bitCount != 8 || l.topDown) NotValid();
      break;
    case kRle4:
      if (h.bitCount != 4 || l.topDown) NotValid();
      break;
    case kBitfields:
    case kAlphaBitfields:
      if (h.size == kCoreHeaderSize || (h.bitCount != 16 && h.bitCount != 32)) NotValid();
      break;
    default:
      NotValid();
  }

  // Masks: inside the longer headers, or right after the plain info header.
  std::size_t afterHeader = hdr + h.size;
  if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
    const std::size_t masksAt = hdr + kInfoHeaderSize;
    std::size_t maskCount = 3;
    if (h.size == kInfoHeaderSize) {
      if (h.compression == kAlphaBitfields) maskCount = 4;
      afterHeader += maskCount * 4;
    } else if (h.size >= 56) {
      maskCount = 4;
    }
    l.red = Channel::From(in.U32(masksAt));
    l.green = Channel::From(in.U32(masksAt + 4));
    l.blue = Channel::From(in.U32(masksAt + 8));
    if (maskCount == 4) l.alpha = Channel::From(in.U32(masksAt + 12));
    l.hasAlpha = l.alpha.max != 0;
    const std::uint64_t limit = h.bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    for (const Channel* c : {&l.red, &l.green, &l.blue, &l.alpha})
      if (c->mask > limit) NotValid();
  } else if (h.bitCount == 16) {
    l.red = Channel::From(0x7C00);
    l.green = Channel::From(0x03E0);
    l.blue = Channel::From(0x001F);
  } else if (h.bitCount >= 24) {
    l.red = Channel::From(0x00FF0000);
    l.green = Channel::From(0x0000FF00);
    l.blue = Channel::From(0x000000FF);
  }

  // The palette follows the header; it may not run into the pixels or past
  // the end of the file.
  if (h.bitCount <= 8) {
    const std::uint32_t maxColors = 1u << h.bitCount;
    if (h.colorsUsed > maxColors) NotValid();
    const std::uint32_t colors = h.colorsUsed != 0 ? h.colorsUsed : maxColors;
    const std::size_t entry = h.size == kCoreHeaderSize ? 3 : 4;
    if (offBits < afterHeader) NotValid();
    const std::size_t fits = (offBits - afterHeader) / entry;
    l.paletteSize = static_cast<int>(std::min<std::size_t>(colors, fits));
    if (l.paletteSize == 0) NotValid();
    for (int i = 0; i < l.paletteSize; ++i) {
      const std::size_t at = afterHeader + static_cast<std::size_t>(i) * entry;
      l.palette[static_cast<std::size_t>(i)] = Argb(255, in.U8(at + 2), in.U8(at + 1), in.U8(at));
    }
  }

  if (offBits < afterHeader || offBits >= in.Size()) NotValid();
  l.pixelsAt = offBits;
  l.pixelsEnd = in.Size();
  if (h.compression == kRle8 || h.compression == kRle4) {
    if (h.sizeImage != 0) {
      if (h.sizeImage > in.Size() - offBits) NotValid();
      l.pixelsEnd = offBits + h.sizeImage;
    }
    // A run of up to 255 pixels takes two bytes, so no stream describes more
    // than that per pair; a header that claims more hides its cost behind an
    // end marker and would cost far more memory than the file is worth.
    const std::int64_t pairs = static_cast<std::int64_t>(l.pixelsEnd - offBits) / 2;
    if (h.width * height > pairs * 255) NotValid();
  } else {
    const std::int64_t stride = (h.width * h.bitCount + 31) / 32 * 4;
    if (stride * l.height > static_cast<std::int64_t>(in.Size() - offBits)) NotValid();
  }
  return l;
}

Color32 PaletteColor(const Layout& l, unsigned index) {
  if (index >= static_cast<unsigned>(l.paletteSize)) NotValid();
  return l.palette[index];
}

Bitmap32 ReadUncompressed(const ByteReader& in, const Layout& l) {
  Bitmap32 out(l.width, l.height);
  const std::size_t stride = (static_cast<std::size_t>(l.width) * l.bitCount + 31) / 32 * 4;
  for (int fileRow = 0; fileRow < l.height; ++fileRow) {
    const std::uint8_t* src = in.Data() + l.pixelsAt + static_cast<std::size_t>(fileRow) * stride;
    Color32* dst = out.Row(l.topDown ? fileRow : l.height - 1 - fileRow);
    switch (l.bitCount) {
      case 1:
      case 4:
      case 8: {
        const int bits = l.bitCount;
        const unsigned mask = (1u << bits) - 1;
        for (int x = 0; x < l.width; ++x) {
          const std::size_t bit = static_cast<std::size_t>(x) * bits;
          const unsigned index = (src[bit / 8] >> (8 - bits - bit % 8)) & mask;
          dst[x] = PaletteColor(l, index);
        }
        break;
      }
      case 24:
        for (int x = 0; x < l.width; ++x, src += 3) dst[x] = Argb(255, src[2], src[1], src[0]);
        break;
      default: {  // 16 and 32 bits through their channel masks
        const bool wide = l.bitCount == 32;
        for (int x = 0; x < l.width; ++x) {
          std::uint32_t v = src[0] | (src[1] << 8);
          if (wide) v |= (std::uint32_t{src[2]} << 16) | (std::uint32_t{src[3]} << 24);
          src += wide ? 4 : 2;
          dst[x] = Argb(l.hasAlpha ? l.alpha.Read(v) : 255, l.red.Read(v), l.green.Read(v),
                        l.blue.Read(v));
        }
      }
    }
  }
  return out;
}

// Walks an RLE stream, handing each decoded pixel to `put(x, row, index)`
// with rows counted bottom-up. Run once without a sink to prove the stream
// sound before the picture is allocated, then again to fill it.
template <typename Put>
void WalkRle(const ByteReader& in, const Layout& l, Put put) {
  const bool four = l.compression == kRle4;
  std::size_t at = l.pixelsAt;
  std::int64_t x = 0, y = 0;
  auto next = [&]() -> unsigned {
    if (at >= l.pixelsEnd) NotValid();
    return in.U8(at++);
  };
  auto emit = [&](unsigned index) {
    if (x >= l.width || y >= l.height) NotValid();  // a run past the row or the picture
    if (index >= static_cast<unsigned>(l.paletteSize)) NotValid();
    put(static_cast<int>(x), static_cast<int>(y), index);
    ++x;
  };
  while (true) {
    if (at >= l.pixelsEnd) {
      if (y >= l.height) return;  // every row ended, only the end marker is missing
      NotValid();
    }
    const unsigned count = next();
    const unsigned value = next();
    if (count > 0) {
      for (unsigned i = 0; i < count; ++i)
        emit(four ? ((i % 2 == 0) ? value >> 4 : value & 0x0F) : value);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return;
      case 2:  // delta
        x += next();
        y += next();
        break;
      default: {  // absolute run, padded to a 16-bit boundary
        const unsigned n = value;
        const std::size_t bytes = four ? (n + 1) / 2 : n;
        std::uint8_t current = 0;
        for (unsigned i = 0; i < n; ++i) {
          if (!four) {
            emit(next());
          } else {
            if (i % 2 == 0) current = static_cast<std::uint8_t>(next());
            emit(i % 2 == 0 ? current >> 4 : current & 0x0F);
          }
        }
        if (bytes % 2 != 0) next();
      }
    }
  }
}

Bitmap32 ReadRle(const ByteReader& in, const Layout& l) {
  WalkRle(in, l, [](int, int, unsigned) {});
  Bitmap32 out(l.width, l.height);
  WalkRle(in, l,
          [&](int x, int y, unsigned index) { out.Set(x, l.height - 1 - y, l.palette[index]); });
  return out;
}

// ---- Sizes stated in headers ----------------------------------------------

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Be16(const Bytes& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 8) | b[at + 1];
}
std::uint32_t Be32(const Bytes& b, std::size_t at) { return (Be16(b, at) << 16) | Be16(b, at + 2); }
std::uint32_t Le16(const Bytes& b, std::size_t at) {
  return b[at] | (std::uint32_t{b[at + 1]} << 8);
}

// What a header says of the picture, and how many bytes after it are left
// to describe the pixels.
struct Stated {
  PixelSize size;
  std::uint64_t leastBits = 0;  // the fewest bits of data that can describe it
  std::size_t dataFrom = 0;
};

constexpr std::uint8_t kPngStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                      0,    0,   0,   13,  'I',  'H',  'D',  'R'};

// A deflate stream makes at most 258 bytes of a length code and a distance
// code of one bit each.
constexpr std::uint64_t kMostDeflateGrowth = 1032;

std::optional<Stated> PngStated(const Bytes& b) {
  if (b.size() < 24 || !std::equal(std::begin(kPngStart), std::end(kPngStart), b.begin()))
    return std::nullopt;
  Stated s{{Be32(b, 16), Be32(b, 20)}, 0, 33};
  if (b.size() >= 26) {
    const unsigned depth = b[24], type = b[25];
    const unsigned channels = type == 0 || type == 3 ? 1 : type == 2 ? 3 : type == 4 ? 2 : 4;
    const bool known = type <= 6 && type != 1 && type != 5 && depth >= 1 && depth <= 16;
    // The rows' bytes before filtering, at least; divided by the growth
    // deflate allows, rounded down so that no sound file is refused.
    if (known && s.size.width <= INT_MAX && s.size.height <= INT_MAX &&
        s.size.width * s.size.height <= Bitmap32::kMaxPixels)
      s.leastBits = static_cast<std::uint64_t>(s.size.width * s.size.height) * depth * channels /
                    kMostDeflateGrowth;
  }
  return s;
}

bool IsJpegFrame(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Huffman-coded sequential frames spend a code on each block's DC value and
// one on its end (or more on its coefficients); progressive ones at least the
// DC code, as lossless ones do per sample. Arithmetic coding can spend almost
// nothing on a plain block, so it gives no bound.
int LeastBitsPerBlock(std::uint8_t frameMarker) {
  if (frameMarker == 0xC0 || frameMarker == 0xC1) return 2;
  if (frameMarker == 0xC2 || frameMarker == 0xC3) return 1;
  return 0;
}

// The 8 x 8 blocks of every component, as a scan of that component alone
// codes them (an interleaved scan codes at least as many).
std::uint64_t JpegBlocks(const Bytes& b, std::size_t components, std::size_t count,
                         PixelSize size) {
  unsigned hMax = 0, vMax = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned h = b[components + 3 * i + 1] >> 4, v = b[components + 3 * i + 1] & 15;
    if (h == 0 || v == 0) return 0;  // the decoders refuse it themselves
    hMax = std::max(hMax, h);
    vMax = std::max(vMax, v);
  }
  std::uint64_t blocks = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t h = b[components + 3 * i + 1] >> 4, v = b[components + 3 * i + 1] & 15;
    const std::uint64_t w = (static_cast<std::uint64_t>(size.width) * h + hMax - 1) / hMax;
    const std::uint64_t t = (static_cast<std::uint64_t>(size.height) * v + vMax - 1) / vMax;
    blocks += ((w + 7) / 8) * ((t + 7) / 8);
  }
  return blocks;
}

// The first frame header gives the size, as it does to the decoders, which
// also step over stray bytes between segments; the data are counted from the
// first scan after it.
std::optional<Stated> JpegStated(const Bytes& b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  std::optional<Stated> found;
  std::size_t at = 2;
  while (true) {
    while (at < b.size() && b[at] != 0xFF) ++at;
    while (at < b.size() && b[at] == 0xFF) ++at;
    if (at >= b.size()) break;
    const std::uint8_t marker = b[at++];
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
    if (marker == 0xD9 || at + 2 > b.size()) break;
    const std::size_t length = Be16(b, at);
    if (marker == 0xDA) {
      if (found) found->dataFrom = at;
      break;
    }
    if (length < 2) break;
    if (IsJpegFrame(marker) && !found) {
      if (at + 7 > b.size() || length < 7) break;  // no size to be had
      found = Stated{{Be16(b, at + 5), Be16(b, at + 3)}, 0, at};
      const std::size_t count = at + 8 <= b.size() ? b[at + 7] : 0;
      if (count != 0 && at + 8 + 3 * count <= b.size())
        found->leastBits = JpegBlocks(b, at + 8, count, found->size) *
                           static_cast<std::uint64_t>(LeastBitsPerBlock(marker));
    }
    at += length;
  }
  return found;
}

// A code of w bits stands for at most 2^w pixels, and w is at most 12.
constexpr std::uint64_t kMostGifPixelsPerBit = 4096 / 12 + 1;

// Where the first image of a GIF starts: its descriptor. The decoders look
// at the signature's first three bytes only, and so does this.
std::optional<std::size_t> GifFirstImage(const Bytes& b) {
  if (b.size() < 13 || std::memcmp(b.data(), "GIF", 3) != 0) return std::nullopt;
  std::size_t at = 13;
  if (b[10] & 0x80) at += 3u << ((b[10] & 7) + 1);  // global colour table
  while (at < b.size()) {
    if (b[at] == 0x2C) return at;
    if (b[at] != 0x21 || at + 2 >= b.size()) return std::nullopt;
    at += 2;  // extension introducer and label, then sub-blocks up to an empty one
    while (at < b.size() && b[at] != 0) at += 1 + std::size_t{b[at]};
    ++at;
  }
  return std::nullopt;
}

// The first image of the file, as the decoders show it: its own size, not the
// logical screen's.
std::optional<Stated> GifStated(const Bytes& b) {
  const auto image = GifFirstImage(b);
  if (!image || *image + 9 > b.size()) return std::nullopt;
  const std::size_t at = *image;
  Stated s{{Le16(b, at + 5), Le16(b, at + 7)}, 0, at + 10};
  s.leastBits = static_cast<std::uint64_t>(s.size.width * s.size.height) / kMostGifPixelsPerBit;
  return s;
}

std::optional<Stated> StatedPicture(PictureFormat format, const Bytes& bytes) {
  switch (format) {
    case PictureFormat::Png:
      return PngStated(bytes);
    case PictureFormat::Jpeg:
      return JpegStated(bytes);
    case PictureFormat::Gif:
      return GifStated(bytes);
    default:
      return std::nullopt;
  }
}

// ---- What the decoders need to see ----------------------------------------

bool IsPngMetadata(const Bytes& b, std::size_t typeAt) {
  return std::memcmp(&b[typeAt], "zTXt", 4) == 0 || std::memcmp(&b[typeAt], "iTXt", 4) == 0 ||
         std::memcmp(&b[typeAt], "iCCP", 4) == 0;
}

// Calls `chunk(at, dataLength)` for each whole chunk after the signature and
// returns where the chunks stopped being whole.
template <typename Chunk>
std::size_t WalkPngChunks(const Bytes& b, Chunk chunk) {
  std::size_t at = 8;
  while (b.size() - at >= 12) {
    const std::size_t length = Be32(b, at);
    if (length > b.size() - at - 12) break;
    chunk(at, length);
    at += 12 + length;
  }
  return at;
}

std::optional<Bytes> PngWithoutMetadata(const Bytes& b) {
  if (!PngStated(b)) return std::nullopt;
  std::uint64_t metadata = 0;
  WalkPngChunks(b, [&](std::size_t at, std::size_t length) {
    if (IsPngMetadata(b, at + 4)) metadata += length;
  });
  if (metadata <= kMaxPngMetadataBytes) return std::nullopt;
  Bytes kept(b.begin(), b.begin() + 8);
  kept.reserve(b.size() - static_cast<std::size_t>(metadata));
  const std::size_t end = WalkPngChunks(b, [&](std::size_t at, std::size_t length) {
    if (!IsPngMetadata(b, at + 4))
      kept.insert(kept.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                  b.begin() + static_cast<std::ptrdiff_t>(at + 12 + length));
  });
  kept.insert(kept.end(), b.begin() + static_cast<std::ptrdiff_t>(end), b.end());
  return kept;
}

std::uint32_t Le32(const Bytes& b, std::size_t at) { return Le16(b, at) | (Le16(b, at + 2) << 16); }
void PutLe32(Bytes& b, std::size_t at, std::size_t value) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// An icon's pictures may be whole PNG files, which the decoder inflates
// chunk by chunk like any other: each loses its text and profiles as a PNG
// file would. The directory is rewritten for the new sizes, the pictures
// laid out in its order. An icon whose directory does not fit the file goes
// to the decoder as it is, to be refused.
std::optional<Bytes> IconWithTrimmedPngs(const Bytes& b) {
  constexpr std::size_t kHeader = 6, kEntry = 16;
  if (b.size() < kHeader || Le16(b, 0) != 0 || (Le16(b, 2) != 1 && Le16(b, 2) != 2))
    return std::nullopt;
  const std::size_t count = Le16(b, 4);
  const std::size_t imagesFrom = kHeader + count * kEntry;
  if (count == 0 || b.size() < imagesFrom) return std::nullopt;
  std::vector<Bytes> images(count);
  bool trimmed = false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kHeader + i * kEntry;
    const std::size_t size = Le32(b, entry + 8), offset = Le32(b, entry + 12);
    if (offset > b.size() || size > b.size() - offset) return std::nullopt;
    Bytes image(b.begin() + static_cast<std::ptrdiff_t>(offset),
                b.begin() + static_cast<std::ptrdiff_t>(offset + size));
    if (auto png = PngWithoutMetadata(image)) {
      image = std::move(*png);
      trimmed = true;
    }
    images[i] = std::move(image);
  }
  if (!trimmed) return std::nullopt;
  Bytes out(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(imagesFrom));
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kHeader + i * kEntry;
    PutLe32(out, entry + 8, images[i].size());
    PutLe32(out, entry + 12, out.size());
    out.insert(out.end(), images[i].begin(), images[i].end());
  }
  return out;
}

std::optional<Bytes> GifFirstFrameOnly(const Bytes& b) {
  const auto image = GifFirstImage(b);
  if (!image || *image + 10 > b.size()) return std::nullopt;
  std::size_t at = *image + 10;
  if (b[*image + 9] & 0x80) at += 3u << ((b[*image + 9] & 7) + 1);  // local colour table
  ++at;                                                             // LZW code size
  while (at < b.size() && b[at] != 0) at += 1 + std::size_t{b[at]};
  if (at >= b.size()) return std::nullopt;  // cut short: the decoder says so
  ++at;
  if (b.size() - at <= 1) return std::nullopt;  // nothing after it but the trailer
  Bytes first(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(at));
  first.push_back(0x3B);
  return first;
}

}  // namespace

std::wstring NotValidText(PictureFormat format) {
  return std::wstring(L"The file is not a valid ") + InfoOf(format).what + L".";
}

std::wstring TooLargeText(std::int64_t width, std::int64_t height) {
  return L"The picture is too large to handle (" + std::to_wstring(width) + L" x " +
         std::to_wstring(height) + L" pixels).";
}

void ThrowNotValid(PictureFormat format) { throw PictureError(NotValidText(format)); }

void ThrowTooLarge(std::int64_t width, std::int64_t height) {
  throw PictureError(TooLargeText(width, height));
}

void CheckPixelCount(std::int64_t width, std::int64_t height) {
  if (width < 0 || height < 0 || width > INT_MAX || height > INT_MAX ||
      width * height > Bitmap32::kMaxPixels)
    ThrowTooLarge(width, height);
}

std::optional<PixelSize> StatedSize(PictureFormat format, const std::vector<std::uint8_t>& bytes) {
  const auto stated = StatedPicture(format, bytes);
  if (!stated) return std::nullopt;
  return stated->size;
}

void CheckStatedPicture(PictureFormat format, const std::vector<std::uint8_t>& bytes) {
  const auto stated = StatedPicture(format, bytes);
  if (!stated) return;
  CheckPixelCount(stated->size.width, stated->size.height);
  const std::uint64_t dataBits =
      bytes.size() > stated->dataFrom ? std::uint64_t{bytes.size() - stated->dataFrom} * 8 : 0;
  if (stated->leastBits > dataBits) ThrowNotValid(format);
}

std::optional<std::vector<std::uint8_t>> TrimmedForDecoder(PictureFormat format,
                                                           const std::vector<std::uint8_t>& bytes) {
  if (format == PictureFormat::Png) return PngWithoutMetadata(bytes);
  if (format == PictureFormat::Gif) return GifFirstFrameOnly(bytes);
  if (format == PictureFormat::Icon) return IconWithTrimmedPngs(bytes);
  return std::nullopt;
}

std::span<const PictureFormatInfo> PictureFormats() { return kFormats; }

const PictureFormatInfo& InfoOf(PictureFormat format) {
  for (const PictureFormatInfo& info : kFormats)
    if (info.format == format) return info;
  return kFormats[0];  // every enumerator has its row; this is never reached
}

std::optional<PictureFormat> FormatForExtension(const std::wstring& extension) {
  const std::wstring lower = AsciiLower(extension);
  for (const PictureFormatInfo& info : kFormats)
    for (const wchar_t* ext : info.extensions)
      if (ext && lower == ext) return info.format;
  return std::nullopt;
}

PictureFormat FormatForFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return PictureFormat::Bmp;
  const std::wstring typed = ExtensionOf(path);
  if (const auto format = FormatForExtension(typed)) return *format;
  throw Error(Format(L"Unknown picture file extension (.%s)", typed));
}

Bitmap32 ReadBmp(const std::vector<std::uint8_t>& bytes) {
  const ByteReader in(bytes);
  const Layout layout = ParseLayout(in);
  if (layout.compression == kRle8 || layout.compression == kRle4) return ReadRle(in, layout);
  return ReadUncompressed(in, layout);
}

}  // namespace veltrane::gfx
