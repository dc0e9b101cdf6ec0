// The system decoders, fed with pictures this test makes itself: raster
// formats written by the imaging component's own encoders, metafiles recorded
// from GDI drawing.
#include "platform/win32/decode_win32.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <psapi.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "platform/error.h"
#include "platform/win32/dib.h"
#include "platform/win32/gdi_scope.h"

namespace veltrane::win32 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using gfx::Argb;
using gfx::Color32;
using gfx::PictureFormat;
using Microsoft::WRL::ComPtr;

// Builds pictures in memory, hands them to DecodePicture and compares pixels, sizes or error
// messages. Raster bytes come from Encode, which runs the system encoder over a memory stream, and
// IconOf wraps such PNGs in an icon. Metafiles are recorded by GDI, with Placeable adding the
// header that a plain Windows metafile lacks. Most checks share one pattern of four coloured
// quadrants, painted by Quadrants or FillQuadrants and probed by ExpectQuadrants, so these three
// must agree on which colour sits where.
constexpr Color32 kRed = Argb(255, 255, 0, 0);
constexpr Color32 kGreen = Argb(255, 0, 255, 0);
constexpr Color32 kBlue = Argb(255, 0, 0, 255);
constexpr Color32 kWhite = Argb(255, 255, 255, 255);

// Four quadrants of different colours show the orientation and the channel
// order at once.
gfx::Bitmap32 Quadrants(int width, int height) {
  gfx::Bitmap32 picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      bool right = x >= width / 2, bottom = y >= height / 2;
      picture.Set(x, y, bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed));
    }
  return picture;
}

// Returns void because a fatal gtest assertion needs that. The failure is recorded for the
// ASSERT_NO_FATAL_FAILURE that the tests put round Encode.
void Ok(HRESULT hr, const char* what) {
  ASSERT_TRUE(SUCCEEDED(hr)) << what << " 0x" << std::hex << hr;
}

Bytes StreamBytes(IStream* stream) {
  HGLOBAL memory = nullptr;
  if (FAILED(::GetHGlobalFromStream(stream, &memory))) return {};
  // The length is taken from the stream, because the memory block behind it may be larger than
  // what was written. STATFLAG_NONAME spares us a name string that we would have to free.
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  auto* data = static_cast<const std::uint8_t*>(::GlobalLock(memory));
  // Copied while locked. The block still belongs to the stream, which frees it on its last
  // release, so it is not freed here.
  Bytes bytes(data, data + stat.cbSize.QuadPart);
  ::GlobalUnlock(memory);
  return bytes;
}

// Encodes with the system's encoder for `container`. Formats that only take
// palette pictures get the four quadrant colours as their palette.
void Encode(const GUID& container, const gfx::Bitmap32& picture, Bytes* out) {
  ComPtr<IWICImagingFactory> factory;
  Ok(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                        IID_IWICImagingFactory, &factory),
     "factory");
  ComPtr<IStream> stream;
  Ok(::CreateStreamOnHGlobal(nullptr, TRUE, &stream), "stream");
  ComPtr<IWICBitmapEncoder> encoder;
  Ok(factory->CreateEncoder(container, nullptr, &encoder), "encoder");
  Ok(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), "encoder init");
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  Ok(encoder->CreateNewFrame(&frame, &options), "frame");
  Ok(frame->Initialize(options.Get()), "frame init");
  const UINT w = picture.Width(), h = picture.Height();
  Ok(frame->SetSize(w, h), "size");
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  // The format goes both ways: the encoder replaces it with the nearest one it can store, so the
  // test below must look at it after this call.
  Ok(frame->SetPixelFormat(&format), "pixel format");

  if (IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed)) {
    // The order here fixes the indices: red 0, green 1, blue 2, white 3. Color32 and WICColor
    // share the 0xAARRGGBB layout, so the values can be compared directly.
    WICColor colours[] = {kRed, kGreen, kBlue, kWhite};
    ComPtr<IWICPalette> palette;
    Ok(factory->CreatePalette(&palette), "palette");
    Ok(palette->InitializeCustom(colours, 4), "palette init");
    Ok(frame->SetPalette(palette.Get()), "set palette");
    // One byte per pixel without row padding, so the stride passed below is w. Entries start at 0,
    // so a colour outside the palette would be stored as red.
    std::vector<BYTE> indices(std::size_t{w} * h);
    for (UINT i = 0; i < indices.size(); ++i)
      for (BYTE c = 0; c < 4; ++c)
        if (picture.Data()[i] == colours[c]) indices[i] = c;
    Ok(frame->WritePixels(h, w, static_cast<UINT>(indices.size()), indices.data()), "pixels");
  } else {
    ComPtr<IWICBitmap> source;
    Ok(factory->CreateBitmapFromMemory(
           w, h, GUID_WICPixelFormat32bppBGRA, w * 4, w * h * 4,
           reinterpret_cast<BYTE*>(const_cast<Color32*>(picture.Data())), &source),
       "source");
    // WriteSource converts from BGRA to the format the frame settled on, which WritePixels would
    // not do.
    Ok(frame->WriteSource(source.Get(), nullptr), "write");
  }
  // The frame has to be committed before its encoder, and both before the stream is read, or the
  // file may be incomplete.
  Ok(frame->Commit(), "frame commit");
  Ok(encoder->Commit(), "commit");
  *out = StreamBytes(stream.Get());
}

