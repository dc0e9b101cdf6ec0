// Synthesized keys, the pattern catalogue and the tile row count.
#include "app_fixture.h"
#include "shell/keys.h"

namespace veltrane::testing {
namespace {

using ::testing::ElementsAre;

// The thumbnail resource of each pattern, as the system library numbers them.
constexpr int kThumbnailIds[] = {10000, 10100, 10220, 10310, 10430, 10500, 10600,
                                 10710, 10810, 10910, 11010, 11100, 11210, 11300,
                                 11430, 11510, 11600, 11700, 11800, 11900};

class ShellTest : public AppTest {
 protected:
  headless::Desktop::StartScreen shell = desktop.AddStartScreen();
  static constexpr const wchar_t* kAccent =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent";
  static constexpr const wchar_t* kGrid =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\ImmersiveShell\\Grid";

  // Every resource the catalogue reads, each a tiny picture of its own.
  void InstallPatternLibrary(std::vector<int> missing = {}) {
    std::map<std::pair<std::wstring, int>, std::vector<std::uint8_t>> res;
    for (int id : kThumbnailIds)
      for (int at : {id, id + 4})
        if (std::find(missing.begin(), missing.end(), at) == missing.end())
          res[{L"PNG", at}] = Png(at % 97 + 1);
    res[{L"IMAGE", 4800}] = Png(200);
    desktop.AddLibrary(L"C:\\Windows\\system32\\imageres.dll", res);
  }
  // A 1 x 1 PNG whose width tells which resource it came from.
  static std::vector<std::uint8_t> Png(int width);
  std::optional<std::uint32_t> Dword(const wchar_t* key, const wchar_t* name) {
    auto v = desktop.GetRegValue(key, name);
    if (!v || v->type != os::win::kRegDword || v->data.size() != 4) return std::nullopt;
    return v->data[0] | v->data[1] << 8 | v->data[2] << 16 | v->data[3] << 24;
  }
};

}  // namespace
}  // namespace veltrane::testing

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace veltrane::testing {
namespace {

std::vector<std::uint8_t> ShellTest::Png(int width) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * 4, 0x80);
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<std::uint8_t*>(data),
                  static_cast<std::uint8_t*>(data) + size);
      },
      &out, width, 1, 4, rgba.data(), width * 4);
  return out;
}

// --- keys ---------------------------------------------------------------------

TEST_F(ShellTest, WindowsKeyCombinationsHoldTheKeyAndReleaseTheLetterFirst) {
  struct Case {
    void (*press)(os::Os&);
    std::uint8_t letter;
    std::uint64_t total;
  };
  for (const Case& c : {Case{shell::PressWinQ, 0x51, 570}, Case{shell::PressWinI, 0x49, 220}}) {
    desktop.keyEvents.clear();
    const std::uint64_t start = desktop.Now();
    c.press(os);
    ASSERT_EQ(desktop.keyEvents.size(), 4u);
    const auto& k = desktop.keyEvents;
    EXPECT_EQ(k[0].vk, 0x5B);
    EXPECT_EQ(k[1].vk, c.letter);
    EXPECT_EQ(k[2].vk, c.letter);
    EXPECT_EQ(k[2].flags, 2u);
    EXPECT_EQ(k[3].vk, 0x5B);
    EXPECT_EQ(k[3].flags, 2u);
    EXPECT_GE(k[3].atMs - k[0].atMs, 120u);
    EXPECT_EQ(k[1].scan, headless::Desktop::ScanCodeOf(c.letter));
    EXPECT_EQ(desktop.Now() - start, c.total);
  }
}

TEST_F(ShellTest, ColourStripSendsWinIEndEnterIn530ms) {
  Start();
  desktop.keyEvents.clear();
  const std::uint64_t start = desktop.Now();
  form->Image502x52.UserClick();
  EXPECT_EQ(desktop.Now() - start, 530u);
  std::vector<int> keys;
  for (const auto& k : desktop.keyEvents) keys.push_back(k.vk);
  EXPECT_THAT(keys, ElementsAre(0x5B, 0x49, 0x49, 0x5B, 0x23, 0x23, 0x0D, 0x0D));
  EXPECT_EQ(desktop.keyEvents[6].scan, 0);  // Enter goes with scan code 0
  EXPECT_EQ(desktop.keyEvents[7].scan, 0);
  EXPECT_EQ(desktop.keyEvents[4].scan, headless::Desktop::ScanCodeOf(0x23));
}

