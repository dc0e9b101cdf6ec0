// The slideshow behind the Start Screen and the tray menu that runs it, on a
// simulated desktop with a Start Screen and a folder of pictures.
#include <fstream>

#include "app_fixture.h"

namespace veltrane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Milliseconds, the unit that Advance and the timer's Interval use, so kMinute - 1 is the last
// moment before a one-minute change falls due.
constexpr std::uint64_t kMinute = 60 * 1000;

class SlideshowTest : public StartScreenAppTest {
 protected:
  const std::wstring kFolder = L"C:\\Wallpapers";
  // The running shell's launcher is a layered window.
  SlideshowTest() { LayerTheLauncher(); }

  std::wstring In(const std::wstring& name) const { return kFolder + L"\\" + name; }
  void Picture(const std::wstring& name, int w, int h) {
    desktop.WriteFile(In(name), BmpFile(w, h));
  }
  // A file that does not exist reads as a marker text, which keeps it distinct from an empty one
  // when two readings are compared.
  std::string Ini() { return desktop.ReadFileText(kIni).value_or("<missing>"); }
  // Counts the calls logged since the last ClearLog, refused pushes included. Tests that do not
  // clear the log take the count beforehand and compare the difference.
  int PushCount() { return static_cast<int>(desktop.LogTexts("UpdateLayeredWindow").size()); }
  // Time passes; a change that fell due reads its picture and comes in.
  void Advance(std::uint64_t ms) {
    // Moving the clock makes the timer fall due, but the picture is read by a worker. Without the
    // Settle after it, a test would look at the form before the new picture had come in.
    desktop.Advance(ms);
    Settle();
  }

  // A right click on the tray icon, choosing `path` in the menu (nothing
  // when empty).
  // The menu's choices here start or change the slideshow, whose reads
  // finish before the test looks.
  void TrayMenu(std::vector<std::wstring> path = {}) {
    AppTest::TrayMenu(std::move(path));
    Settle();
  }
  void ChooseInterval(const std::wstring& text) { TrayMenu({L"Change picture every", text}); }
  const ui::MenuItem& Shown(const std::wstring& text) {
    const auto& items = ui.shownMenus.back().items;
    return *std::find_if(items.begin(), items.end(), [&](const ui::MenuItem& m) {
      return ui::WithoutAccessKeys(m.text) == text;
    });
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
  // Each with its access key, as Windows menus have.
  EXPECT_THAT(texts, ElementsAre(L"&Show Veltrane", L"&Next picture", L"Slideshow &folder\u2026",
                                 L"&Change picture every", L"--",
                                 L"Add to &Explorer's picture menu", L"--", L"E&xit"));
  EXPECT_TRUE(Shown(L"Show Veltrane").isDefault);
  EXPECT_FALSE(Shown(L"Exit").isDefault);
  EXPECT_FALSE(Shown(L"Next picture").enabled);  // no folder yet
  EXPECT_THAT(CheckedIntervals(), ElementsAre(L"Off"));

  ChooseSlideshowFolder(kFolder);
  ChooseInterval(L"10 minutes");
  TrayMenu();
  EXPECT_TRUE(Shown(L"Next picture").enabled);
  EXPECT_THAT(CheckedIntervals(), ElementsAre(L"10 minutes"));
}

TEST_F(SlideshowTest, MenuClosesAndPostsWmNullBeforeItsCommandRuns) {
  Start();
  ChooseSlideshowFolder(kFolder);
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
  // The log is not cleared in this test, so the counts add up: one call after the first choice,
  // two after the second.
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
  EXPECT_EQ(form->Slideshow().Folder(), L"");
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
  ChooseSlideshowFolder(kFolder);
  EXPECT_THAT(Ini(), HasSubstr("SlideshowFolder=C:\\Wallpapers"));
  EXPECT_THAT(Ini(), HasSubstr("SlideshowMinutes=0"));
  ChooseInterval(L"1 hour");
  EXPECT_THAT(Ini(), HasSubstr("SlideshowMinutes=60"));
  ChooseInterval(L"Off");
  EXPECT_THAT(Ini(), HasSubstr("SlideshowMinutes=0"));
  ChooseInterval(L"30 minutes");

  form.reset();
  Start();
  EXPECT_EQ(form->Slideshow().Folder(), kFolder);
  EXPECT_EQ(form->Slideshow().Minutes(), 30);
  EXPECT_TRUE(form->Slideshow().Timer().Enabled());
  EXPECT_EQ(form->Slideshow().Timer().Interval(), 30 * kMinute);
}

// One config.ini and what the form should hold after reading it. `minutes` is the value after
// checking and limiting, not the one in the file, and `running` needs both a folder and an
// interval above 0.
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
  EXPECT_EQ(form->Slideshow().Folder(), GetParam().folder);
  EXPECT_EQ(form->Slideshow().Minutes(), GetParam().minutes);
  EXPECT_EQ(form->Slideshow().Timer().Enabled(), GetParam().running);
}

