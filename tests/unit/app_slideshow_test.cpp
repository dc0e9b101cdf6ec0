// The slideshow behind the Start Screen and the tray menu that runs it, on a
// simulated desktop with a Start Screen and a folder of pictures.
#include "app_fixture.h"

namespace veltrane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr std::uint64_t kMinute = 60 * 1000;

class SlideshowTest : public AppTest {
 protected:
  headless::Desktop::StartScreen shell = desktop.AddStartScreen();
  const std::wstring kFolder = L"C:\\Wallpapers";
  // The running shell's launcher is a layered window.
  SlideshowTest() { desktop.Find(shell.launcher)->exStyle |= 0x80000; }

  std::wstring In(const std::wstring& name) const { return kFolder + L"\\" + name; }
  void Picture(const std::wstring& name, int w, int h) {
    desktop.WriteFile(In(name), BmpFile(w, h));
  }
  std::string Ini() { return desktop.ReadFileText(kIni).value_or("<missing>"); }
  int PushCount() { return static_cast<int>(desktop.LogTexts("UpdateLayeredWindow").size()); }
  // Time passes; a change that fell due reads its picture and comes in.
  void Advance(std::uint64_t ms) {
    desktop.Advance(ms);
    Settle();
  }

  // A right click on the tray icon, choosing `path` in the menu (nothing
  // when empty).
  void TrayMenu(std::vector<std::wstring> path = {}) {
    ui.menuChoices.push_back(std::move(path));
    std::intptr_t result = 0;
    form->OnMessage(0x0401, 100, os::win::kWmRButtonDown, &result);
    Settle();
  }
  void ChooseFolder(const std::wstring& folder) {
    ui.folderAnswers.push_back(folder);
    TrayMenu({L"Slideshow folder\u2026"});
  }
  void ChooseInterval(const std::wstring& text) { TrayMenu({L"Change picture every", text}); }
  const ui::MenuItem& Shown(const std::wstring& text) {
    const auto& items = ui.shownMenus.back().items;
    return *std::find_if(items.begin(), items.end(),
                         [&](const ui::MenuItem& m) { return m.text == text; });
  }
  std::vector<std::wstring> CheckedIntervals() {
    std::vector<std::wstring> checked;
    for (const ui::MenuItem& m : Shown(L"Change picture every").submenu)
      if (m.checked) checked.push_back(m.text);
    return checked;
  }
};

// --- the menu -------------------------------------------------------------------

TEST_F(SlideshowTest, MenuOffersItsEntriesWithTheirStates) {
  Start();
  desktop.cursorPos = {1800, 1050};
  TrayMenu();
  ASSERT_EQ(ui.shownMenus.size(), 1u);
  EXPECT_EQ(ui.shownMenus[0].at, (os::Point{1800, 1050}));
  std::vector<std::wstring> texts;
  for (const ui::MenuItem& m : ui.shownMenus[0].items)
    texts.push_back(m.separator ? L"--" : m.text);
  EXPECT_THAT(texts, ElementsAre(L"Show Veltrane", L"Next picture", L"Slideshow folder\u2026",
                                 L"Change picture every", L"--", L"Add to Explorer's picture menu",
                                 L"--", L"Exit"));
  EXPECT_TRUE(Shown(L"Show Veltrane").isDefault);
  EXPECT_FALSE(Shown(L"Exit").isDefault);
  EXPECT_FALSE(Shown(L"Next picture").enabled);  // no folder yet
  EXPECT_THAT(CheckedIntervals(), ElementsAre(L"Off"));

  ChooseFolder(kFolder);
  ChooseInterval(L"10 minutes");
  TrayMenu();
  EXPECT_TRUE(Shown(L"Next picture").enabled);
  EXPECT_THAT(CheckedIntervals(), ElementsAre(L"10 minutes"));
}

