#include "background/settings_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "background/slideshow.h"
#include "platform/decimal.h"
#include "platform/error.h"
#include "platform/names.h"
#include "platform/rounding.h"
#include "platform/utf16le.h"

namespace veltrane::background {

namespace {
constexpr wchar_t kSection[] = L"Settings";
constexpr wchar_t kFileName[] = L"config.ini";
// GetPrivateProfileString's buffer: at most 2047 characters come back.
constexpr std::uint32_t kReadBufferChars = 2048;

constexpr std::array<std::uint8_t, 2> kUtf16LeMark = {0xFF, 0xFE};
constexpr std::array<std::uint8_t, 2> kUtf16BeMark = {0xFE, 0xFF};
constexpr std::array<std::uint8_t, 3> kUtf8Mark = {0xEF, 0xBB, 0xBF};
// Far beyond any real config.ini: a bigger one is not ours to rewrite.
constexpr std::uint64_t kMaxSettingsBytes = std::uint64_t{64} << 20;

// Every failure to keep the settings says so in these words, a failed read
// of the file too: the user was changing a setting when it happened.
std::wstring CannotWriteText(const std::wstring& path) {
  return Format(L"Unable to write to %s", path);
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF)
// holding at least one character beyond ASCII: what an editor writes for a
// name in another script, and what ANSI text all but never happens to be.
bool IsUtf8BeyondAscii(const std::vector<std::uint8_t>& bytes) {
  bool beyondAscii = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::uint8_t lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (bytes.size() - i < length || bytes[i + 1] < low || bytes[i + 1] > high) return false;
    for (std::size_t k = 2; k < length; ++k)
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    beyondAscii = true;
    i += length;
  }
  return beyondAscii;
}

}  // namespace

std::wstring AppDir(os::Os& os) { return FolderOf(os.GetModuleFileName()); }

SettingsFile::SettingsFile(os::Os& os) : os_(os), path_(JoinPath(AppDir(os), kFileName)) {}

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
    throw Error(CannotWriteText(path_));
}

bool SettingsFile::FitsCodePage(const std::wstring& text) const {
  // Only a round trip tells a lookalike ("O" for omega) from the character.
  return os_.MultiByteToWideChar(os::win::kCpAcp, os_.WideCharToMultiByte(os::win::kCpAcp, text)) ==
         text;
}

std::optional<std::vector<std::uint8_t>> SettingsFile::ReadBytes() const {
  if (!os_.FileExists(path_)) return std::nullopt;
  std::wstring reason;
  std::uint64_t tooLarge = 0;
  auto read = os_.ReadFile(path_, kMaxSettingsBytes, &reason, &tooLarge);
  if (tooLarge > kMaxSettingsBytes)
    throw Error(CannotWriteText(path_) + L": the file is too large to read (" +
                std::to_wstring(tooLarge) + L" bytes; at most " +
                std::to_wstring(kMaxSettingsBytes) + L" bytes are read)");
  if (!read) throw Error(CannotWriteText(path_));
  return read;
}

void SettingsFile::MakeUnicode() {
  const std::optional<std::vector<std::uint8_t>> bytes = ReadBytes();
  if (!bytes) {
    WriteUnicode(L"", false);
    return;
  }
  const auto startsWith = [&](const auto& mark) {
    return bytes->size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes->begin());
  };
  if (startsWith(kUtf16LeMark) || startsWith(kUtf16BeMark)) return;
  // UTF-8 goes too: the system reads its mark on some versions only.
  if (startsWith(kUtf8Mark)) {
    WriteUnicode(os_.MultiByteToWideChar(os::win::kCpUtf8, {bytes->begin() + 3, bytes->end()}),
                 true);
    return;
  }
  WriteUnicode(os_.MultiByteToWideChar(
                   IsUtf8BeyondAscii(*bytes) ? os::win::kCpUtf8 : os::win::kCpAcp, *bytes),
               true);
}

