// Saving config.ini whole or not at all: a save goes to a copy beside the
// file, which takes its place only when complete, so a full drive or a
// refused move leaves the old file byte for byte, says so, and leaves no copy
// behind. The start-up look at the file leaves nothing behind either.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "background/settings_file.h"
#include "platform/error.h"
#include "platform/headless/desktop.h"
#include "platform/headless/os_headless.h"

namespace veltrane::testing {
namespace {

constexpr const wchar_t* kIni = L"C:\\Program Files\\Veltrane\\config.ini";
constexpr const wchar_t* kCopy = L"C:\\Program Files\\Veltrane\\config.ini.new";
const std::wstring kCannotWrite = std::wstring(L"Unable to write to ") + kIni;

class SettingsSave : public ::testing::Test {
 protected:
  headless::Desktop desktop;
  headless::HeadlessOs os{desktop};
  SettingsSave() { desktop.MakeFolder(L"C:\\Program Files\\Veltrane"); }

  // The error a call gives, empty when it gives none.
  template <class F>
  std::wstring ErrorOf(F&& call) {
    try {
      call();
    } catch (const Error& e) {
      return e.Message();
    }
    return L"";
  }
};

struct FaultCase {
  const char* what;
  std::optional<std::string> before;  // config.ini before the save; nothing: none
  std::function<void(headless::Desktop&)> fault;
};

TEST_F(SettingsSave, AFailedSaveLeavesTheFileAsItWasAndNoCopy) {
  const std::string lines = "; mine\r\n[Settings]\r\nLeft=5\r\n[Other]\r\nx = 1\r\n";
  const FaultCase cases[] = {
      {"no room for the copy", lines, [](headless::Desktop& d) { d.FillDisk(10); }},
      {"move refused", lines, [](headless::Desktop& d) { d.InjectFailure("MoveFileExW", 5); }},
      {"flush refused", lines,
       [](headless::Desktop& d) { d.InjectFailure("FlushFileBuffers", 5); }},
      // The profile functions answer TRUE over a cut file: the cut shows in
      // the copy's last line.
      {"new file cut mid-line", std::nullopt,
       [](headless::Desktop& d) { d.InjectPartialWrite(15); }},
      // Cut where a line ends: only the drive's want of room shows it.
      {"new file cut at a line's end", std::nullopt, [](headless::Desktop& d) { d.FillDisk(12); }},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(desktop.HostPath(kIni));
    if (c.before) desktop.WriteFile(kIni, *c.before);
    c.fault(desktop);
    background::SettingsFile file(os);
    EXPECT_EQ(ErrorOf([&] { file.WriteString(L"Top", L"7"); }), kCannotWrite);
    EXPECT_EQ(desktop.ReadFileText(kIni), c.before);
    EXPECT_FALSE(desktop.ReadFileText(kCopy));
    desktop.FillDisk(std::uint64_t{1} << 30);
  }
}

TEST_F(SettingsSave, TheWritesOfOneSaveLandTogetherOrNotAtAll) {
  const std::string before = "[Settings]\r\nLeft=5\r\n[Other]\r\nx = 1\r\n";
  desktop.WriteFile(kIni, before);
  background::SettingsFile file(os);
  // A failure after two writes: neither lands.
  EXPECT_EQ(ErrorOf([&] {
              file.Save([&] {
                file.WriteString(L"Left", L"6");
                file.WriteString(L"Top", L"7");
                EXPECT_EQ(file.ReadString(L"Top", L""), L"7");  // the save's own writes read back
                desktop.InjectFailure("WritePrivateProfileStringW", 5);
                file.WriteString(L"Width", L"8");
              });
            }),
            kCannotWrite);
  EXPECT_EQ(desktop.ReadFileText(kIni), before);
  EXPECT_FALSE(desktop.ReadFileText(kCopy));
  // Whole, one move for all, and the lines of others kept as the system keeps them.
  desktop.ClearLog();
  EXPECT_EQ(ErrorOf([&] {
              file.Save([&] {
                file.WriteString(L"Left", L"6");
                file.WriteString(L"Top", L"7");
              });
            }),
            L"");
  EXPECT_EQ(desktop.ReadFileText(kIni), "[Settings]\r\nLeft=6\r\nTop=7\r\n[Other]\r\nx=1\r\n");
  EXPECT_EQ(desktop.LogTexts("MoveFileExW").size(), 1u);
  EXPECT_FALSE(desktop.ReadFileText(kCopy));
}

// Writes that change nothing leave the file alone, as the system's own do.
TEST_F(SettingsSave, ASaveThatChangesNothingLeavesTheFileUntouched) {
  const std::string before = "[Settings]\nLeft = 5\n";
  desktop.WriteFile(kIni, before);
  background::SettingsFile file(os);
  file.WriteString(L"Left", L"5");
  EXPECT_EQ(desktop.ReadFileText(kIni), before);
  EXPECT_FALSE(desktop.ReadFileText(kCopy));
}

// The start-up look at a UTF-8 file rewrites it through a new file too: a
// failure leaves the old file and nothing beside it.
TEST_F(SettingsSave, AFailedRewriteAtStartUpLeavesNoNewFile) {
  const std::string utf8 = "[Settings]\r\nPicture=C:\\\xC3\xA9.jpg\r\n";
  const FaultCase cases[] = {
      {"disk full half way", utf8, [](headless::Desktop& d) { d.InjectPartialWrite(10); }},
      {"move refused", utf8, [](headless::Desktop& d) { d.InjectFailure("MoveFileExW", 5); }},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    desktop.WriteFile(kIni, *c.before);
    c.fault(desktop);
    background::SettingsFile file(os);
    EXPECT_EQ(ErrorOf([&] { file.AdoptUtf8(); }), kCannotWrite);
    EXPECT_EQ(desktop.ReadFileText(kIni), c.before);
    EXPECT_FALSE(desktop.ReadFileText(kCopy));
  }
}

// ANSI text whose accented bytes happen to look like UTF-8 in a form UTF-8
// forbids (overlong, a surrogate, beyond U+10FFFF) stays ANSI.
TEST_F(SettingsSave, AnsiThatOnlyLooksLikeUtf8StaysAsItIs) {
  const char* const lookalikes[] = {
      "\xC0\xAF",          // "À¯": "/" in two bytes
      "\xC1\xA9",          // "Á©": "i" in two bytes
      "\xE0\x80\xAF",      // "à€¯": "/" in three bytes
      "\xE0\x9F\xBF",      // "àŸ¿": U+07FF in three bytes
      "\xED\xA0\x80",      // "í €": a surrogate
      "\xF0\x80\x80\xAF",  // "ð€€¯": "/" in four bytes
      "\xF4\x90\x80\x80",  // "ô€€": beyond U+10FFFF
  };
  for (const char* bytes : lookalikes) {
    SCOPED_TRACE(bytes);
    const std::string ansi = std::string("[Settings]\r\nPicture=C:\\") + bytes + ".jpg\r\n";
    desktop.WriteFile(kIni, ansi);
    background::SettingsFile file(os);
    file.AdoptUtf8();
    EXPECT_EQ(desktop.ReadFileText(kIni), ansi);
  }
}

}  // namespace
}  // namespace veltrane::testing