TEST_F(SlideshowTest, MenuClosesAndPostsWmNullBeforeItsCommandRuns) {
  Start();
  ChooseFolder(kFolder);
  const auto calls = desktop.LogTexts();
  const auto at = [&](const std::string& prefix) {
    return std::find_if(calls.begin(), calls.end(),
                        [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }) -
           calls.begin();
  };
  EXPECT_LT(at("TrackPopupMenu"), at("PostMessageW(" + std::to_string(form->Handle()) + ", 0,"));
  EXPECT_LT(at("PostMessageW"), at("IFileOpenDialog::Show"));
}

TEST_F(SlideshowTest, ShowVeltraneAndExitDoWhatTheWindowDoes) {
  Start();
  ASSERT_FALSE(form->Visible());
  TrayMenu({L"Show Veltrane"});
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(desktop.LogTexts("SwitchToThisWindow").size(), 1u);
  // Unlike a left click, it also acts on a window that is already up.
  TrayMenu({L"Show Veltrane"});
  EXPECT_EQ(desktop.LogTexts("SwitchToThisWindow").size(), 2u);
  EXPECT_FALSE(ui.quitRequested);
  TrayMenu({L"Exit"});
  ui.Pump();
  EXPECT_TRUE(ui.quitRequested);
}

TEST_F(SlideshowTest, CancelledFolderPickerChangesNothing) {
  Start();
  const std::string before = Ini();
  desktop.ClearLog();
  ui.folderAnswers.push_back(std::nullopt);
  TrayMenu({L"Slideshow folder\u2026"});
  EXPECT_EQ(ui.folderDialogs.size(), 1u);
  EXPECT_EQ(form->SlideshowFolder, L"");
  EXPECT_EQ(Ini(), before);
  EXPECT_TRUE(desktop.LogTexts("WritePrivateProfileStringW").empty());
}

// --- the settings keys -------------------------------------------------------------

TEST_F(SlideshowTest, KeysAreWrittenOnlyOnceTheUserChoosesAndRestoredAtStart) {
  Start();
  // A first start writes the seven keys it always wrote, and no more.
  EXPECT_THAT(Ini(), ::testing::Not(HasSubstr("Slideshow")));
  // Nor does an apply.
  LoadPicture(L"C:\\Mine\\own.bmp", 800, 600);
  form->btnPreview.UserClick();
  EXPECT_THAT(Ini(), HasSubstr("Picture=C:\\Mine\\own.bmp"));
  EXPECT_THAT(Ini(), ::testing::Not(HasSubstr("Slideshow")));
  ChooseFolder(kFolder);
  EXPECT_THAT(Ini(), HasSubstr("SlideshowFolder=C:\\Wallpapers"));
  EXPECT_THAT(Ini(), HasSubstr("SlideshowMinutes=0"));
  ChooseInterval(L"1 hour");
  EXPECT_THAT(Ini(), HasSubstr("SlideshowMinutes=60"));
  ChooseInterval(L"Off");
  EXPECT_THAT(Ini(), HasSubstr("SlideshowMinutes=0"));
  ChooseInterval(L"30 minutes");

  form.reset();
  Start();
  EXPECT_EQ(form->SlideshowFolder, kFolder);
  EXPECT_EQ(form->SlideshowMinutes, 30);
  EXPECT_TRUE(form->SlideshowTimer.Enabled());
  EXPECT_EQ(form->SlideshowTimer.Interval(), 30 * kMinute);
}

struct SavedCase {
  const char* ini;
  std::wstring folder;
  int minutes;
  bool running;
};

class SavedKeys : public SlideshowTest, public ::testing::WithParamInterface<SavedCase> {};