// Text that is not a number and negative numbers both count as 0, which is off. Too large a number
// is cut to 1440 minutes, a whole day, and still runs: 99999 becomes 1440. An interval without a
// folder is kept as 10 but starts no timer.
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

TEST_F(SlideshowTest, AHandEditedIntervalShowsAsOneMoreCheckedChoice) {
  desktop.WriteFile(kIni, "[Settings]\r\nSlideshowFolder=C:\\W\r\nSlideshowMinutes=5\r\n");
  Start();
  EXPECT_EQ(form->Slideshow().Timer().Interval(), 5 * kMinute);
  TrayMenu();
  EXPECT_THAT(CheckedIntervals(), ElementsAre(L"Every 5 minutes"));
  EXPECT_EQ(Shown(L"Change picture every").submenu.size(), 7u);
  // Choosing it keeps it.
  ChooseInterval(L"Every 5 minutes");
  EXPECT_THAT(Ini(), HasSubstr("SlideshowMinutes=5\r\n"));
}

TEST_F(SlideshowTest, ARelativeFolderLiesBesideTheProgram) {
  desktop.WriteFile(L"C:\\Program Files\\Veltrane\\Walls\\a.bmp", BmpFile(800, 450));
  desktop.WriteFile(kIni, "[Settings]\r\nSlideshowFolder=Walls\r\nSlideshowMinutes=1\r\n");
  Start();
  Advance(kMinute);
  EXPECT_EQ(form->PicturePath(), L"C:\\Program Files\\Veltrane\\Walls\\a.bmp");
  EXPECT_EQ(form->Label1.Text(), L"");
  // The saved folder stays as the user wrote it.
  EXPECT_THAT(Ini(), HasSubstr("SlideshowFolder=Walls\r\n"));
}

TEST_F(SlideshowTest, NamesOutsideTheCodePageSurviveARestart) {
  Start();
  Settle();  // the saved picture is read while the window shows
  // An ANSI file from before: its text stays as it is while it fits.
  LoadPicture(L"C:\\Caf\u00E9\\wide.bmp", 800, 450);
  form->btnPreview.UserClick();
  ASSERT_THAT(Ini(), ::testing::StartsWith("[Settings]\r\nPicture=C:\\Caf\xE9\\wide.bmp\r\n"));
  const std::wstring picture = L"C:\\\u65E5\u672C\\\u03A9mega.bmp";
  const std::wstring folder = L"D:\\\u0424\u043E\u0442\u043E";
  LoadPicture(picture, 800, 450);
  form->btnPreview.UserClick();
  ChooseSlideshowFolder(folder);
  EXPECT_THAT(Ini(), ::testing::StartsWith(std::string("\xFF\xFE[\0S\0", 6)));

  form.reset();
  Start();
  Settle();  // the saved picture is read while the window shows
  EXPECT_EQ(form->PicturePath(), picture);
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);
  EXPECT_EQ(form->Slideshow().Folder(), folder);
  EXPECT_TRUE(ui.messageBoxes.empty());
}

// --- the timer ------------------------------------------------------------------------

