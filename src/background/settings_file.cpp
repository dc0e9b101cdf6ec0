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

// A save is written to this sibling of config.ini, which then takes its
// place: on the same drive, so the move is a rename the system does whole.
constexpr wchar_t kCopySuffix[] = L".new";
// What a drive must still have free once a save's copy is written. The
// profile functions (Wine's at least) answer TRUE over a file cut short by a
// full disk, so their answer cannot tell a whole copy from a cut one; a cut
// write leaves less than one allocation unit free (4 KiB to 64 KiB), far
// below this. A drive this full fails the save and says so rather than risk
// the file.
constexpr std::uint64_t kRoomToSpare = std::uint64_t{1} << 20;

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
    // Only the second byte needs a narrower range; later bytes are checked against the plain 80 to
    // BF.
    std::uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      // E0 followed by less than A0 would encode a value below U+0800, which fits in two bytes. ED
      // followed by A0 or more would be a surrogate, from U+D800 on.
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      // F0 followed by less than 90 stays below U+10000, an overlong form; F4 followed by more
      // than 8F passes U+10FFFF.
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The length test comes first so that bytes[i + 1] is not read past the end: a file ending in
    // a lone C3 has 1 byte left where 2 are needed and fails here.
    if (bytes.size() - i < length || bytes[i + 1] < low || bytes[i + 1] > high) return false;
    for (std::size_t k = 2; k < length; ++k)
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    beyondAscii = true;
    i += length;
  }
  return beyondAscii;
}

template <std::size_t N>
bool StartsWith(const std::vector<std::uint8_t>& bytes, const std::array<std::uint8_t, N>& mark) {
  return bytes.size() >= N && std::equal(mark.begin(), mark.end(), bytes.begin());
}

// Whether the text ends with a line break, in its own encoding.
bool EndsWithLineBreak(const std::vector<std::uint8_t>& bytes) {
  const std::size_t n = bytes.size();
  if (StartsWith(bytes, kUtf16LeMark)) return n >= 4 && bytes[n - 2] == '\n' && bytes[n - 1] == 0;
  if (StartsWith(bytes, kUtf16BeMark)) return n >= 4 && bytes[n - 2] == 0 && bytes[n - 1] == '\n';
  return n > 0 && bytes.back() == '\n';
}

std::vector<std::uint8_t> WithoutUtf8Mark(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin() + (StartsWith(bytes, kUtf8Mark) ? 3 : 0), bytes.end()};
}

// The text behind the Unicode file's mark.
std::vector<std::uint8_t> Utf16LeBytes(const std::wstring& text) {
  std::vector<std::uint8_t> bytes(kUtf16LeMark.begin(), kUtf16LeMark.end());
  const std::vector<std::uint8_t> packed = PackUtf16Le(text);
  bytes.insert(bytes.end(), packed.begin(), packed.end());
  return bytes;
}

}  // namespace

std::wstring AppDir(os::Os& os) { return FolderOf(os.GetModuleFileName()); }

SettingsFile::SettingsFile(os::Os& os) : os_(os), path_(JoinPath(AppDir(os), kFileName)) {}

SettingsFile::SettingsFile(os::Os& os, std::wstring path) : os_(os), path_(std::move(path)) {}

bool SettingsFile::Exists() const { return os_.FileExists(path_); }

std::wstring SettingsFile::ReadString(const std::wstring& key,
                                      const std::wstring& defaultValue) const {
  return os_.GetPrivateProfileString(kSection, key, defaultValue, Target(), kReadBufferChars);
}

int SettingsFile::ReadInteger(const std::wstring& key, int defaultValue) const {
  // The text is read with an empty default, so defaultValue comes in at one place: wherever
  // ParseDecimal yields no number.
  return ParseDecimal(ReadString(key, L"")).value_or(defaultValue);
}

void SettingsFile::WriteString(const std::wstring& key, const std::wstring& value) {
  Save([&] {
    if (!FitsCodePage(key) || !FitsCodePage(value)) MakeUnicode();
    if (!os_.WritePrivateProfileString(kSection, key, value, Target()))
      throw Error(CannotWriteText(path_));
  });
}

// Why a copy written by the profile functions rather than a file composed
// here: the functions stay the one reader and writer of the file's format, so
// every line the program does not own comes through as they keep it, and what
// they read back is what they wrote. Their own writes rewrite the file in
// place, which a full disk cuts short; done on a copy, a cut lands on the
// copy only.
void SettingsFile::Save(const std::function<void()>& writes) {
  if (copy_) {  // within a save already: one save for all
    writes();
    return;
  }
  BeginSave();
  try {
    writes();
    CommitSave();
  } catch (...) {
    AbandonSave();
    throw;
  }
}

