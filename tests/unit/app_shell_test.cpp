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

class ShellTest : public StartScreenAppTest {
 protected:
  static constexpr const wchar_t* kAccent =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent";
  static constexpr const wchar_t* kGrid =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\ImmersiveShell\\Grid";

  // Every resource the catalogue reads, each a tiny picture of its own.
  void InstallPatternLibrary(std::vector<int> missing = {}) {
    // Each of the 20 patterns has two resources, the thumbnail at its id and the preview at id +
    // 4, so with the strip picture a full library holds 41. Ids listed in missing are left out, to
    // make a load fail. The pattern widths are 1 to 97, so the strip's 200 cannot be taken for one
    // of them.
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
  // Gives nothing for a missing value, another type or a size other than four bytes, so a
  // comparison with a number fails on each of these. The bytes are little-endian: {6, 0, 0, 0}
  // reads as 6.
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

// The picture is width pixels wide and one high. It is defined here, after the fixture, because
// the PNG writer it calls is declared by the header included just above.
std::vector<std::uint8_t> ShellTest::Png(int width) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * 4, 0x80);
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        // The writer takes a plain function pointer, so the lambda captures nothing and gets the
        // vector through ctx. It appends, so output arriving in several pieces would still join
        // up.
        auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<std::uint8_t*>(data),
                  static_cast<std::uint8_t*>(data) + size);
      },
      &out, width, 1, 4, rgba.data(), width * 4);
  return out;
}

// --- keys ---------------------------------------------------------------------

// The logged calls that start with one of the prefixes, each with its time on
// the virtual clock counted from `start`.
using CallsAt = std::vector<std::pair<std::uint64_t, std::string>>;

// Keeps log order and also the calls made at start itself, so clear the log first to drop earlier
// calls of the same instant. A text that matches two prefixes is listed twice, so the prefixes
// given should not overlap.
CallsAt CallsSince(const headless::Desktop& d, std::uint64_t start,
                   std::initializer_list<std::string_view> prefixes) {
  CallsAt out;
  for (const headless::Call& c : d.Log())
    for (std::string_view p : prefixes)
      if (c.atMs >= start && c.text.rfind(p, 0) == 0) out.emplace_back(c.atMs - start, c.text);
  return out;
}

// Left Windows key 91 (scan 91), Q 81 (16), I 73 (23), End 35 (79), Enter 13.
const CallsAt kWinQ = {{0, "MapVirtualKeyW(91, 0)"},   {0, "keybd_event(91, 91, 0, 0)"},
                       {10, "MapVirtualKeyW(81, 0)"},  {10, "keybd_event(81, 16, 0, 0)"},
                       {20, "MapVirtualKeyW(81, 0)"},  {20, "keybd_event(81, 16, 2, 0)"},
                       {120, "MapVirtualKeyW(91, 0)"}, {120, "keybd_event(91, 91, 2, 0)"}};
// The letter goes down at 10 ms and up at 20 ms while the Windows key is held from 0 to 120 ms,
// which is what makes it a shortcut. In keybd_event the third argument is 0 for down and 2 for up.
const CallsAt kWinI = {{0, "MapVirtualKeyW(91, 0)"},   {0, "keybd_event(91, 91, 0, 0)"},
                       {10, "MapVirtualKeyW(73, 0)"},  {10, "keybd_event(73, 23, 0, 0)"},
                       {20, "MapVirtualKeyW(73, 0)"},  {20, "keybd_event(73, 23, 2, 0)"},
                       {120, "MapVirtualKeyW(91, 0)"}, {120, "keybd_event(91, 91, 2, 0)"}};
const CallsAt kEnd = {{0, "MapVirtualKeyW(35, 0)"},
                      {0, "keybd_event(35, 79, 0, 0)"},
                      {10, "MapVirtualKeyW(35, 0)"},
                      {10, "keybd_event(35, 79, 2, 0)"}};
// Enter goes with scan code 0, looked up nowhere.
const CallsAt kEnter = {{0, "keybd_event(13, 0, 0, 0)"}, {100, "keybd_event(13, 0, 2, 0)"}};