TEST_F(SlideshowTest, IntervalCountsFromTheLastChange) {
  Picture(L"a.bmp", 800, 450);
  Picture(L"b.bmp", 640, 480);
  Picture(L"c.bmp", 400, 300);
  Start();
  ChooseSlideshowFolder(kFolder);
  ChooseInterval(L"1 minute");
  const std::uint64_t t0 = desktop.Now();
  Advance(kMinute - 1);
  EXPECT_EQ(form->PicturePath(), L"");
  Advance(1);
  EXPECT_EQ(form->PicturePath(), In(L"a.bmp"));
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);

  // "Next picture" half way through: the next tick is a whole minute later.
  Advance(kMinute / 2);
  TrayMenu({L"Next picture"});
  EXPECT_EQ(form->PicturePath(), In(L"b.bmp"));
  Advance(kMinute - 1);
  EXPECT_EQ(form->PicturePath(), In(L"b.bmp"));
  Advance(1);
  EXPECT_EQ(form->PicturePath(), In(L"c.bmp"));

  // Choosing an interval starts a new count.
  Advance(kMinute / 2);
  ChooseInterval(L"1 minute");
  Advance(kMinute - 1);
  EXPECT_EQ(form->PicturePath(), In(L"c.bmp"));
  Advance(1);
  EXPECT_EQ(form->PicturePath(), In(L"a.bmp"));  // wrapped round
  EXPECT_EQ(desktop.Now() - t0, 4 * kMinute);

  ChooseInterval(L"Off");
  Advance(10 * kMinute);
  EXPECT_EQ(form->PicturePath(), In(L"a.bmp"));
  EXPECT_TRUE(ui.messageBoxes.empty());
}

TEST_F(SlideshowTest, ChangeAppliesTheFitQuietlyAndSavesIt) {
  Picture(L"wide.bmp", 1600, 600);
  Start();
  ChooseSlideshowFolder(kFolder);
  const int pushes = PushCount();
  TrayMenu({L"Next picture"});
  EXPECT_EQ(form->PicturePath(), In(L"wide.bmp"));
  // The largest 16:9 rectangle, centred on the displayed picture.
  const gfx::IntRect b = form->ImgView321.GetBitmapRect();
  const gfx::FloatRect s = form->Seleccionador()->Location();
  EXPECT_NEAR(s.bottom - s.top, b.Height(), 1e-3);
  EXPECT_NEAR(s.right - s.left, b.Height() * 16.0 / 9.0, 1e-3);
  EXPECT_NEAR((s.left + s.right) / 2, (b.left + b.right) / 2.0, 1e-3);
  EXPECT_TRUE(form->Seleccionador()->Visible());
  EXPECT_NEAR(form->Seleccionador()->MaxWidth, s.right - s.left, 1e-3);  // the fit is the largest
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
  Settle();  // the saved picture is read while the window shows
  ChooseSlideshowFolder(kFolder);
  ChooseInterval(L"1 minute");
  Advance(kMinute);
  ASSERT_EQ(form->PicturePath(), In(L"a.bmp"));

  form.reset();
  desktop.ClearLog();
  Start();
  Settle();  // the saved picture is read while the window shows
  EXPECT_EQ(form->PicturePath(), In(L"a.bmp"));
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);
  // The restore moves the opacity bar first, so its push is refused once and
  // made again.
  EXPECT_EQ(desktop.LogTexts("UpdateLayeredWindow").size(), 2u);
  EXPECT_TRUE(desktop.Find(shell.launcher)->hasPushedContent);
  Advance(kMinute);
  EXPECT_EQ(form->PicturePath(), In(L"b.bmp"));
}

// --- skipping -------------------------------------------------------------------------

// A file of the folder: a bitmap of w x h, or `text` when w is 0.
struct FolderFile {
  std::wstring name;
  int w = 0, h = 0;
  std::string text;
};

// One folder and what a single "Next picture" should make of it. An empty `status` asks for an
// empty label, not for any label at all.
struct SkipCase {
  const char* what;
  std::vector<FolderFile> files;  // besides a usable z.bmp, which sorts last
  bool firstReadFails;
  std::wstring shown;   // the file applied, empty for none
  std::wstring status;  // what the status label says, in part
};

