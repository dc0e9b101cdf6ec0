// config.ini beside the program: the picture, the crop rectangle, both
// opacities and the smooth choice, so the custom background survives a
// restart, and the slideshow's folder and interval.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "background/crop_rect.h"
#include "platform/gfx/bitmap32.h"
#include "platform/os.h"

namespace veltrane::background {

// Fully opaque: what both opacities read as when config.ini has none.
inline constexpr int kOpaque = 255;

// A key of config.ini with what a missing or unreadable value reads as.
struct StringKey {
  const wchar_t* name;
  const wchar_t* fallback;
};
struct IntegerKey {
  const wchar_t* name;
  int fallback;
};
// A tick box: 1 when ticked. Unticked, it is written only over a value
// already there, so files of users who never tick it stay exactly as they
// were. Missing or not a number reads as unticked.
struct FlagKey {
  const wchar_t* name;
};

// Every key the program keeps in config.ini, each named here alone.
namespace key {
inline constexpr StringKey kPicture{L"Picture", L""};
// The crop rectangle; "Height" is written for the record but never read:
// the screen's proportions give it back.
inline constexpr IntegerKey kLeft{L"Left", 0};
inline constexpr IntegerKey kTop{L"Top", 0};
inline constexpr IntegerKey kWidth{L"Width", kCropWidth};
inline constexpr IntegerKey kHeight{L"Height", 0};
// The crop for portrait screens, written only once the screen has turned (or
// when the file has them already); "Left" to "Height" then hold the one for
// landscape screens. Without them "Left" to "Height" are the crop of
// whatever screen the program starts on, as ever.
inline constexpr IntegerKey kPortraitLeft{L"PortraitLeft", 0};
inline constexpr IntegerKey kPortraitTop{L"PortraitTop", 0};
inline constexpr IntegerKey kPortraitWidth{L"PortraitWidth", kCropWidth};
inline constexpr IntegerKey kPortraitHeight{L"PortraitHeight", 0};
inline constexpr IntegerKey kOpacity{L"Opacity", kOpaque};
// Its fallback is the tiles bar's maximum, which the reader is given.
inline constexpr const wchar_t* kTilesOpacity = L"TilesOpacity";
inline constexpr FlagKey kSmooth{L"Smooth"};
inline constexpr FlagKey kWholePicture{L"WholePicture"};
// Written only by the user's choices from the tray menu.
inline constexpr StringKey kSlideshowFolder{L"SlideshowFolder", L""};
inline constexpr IntegerKey kSlideshowMinutes{L"SlideshowMinutes", 0};
// 1 while the Explorer verb is on; any other value reads as off.
inline constexpr IntegerKey kExplorerVerb{L"ExplorerVerb", 0};
}  // namespace key

// The program's folder: config.ini lives there.
std::wstring AppDir(os::Os& os);

// A file read and written through the system's private-profile functions,
// section "Settings". Every save lands whole or not at all: see Save.
//
// Those functions keep a file in the encoding they find it in, and write an
// ANSI file's characters that its code page lacks as a lookalike or "?", so
// a picture named in Greek or Cyrillic would come back as another name. A
// value that the code page cannot hold therefore first turns the file into
// UTF-16LE with a byte-order mark, every line kept; the functions then keep
// it Unicode. A file whose text fits the code page stays as it is.
class SettingsFile {
 public:
  // The file beside the program, its path formed anew from the program's.
  explicit SettingsFile(os::Os& os);
  // Another file, read and written the same way.
  SettingsFile(os::Os& os, std::wstring path);

  const std::wstring& Path() const { return path_; }
  bool Exists() const;

  std::wstring ReadString(const std::wstring& key, const std::wstring& defaultValue) const;
  // A value that is not a decimal integer reads as the default.
  int ReadInteger(const std::wstring& key, int defaultValue) const;
  // Throws veltrane::Error "Unable to write to <path>" when the write fails,
  // the file then as it was. A write outside Save is a save of its own.
  void WriteString(const std::wstring& key, const std::wstring& value);
  void WriteInteger(const std::wstring& key, int value);