// Low byte first whatever the processor: 0x1234 becomes 34 12. Bits above the lowest 16 are
// dropped.
void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// An icon file whose entries are PNG pictures, the small one first.
Bytes IconOf(const std::vector<std::pair<gfx::Bitmap32, Bytes>>& images) {
  Bytes icon;
  Put16(icon, 0);
  Put16(icon, 1);
  Put16(icon, static_cast<unsigned>(images.size()));
  // Picture data starts after the 6-byte header and one 16-byte entry per picture, so with two
  // pictures the first lies at 38.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (const auto& [picture, png] : images) {
    // A side has one byte in the entry; 256 wraps to 0, which is how the icon format writes 256.
    icon.push_back(static_cast<std::uint8_t>(picture.Width() & 0xFF));
    icon.push_back(static_cast<std::uint8_t>(picture.Height() & 0xFF));
    icon.push_back(0);
    icon.push_back(0);
    Put16(icon, 1);
    Put16(icon, 32);
    Put32(icon, static_cast<std::uint32_t>(png.size()));
    Put32(icon, offset);
    offset += static_cast<std::uint32_t>(png.size());
  }
  // The data must follow in the order of the entries, since the offsets were summed in that order.
  for (const auto& image : images)
    icon.insert(icon.end(), image.second.begin(), image.second.end());
  return icon;
}

// Paints three quarters; the bottom-right one is left to the background.
void FillQuadrants(HDC dc, int width, int height) {
  // FillRect leaves out the right and bottom edges, so neighbouring parts can share a coordinate
  // without overlapping.
  struct {
    RECT rect;
    COLORREF colour;
  } parts[] = {{{0, 0, width / 2, height / 2}, RGB(255, 0, 0)},
               {{width / 2, 0, width, height / 2}, RGB(0, 255, 0)},
               {{0, height / 2, width / 2, height}, RGB(0, 0, 255)}};
  for (auto& part : parts) {
    HBRUSH brush = ::CreateSolidBrush(part.colour);
    ::FillRect(dc, &part.rect, brush);
    ::DeleteObject(brush);
  }
}

// An enhanced metafile drawn on a reference device of the screen's
// resolution, framed to `width` x `height` of that device's pixels.
Bytes RecordEmf(int width, int height) {
  const WindowDc screen;
  int mmX = ::GetDeviceCaps(screen.Get(), HORZSIZE), pxX = ::GetDeviceCaps(screen.Get(), HORZRES);
  int mmY = ::GetDeviceCaps(screen.Get(), VERTSIZE), pxY = ::GetDeviceCaps(screen.Get(), VERTRES);
  // The frame is given in 0.01 mm, hence the factor 100. On a screen 1280 pixels and 320 mm wide,
  // 120 pixels become 120 * 32000 / 1280 = 3000, or 30 mm.
  RECT frame{0, 0, ::MulDiv(width, mmX * 100, pxX), ::MulDiv(height, mmY * 100, pxY)};
  HDC dc = ::CreateEnhMetaFileW(screen.Get(), nullptr, &frame, nullptr);
  FillQuadrants(dc, width, height);
  HENHMETAFILE emf = ::CloseEnhMetaFile(dc);
  // Called without a buffer, it returns the size in bytes, which becomes the size of the vector
  // that the second call fills.
  Bytes bytes(::GetEnhMetaFileBits(emf, 0, nullptr));
  ::GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), bytes.data());
  ::DeleteEnhMetaFile(emf);
  return bytes;
}