TEST_P(SavedKeys, ReadAsTheUserLeftThem) {
  desktop.WriteFile(kIni, GetParam().ini);
  Start();
  EXPECT_EQ(form->SlideshowFolder, GetParam().folder);
  EXPECT_EQ(form->SlideshowMinutes, GetParam().minutes);
  EXPECT_EQ(form->SlideshowTimer.Enabled(), GetParam().running);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedKeys,
    ::testing::Values(
        // A file from before the slideshow.
        SavedCase{"[Settings]\r\nPicture=\r\nOpacity=255\r\n", L"", 0, false},
        SavedCase{"[Settings]\r\nSlideshowFolder=C:\\W\r\nSlideshowMinutes=10\r\n", L"C:\\W", 10,
                  true},
        SavedCase{"[Settings]\r\nSlideshowFolder=C:\\W\r\n", L"C:\\W", 0, false},
        SavedCase{"[Settings]\r\nSlideshowMinutes=10\r\n", L"", 10, false},
        SavedCase{"[Settings]\r\nSlideshowFolder=C:\\W\r\nSlideshowMinutes=ten\r\n", L"C:\\W", 0,
                  false},
        SavedCase{"[Settings]\r\nSlideshowFolder=C:\\W\r\nSlideshowMinutes=-3\r\n", L"C:\\W", 0,
                  false},
        SavedCase{"[Settings]\r\nSlideshowFolder=C:\\W\r\nSlideshowMinutes=99999\r\n", L"C:\\W",
                  1440, true}));

// --- the timer ------------------------------------------------------------------------

TEST_F(SlideshowTest, IntervalCountsFromTheLastChange) {
  Picture(L"a.bmp", 800, 450);
  Picture(L"b.bmp", 640, 480);
  Picture(L"c.bmp", 400, 300);
  Start();
  ChooseFolder(kFolder);
  ChooseInterval(L"1 minute");
  const std::uint64_t t0 = desktop.Now();
  Advance(kMinute - 1);
  EXPECT_EQ(form->PicturePath, L"");
  Advance(1);
  EXPECT_EQ(form->PicturePath, In(L"a.bmp"));
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);

  // "Next picture" half way through: the next tick is a whole minute later.
  Advance(kMinute / 2);
  TrayMenu({L"Next picture"});
  EXPECT_EQ(form->PicturePath, In(L"b.bmp"));
  Advance(kMinute - 1);
  EXPECT_EQ(form->PicturePath, In(L"b.bmp"));
  Advance(1);
  EXPECT_EQ(form->PicturePath, In(L"c.bmp"));

  // Choosing an interval starts a new count.
  Advance(kMinute / 2);
  ChooseInterval(L"1 minute");
  Advance(kMinute - 1);
  EXPECT_EQ(form->PicturePath, In(L"c.bmp"));
  Advance(1);
  EXPECT_EQ(form->PicturePath, In(L"a.bmp"));  // wrapped round
  EXPECT_EQ(desktop.Now() - t0, 4 * kMinute);

  ChooseInterval(L"Off");
  Advance(10 * kMinute);
  EXPECT_EQ(form->PicturePath, In(L"a.bmp"));
  EXPECT_TRUE(ui.messageBoxes.empty());
}

TEST_F(SlideshowTest, ChangeAppliesTheFitQuietlyAndSavesIt) {
  Picture(L"wide.bmp", 1600, 600);
  Start();
  ChooseFolder(kFolder);
  const int pushes = PushCount();
  TrayMenu({L"Next picture"});
  EXPECT_EQ(form->PicturePath, In(L"wide.bmp"));
  // The largest 16:9 rectangle, centred on the displayed picture.
  const gfx::IntRect b = form->ImgView321.GetBitmapRect();
  const gfx::FloatRect s = form->Seleccionador->Location();
  EXPECT_NEAR(s.bottom - s.top, b.Height(), 1e-3);
  EXPECT_NEAR(s.right - s.left, b.Height() * 16.0 / 9.0, 1e-3);
  EXPECT_NEAR((s.left + s.right) / 2, (b.left + b.right) / 2.0, 1e-3);
  EXPECT_TRUE(form->Seleccionador->Visible());
  EXPECT_FLOAT_EQ(form->Seleccionador->MaxWidth, static_cast<float>(b.Width()));
  EXPECT_EQ(PushCount(), pushes + 1);
  // The Start Screen is not asked to open.
  EXPECT_TRUE(desktop.LogTexts("PostMessageW(" + std::to_string(form->Handle()) + ", 274").empty());
  EXPECT_THAT(Ini(), HasSubstr("Picture=C:\\Wallpapers\\wide.bmp"));
  EXPECT_THAT(Ini(), HasSubstr("Width=" + std::to_string(static_cast<int>(s.right - s.left))));
}