// The colour strip: Win+I, End and Enter back to back.
CallsAt ColourStrip() {
  CallsAt all;
  for (const auto& [table, offset] :
       {std::pair{&kWinI, 0u}, std::pair{&kEnd, 220u}, std::pair{&kEnter, 330u}})
    for (const auto& [at, call] : *table) all.emplace_back(at + offset, call);
  return all;
}

struct KeySequenceCase {
  const char* name;
  void (*press)(os::Os&);  // nullptr: a click on the colour strip
  CallsAt calls;
  // Counts the wait after the last event as well: Win+Q sends its last event at 120 ms but returns
  // at 570.
  std::uint64_t totalMs;
};

void PrintTo(const KeySequenceCase& c, std::ostream* os) { *os << c.name; }

class KeySequence : public ShellTest, public ::testing::WithParamInterface<KeySequenceCase> {};

TEST_P(KeySequence, EveryEventAtItsTime) {
  const KeySequenceCase& c = GetParam();
  // The press functions need just the simulated system; the window is there for the click case. It
  // starts before the log is cleared and the time taken, so start-up calls stay out of the
  // comparison.
  if (!c.press) Start();
  desktop.ClearLog();
  const std::uint64_t start = desktop.Now();
  if (c.press)
    c.press(os);
  else
    form->Image502x52.UserClick();
  EXPECT_EQ(CallsSince(desktop, start, {"MapVirtualKeyW", "keybd_event"}), c.calls);
  EXPECT_EQ(desktop.Now() - start, c.totalMs);
}

// The strip's 530 ms is 220 + 110 + 200, the lengths of its three parts. The last argument names
// each test after its case, so names must be unique and hold letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sequences, KeySequence,
                         ::testing::Values(KeySequenceCase{"WinQ", shell::PressWinQ, kWinQ, 570},
                                           KeySequenceCase{"WinI", shell::PressWinI, kWinI, 220},
                                           KeySequenceCase{"End", shell::PressEnd, kEnd, 110},
                                           KeySequenceCase{"Enter", shell::PressEnter, kEnter, 200},
                                           KeySequenceCase{"ColourStrip", nullptr, ColourStrip(),
                                                           530}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, PreviewClickOpensTheStartScreenAfterTheHandlerReturns) {
  Start();
  form->img320x240.UserClick();
  // Still 0 after the click: the request waits in the queue until Pump delivers it.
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
  EXPECT_EQ(desktop.LogTexts("LoadLibraryW").size(), 1u);
  EXPECT_EQ(desktop.loadedLibraries, 0);
}

// In each case here the accent is the image number plus 99: image 16 writes 115.
struct PatternCase {
  int image;
  std::uint32_t accent;
};

class PatternClick : public ShellTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(PatternClick, WritesTheAccentClearsTheOverlayAndShowsThePreview) {
  InstallPatternLibrary();
  Start();
  desktop.Find(shell.tiles)->exStyle |= 0x80000;
  LayerTheLauncher();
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
  // 10914 is the preview of pattern 10 (10910 + 4), so start-up, which reads the thumbnails and
  // pattern 1's preview, goes through and the click is what fails.
  InstallPatternLibrary({10914});
  Start();
  form->Image(10).UserClick();
  EXPECT_EQ(Dword(kAccent, L"AccentId_v8.00"), 109u);
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"Resource 10914 not found."});
  EXPECT_EQ(form->img320x240.Picture().Width(), 10004 % 97 + 1);
  EXPECT_EQ(desktop.loadedLibraries, 0);
}

TEST_F(ShellTest, StartUpStopsAtTheFirstPictureThatFailsAndShowsWhy) {
  InstallPatternLibrary({10310});  // pattern 4's thumbnail
  Start();
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"Resource 10310 not found."});
  // The thumbnails load in order, so 1 to 3 are there and 4 to 20 are empty; the strip and the
  // preview come later and are not reached.
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(form->Image(n).Picture().Empty(), n >= 4) << n;
  EXPECT_TRUE(form->Image502x52.Picture().Empty());
  EXPECT_TRUE(form->img320x240.Picture().Empty());
  EXPECT_EQ(desktop.loadedLibraries, 0);
  // The creation steps after the thumbnails never ran.
  EXPECT_TRUE(desktop.trayIcons.empty());
  EXPECT_FALSE(desktop.ReadFileText(kIni).has_value());
}