// Windows metafile records drawn in units of 1/1440 inch.
Bytes RecordWmfBody(int width, int height) {
  // No size or resolution is recorded: the coordinates are bare numbers until Placeable states
  // their box and units per inch.
  HDC dc = ::CreateMetaFileW(nullptr);
  FillQuadrants(dc, width, height);
  HMETAFILE wmf = ::CloseMetaFile(dc);
  Bytes bytes(::GetMetaFileBitsEx(wmf, 0, nullptr));
  ::GetMetaFileBitsEx(wmf, static_cast<UINT>(bytes.size()), bytes.data());
  ::DeleteMetaFile(wmf);
  return bytes;
}

Bytes Placeable(const Bytes& body, int right, int bottom, unsigned unitsPerInch) {
  Bytes header;
  Put32(header, 0x9AC6CDD7);
  Put16(header, 0);
  Put16(header, 0);
  Put16(header, 0);
  // The two zero words before this are the box's left and top, so right and bottom are also its
  // width and height.
  Put16(header, static_cast<unsigned>(right));
  Put16(header, static_cast<unsigned>(bottom));
  Put16(header, unitsPerInch);
  Put32(header, 0);
  unsigned checksum = 0;
  // The checksum is the XOR of the ten 16-bit words before it, so it has to be computed after they
  // are all in place. The shift binds tighter than the |, which joins each low byte with its high
  // one.
  for (std::size_t i = 0; i < header.size(); i += 2) checksum ^= header[i] | header[i + 1] << 8;
  Put16(header, checksum);
  header.insert(header.end(), body.begin(), body.end());
  return header;
}

// A TIFF header that promises more pixels than we hold, with no pixel data.
Bytes HugeTiff() {
  // "II" marks little-endian order, which the Put helpers write, and the next number places the
  // directory at byte 8, straight after this header.
  Bytes tiff = {'I', 'I', 42, 0};
  Put32(tiff, 8);
  struct Entry {
    unsigned tag, type;
    // Tags 256 and 257 are width and height, and the tags must stay in ascending order. The strip
    // is said to start at byte 200, but the whole file has only 8 + 2 + 9 * 12 + 4 = 122 bytes.
    std::uint32_t value;
  } entries[] = {{256, 4, 65536}, {257, 4, 8192}, {258, 3, 8},
                 {259, 3, 1},     {262, 3, 1},    {273, 4, 200},
                 {277, 3, 1},     {278, 4, 8192}, {279, 4, 65536u * 8192u}};
  Put16(tiff, std::size(entries));
  for (const Entry& e : entries) {
    Put16(tiff, e.tag);
    Put16(tiff, e.type);
    Put32(tiff, 1);
    // Type 3 values are 16 bits wide and sit at the start of the 4-byte field; in little-endian
    // order Put32 places them there as well.
    Put32(tiff, e.value);
  }
  Put32(tiff, 0);
  return tiff;
}

void ExpectQuadrants(const gfx::Bitmap32& picture, int tolerance) {
  const int w = picture.Width(), h = picture.Height();
  struct Probe {
    int x, y;
    Color32 expected;
  } probes[] = {{w / 4, h / 4, kRed},
                {3 * w / 4, h / 4, kGreen},
                {w / 4, 3 * h / 4, kBlue},
                {3 * w / 4, 3 * h / 4, kWhite}};
  for (const Probe& p : probes) {
    Color32 got = picture.At(p.x, p.y);
    SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y << " got 0x" << std::hex << got);
    EXPECT_NEAR(gfx::RedOf(got), gfx::RedOf(p.expected), tolerance);
    EXPECT_NEAR(gfx::GreenOf(got), gfx::GreenOf(p.expected), tolerance);
    EXPECT_NEAR(gfx::BlueOf(got), gfx::BlueOf(p.expected), tolerance);
    // Opacity is exact even where the colours have a tolerance.
    EXPECT_EQ(gfx::AlphaOf(got), 255);
  }
}