void SettingsFile::AdoptUtf8() {
  if (!os_.FileExists(path_)) return;
  std::wstring reason;
  std::uint64_t tooLarge = 0;
  const auto bytes = os_.ReadFile(path_, kMaxSettingsBytes, &reason, &tooLarge);
  // A file we cannot read is left to the system's own reading, as before.
  if (!bytes || !IsUtf8BeyondAscii(*bytes)) return;
  WriteUnicode(os_.MultiByteToWideChar(os::win::kCpUtf8, *bytes), true);
}

void SettingsFile::WriteUnicode(const std::wstring& text, bool replace) {
  std::vector<std::uint8_t> unicode(kUtf16LeMark.begin(), kUtf16LeMark.end());
  const std::vector<std::uint8_t> packed = PackUtf16Le(text);
  unicode.insert(unicode.end(), packed.begin(), packed.end());
  // An existing file is replaced whole or not at all, so a failure halfway
  // loses none of it.
  const std::wstring target = replace ? path_ + L".new" : path_;
  if (!os_.WriteFile(target, unicode) ||
      (replace && !os_.MoveFileEx(target, path_, os::win::kMoveFileReplaceExisting)))
    throw Error(CannotWriteText(path_));
}

void SettingsFile::WriteInteger(const std::wstring& key, int value) {
  WriteString(key, std::to_wstring(value));
}

void SettingsFile::Write(const FlagKey& key, bool ticked) {
  if (ticked || !ReadString(key.name, L"").empty()) WriteInteger(key.name, ticked ? 1 : 0);
}

void SaveSettings(SettingsFile& file, const SavedState& s) {
  const gfx::FloatRect& r = s.selection;
  file.Write(key::kPicture, s.picture);
  file.Write(key::kLeft, TruncToInt(r.left));
  file.Write(key::kTop, TruncToInt(r.top));
  file.Write(key::kWidth, TruncToInt(static_cast<double>(r.right) - r.left));
  file.Write(key::kHeight, TruncToInt(static_cast<double>(r.bottom) - r.top));
  file.Write(key::kOpacity, s.opacity);
  file.WriteInteger(key::kTilesOpacity, s.tilesOpacity);
  SaveSmooth(file, s.smooth);
  SaveWholePicture(file, s.wholePicture);
}

int ReadTilesOpacity(const SettingsFile& file, int tilesMaximum) {
  return file.ReadInteger(key::kTilesOpacity, tilesMaximum);
}

void SaveSmooth(SettingsFile& file, bool smooth) { file.Write(key::kSmooth, smooth); }

bool ReadSmooth(const SettingsFile& file) { return file.Read(key::kSmooth); }

void SaveWholePicture(SettingsFile& file, bool whole) { file.Write(key::kWholePicture, whole); }

bool ReadWholePicture(const SettingsFile& file) { return file.Read(key::kWholePicture); }

void WriteDefaultSettings(SettingsFile& file, int tilesMaximum) {
  file.Write(key::kPicture, L"");
  for (const IntegerKey& k : {key::kLeft, key::kTop, key::kWidth, key::kHeight}) file.Write(k, 0);
  file.Write(key::kOpacity, kOpaque);
  file.WriteInteger(key::kTilesOpacity, tilesMaximum);
}

gfx::FloatRect ReadSavedSelection(const SettingsFile& file, int screenW, int screenH) {
  return RestoredSelection(file.Read(key::kLeft), file.Read(key::kTop), file.Read(key::kWidth),
                           screenW, screenH);
}

SlideshowSettings ReadSlideshowSettings(const SettingsFile& file) {
  return {file.Read(key::kSlideshowFolder),
          ClampSlideshowMinutes(file.Read(key::kSlideshowMinutes))};
}

void WriteSlideshowSettings(SettingsFile& file, const SlideshowSettings& s) {
  file.Write(key::kSlideshowFolder, s.folder);
  file.Write(key::kSlideshowMinutes, s.minutes);
}

}  // namespace veltrane::background
