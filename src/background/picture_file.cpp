#include "background/picture_file.h"

#include <new>
#include <optional>
#include <utility>

#include "platform/error.h"
#include "platform/gfx/picture.h"

namespace veltrane::background {

std::vector<ui::FilterEntry> PictureFilters() {
  std::vector<ui::FilterEntry> entries;
  std::wstring all;
  for (const gfx::PictureFormatInfo& info : gfx::PictureFormats())
    for (const wchar_t* ext : info.extensions) {
      // Extension slots may be null, and appending a null pointer to a wstring is undefined.
      if (!ext) continue;
      const std::wstring pattern = std::wstring(L"*.") + ext;
      all += (all.empty() ? L"" : L";") + pattern;
      entries.push_back({std::wstring(info.filterName) + L" (" + pattern + L")", pattern});
    }
  // Inserted after the loop because only then is the joined pattern complete: jpg and png give
  // "*.jpg;*.png".
  entries.insert(entries.begin(), {L"All (" + all + L")", all});
  return entries;
}

std::vector<std::wstring> PictureExtensions() {
  std::vector<std::wstring> extensions;
  for (const gfx::PictureFormatInfo& info : gfx::PictureFormats())
    for (const wchar_t* ext : info.extensions)
      if (ext) extensions.push_back(std::wstring(L".") + ext);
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
  // The system refuses a folder as it refuses a file it may not read; the
  // user should hear which of the two it was.
  if (!bytes && os.FolderExists(path))
    throw Error(L"\"" + path + L"\" is a folder, not a picture.");
  if (!bytes) throw Error(L"Cannot open file \"" + path + L"\". " + TrimSystemText(reason));
  return DecodePicture(os, path, std::move(*bytes));
}

gfx::Bitmap32 DecodePicture(os::Os& os, const std::wstring& path, std::vector<std::uint8_t> bytes) {
  const gfx::PictureFormat format = gfx::FormatForFile(path, bytes);
  try {
    if (format == gfx::PictureFormat::Bmp) return gfx::ReadBmp(bytes);
    gfx::CheckStatedPicture(format, bytes);
    // The whole file goes before the decoder starts: kept, it would sit beside
    // its trimmed copy, the picture and the decoder's own buffers.
    if (auto trimmed = gfx::TrimmedForDecoder(format, bytes)) bytes = std::move(*trimmed);
    return os.DecodePicture(format, bytes);
  } catch (const gfx::PictureError& e) {
    throw Error(path + L"\n" + e.Message());
  } catch (const std::bad_alloc&) {
    throw Error(path + L"\n" + gfx::kNotEnoughMemoryText);
  }
}

}  // namespace veltrane::background