// GoogleTest finds this by the type's namespace and prints the case's name in a failure; without
// it, it would dump the raw bytes of the struct.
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
  ChooseSlideshowFolder(kFolder);
  if (c.firstReadFails) {
    desktop.systemMessages[5] = L"Access is denied.\r\n";
    desktop.InjectFailure("ReadFile", 5);
  }
  TrayMenu({L"Next picture"});
  EXPECT_EQ(form->PicturePath(), c.shown.empty() ? L"" : In(c.shown)) << c.what;
  EXPECT_THAT(Narrow(form->Label1.Text()), HasSubstr(Narrow(c.status))) << c.what;
  if (c.status.empty()) {
    EXPECT_EQ(form->Label1.Text(), L"") << c.what;
  }
  EXPECT_TRUE(ui.messageBoxes.empty()) << c.what;
  EXPECT_EQ(form->Label1.Text().find_first_of(L"\r\n"), std::wstring::npos) << c.what;
}

const FolderFile kUsable{L"z.bmp", 800, 450, ""};

// A file that was tried and refused is named in the status. One left out beforehand, by its
// extension or because it lies in a subfolder, is passed over without a word. With several refused
// files the first is named and the rest are just counted, which keeps the note short.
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
                               L"Skipped a.bmp: Cannot open file \"C:\\Wallpapers\\a.bmp\"."},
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
                          "two skipped in one change: the first named, both counted",
                          {{L"a.bmp", 100, 50, ""}, {L"b.png", 0, 0, "not a picture"}, kUsable},
                          false,
                          L"z.bmp",
                          L"Skipped 2 files, first a.bmp: smaller than 160 x 64 pixels"},
                      SkipCase{"nothing usable stops",
                               {{L"z.bmp", 0, 0, "broken"}},
                               false,
                               L"",
                               L"Slideshow stopped: no usable picture in C:\\Wallpapers"}));

TEST_F(SlideshowTest, NothingUsableStopsUntilANewChoiceAndKeepsTheShownPicture) {
  Start();
  LoadPicture(L"C:\\Mine\\own.bmp", 1024, 768);
  form->btnPreview.UserClick();
  const gfx::FloatRect crop = form->Seleccionador()->Location();
  const float maxWidth = form->Seleccionador()->MaxWidth;
  const int pushes = PushCount();
  Picture(L"tiny.bmp", 100, 50);
  ChooseSlideshowFolder(kFolder);
  ChooseInterval(L"1 minute");
  Advance(kMinute);
  // Skipped, and the picture that was shown is back in the view.
  EXPECT_FALSE(form->Slideshow().Timer().Enabled());
  EXPECT_EQ(form->PicturePath(), L"C:\\Mine\\own.bmp");
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 1024);
  EXPECT_EQ(form->Seleccionador()->Location(), crop);
  EXPECT_FLOAT_EQ(form->Seleccionador()->MaxWidth, maxWidth);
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
  EXPECT_EQ(form->PicturePath(), In(L"usable.bmp"));
  EXPECT_TRUE(form->Slideshow().Timer().Enabled());
  EXPECT_THAT(Ini(), HasSubstr("Picture=C:\\Wallpapers\\usable.bmp"));
}

TEST_F(SlideshowTest, TheSkippedNoteStaysUntilTheNextStatusText) {
  Picture(L"a.bmp", 100, 50);
  Picture(L"b.bmp", 800, 450);
  Start();
  ChooseSlideshowFolder(kFolder);
  TrayMenu({L"Next picture"});
  const std::wstring note = L"Skipped a.bmp: smaller than 160 x 64 pixels";
  EXPECT_EQ(form->Label1.Text(), note);
  desktop.Advance(10 * 60 * 1000);  // far past the status timer's second
  EXPECT_EQ(form->Label1.Text(), note);
  form->Image(3).UserClick();  // a pattern: the next status text
  EXPECT_EQ(form->Label1.Text(), L"ModernUI Start Screen Background changed!");
}