TEST_F(SlideshowTest, RestartShowsTheSamePictureAndGoesOn) {
  Picture(L"a.bmp", 800, 450);
  Picture(L"b.bmp", 800, 450);
  Start();
  ChooseFolder(kFolder);
  ChooseInterval(L"1 minute");
  Advance(kMinute);
  ASSERT_EQ(form->PicturePath, In(L"a.bmp"));

  form.reset();
  desktop.ClearLog();
  Start();
  EXPECT_EQ(form->PicturePath, In(L"a.bmp"));
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);
  // The restore moves the opacity bar first, so its push is refused once and
  // made again.
  EXPECT_EQ(desktop.LogTexts("UpdateLayeredWindow").size(), 2u);
  EXPECT_TRUE(desktop.Find(shell.launcher)->hasPushedContent);
  Advance(kMinute);
  EXPECT_EQ(form->PicturePath, In(L"b.bmp"));
}

// --- skipping -------------------------------------------------------------------------

// A file of the folder: a bitmap of w x h, or `text` when w is 0.
struct FolderFile {
  std::wstring name;
  int w = 0, h = 0;
  std::string text;
};

struct SkipCase {
  const char* what;
  std::vector<FolderFile> files;  // besides a usable z.bmp, which sorts last
  bool firstReadFails;
  std::wstring shown;   // the file applied, empty for none
  std::wstring status;  // what the status label says, in part
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.what; }

class SkipRules : public SlideshowTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipRules, UnusableFilesAreSkippedWithoutABox) {
  const SkipCase& c = GetParam();
  for (const FolderFile& f : c.files) {
    if (f.w > 0)
      Picture(f.name, f.w, f.h);
    else
      desktop.WriteFile(In(f.name), f.text);
  }
  Start();
  ChooseFolder(kFolder);
  if (c.firstReadFails) {
    desktop.systemMessages[5] = L"Access is denied.\r\n";
    desktop.InjectFailure("ReadFile", 5);
  }
  TrayMenu({L"Next picture"});
  EXPECT_EQ(form->PicturePath, c.shown.empty() ? L"" : In(c.shown)) << c.what;
  EXPECT_THAT(Narrow(form->Label1.Text()), HasSubstr(Narrow(c.status))) << c.what;
  if (c.status.empty()) {
    EXPECT_EQ(form->Label1.Text(), L"") << c.what;
  }
  EXPECT_TRUE(ui.messageBoxes.empty()) << c.what;
}

const FolderFile kUsable{L"z.bmp", 800, 450, ""};

INSTANTIATE_TEST_SUITE_P(
    Cases, SkipRules,
    ::testing::Values(SkipCase{"usable first file: no news",
                               {{L"a.bmp", 800, 450, ""}, kUsable},
                               false,
                               L"a.bmp",
                               L""},
                      SkipCase{"text named .jpg",
                               {{L"a.jpg", 0, 0, "not a picture"}, kUsable},
                               false,
                               L"z.bmp",
                               L"Skipped a.jpg: "},
                      SkipCase{"too small",
                               {{L"a.bmp", 100, 50, ""}, kUsable},
                               false,
                               L"z.bmp",
                               L"Skipped a.bmp: smaller than 160 x 64 pixels"},
                      SkipCase{"unreadable",
                               {{L"a.bmp", 800, 450, ""}, kUsable},
                               true,
                               L"z.bmp",
                               L"Skipped a.bmp: Cannot open file \"C:\\Wallpapers\\a.bmp\". Access "
                               L"is denied"},
                      SkipCase{"extension the open dialog does not offer: not even tried",
                               {{L"a.txt", 0, 0, "BM"}, kUsable},
                               false,
                               L"z.bmp",
                               L""},
                      SkipCase{"pictures in subfolders do not count",
                               {{L"a\\a.bmp", 800, 450, ""}, kUsable},
                               false,
                               L"z.bmp",
                               L""},
                      SkipCase{
                          "two skipped in one change, both named",
                          {{L"a.bmp", 100, 50, ""}, {L"b.png", 0, 0, "not a picture"}, kUsable},
                          false,
                          L"z.bmp",
                          L"a.bmp: smaller than 160 x 64 pixels; Skipped b.png"},
                      SkipCase{"nothing usable stops",
                               {{L"z.bmp", 0, 0, "broken"}},
                               false,
                               L"",
                               L"Slideshow stopped: no usable picture in C:\\Wallpapers"}));