TEST_F(ShellTest, PreviewClickOpensTheStartScreenAfterTheHandlerReturns) {
  Start();
  form->img320x240.UserClick();
  EXPECT_EQ(desktop.startScreenShownCount, 0);
  ui.Pump();
  EXPECT_EQ(desktop.startScreenShownCount, 1);
}

// --- patterns -----------------------------------------------------------------

TEST_F(ShellTest, StartUpLoadsThumbnailsStripAndFirstPreview) {
  InstallPatternLibrary();
  Start();
  EXPECT_EQ(form->Image(1).Picture().Width(), 10000 % 97 + 1);
  EXPECT_EQ(form->Image(16).Picture().Width(), 11510 % 97 + 1);
  EXPECT_EQ(form->Image502x52.Picture().Width(), 200);
  EXPECT_EQ(form->img320x240.Picture().Width(), 10004 % 97 + 1);
  EXPECT_EQ(desktop.LogTexts("LoadLibraryW").size(), 22u);
  EXPECT_EQ(desktop.loadedLibraries, 0);
}

struct PatternCase {
  int image;
  std::uint32_t accent;
};

class PatternClick : public ShellTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(PatternClick, WritesTheAccentClearsTheOverlayAndShowsThePreview) {
  InstallPatternLibrary();
  Start();
  desktop.Find(shell.tiles)->exStyle |= 0x80000;
  desktop.Find(shell.launcher)->exStyle |= 0x80000;
  form->Image(GetParam().image).UserClick();
  EXPECT_EQ(Dword(kAccent, L"AccentId_v8.00"), GetParam().accent);
  EXPECT_EQ(form->Label1.Text(), L"ModernUI Start Screen Background changed!");
  EXPECT_EQ(desktop.Find(shell.tiles)->exStyle & 0x80000, 0);
  EXPECT_EQ(desktop.LogTexts("UpdateLayeredWindow").size(), 1u);
  const int preview = static_cast<int>(GetParam().accent - 100);
  EXPECT_EQ(form->img320x240.Picture().Width(), (kThumbnailIds[preview] + 4) % 97 + 1);
  desktop.Advance(1000);
  EXPECT_EQ(form->Label1.Text(), L"");
}

INSTANTIATE_TEST_SUITE_P(Cases, PatternClick,
                         ::testing::Values(PatternCase{1, 100}, PatternCase{16, 115},
                                           PatternCase{11, 110}, PatternCase{20, 119}));

TEST_F(ShellTest, MissingPreviewIsReportedAfterTheAccentWasWritten) {
  InstallPatternLibrary({10914});
  Start();
  form->Image(10).UserClick();
  EXPECT_EQ(Dword(kAccent, L"AccentId_v8.00"), 109u);
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"Resource 10914 not found."});
  EXPECT_EQ(form->img320x240.Picture().Width(), 10004 % 97 + 1);
  EXPECT_EQ(desktop.loadedLibraries, 0);
}

TEST_F(ShellTest, WithoutLibraryOrAccentKeyAClickStillClearsTheOverlay) {
  desktop.DenyRegAccess(kAccent, 0xF003F);
  Start();
  EXPECT_TRUE(form->Image(1).Picture().Empty());
  form->Image(1).UserClick();
  EXPECT_FALSE(Dword(kAccent, L"AccentId_v8.00").has_value());
  EXPECT_EQ(form->Label1.Text(), L"");
  // Refused on the launcher that is not layered yet, then pushed once more.
  EXPECT_EQ(desktop.LogTexts("UpdateLayeredWindow").size(), 2u);
  EXPECT_TRUE(desktop.Find(shell.launcher)->hasPushedContent);
  EXPECT_TRUE(ui.messageBoxes.empty());
}

TEST_F(ShellTest, RefusedAccentWriteIsShownAndTheOverlayKept) {
  Start();
  desktop.InjectFailure("RegSetValueExW", 5);
  form->Image(3).UserClick();
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"Failed to set data for 'AccentId_v8.00'"});
  EXPECT_TRUE(desktop.LogTexts("UpdateLayeredWindow").empty());
  EXPECT_EQ(desktop.openRegKeys, 0);
}

// --- tile rows ----------------------------------------------------------------

struct RowsCase {
  const char* what;
  std::optional<os::RegValue> value;
  int shown;
  bool defaultEnabled;
};