TEST_F(ShellTest, WithoutLibraryOrUsableAccentKeyAClickStillClearsTheOverlay) {
  // The accent key is never created: absent, it stays absent.
  for (bool keyExists : {true, false}) {
    // Two ways for the key to be unusable: present but refusing full access (0xF003F), then gone
    // altogether. Both must stay silent, unlike a write that is refused.
    if (keyExists)
      desktop.DenyRegAccess(kAccent, 0xF003F);
    else
      desktop.regKeys.erase(headless::Desktop::RegPathKey(kAccent));
    Start();
    EXPECT_TRUE(form->Image(1).Picture().Empty());
    desktop.ClearLog();
    // Reset in each round, or the second round would pass on content pushed during the first.
    desktop.Find(shell.launcher)->hasPushedContent = false;
    form->Image(1).UserClick();
    EXPECT_EQ(desktop.RegKeyExists(kAccent), keyExists);
    EXPECT_FALSE(Dword(kAccent, L"AccentId_v8.00").has_value());
    EXPECT_TRUE(desktop.LogTexts("RegCreateKeyExW").empty());
    EXPECT_EQ(form->Label1.Text(), L"");
    // The clear lands, on the launcher that is not layered yet after one
    // refusal.
    EXPECT_FALSE(desktop.LogTexts("UpdateLayeredWindow").empty());
    EXPECT_TRUE(desktop.Find(shell.launcher)->hasPushedContent);
    EXPECT_TRUE(ui.messageBoxes.empty());
    form.reset();
  }
}

// --- tile rows ----------------------------------------------------------------

struct RowsCase {
  const char* what;
  // Empty means the value is not written while its key is still there, which is quiet, unlike a
  // missing key.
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

// Fills the low byte alone, so v must stay below 256; 256 would come out as 0.
os::RegValue DwordValue(std::uint32_t v) {
  return {os::win::kRegDword, {static_cast<std::uint8_t>(v), 0, 0, 0}};
}

// Stored numbers are brought into 1 to 10: 0 shows as 1 and 15 as 10. A value of text type counts
// as absent, and an absent value shows as 4 with Default disabled.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowsAtStart,
    ::testing::Values(RowsCase{"six", DwordValue(6), 6, true},
                      RowsCase{"zero", DwordValue(0), 1, true},
                      RowsCase{"fifteen", DwordValue(15), 10, true},
                      RowsCase{"text", os::RegValue{os::win::kRegSz, {'6', 0, 0, 0}}, 4, false},
                      RowsCase{"missing", std::nullopt, 4, false}));

TEST_F(ShellTest, AGridKeyRefusingFullReadAccessIsOpenedWithTheFallbackAndReadThrough) {
  desktop.SetRegValue(kGrid, L"Layout_MaximumRowCount", os::win::kRegDword, {6, 0, 0, 0});
  // KEY_READ is 0x20019; without 0x10 it is 0x20009. Refusing that one bit makes the first open
  // fail and lets the second pass.
  desktop.DenyRegAccess(kGrid, 0x10);  // KEY_NOTIFY, which KEY_READ asks for
  Start();
  EXPECT_EQ(form->SpinEdit1.Value(), 6);
  EXPECT_TRUE(ui.messageBoxes.empty());
  std::vector<std::string> opens;
  for (const std::string& call : desktop.LogTexts("RegOpenKeyExW"))
    if (call.find("ImmersiveShell\\Grid") != std::string::npos) opens.push_back(call);
  ASSERT_GE(opens.size(), 2u);
  EXPECT_THAT(opens[0], ::testing::EndsWith(", 131097)"));  // KEY_READ, refused
  EXPECT_THAT(opens[1], ::testing::EndsWith(", 131081)"));  // the fallback
}

