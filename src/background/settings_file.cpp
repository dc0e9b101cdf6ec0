#include "background/settings_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "background/crop_rect.h"
#include "background/geometry.h"
#include "background/slideshow.h"
#include "platform/decimal.h"
#include "platform/error.h"

namespace veltrane::background {

namespace {
constexpr wchar_t kSection[] = L"Settings";
constexpr wchar_t kFileName[] = L"config.ini";
// GetPrivateProfileString's buffer: at most 2047 characters come back.
constexpr std::uint32_t kReadBufferChars = 2048;

constexpr std::array<std::uint8_t, 2> kUtf16LeMark = {0xFF, 0xFE};
constexpr std::array<std::uint8_t, 2> kUtf16BeMark = {0xFE, 0xFF};
constexpr std::array<std::uint8_t, 3> kUtf8Mark = {0xEF, 0xBB, 0xBF};

}  // namespace

std::wstring AppDir(os::Os& os) {
  const std::wstring path = os.GetModuleFileName();
  const auto slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

SettingsFile::SettingsFile(os::Os& os) : os_(os), path_(AppDir(os) + kFileName) {}

SettingsFile::SettingsFile(os::Os& os, std::wstring path) : os_(os), path_(std::move(path)) {}

bool SettingsFile::Exists() const { return os_.FileExists(path_); }

std::wstring SettingsFile::ReadString(const std::wstring& key,
                                      const std::wstring& defaultValue) const {
  return os_.GetPrivateProfileString(kSection, key, defaultValue, path_, kReadBufferChars);
}

int SettingsFile::ReadInteger(const std::wstring& key, int defaultValue) const {
  return ParseDecimal(ReadString(key, L"")).value_or(defaultValue);
}

void SettingsFile::WriteString(const std::wstring& key, const std::wstring& value) {
  if (!FitsCodePage(key) || !FitsCodePage(value)) MakeUnicode();
  if (!os_.WritePrivateProfileString(kSection, key, value, path_))
    throw Error(Format(L"Unable to write to %s", path_));
}

bool SettingsFile::FitsCodePage(const std::wstring& text) const {
  // Only a round trip tells a lookalike ("O" for omega) from the character.
  return os_.MultiByteToWideChar(os::win::kCpAcp, os_.WideCharToMultiByte(os::win::kCpAcp, text)) ==
         text;
}

void SettingsFile::MakeUnicode() {
  const auto unableToWrite = [this] { return Error(Format(L"Unable to write to %s", path_)); };
  std::vector<std::uint8_t> bytes;
  const bool exists = os_.FileExists(path_);
  if (exists) {
    // Far beyond any real config.ini: a bigger one is not ours to rewrite.
    constexpr std::uint64_t kMaxSettingsBytes = std::uint64_t{64} << 20;
    std::wstring reason;
    std::uint64_t tooLarge = 0;
    auto read = os_.ReadFile(path_, kMaxSettingsBytes, &reason, &tooLarge);
    if (!read) throw unableToWrite();
    bytes = std::move(*read);
  }
  const auto startsWith = [&](const auto& mark) {
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
  };
  if (startsWith(kUtf16LeMark) || startsWith(kUtf16BeMark)) return;
  // UTF-8 goes too: the system reads its mark on some versions only.
  const std::wstring text =
      startsWith(kUtf8Mark)
          ? os_.MultiByteToWideChar(os::win::kCpUtf8, {bytes.begin() + 3, bytes.end()})
          : os_.MultiByteToWideChar(os::win::kCpAcp, bytes);
  std::vector<std::uint8_t> unicode(kUtf16LeMark.begin(), kUtf16LeMark.end());
  unicode.reserve(2 + 2 * text.size());
  for (const wchar_t unit : text) {
    unicode.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    unicode.push_back(static_cast<std::uint8_t>((unit >> 8) & 0xFF));
  }
  // An existing file is replaced whole or not at all, so a failure halfway
  // loses none of it.
  const std::wstring target = exists ? path_ + L".new" : path_;
  if (!os_.WriteFile(target, unicode)) throw unableToWrite();
  if (exists && !os_.MoveFileEx(target, path_, os::win::kMoveFileReplaceExisting))
    throw unableToWrite();
}

void SettingsFile::WriteInteger(const std::wstring& key, int value) {
  WriteString(key, std::to_wstring(value));
}

void SaveSettings(SettingsFile& file, const SavedState& s) {
  const gfx::FloatRect& r = s.selection;
  file.WriteString(L"Picture", s.picture);
  file.WriteInteger(L"Left", TruncToInt(r.left));
  file.WriteInteger(L"Top", TruncToInt(r.top));
  file.WriteInteger(L"Width", TruncToInt(static_cast<double>(r.right) - r.left));
  file.WriteInteger(L"Height", TruncToInt(static_cast<double>(r.bottom) - r.top));
  file.WriteInteger(L"Opacity", s.opacity);
  file.WriteInteger(L"TilesOpacity", s.tilesOpacity);
  SaveSmooth(file, s.smooth);
  SaveWholePicture(file, s.wholePicture);
}

void SaveSmooth(SettingsFile& file, bool smooth) {
  if (smooth || !file.ReadString(L"Smooth", L"").empty())
    file.WriteInteger(L"Smooth", smooth ? 1 : 0);
}

bool ReadSmooth(const SettingsFile& file) { return file.ReadInteger(L"Smooth", 0) != 0; }

void SaveWholePicture(SettingsFile& file, bool whole) {
  if (whole || !file.ReadString(L"WholePicture", L"").empty())
    file.WriteInteger(L"WholePicture", whole ? 1 : 0);
}

bool ReadWholePicture(const SettingsFile& file) {
  return file.ReadInteger(L"WholePicture", 0) != 0;
}

void WriteDefaultSettings(SettingsFile& file, int tilesMaximum) {
  file.WriteString(L"Picture", L"");
  for (const wchar_t* key : {L"Left", L"Top", L"Width", L"Height"}) file.WriteInteger(key, 0);
  file.WriteInteger(L"Opacity", 255);
  file.WriteInteger(L"TilesOpacity", tilesMaximum);
}

gfx::FloatRect ReadSavedSelection(const SettingsFile& file, int screenW, int screenH) {
  const int left = file.ReadInteger(L"Left", 0);
  const int top = file.ReadInteger(L"Top", 0);
  const int width = file.ReadInteger(L"Width", kCropWidth);
  return RestoredSelection(left, top, width, screenW, screenH);
}

SlideshowSettings ReadSlideshowSettings(const SettingsFile& file) {
  return {file.ReadString(L"SlideshowFolder", L""),
          ClampSlideshowMinutes(file.ReadInteger(L"SlideshowMinutes", 0))};
}

void WriteSlideshowSettings(SettingsFile& file, const SlideshowSettings& s) {
  file.WriteString(L"SlideshowFolder", s.folder);
  file.WriteInteger(L"SlideshowMinutes", s.minutes);
}

}  // namespace veltrane::background