class RowsAtStart : public ShellTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(RowsAtStart, SpinBoxShowsWhatTheRegistryHolds) {
  if (GetParam().value)
    desktop.SetRegValue(kGrid, L"Layout_MaximumRowCount", GetParam().value->type,
                        GetParam().value->data);
  Start();
  EXPECT_EQ(form->SpinEdit1.Value(), GetParam().shown) << GetParam().what;
  EXPECT_EQ(form->Button3.Enabled(), GetParam().defaultEnabled) << GetParam().what;
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(desktop.openRegKeys, 0);
}

os::RegValue DwordValue(std::uint32_t v) {
  return {os::win::kRegDword, {static_cast<std::uint8_t>(v), 0, 0, 0}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowsAtStart,
    ::testing::Values(RowsCase{"six", DwordValue(6), 6, true},
                      RowsCase{"zero", DwordValue(0), 1, true},
                      RowsCase{"fifteen", DwordValue(15), 10, true},
                      RowsCase{"text", os::RegValue{os::win::kRegSz, {'6', 0, 0, 0}}, 4, false},
                      RowsCase{"missing", std::nullopt, 4, false}));

TEST_F(ShellTest, MissingGridKeyIsReportedAndApplyCreatesIt) {
  desktop.DenyRegAccess(kGrid, 0xFFFFFFFF);
  desktop.regDenied.clear();
  desktop.regKeys.erase(headless::Desktop::RegPathKey(kGrid));
  Start();
  EXPECT_EQ(MessageTexts(),
            std::vector<std::wstring>{L"Your Windows 8 Registry has been altered, please fix it!"});
  EXPECT_EQ(form->SpinEdit1.Value(), 1);
  EXPECT_TRUE(form->Button3.Enabled());
  form->SpinEdit1.UserEdit(L"25");
  form->SpinEdit1.UserExit();
  form->Button2.UserClick();
  EXPECT_EQ(Dword(kGrid, L"Layout_MaximumRowCount"), 10u);
}

TEST_F(ShellTest, ApplyAndDefaultRefreshTheShell) {
  desktop.SetRegValue(kGrid, L"Layout_MaximumRowCount", os::win::kRegDword, {6, 0, 0, 0});
  Start();
  form->SpinEdit1.UserEdit(L"");
  const std::uint64_t start = desktop.Now();
  form->Button2.UserClick();
  EXPECT_EQ(Dword(kGrid, L"Layout_MaximumRowCount"), 1u);  // empty text reads as 1
  EXPECT_EQ(form->SpinEdit1.Text(), L"");
  EXPECT_EQ(desktop.Now() - start, 1570u);
  EXPECT_EQ(desktop.shellNotifications, std::vector<std::int32_t>{0x08000000});
  ui.Pump();
  EXPECT_EQ(desktop.startScreenShownCount, 1);  // the search pane opened
  form->Button3.UserClick();
  EXPECT_FALSE(Dword(kGrid, L"Layout_MaximumRowCount").has_value());
  EXPECT_EQ(form->SpinEdit1.Value(), 4);
  EXPECT_FALSE(form->Button3.Enabled());
  EXPECT_EQ(desktop.openRegKeys, 0);
}

// --- run at log-on ------------------------------------------------------------

TEST_F(ShellTest, RunAtStartupWritesQuotedPathAndIsRefreshedAtStart) {
  const wchar_t* run = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  desktop.SetRegValue(run, L"Veltrane", os::win::kRegSz,
                      {'"', 0, 'X', 0, '"', 0, 0, 0});  // an old location
  Start();
  EXPECT_TRUE(form->CheckBox1.Checked());
  auto text = [&] {
    auto v = desktop.GetRegValue(run, L"Veltrane");
    std::wstring s;
    for (std::size_t i = 0; v && i + 1 < v->data.size(); i += 2)
      if (v->data[i] || v->data[i + 1])
        s.push_back(static_cast<wchar_t>(v->data[i] | v->data[i + 1] << 8));
    return s;
  };
  EXPECT_EQ(text(), L"\"C:\\Program Files\\Veltrane\\veltrane.exe\" -hidden");
  form->CheckBox1.UserClick();
  EXPECT_FALSE(desktop.GetRegValue(run, L"Veltrane").has_value());
  form->CheckBox1.UserClick();
  EXPECT_EQ(text(), L"\"C:\\Program Files\\Veltrane\\veltrane.exe\" -hidden");
  EXPECT_EQ(desktop.openRegKeys, 0);
}

}  // namespace
}  // namespace veltrane::testing