  // The writes `writes` makes land together: the file is copied beside
  // itself, they go to the copy, and the copy takes the file's place only
  // once it is complete. On any failure the copy goes, the file stays as it
  // was, and the error is thrown on. Reads inside see the writes already made.
  void Save(const std::function<void()>& writes);

  // The same through the key table, each with its own fallback and rule.
  std::wstring Read(const StringKey& key) const { return ReadString(key.name, key.fallback); }
  int Read(const IntegerKey& key) const { return ReadInteger(key.name, key.fallback); }
  bool Read(const FlagKey& key) const { return ReadInteger(key.name, 0) != 0; }
  void Write(const StringKey& key, const std::wstring& value) { WriteString(key.name, value); }
  void Write(const IntegerKey& key, int value) { WriteInteger(key.name, value); }
  void Write(const FlagKey& key, bool ticked);

  // Before anything reads the file: one whose bytes are valid UTF-8 and hold
  // a character beyond ASCII becomes UTF-16LE, every line kept. Any other
  // file, and one that cannot be read, stays as it is. Throws as a write
  // does when the file cannot be rewritten.
  void AdoptUtf8();

 private:
  bool FitsCodePage(const std::wstring& text) const;
  // Rewrites a save's copy, ANSI or UTF-8, as UTF-16LE; a missing one is
  // created holding just the mark.
  void MakeUnicode();
  // The file's bytes, nothing when there is no file. Throws "Unable to write
  // to <path>", with the reason when the file is too large to read.
  std::optional<std::vector<std::uint8_t>> ReadBytes() const;
  // Puts `bytes` in place of the file through a new file moved over it.
  void ReplaceWith(const std::vector<std::uint8_t>& bytes);
  // Where reads and writes go: the copy while a save is under way.
  const std::wstring& Target() const { return copy_ ? *copy_ : path_; }
  void BeginSave();
  void CommitSave();
  void AbandonSave();

  os::Os& os_;
  std::wstring path_;
  // While a save is under way: its copy, and the file as it was (nothing
  // when there was none).
  std::optional<std::wstring> copy_;
  std::optional<std::vector<std::uint8_t>> before_;
};

// What the apply step stores.
struct SavedState {
  std::wstring picture;
  gfx::FloatRect selection;  // the landscape one while `portraitSelection` is there
  int opacity = kOpaque;
  int tilesOpacity = kOpaque;
  bool smooth = false;
  bool wholePicture = false;
  std::optional<gfx::FloatRect> portraitSelection = std::nullopt;
};
void SaveSettings(SettingsFile& file, const SavedState& state);
// "TilesOpacity", missing or not a number read as the bar's maximum.
int ReadTilesOpacity(const SettingsFile& file, int tilesMaximum);

// "Smooth" and "WholePicture", kept as tick boxes (FlagKey) by SaveSettings.
bool ReadSmooth(const SettingsFile& file);
bool ReadWholePicture(const SettingsFile& file);

// The defaults a first start writes.
void WriteDefaultSettings(SettingsFile& file, int tilesMaximum);

// A crop rectangle as config.ini keeps it: its left and top edges and its
// width ("Height" is not read; the screen's proportions give it back).
// Missing or not a number, the edges read as 0 and the width as a new crop
// rectangle's width.
struct SavedCrop {
  int left = 0, top = 0, width = kCropWidth;
};
// "Left", "Top", "Width", or the portrait keys.
SavedCrop ReadSavedCrop(const SettingsFile& file, bool portrait);
// Whether the file keeps a crop for portrait screens apart ("PortraitWidth"
// is a number).
bool HasPortraitCrop(const SettingsFile& file);

// The slideshow behind the Start Screen: a folder of pictures and how often
// the next one comes. Missing keys read as no folder and off, so a file from
// before the slideshow, or a first start, runs without one.
struct SlideshowSettings {
  std::wstring folder;  // empty: none
  int minutes = 0;      // 0: off
  bool operator==(const SlideshowSettings&) const = default;
};
SlideshowSettings ReadSlideshowSettings(const SettingsFile& file);
// Writes both keys; only the user's choices from the tray menu call it, so a
// file of someone who never used the slideshow keeps its seven keys.
void WriteSlideshowSettings(SettingsFile& file, const SlideshowSettings& settings);

}  // namespace veltrane::background