TEST_F(ShellTest, MissingGridKeyIsReportedAndApplyCreatesIt) {
  desktop.DenyRegAccess(kGrid, 0xFFFFFFFF);
  desktop.regDenied.clear();
  desktop.regKeys.erase(headless::Desktop::RegPathKey(kGrid));
  Start();
  EXPECT_EQ(MessageTexts(),
            std::vector<std::wstring>{L"Your Windows 8 Registry has been altered, please fix it!"});
  // A missing key shows 1 and leaves Default enabled, where a missing value shows 4 and disables
  // it. The 25 typed next is stored as 10, the top of the range.
  EXPECT_EQ(form->SpinEdit1.Value(), 1);
  EXPECT_TRUE(form->Button3.Enabled());
  form->SpinEdit1.UserEdit(L"25");
  form->SpinEdit1.UserExit();
  form->Button2.UserClick();
  EXPECT_EQ(Dword(kGrid, L"Layout_MaximumRowCount"), 10u);
}

struct RefreshCase {
  const char* name;
  bool viaDefault;   // "Default" instead of "Apply"
  bool startScreen;  // a launcher window is there, so Win+Q opens the search pane
};

void PrintTo(const RefreshCase& c, std::ostream* os) { *os << c.name; }

class Refresh : public ShellTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(Refresh, NotifiesWaitsPressesWinQAndOpensTheStartScreenOnlyOverTheSearchPane) {
  if (!GetParam().startScreen) desktop.RemoveWindow(shell.launcher);
  desktop.SetRegValue(kGrid, L"Layout_MaximumRowCount", os::win::kRegDword, {6, 0, 0, 0});
  Start();
  desktop.ClearLog();
  const std::uint64_t start = desktop.Now();
  (GetParam().viaDefault ? form->Button3 : form->Button2).UserClick();
  CallsAt expected = {{0, "SHChangeNotify(134217728, 0)"}, {0, "Sleep(1000)"}};
  // Win+Q runs after the one-second wait, so its times move by 1000. The MapVirtualKeyW entries
  // are skipped since the filter below does not ask for them.
  for (const auto& [at, call] : kWinQ)
    if (call.rfind("keybd_event", 0) == 0) expected.emplace_back(1000 + at, call);
  // 1000 ms of waiting plus Win+Q's 570. The pane is looked for in both cases, but the post
  // follows just where a launcher window let it open.
  expected.emplace_back(1570, "FindWindowW(\"SearchPane\")");
  if (GetParam().startScreen)
    expected.emplace_back(1570,
                          "PostMessageW(" + std::to_string(form->Handle()) + ", 274, 61744, 0)");
  EXPECT_EQ(CallsSince(desktop, start,
                       {"SHChangeNotify", "Sleep(1000)", "keybd_event", "FindWindowW(\"SearchPane",
                        "PostMessageW"}),
            expected);
  EXPECT_EQ(desktop.Now() - start, 1570u);
  ui.Pump();
  EXPECT_EQ(desktop.startScreenShownCount, GetParam().startScreen ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Refresh,
                         ::testing::Values(RefreshCase{"ApplyWithStartScreen", false, true},
                                           RefreshCase{"DefaultWithoutStartScreen", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class GridKey { Present, Missing, Locked };  // Locked: missing and cannot be created

struct RowButtonCase {
  const char* name;
  GridKey key;
  std::optional<std::uint32_t> stored;  // the value before the click
  const char* failingCall;              // injected once, or nullptr
  bool viaDefault;                      // "Default" instead of "Apply"
  const wchar_t* typed;                 // typed into the spin box first, or nullptr
  std::optional<std::uint32_t> after;   // the value after the click
  int shown;                            // the spin box's value after the click
  bool defaultEnabled;
  std::size_t messages;  // start-up's included
};

void PrintTo(const RowButtonCase& c, std::ostream* os) { *os << c.name; }

class RowButtons : public ShellTest, public ::testing::WithParamInterface<RowButtonCase> {};

TEST_P(RowButtons, WriteOrDeleteThenSetDefaultsState) {
  const RowButtonCase& c = GetParam();
  // Both Missing and Locked begin without the key; Locked also forbids making subkeys of its
  // parent, so the click cannot bring it back.
  if (c.key != GridKey::Present) desktop.regKeys.erase(headless::Desktop::RegPathKey(kGrid));
  if (c.key == GridKey::Locked)
    desktop.DenyRegAccess(L"Software\\Microsoft\\Windows\\CurrentVersion\\ImmersiveShell",
                          os::win::kKeyCreateSubKey);
  if (c.stored)
    desktop.SetRegValue(kGrid, L"Layout_MaximumRowCount", os::win::kRegDword,
                        {static_cast<std::uint8_t>(*c.stored), 0, 0, 0});
  Start();
  // Typed without leaving the box, so Apply has to read text that no exit has settled yet.
  if (c.typed) form->SpinEdit1.UserEdit(c.typed);
  // Set after Start(), so that the call that fails is the one made by the click.
  if (c.failingCall) desktop.InjectFailure(c.failingCall, 5);
  (c.viaDefault ? form->Button3 : form->Button2).UserClick();
  EXPECT_EQ(Dword(kGrid, L"Layout_MaximumRowCount"), c.after);
  EXPECT_EQ(form->SpinEdit1.Value(), c.shown);
  EXPECT_EQ(form->Button3.Enabled(), c.defaultEnabled);
  EXPECT_EQ(ui.messageBoxes.size(), c.messages);
  for (const auto& m : ui.messageBoxes)
    EXPECT_EQ(m.text, L"Your Windows 8 Registry has been altered, please fix it!");
  // Default creates a missing key even with no value to delete, so Missing ends with a key and no
  // value.
  EXPECT_EQ(desktop.RegKeyExists(kGrid), c.key != GridKey::Locked);
  EXPECT_EQ(desktop.openRegKeys, 0);
}

// Once the value is gone the box falls back to 4 and Default is disabled. A refused write leaves
// it disabled too, without a message, because nothing was stored. The Locked case counts 3
// messages, one from start-up and two from the click, and keeps the look of a missing key: 1
// shown, Default enabled.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowButtons,
    ::testing::Values(
        // An empty text reads as 1, and stays as typed.
        RowButtonCase{"ApplyWritesTheSpinBox", GridKey::Present, 6, nullptr, false, L"", 1u, 1,
                      true, 0},
        RowButtonCase{"ApplyReenablesDefault", GridKey::Present, std::nullopt, nullptr, false,
                      nullptr, 4u, 4, true, 0},
        RowButtonCase{"RefusedWriteLeavesDefaultDisabled", GridKey::Present, std::nullopt,
                      "RegSetValueExW", false, nullptr, std::nullopt, 4, false, 0},
        RowButtonCase{"DefaultDeletesAndDisables", GridKey::Present, 6, nullptr, true, nullptr,
                      std::nullopt, 4, false, 0},
        // The value survives a refused delete and is read back; "Default" is
        // disabled all the same.
        RowButtonCase{"RefusedDeleteStillDisablesDefault", GridKey::Present, 6, "RegDeleteValueW",
                      true, nullptr, 6u, 6, false, 0},
        // Start-up reports the missing key; "Default" creates it silently.
        RowButtonCase{"DefaultCreatesAMissingKey", GridKey::Missing, std::nullopt, nullptr, true,
                      nullptr, std::nullopt, 4, false, 1},
        RowButtonCase{"DefaultOnAKeyThatCannotBeCreatedReportsTwice", GridKey::Locked, std::nullopt,
                      nullptr, true, nullptr, std::nullopt, 1, true, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// --- run at log-on ------------------------------------------------------------

TEST_F(ShellTest, RunAtStartupWritesQuotedPathAndIsRefreshedAtStart) {
  const wchar_t* run = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  // The bytes spell an X in quotes, UTF-16 with the low byte first. Start() must replace this path
  // with the present one.
  desktop.SetRegValue(run, L"Veltrane", os::win::kRegSz,
                      {'"', 0, 'X', 0, '"', 0, 0, 0});  // an old location
  Start();
  EXPECT_TRUE(form->CheckBox1.Checked());
  // REG_SZ in UTF-16, written with its terminating zero.
  const std::wstring expected = L"\"C:\\Program Files\\Veltrane\\veltrane.exe\" -hidden";
  std::vector<std::uint8_t> bytes;
  for (wchar_t ch : expected + L'\0') {
    bytes.push_back(static_cast<std::uint8_t>(ch));
    bytes.push_back(static_cast<std::uint8_t>(ch >> 8));
  }
  // Reads the registry afresh on each call; a missing value becomes an empty one, which fails the
  // comparison instead of reading an empty optional.
  auto stored = [&] { return desktop.GetRegValue(run, L"Veltrane").value_or(os::RegValue{}); };
  EXPECT_EQ(stored().type, os::win::kRegSz);
  EXPECT_EQ(stored().data, bytes);
  form->CheckBox1.UserClick();
  EXPECT_FALSE(desktop.GetRegValue(run, L"Veltrane").has_value());
  form->CheckBox1.UserClick();
  EXPECT_EQ(stored().type, os::win::kRegSz);
  EXPECT_EQ(stored().data, bytes);
  EXPECT_EQ(desktop.openRegKeys, 0);
}

// A refused registry write (a pattern's accent, the log-on entry) says which
// value it could not set, and what it would have changed stays as it was.
TEST_F(ShellTest, ARefusedRegistryWriteIsShownAndChangesNothingElse) {
  const wchar_t* run = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  struct Case {
    const char* what;
    std::function<void(app::TForm1&)> click;
    std::wstring message;
    std::function<void()> unchanged;
  } cases[] = {
      {"a pattern's accent", [](app::TForm1& f) { f.Image(3).UserClick(); },
       L"Failed to set data for 'AccentId_v8.00'",
       // The custom picture stays on the Start Screen.
       [&] { EXPECT_TRUE(desktop.LogTexts("UpdateLayeredWindow").empty()); }},
      {"Run at startup", [](app::TForm1& f) { f.CheckBox1.UserClick(); },
       L"Failed to set data for 'Veltrane'",
       [&] { EXPECT_FALSE(desktop.GetRegValue(run, L"Veltrane").has_value()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form.reset();
    ui.messageBoxes.clear();
    Start();
    desktop.ClearLog();
    desktop.InjectFailure("RegSetValueExW", 5);
    c.click(*form);
    EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{c.message});
    c.unchanged();
    EXPECT_EQ(desktop.openRegKeys, 0);
  }
}

struct RunValueCase {
  const char* what;
  std::uint32_t type;
  bool ticked;
  std::vector<std::wstring> messages;
};

class RunValueAtStart : public ShellTest, public ::testing::WithParamInterface<RunValueCase> {};

TEST_P(RunValueAtStart, EitherTextTypeTicksTheBoxQuietly) {
  const RunValueCase& c = GetParam();
  std::vector<std::uint8_t> bytes;
  // The same text goes in under each type, unquoted and with a variable in it, so the type alone
  // decides whether the box is ticked.
  for (wchar_t ch : std::wstring(L"%ProgramFiles%\\Veltrane\\veltrane.exe") + L'\0') {
    bytes.push_back(static_cast<std::uint8_t>(ch));
    bytes.push_back(static_cast<std::uint8_t>(ch >> 8));
  }
  desktop.SetRegValue(L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"Veltrane", c.type,
                      bytes);
  Start();
  EXPECT_EQ(form->CheckBox1.Checked(), c.ticked) << c.what;
  EXPECT_EQ(MessageTexts(), c.messages) << c.what;
}

// Both text types tick the box without a message; the binary one is reported by name and leaves
// the box clear.
INSTANTIATE_TEST_SUITE_P(Cases, RunValueAtStart,
                         ::testing::Values(RunValueCase{"REG_SZ", os::win::kRegSz, true, {}},
                                           RunValueCase{
                                               "REG_EXPAND_SZ", os::win::kRegExpandSz, true, {}},
                                           RunValueCase{"REG_BINARY",
                                                        os::win::kRegBinary,
                                                        false,
                                                        {L"Invalid data type for 'Veltrane'"}}));

}  // namespace
}  // namespace veltrane::testing