void SettingsFile::BeginSave() {
  before_ = ReadBytes();
  const std::wstring copy = path_ + kCopySuffix;
  // Without a file the profile functions make the copy, as they would have
  // made the file; a copy left by an earlier run must not be written into.
  const bool ready =
      before_ ? os_.WriteFile(copy, *before_) : os_.DeleteFile(copy) || !os_.FileExists(copy);
  if (!ready) {
    os_.DeleteFile(copy);
    throw Error(CannotWriteText(path_));
  }
  copy_ = copy;
}

void SettingsFile::CommitSave() {
  const std::wstring copy = *copy_;
  os_.FlushPrivateProfile(copy);
  if (!before_ && !os_.FileExists(copy)) {  // nothing was written
    copy_.reset();
    return;
  }
  std::wstring reason;
  std::uint64_t tooLarge = 0;
  const auto after = os_.ReadFile(copy, kMaxSettingsBytes, &reason, &tooLarge);
  if (!after) throw Error(CannotWriteText(path_));
  if (after == before_) {  // the writes changed nothing: the file stays untouched
    os_.DeleteFile(copy);
    copy_.reset();
    return;
  }
  // The profile functions end every line they write; a copy that stops
  // mid-line was cut. Where the file ended without a break, the functions may
  // keep it that way.
  const bool mustEndLine = !before_ || before_->empty() || EndsWithLineBreak(*before_);
  const auto room = os_.GetDiskFreeSpace(JoinPath(FolderOf(path_), L""));
  // On the disk before the move, so a power cut cannot leave the new name on
  // a file whose bytes never got there.
  if ((mustEndLine && !EndsWithLineBreak(*after)) || (room && *room < kRoomToSpare) ||
      !os_.FlushFile(copy) ||
      !os_.MoveFileEx(copy, path_,
                      os::win::kMoveFileReplaceExisting | os::win::kMoveFileWriteThrough))
    throw Error(CannotWriteText(path_));
  copy_.reset();
}

void SettingsFile::AbandonSave() {
  if (copy_) os_.DeleteFile(*copy_);
  copy_.reset();
  before_.reset();
}

// Under code page 1252 an accented Latin letter comes back as itself and the result is true; a
// Cyrillic letter comes back as "?" and the result is false.
bool SettingsFile::FitsCodePage(const std::wstring& text) const {
  // Only a round trip tells a lookalike ("O" for omega) from the character.
  return os_.MultiByteToWideChar(os::win::kCpAcp, os_.WideCharToMultiByte(os::win::kCpAcp, text)) ==
         text;
}

std::optional<std::vector<std::uint8_t>> SettingsFile::ReadBytes() const {
  const std::wstring& target = Target();
  if (!os_.FileExists(target)) return std::nullopt;
  std::wstring reason;
  std::uint64_t tooLarge = 0;
  auto read = os_.ReadFile(target, kMaxSettingsBytes, &reason, &tooLarge);
  if (tooLarge > kMaxSettingsBytes)
    throw Error(CannotWriteText(path_) + L": the file is too large to read (" +
                std::to_wstring(tooLarge) + L" bytes; at most " +
                std::to_wstring(kMaxSettingsBytes) + L" bytes are read)");
  if (!read) throw Error(CannotWriteText(path_));
  return read;
}

void SettingsFile::MakeUnicode() {
  // Only ever on a save's copy: whatever fails, the file itself is untouched.
  const std::optional<std::vector<std::uint8_t>> bytes = ReadBytes();
  if (bytes && (StartsWith(*bytes, kUtf16LeMark) || StartsWith(*bytes, kUtf16BeMark))) return;
  std::wstring text;
  if (bytes) {
    // UTF-8 goes too: the system reads its mark on some versions only.
    const std::vector<std::uint8_t> narrow = WithoutUtf8Mark(*bytes);
    text = os_.MultiByteToWideChar(IsUtf8BeyondAscii(narrow) ? os::win::kCpUtf8 : os::win::kCpAcp,
                                   narrow);
  }
  if (!os_.WriteFile(Target(), Utf16LeBytes(text))) throw Error(CannotWriteText(path_));
}