TEST_F(SlideshowTest, NothingUsableStopsUntilANewChoiceAndKeepsTheShownPicture) {
  Start();
  LoadPicture(L"C:\\Mine\\own.bmp", 1024, 768);
  form->btnPreview.UserClick();
  const gfx::FloatRect crop = form->Seleccionador->Location();
  const float maxWidth = form->Seleccionador->MaxWidth;
  const int pushes = PushCount();
  Picture(L"tiny.bmp", 100, 50);
  ChooseFolder(kFolder);
  ChooseInterval(L"1 minute");
  Advance(kMinute);
  // Skipped, and the picture that was shown is back in the view.
  EXPECT_FALSE(form->SlideshowTimer.Enabled());
  EXPECT_EQ(form->PicturePath, L"C:\\Mine\\own.bmp");
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 1024);
  EXPECT_EQ(form->Seleccionador->Location(), crop);
  EXPECT_FLOAT_EQ(form->Seleccionador->MaxWidth, maxWidth);
  EXPECT_EQ(PushCount(), pushes);
  EXPECT_THAT(Narrow(form->Label1.Text()), HasSubstr("tiny.bmp"));
  EXPECT_THAT(Narrow(form->Label1.Text()), HasSubstr("stopped"));
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_THAT(Ini(), HasSubstr("Picture=C:\\Mine\\own.bmp"));

  // Stopped: time passes without a look at the folder.
  desktop.ClearLog();
  Advance(5 * kMinute);
  EXPECT_TRUE(desktop.LogTexts("FindFirstFileW").empty());
  // A new choice of interval starts it again.
  Picture(L"usable.bmp", 800, 450);
  ChooseInterval(L"1 minute");
  Advance(kMinute);
  EXPECT_EQ(form->PicturePath, In(L"usable.bmp"));
  EXPECT_TRUE(form->SlideshowTimer.Enabled());
  EXPECT_THAT(Ini(), HasSubstr("Picture=C:\\Wallpapers\\usable.bmp"));
}

TEST_F(SlideshowTest, VanishedFolderStopsTheSlideshow) {
  Picture(L"a.bmp", 800, 450);
  Start();
  ChooseFolder(kFolder);
  ChooseInterval(L"1 minute");
  std::filesystem::remove_all(desktop.HostPath(kFolder));
  Advance(kMinute);
  EXPECT_FALSE(form->SlideshowTimer.Enabled());
  EXPECT_EQ(Narrow(form->Label1.Text()),
            "Slideshow stopped: the folder C:\\Wallpapers cannot be read");
  EXPECT_TRUE(ui.messageBoxes.empty());
  // The folder is back and chosen again: it runs.
  Picture(L"a.bmp", 800, 450);
  ChooseFolder(kFolder);
  EXPECT_TRUE(form->SlideshowTimer.Enabled());
}

TEST_F(SlideshowTest, UnwritableSettingsAreNewsNotABox) {
  Picture(L"a.bmp", 800, 450);
  Start();
  ChooseFolder(kFolder);
  desktop.InjectFailure("WritePrivateProfileStringW", 5, 100);
  TrayMenu({L"Next picture"});
  EXPECT_EQ(form->PicturePath, In(L"a.bmp"));
  EXPECT_THAT(Narrow(form->Label1.Text()), HasSubstr("Unable to write to"));
  EXPECT_TRUE(ui.messageBoxes.empty());
}

}  // namespace
}  // namespace veltrane::testing
