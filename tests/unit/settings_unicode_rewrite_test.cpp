// config.ini turning itself into Unicode for a name the ANSI code page cannot
// hold: the new file is written beside the old one and moved over it, so any
// failure on the way leaves the old file as it was and is reported; the name
// is never written as look-alike characters instead, and nothing of a failed
// rewrite stays beside the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "background/settings_file.h"
#include "platform/error.h"
#include "platform/headless/desktop.h"
#include "platform/headless/os_headless.h"

namespace veltrane::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const wchar_t* kIni = L"C:\\Program Files\\Veltrane\\config.ini";
constexpr const wchar_t* kOmega = L"C:\\\u03A9mega.jpg";
const std::string kAnsi = "[Settings]\r\nPicture=C:\\a.jpg\r\nLeft=5\r\n";

Bytes Utf16Le(const std::wstring& text) {
  Bytes b = {0xFF, 0xFE};
  for (const wchar_t unit : text) {
    b.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    b.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return b;
}

class SettingsRewrite : public ::testing::Test {
 protected:
  headless::Desktop desktop;
  headless::HeadlessOs os{desktop};
  SettingsRewrite() {
    desktop.MakeFolder(L"C:\\Program Files\\Veltrane");
    desktop.WriteFile(kIni, kAnsi);
  }
  std::wstring SaveOmega() {
    background::SettingsFile file(os);
    try {
      file.WriteString(L"Picture", kOmega);
    } catch (const Error& e) {
      return e.Message();
    }
    return L"";
  }
};

TEST_F(SettingsRewrite, AFailureOnTheWayIsReportedAndLeavesTheOldFileWhole) {
  struct Case {
    const char* what;
    std::function<void(headless::Desktop&)> fault;
  } cases[] = {
      {"unreadable", [](headless::Desktop& d) { d.InjectFailure("ReadFile", 32); }},
      {"disk full half way", [](headless::Desktop& d) { d.InjectPartialWrite(10); }},
      {"move refused", [](headless::Desktop& d) { d.InjectFailure("MoveFileExW", 5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    desktop.WriteFile(kIni, kAnsi);
    c.fault(desktop);
    EXPECT_EQ(SaveOmega(), std::wstring(L"Unable to write to ") + kIni);
    EXPECT_EQ(desktop.ReadFileText(kIni), kAnsi);
    EXPECT_FALSE(desktop.ReadFileText(std::wstring(kIni) + L".new"));  // nothing left of it
  }
}

// A stale config.ini.new of an earlier run, longer than the new text, must
// not leave its tail behind in the file that replaces config.ini.
TEST_F(SettingsRewrite, AStaleLongerNewFileLeavesNothingOfItself) {
  desktop.WriteFile(std::wstring(kIni) + L".new", std::string(4000, 'x'));
  EXPECT_EQ(SaveOmega(), L"");
  std::wstring text = L"[Settings]\r\nPicture=";
  text += kOmega;
  text += L"\r\nLeft=5\r\n";
  const Bytes expected = Utf16Le(text);
  EXPECT_EQ(desktop.ReadFileText(kIni), std::string(expected.begin(), expected.end()));
  EXPECT_FALSE(desktop.ReadFileText(std::wstring(kIni) + L".new"));
}

}  // namespace
}  // namespace veltrane::testing