TEST(Win32Decode, RasterFormatsRoundTripThroughTheSystemEncoders) {
  const gfx::Bitmap32 picture = Quadrants(64, 48);
  struct Case {
    const char* name;
    const GUID* container;
    PictureFormat format;
    // The largest difference allowed per channel. Only JPEG loses colour; GIF stays exact because
    // the pattern's four colours fit its palette.
    int tolerance;
  } cases[] = {{"PNG", &GUID_ContainerFormatPng, PictureFormat::Png, 0},
               {"JPEG", &GUID_ContainerFormatJpeg, PictureFormat::Jpeg, 24},
               {"GIF", &GUID_ContainerFormatGif, PictureFormat::Gif, 0},
               {"TIFF", &GUID_ContainerFormatTiff, PictureFormat::Tiff, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes;
    ASSERT_NO_FATAL_FAILURE(Encode(*c.container, picture, &bytes));
    gfx::Bitmap32 decoded = DecodePicture(c.format, bytes);
    ASSERT_EQ(decoded.Width(), 64);
    ASSERT_EQ(decoded.Height(), 48);
    ExpectQuadrants(decoded, c.tolerance);
    if (c.tolerance == 0) {
      EXPECT_EQ(decoded, picture);
    }
  }
}

// Large enough to be copied out in many bands, with a last one cut short,
// and no two rows alike: a band out of place or a row lost shows.
TEST(Win32Decode, LargePictureArrivesWholeAcrossItsBands) {
  // Red and green together hold the row number: rows 0 and 256 have the same red and differ in
  // green alone. Blue follows the column and repeats after 256.
  constexpr int kW = 1024, kH = 1100;
  gfx::Bitmap32 picture(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      picture.Set(x, y,
                  Argb(255, static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y >> 8),
                       static_cast<std::uint8_t>(x)));
  // Only lossless formats that keep full colour fit here, as the rows are compared byte for byte.
  for (const auto& [name, container, format] :
       {std::tuple{"PNG", &GUID_ContainerFormatPng, PictureFormat::Png},
        std::tuple{"TIFF", &GUID_ContainerFormatTiff, PictureFormat::Tiff}}) {
    SCOPED_TRACE(name);
    Bytes bytes;
    ASSERT_NO_FATAL_FAILURE(Encode(*container, picture, &bytes));
    const gfx::Bitmap32 decoded = DecodePicture(format, bytes);
    ASSERT_EQ(decoded.Width(), kW);
    ASSERT_EQ(decoded.Height(), kH);
    // Stops at the first differing row and reports its number, which shows where a band went
    // wrong; -1 means that none differs.
    int firstWrongRow = -1;
    for (int y = 0; y < kH && firstWrongRow < 0; ++y)
      if (std::memcmp(decoded.Row(y), picture.Row(y), kW * sizeof(Color32)) != 0) firstWrongRow = y;
    EXPECT_EQ(firstWrongRow, -1);
  }
}

TEST(Win32Decode, IconShowsItsLargestPicture) {
  // The sizes, and the plain blue against the quadrants, make a wrong choice visible; a decoder
  // that took the first entry would return this one.
  gfx::Bitmap32 small(16, 16, kBlue), large = Quadrants(64, 48);
  Bytes smallPng, largePng;
  ASSERT_NO_FATAL_FAILURE(Encode(GUID_ContainerFormatPng, small, &smallPng));
  ASSERT_NO_FATAL_FAILURE(Encode(GUID_ContainerFormatPng, large, &largePng));
  gfx::Bitmap32 decoded =
      DecodePicture(PictureFormat::Icon, IconOf({{small, smallPng}, {large, largePng}}));
  EXPECT_EQ(decoded, large);
}

TEST(Win32Decode, EnhancedMetafilePlaysOnWhiteAtItsRecordedSize) {
  gfx::Bitmap32 decoded = DecodePicture(PictureFormat::Emf, RecordEmf(120, 80));
  // The frame is stored in 0.01 mm, so the size comes back within a pixel.
  EXPECT_NEAR(decoded.Width(), 120, 1);
  EXPECT_NEAR(decoded.Height(), 80, 1);
  ExpectQuadrants(decoded, 0);  // the unpainted quarter is the white background
}

TEST(Win32Decode, ALargeMetafileIsPlayedIntoThePicturesOwnPixels) {
  // A gigabyte's picture on a 64-bit system, a quarter of one on a 32-bit one.
  const int side = sizeof(void*) >= 8 ? 16000 : 8000;
  // Recorded before the first memory reading, so the recording's own use is not counted as the
  // decoder's.
  const Bytes emf = RecordEmf(side, side);
  PROCESS_MEMORY_COUNTERS before{}, after{};
  ASSERT_TRUE(::GetProcessMemoryInfo(::GetCurrentProcess(), &before, sizeof before));
  gfx::Bitmap32 decoded = DecodePicture(PictureFormat::Emf, emf);
  ASSERT_TRUE(::GetProcessMemoryInfo(::GetCurrentProcess(), &after, sizeof after));
  EXPECT_NEAR(decoded.Width(), side, 1);
  EXPECT_NEAR(decoded.Height(), side, 1);
  ExpectQuadrants(decoded, 0);
  // One full-size copy, not a page and a copy of it.
  const double picture = 4.0 * decoded.Width() * decoded.Height();
  // The peak is compared, not the final use, so a second copy already freed still shows. At side
  // 16000 a picture takes about 1024 million bytes: one copy stays under the limit of 1536
  // million, two would need 2048 million.
  EXPECT_LT(static_cast<double>(after.PeakWorkingSetSize) - before.WorkingSetSize, 1.5 * picture);
}

TEST(Win32Decode, PlaceableMetafileIsSizedByItsUnitsPerInch) {
  // 1800 x 1200 units at 1440 per inch: 1.25 x 0.833 inches, 120 x 80 pixels.
  Bytes wmf = Placeable(RecordWmfBody(1800, 1200), 1800, 1200, 1440);
  gfx::Bitmap32 decoded = DecodePicture(PictureFormat::Wmf, wmf);
  // Exact here, unlike the enhanced metafile, because the division leaves no remainder: 1800 * 96
  // / 1440 = 120 and 1200 * 96 / 1440 = 80.
  EXPECT_EQ(decoded.Width(), 120);
  EXPECT_EQ(decoded.Height(), 80);
  ExpectQuadrants(decoded, 0);
}

TEST(Win32Decode, UnreadableDataIsRefusedInTheFormatsWords) {
  Bytes png;
  ASSERT_NO_FATAL_FAILURE(Encode(GUID_ContainerFormatPng, Quadrants(64, 48), &png));
  // Half the file still begins with a valid PNG signature, so the refusal has to come from reading
  // further than that.
  const Bytes truncatedPng(png.begin(), png.begin() + png.size() / 2);
  const std::string text = "This is a text file, named as if it were a picture.";
  const Bytes textBytes(text.begin(), text.end());
  // A sound body, used again in the placeable cases below so that only the header can be the
  // reason for their refusal.
  const Bytes wmfWithoutHeader = RecordWmfBody(100, 100);
  const std::wstring kWmfBad = L"The file is not a valid Windows metafile.";
  struct Case {
    const char* name;
    PictureFormat format;
    Bytes bytes;
    std::wstring expected;
  } cases[] = {
      {"truncated PNG", PictureFormat::Png, truncatedPng, L"The file is not a valid PNG picture."},
      {"text as PNG", PictureFormat::Png, textBytes, L"The file is not a valid PNG picture."},
      {"PNG named as JPEG", PictureFormat::Jpeg, png, L"The file is not a valid JPEG picture."},
      {"empty GIF", PictureFormat::Gif, {}, L"The file is not a valid GIF picture."},
      {"text as icon", PictureFormat::Icon, textBytes, L"The file is not a valid icon."},
      {"TIFF larger than we hold", PictureFormat::Tiff, HugeTiff(),
       L"The picture is too large to handle (65536 x 8192 pixels)."},
      {"text as EMF", PictureFormat::Emf, textBytes, L"The file is not a valid enhanced metafile."},
      {"WMF without placeable header", PictureFormat::Wmf, wmfWithoutHeader, kWmfBad},
      {"WMF with zero units per inch", PictureFormat::Wmf, Placeable(wmfWithoutHeader, 100, 100, 0),
       kWmfBad},
      {"WMF with an empty box", PictureFormat::Wmf, Placeable(wmfWithoutHeader, 0, 100, 1440),
       kWmfBad},
      {"WMF larger than we hold", PictureFormat::Wmf, Placeable(wmfWithoutHeader, 32000, 32000, 30),
       L"The picture is too large to handle (102400 x 102400 pixels)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      DecodePicture(c.format, c.bytes);
      // Reached only if nothing was thrown. An exception of another type is not caught below and
      // fails the test through gtest.
      ADD_FAILURE() << "decoded without an error";
    } catch (const gfx::PictureError& e) {
      // The message is narrowed only for the failure output; the comparison itself uses the wide
      // text.
      EXPECT_EQ(e.Message(), c.expected) << std::string(e.Message().begin(), e.Message().end());
    }
  }
}

}  // namespace
}  // namespace veltrane::win32
