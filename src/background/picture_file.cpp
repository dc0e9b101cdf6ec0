#include "background/picture_file.h"

#include <new>
#include <optional>

#include "platform/error.h"
#include "platform/gfx/picture.h"

namespace veltrane::background {

std::vector<ui::FilterEntry> PictureFilters() {
  struct Entry {
    const wchar_t* description;
    const wchar_t* pattern;
  };
  static constexpr Entry kFormats[] = {
      {L"JPEG Image File", L"*.jpg"},
      {L"JPEG Image File", L"*.jpeg"},
      {L"GIF Image", L"*.gif"},
      {L"Portable Network Graphics", L"*.png"},
      {L"Bitmaps", L"*.bmp"},
      {L"TIFF Images", L"*.tif"},
      {L"TIFF Images", L"*.tiff"},
      {L"Icons", L"*.ico"},
      {L"Enhanced Metafiles", L"*.emf"},
      {L"Metafiles", L"*.wmf"},
  };
  std::wstring all;
  for (const Entry& e : kFormats) all += (all.empty() ? L"" : L";") + std::wstring(e.pattern);
  std::vector<ui::FilterEntry> filters{{L"All (" + all + L")", all}};
  for (const Entry& e : kFormats)
    filters.push_back({std::wstring(e.description) + L" (" + e.pattern + L")", e.pattern});
  return filters;
}

std::vector<std::wstring> PictureExtensions() {
  std::vector<std::wstring> extensions;
  const std::wstring all = PictureFilters().front().pattern;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find(L';', start);
    if (end == std::wstring::npos) end = all.size();
    const std::wstring pattern = all.substr(start, end - start);
    if (pattern.rfind(L"*.", 0) == 0) extensions.push_back(pattern.substr(1));
    start = end + 1;
  }
  return extensions;
}

gfx::Bitmap32 ReadPictureFile(os::Os& os, const std::wstring& path) {
  std::wstring reason;
  std::uint64_t tooLarge = 0;
  std::optional<std::vector<std::uint8_t>> bytes;
  try {
    bytes = os.ReadFile(path, kMaxReadFileBytes, &reason, &tooLarge);
  } catch (const std::bad_alloc&) {
    throw Error(path + L"\n" + gfx::kNotEnoughMemoryText);
  }
  if (tooLarge > kMaxReadFileBytes)
    reason = L"The file is too large to read (" + std::to_wstring(tooLarge) + L" bytes; at most " +
             std::to_wstring(kMaxReadFileBytes) + L" bytes are read).";
  if (!bytes) throw Error(L"Cannot open file \"" + path + L"\". " + TrimSystemText(reason));
  return DecodePicture(os, path, *bytes);
}

gfx::Bitmap32 DecodePicture(os::Os& os, const std::wstring& path,
                            const std::vector<std::uint8_t>& bytes) {
  const gfx::PictureFormat format = gfx::FormatForFile(path, bytes);
  try {
    if (format == gfx::PictureFormat::Bmp) return gfx::ReadBmp(bytes);
    if (const auto size = gfx::StatedSize(format, bytes))
      gfx::CheckPixelCount(size->width, size->height);
    return os.DecodePicture(format, bytes);
  } catch (const gfx::PictureError& e) {
    throw Error(path + L"\n" + e.Message());
  } catch (const std::bad_alloc&) {
    throw Error(path + L"\n" + gfx::kNotEnoughMemoryText);
  }
}

}  // namespace veltrane::background