TEST_F(SlideshowTest, AFolderOfThousandsOfUnusableFilesMakesAOneLineNote) {
  constexpr int kFiles = 5000;
  std::filesystem::create_directories(desktop.HostPath(kFolder));
  for (int i = 0; i < kFiles; ++i)
    std::ofstream(desktop.HostPath(kFolder) / ("f" + std::to_string(10000 + i) + ".jpg")) << "x";
  Start();
  ChooseSlideshowFolder(kFolder);
  TrayMenu({L"Next picture"});
  const std::string label = Narrow(form->Label1.Text());
  EXPECT_THAT(label, ::testing::StartsWith("Skipped 5000 files, first f10000.jpg: "));
  EXPECT_THAT(label, HasSubstr("; Slideshow stopped: no usable picture in C:\\Wallpapers"));
  EXPECT_LT(label.size(), 200u);
  EXPECT_EQ(label.find_first_of("\r\n"), std::string::npos);
}

TEST_F(SlideshowTest, PicturesComeInTheSystemsLogicalNameOrder) {
  Picture(L"img10.bmp", 800, 450);
  Picture(L"img2.bmp", 800, 450);
  Picture(L"Img1.bmp", 800, 450);
  Start();
  ChooseSlideshowFolder(kFolder);
  std::vector<std::wstring> shown;
  for (int i = 0; i < 3; ++i) {
    TrayMenu({L"Next picture"});
    shown.push_back(form->PicturePath());
  }
  EXPECT_THAT(shown, ElementsAre(In(L"Img1.bmp"), In(L"img2.bmp"), In(L"img10.bmp")));
}

// --- changes that have to wait ------------------------------------------------------

class WaitingChange : public SlideshowTest {
 protected:
  void SetUp() override {
    Picture(L"a.bmp", 800, 450);
    Picture(L"b.bmp", 800, 450);
    Picture(L"c.bmp", 800, 450);
    Start();
    ChooseSlideshowFolder(kFolder);
    ChooseInterval(L"1 minute");
    Advance(kMinute);
    ASSERT_EQ(form->PicturePath(), In(L"a.bmp"));
    form->Show();
  }
  // The middle of the crop rectangle, in view coordinates.
  std::pair<int, int> SelectionMiddle() {
    const gfx::FloatRect r = form->Seleccionador()->Location();
    return {static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2)};
  }
  // What the view shows, the Start Screen's picture as config.ini holds it.
  void ExpectViewAndSavedCropAgree() {
    const gfx::FloatRect r = form->Seleccionador()->Location();
    EXPECT_THAT(Ini(), HasSubstr("Left=" + std::to_string(static_cast<int>(r.left)) + "\r\n"));
    EXPECT_THAT(Ini(), HasSubstr("Top=" + std::to_string(static_cast<int>(r.top)) + "\r\n"));
    EXPECT_THAT(Ini(), HasSubstr("Picture=" + Narrow(form->PicturePath()) + "\r\n"));
  }
};

TEST_F(WaitingChange, ADragPutsOffTheTimersChangeUntilTheButtonIsUp) {
  const auto [x, y] = SelectionMiddle();
  form->ImgView321.MouseDown(ui::MouseButton::Left, x, y);
  ASSERT_TRUE(form->Seleccionador()->IsDragging());
  Advance(3 * kMinute + 10);  // three ticks fall due while the button is held
  form->ImgView321.MouseMove(x + 5, y + 3);
  EXPECT_EQ(form->PicturePath(), In(L"a.bmp"));
  form->ImgView321.MouseUp(ui::MouseButton::Left, x + 5, y + 3);
  Settle();
  // One change, once the drag is done, and the crop on screen is the saved one.
  EXPECT_EQ(form->PicturePath(), In(L"b.bmp"));
  ExpectViewAndSavedCropAgree();
  Settle();
  EXPECT_EQ(form->PicturePath(), In(L"b.bmp"));
  // The interval counts from that change.
  Advance(kMinute - 1);
  EXPECT_EQ(form->PicturePath(), In(L"b.bmp"));
  Advance(1);
  EXPECT_EQ(form->PicturePath(), In(L"c.bmp"));
}