void SettingsFile::AdoptUtf8() {
  if (!os_.FileExists(path_)) return;
  std::wstring reason;
  std::uint64_t tooLarge = 0;
  const auto bytes = os_.ReadFile(path_, kMaxSettingsBytes, &reason, &tooLarge);
  // A file we cannot read is left to the system's own reading, as before.
  if (!bytes) return;
  // A mark (Notepad writes one) is not text: the file behind it is taken as
  // if it had none, and it goes, as the system would read it as characters of
  // the first line on some versions.
  const bool marked = StartsWith(*bytes, kUtf8Mark);
  const std::vector<std::uint8_t> rest = WithoutUtf8Mark(*bytes);
  if (IsUtf8BeyondAscii(rest))
    ReplaceWith(Utf16LeBytes(os_.MultiByteToWideChar(os::win::kCpUtf8, rest)));
  else if (marked)
    ReplaceWith(rest);
}

void SettingsFile::ReplaceWith(const std::vector<std::uint8_t>& bytes) {
  // Written beside it and moved over it, so a failure halfway loses none of
  // the file, and leaves nothing of itself.
  const std::wstring fresh = path_ + kCopySuffix;
  if (!os_.WriteFile(fresh, bytes) || !os_.FlushFile(fresh) ||
      !os_.MoveFileEx(fresh, path_,
                      os::win::kMoveFileReplaceExisting | os::win::kMoveFileWriteThrough)) {
    os_.DeleteFile(fresh);
    throw Error(CannotWriteText(path_));
  }
}

void SettingsFile::WriteInteger(const std::wstring& key, int value) {
  WriteString(key, std::to_wstring(value));
}

void SettingsFile::Write(const FlagKey& key, bool ticked) {
  // Unticking with no stored value writes nothing; once a tick has stored 1, unticking stores 0.
  if (ticked || !ReadString(key.name, L"").empty()) WriteInteger(key.name, ticked ? 1 : 0);
}

void SaveSettings(SettingsFile& file, const SavedState& s) {
  file.Save([&] {
    const gfx::FloatRect& r = s.selection;
    file.Write(key::kPicture, s.picture);
    file.Write(key::kLeft, TruncToInt(r.left));
    file.Write(key::kTop, TruncToInt(r.top));
    file.Write(key::kWidth, TruncToInt(static_cast<double>(r.right) - r.left));
    file.Write(key::kHeight, TruncToInt(static_cast<double>(r.bottom) - r.top));
    if (const std::optional<gfx::FloatRect>& p = s.portraitSelection) {
      file.Write(key::kPortraitLeft, TruncToInt(p->left));
      file.Write(key::kPortraitTop, TruncToInt(p->top));
      file.Write(key::kPortraitWidth, TruncToInt(static_cast<double>(p->right) - p->left));
      file.Write(key::kPortraitHeight, TruncToInt(static_cast<double>(p->bottom) - p->top));
    }
    file.Write(key::kOpacity, s.opacity);
    file.WriteInteger(key::kTilesOpacity, s.tilesOpacity);
    file.Write(key::kSmooth, s.smooth);
    file.Write(key::kWholePicture, s.wholePicture);
  });
}

int ReadTilesOpacity(const SettingsFile& file, int tilesMaximum) {
  return file.ReadInteger(key::kTilesOpacity, tilesMaximum);
}

bool ReadSmooth(const SettingsFile& file) { return file.Read(key::kSmooth); }

bool ReadWholePicture(const SettingsFile& file) { return file.Read(key::kWholePicture); }

void WriteDefaultSettings(SettingsFile& file, int tilesMaximum) {
  file.Save([&] {
    file.Write(key::kPicture, L"");
    for (const IntegerKey& k : {key::kLeft, key::kTop, key::kWidth, key::kHeight}) file.Write(k, 0);
    file.Write(key::kOpacity, kOpaque);
    file.WriteInteger(key::kTilesOpacity, tilesMaximum);
  });
}

SavedCrop ReadSavedCrop(const SettingsFile& file, bool portrait) {
  if (portrait)
    return {file.Read(key::kPortraitLeft), file.Read(key::kPortraitTop),
            file.Read(key::kPortraitWidth)};
  return {file.Read(key::kLeft), file.Read(key::kTop), file.Read(key::kWidth)};
}

bool HasPortraitCrop(const SettingsFile& file) {
  return ParseDecimal(file.ReadString(key::kPortraitWidth.name, L"")).has_value();
}

SlideshowSettings ReadSlideshowSettings(const SettingsFile& file) {
  // The range is enforced on reading, which covers hand-edited files: -5 becomes 0 and 5000
  // becomes 1440.
  return {file.Read(key::kSlideshowFolder),
          ClampSlideshowMinutes(file.Read(key::kSlideshowMinutes))};
}

void WriteSlideshowSettings(SettingsFile& file, const SlideshowSettings& s) {
  file.Save([&] {
    file.Write(key::kSlideshowFolder, s.folder);
    file.Write(key::kSlideshowMinutes, s.minutes);
  });
}

}  // namespace veltrane::background
