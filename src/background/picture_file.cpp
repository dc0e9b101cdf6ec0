#include "background/picture_file.h"

#include <new>
#include <optional>

#include "platform/error.h"
#include "platform/gfx/picture.h"

namespace veltrane::background {

std::vector<ui::FilterEntry> PictureFilters() {
  std::vector<ui::FilterEntry> entries;
  std::wstring all;
  for (const gfx::PictureFormatInfo& info : gfx::PictureFormats())
    for (const wchar_t* ext : info.extensions) {
      if (!ext) continue;
      const std::wstring pattern = std::wstring(L"*.") + ext;
      all += (all.empty() ? L"" : L";") + pattern;
      entries.push_back({std::wstring(info.filterName) + L" (" + pattern + L")", pattern});
    }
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
  std::optional<std::vector<std::uint8_t>> bytes;
  try {
    bytes = os.ReadFile(path, &reason);
  } catch (const std::bad_alloc&) {
    throw Error(path + L"\n" + gfx::kNotEnoughMemoryText);
  }
  if (!bytes) throw Error(L"Cannot open file \"" + path + L"\". " + TrimSystemText(reason));
  return DecodePicture(os, path, *bytes);
}

gfx::Bitmap32 DecodePicture(os::Os& os, const std::wstring& path,
                            const std::vector<std::uint8_t>& bytes) {
  const gfx::PictureFormat format = gfx::FormatForFile(path, bytes);
  try {
    if (format == gfx::PictureFormat::Bmp) return gfx::ReadBmp(bytes);
    gfx::CheckStatedPicture(format, bytes);
    if (const auto trimmed = gfx::TrimmedForDecoder(format, bytes))
      return os.DecodePicture(format, *trimmed);
    return os.DecodePicture(format, bytes);
  } catch (const gfx::PictureError& e) {
    throw Error(path + L"\n" + e.Message());
  } catch (const std::bad_alloc&) {
    throw Error(path + L"\n" + gfx::kNotEnoughMemoryText);
  }
}

gfx::FloatRect InitialSelection(const gfx::IntRect& b, int screenW, int screenH) {
  const double bottom = b.top + static_cast<double>(kInitialSelectionWidth) * screenH / screenW;
  return {static_cast<float>(b.left), static_cast<float>(b.top),
          static_cast<float>(b.left + kInitialSelectionWidth), static_cast<float>(bottom)};
}

gfx::FloatRect FitSelection(const gfx::IntRect& b, int screenW, int screenH) {
  if (screenW <= 0 || screenH <= 0 || b.Width() <= 0 || b.Height() <= 0)
    return {static_cast<float>(b.left), static_cast<float>(b.top), static_cast<float>(b.left),
            static_cast<float>(b.top)};
  const double aspect = static_cast<double>(screenW) / screenH;
  double w = b.Width();
  double h = w / aspect;
  if (h > b.Height()) {
    h = b.Height();
    w = h * aspect;
  }
  const double left = b.left + (b.Width() - w) / 2;
  const double top = b.top + (b.Height() - h) / 2;
  return {static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + w),
          static_cast<float>(top + h)};
}

SizeLimits SelectionLimits(const gfx::IntRect& b, int screenW, int screenH) {
  SizeLimits limits;
  if (b.Width() < b.Height()) {
    limits.maxHeight = static_cast<float>(b.Height());
    limits.maxWidth = static_cast<float>(static_cast<double>(screenW) / screenH * limits.maxHeight);
  } else {
    limits.maxWidth = static_cast<float>(b.Width());
    limits.maxHeight = static_cast<float>(static_cast<double>(screenH) / screenW * limits.maxWidth);
  }
  return limits;
}

}  // namespace veltrane::background