TEST_F(WaitingChange, APictureReadWhileADragBeganComesAfterTheDrag) {
  const auto [x, y] = SelectionMiddle();
  form->Slideshow().NextPicture();  // handed to the worker
  form->ImgView321.MouseDown(ui::MouseButton::Left, x, y);
  Settle();  // the read ends with the button held
  EXPECT_EQ(form->PicturePath(), In(L"a.bmp"));
  desktop.ClearLog();
  form->ImgView321.MouseMove(x + 5, y + 3);
  form->ImgView321.MouseUp(ui::MouseButton::Left, x + 5, y + 3);
  Settle();
  EXPECT_EQ(form->PicturePath(), In(L"b.bmp"));
  ExpectViewAndSavedCropAgree();
  // The picture read during the drag is the one that comes: no second read.
  EXPECT_TRUE(desktop.LogTexts("ReadFile(\"C:\\Wallpapers").empty());
}

TEST_F(WaitingChange, NextPictureFromTheTrayDuringADragWaitsToo) {
  const auto [x, y] = SelectionMiddle();
  form->ImgView321.MouseDown(ui::MouseButton::Left, x, y);
  TrayMenu({L"Next picture"});
  EXPECT_EQ(form->PicturePath(), In(L"a.bmp"));
  form->ImgView321.MouseUp(ui::MouseButton::Left, x, y);
  Settle();
  EXPECT_EQ(form->PicturePath(), In(L"b.bmp"));
  ExpectViewAndSavedCropAgree();
}

TEST_F(WaitingChange, EveryDragPutsOffTheChangeThatFallsDueDuringIt) {
  const std::wstring before[] = {In(L"a.bmp"), In(L"b.bmp")};
  const std::wstring after[] = {In(L"b.bmp"), In(L"c.bmp")};
  for (int drag = 0; drag < 2; ++drag) {
    SCOPED_TRACE(drag);
    const auto [x, y] = SelectionMiddle();
    form->ImgView321.MouseDown(ui::MouseButton::Left, x, y);
    ASSERT_TRUE(form->Seleccionador()->IsDragging());
    Advance(kMinute + 10);
    form->ImgView321.MouseMove(x + 5, y + 3);
    EXPECT_EQ(form->PicturePath(), before[drag]);
    form->ImgView321.MouseUp(ui::MouseButton::Left, x + 5, y + 3);
    Settle();
    EXPECT_EQ(form->PicturePath(), after[drag]);
    ExpectViewAndSavedCropAgree();
  }
}

TEST_F(WaitingChange, AHeldChangeIsDroppedWhenTheUsersOwnReadStarts) {
  const auto [x, y] = SelectionMiddle();
  form->Slideshow().NextPicture();
  form->ImgView321.MouseDown(ui::MouseButton::Left, x, y);
  Settle();  // b.bmp read during the drag, and held
  form->ImgView321.MouseUp(ui::MouseButton::Left, x, y);
  const std::wstring mine = L"C:\\Mine\\own.bmp";
  desktop.WriteFile(mine, BmpFile(800, 600));
  desktop.ClearLog();
  ui.dialogAnswers.push_back(mine);
  form->btnLoadPicture.UserClick();  // before the held change came in
  ASSERT_TRUE(desktop.FinishWork());
  ui.Pump();
  EXPECT_EQ(form->PicturePath(), mine);
  Settle();
  // The user's picture stays; the next change comes at its time.
  EXPECT_TRUE(desktop.LogTexts("FindFirstFileW").empty());
  EXPECT_EQ(form->PicturePath(), mine);
}

