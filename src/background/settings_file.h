// config.ini beside the program: the picture, the crop rectangle, both
// opacities and the smooth choice, so the custom background survives a
// restart, and the slideshow's folder and interval.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/os.h"

namespace veltrane::background {

// The program's folder: config.ini lives there.
std::wstring AppDir(os::Os& os);

// A file read and written through the system's private-profile functions,
// section "Settings". Every write goes to the file at once.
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
  // Throws veltrane::Error "Unable to write to <path>" when the write fails.
  void WriteString(const std::wstring& key, const std::wstring& value);
  void WriteInteger(const std::wstring& key, int value);

  // Before anything reads the file: one whose bytes are valid UTF-8 and hold
  // a character beyond ASCII becomes UTF-16LE, every line kept. Any other
  // file, and one that cannot be read, stays as it is. Throws as a write
  // does when the file cannot be rewritten.
  void AdoptUtf8();

 private:
  bool FitsCodePage(const std::wstring& text) const;
  // Rewrites an ANSI (or UTF-8) file as UTF-16LE; a missing file is created
  // holding just the mark.
  void MakeUnicode();
  // The file's bytes, nothing when there is no file. Throws "Unable to write
  // to <path>", with the reason when the file is too large to read.
  std::optional<std::vector<std::uint8_t>> ReadBytes() const;
  // `text` with the UTF-16LE mark, in place of the file (`replace`: through
  // a new file moved over it) or as a new one.
  void WriteUnicode(const std::wstring& text, bool replace);

  os::Os& os_;
  std::wstring path_;
};

// What the apply step stores.
struct SavedState {
  std::wstring picture;
  gfx::FloatRect selection;
  int opacity = 255;
  int tilesOpacity = 255;
  bool smooth = false;
  bool wholePicture = false;
};
void SaveSettings(SettingsFile& file, const SavedState& state);

// "Smooth": 1 when ticked. Unticked, it is written only over a value already
// there, so files of users who never tick it stay exactly as they were.
void SaveSmooth(SettingsFile& file, bool smooth);
// Missing or not a number reads as unticked.
bool ReadSmooth(const SettingsFile& file);
// "WholePicture", kept the same way as "Smooth".
void SaveWholePicture(SettingsFile& file, bool whole);
bool ReadWholePicture(const SettingsFile& file);

// The defaults a first start writes.
void WriteDefaultSettings(SettingsFile& file, int tilesMaximum);

// The crop rectangle rebuilt from "Left", "Top" and "Width" in the screen's
// proportions ("Height" is not read). Missing or not a number, "Left" and
// "Top" read as 0 and "Width" as a new crop rectangle's width.
gfx::FloatRect ReadSavedSelection(const SettingsFile& file, int screenW, int screenH);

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