TEST_F(WaitingChange, AnyDialogOrBoxOfOursPutsItOffUntilItCloses) {
  // Each opens with the change due, the clock running on while the user reads.
  int waited = 0;
  const auto waitWhileOpen = [&] {
    ++waited;
    Advance(2 * kMinute);
    EXPECT_EQ(form->PicturePath(), In(L"a.bmp"));
  };
  const std::vector<std::pair<const char*, std::function<void()>>> openers = {
      {"open dialog",
       [&] {
         ui.whileDialogOpen = waitWhileOpen;
         ui.dialogAnswers.push_back(std::nullopt);
         form->btnLoadPicture.UserClick();
       }},
      {"folder picker",
       [&] {
         ui.whileDialogOpen = waitWhileOpen;
         ui.folderAnswers.push_back(std::nullopt);
         TrayMenu({L"Slideshow folder\u2026"});
       }},
      {"error box",
       [&] {
         ui.onMessageBox = [&](const headless::MessageBoxRecord&) { waitWhileOpen(); };
         desktop.WriteFile(L"C:\\Mine\\bad.bmp", "BMx");
         ui.dialogAnswers.push_back(L"C:\\Mine\\bad.bmp");
         form->btnLoadPicture.UserClick();
       }},
  };
  for (const auto& [what, open] : openers) {
    SCOPED_TRACE(what);
    LoadPicture(In(L"a.bmp"), 800, 450);  // the change due then brings b.bmp
    desktop.ClearLog();
    waited = 0;
    open();
    Settle();  // a file the opener chose is read, and its box shown, here
    ui.whileDialogOpen = nullptr;
    ui.onMessageBox = nullptr;
    EXPECT_EQ(waited, 1);
    EXPECT_EQ(form->PicturePath(), In(L"b.bmp"));
    EXPECT_EQ(desktop.LogTexts("FindFirstFileW").size(), 1u);  // one change, not two
  }
}

// --- the tray tip ----------------------------------------------------------------------

TEST_F(SlideshowTest, TheTrayTipTellsTheStateWhileHidden) {
  Picture(L"a.bmp", 100, 50);
  Picture(L"b.bmp", 800, 450);
  desktop.clockStartMinutes = 23 * 60 + 30;
  Start();
  ASSERT_FALSE(form->Visible());
  EXPECT_EQ(desktop.trayIcons.at(100).tip, L"Brindock");
  ChooseSlideshowFolder(kFolder);
  ChooseInterval(L"1 hour");
  Advance(60 * kMinute);  // 00:30 the next day
  EXPECT_EQ(desktop.trayIcons.at(100).tip,
            L"Brindock\nb.bmp\nNext picture at 01:30\nSkipped 1 file at the last change");
  ChooseInterval(L"1 day");
  EXPECT_EQ(desktop.trayIcons.at(100).tip,
            L"Brindock\nb.bmp\nNext picture at 00:30 tomorrow\nSkipped 1 file at the last change");
  std::filesystem::remove(desktop.HostPath(In(L"b.bmp")));
  std::filesystem::remove(desktop.HostPath(In(L"a.bmp")));
  TrayMenu({L"Next picture"});
  EXPECT_EQ(desktop.trayIcons.at(100).tip, L"Brindock\nb.bmp\nSlideshow stopped");
}

TEST_F(SlideshowTest, VanishedFolderStopsTheSlideshow) {
  Picture(L"a.bmp", 800, 450);
  Start();
  ChooseSlideshowFolder(kFolder);
  ChooseInterval(L"1 minute");
  std::filesystem::remove_all(desktop.HostPath(kFolder));
  Advance(kMinute);
  EXPECT_FALSE(form->Slideshow().Timer().Enabled());
  EXPECT_EQ(Narrow(form->Label1.Text()),
            "Slideshow stopped: the folder C:\\Wallpapers cannot be read");
  EXPECT_TRUE(ui.messageBoxes.empty());
  // The folder is back and chosen again: it runs.
  Picture(L"a.bmp", 800, 450);
  ChooseSlideshowFolder(kFolder);
  EXPECT_TRUE(form->Slideshow().Timer().Enabled());
}

TEST_F(SlideshowTest, UnwritableSettingsAreNewsNotABox) {
  Picture(L"a.bmp", 800, 450);
  Start();
  ChooseSlideshowFolder(kFolder);
  desktop.InjectFailure("WritePrivateProfileStringW", 5, 100);
  TrayMenu({L"Next picture"});
  EXPECT_EQ(form->PicturePath(), In(L"a.bmp"));
  EXPECT_THAT(Narrow(form->Label1.Text()), HasSubstr("Unable to write to"));
  EXPECT_TRUE(ui.messageBoxes.empty());
}

}  // namespace
}  // namespace veltrane::testing
