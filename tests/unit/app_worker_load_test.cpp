// Pictures are read on the worker thread: the window hands the file over,
// answers while it is decoded, and does the rest once the worker's message
// arrives. The simulated worker runs only when the test lets it, so each
// step is seen in order.
#include "app_fixture.h"

namespace veltrane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class WorkerLoadTest : public StartScreenAppTest {
 protected:
  const std::wstring kFolder = L"C:\\Wallpapers";
  const std::wstring kMine = L"C:\\Mine\\own.bmp";

  WorkerLoadTest() { LayerTheLauncher(); }
  // The window goes first: it still talks to the desktop while it closes.
  ~WorkerLoadTest() override { form.reset(); }

  std::wstring In(const std::wstring& name) const { return kFolder + L"\\" + name; }
  void Picture(const std::wstring& name, int w, int h) {
    desktop.WriteFile(In(name), BmpFile(w, h));
  }
  // The user chooses `path` in the open dialog; the worker is not let go.
  void Choose(const std::wstring& path) {
    ui.dialogAnswers.push_back(path);
    form->btnLoadPicture.UserClick();
  }
  void NextPicture() {
    ui.menuChoices.push_back({L"Next picture"});
    RightClickTray();
    ui.Pump();
  }
  void StartWithFolder() {
    Start();
    ChooseSlideshowFolder(kFolder);
  }
  std::vector<std::string> PostsOfReadPictures() {
    return desktop.LogTexts("PostMessageW(" + std::to_string(form->Handle()) + ", " +
                            std::to_string(app::TForm1::kPictureReadMessage) + ",");
  }
  int PushCount() { return static_cast<int>(desktop.LogTexts("UpdateLayeredWindow").size()); }
};

TEST_F(WorkerLoadTest, AChosenPictureIsReadOnTheWorkerWhileTheWindowTakesNoInput) {
  Start();
  desktop.WriteFile(kMine, BmpFile(800, 600));
  desktop.ClearLog();
  Choose(kMine);
  // The click returned at once: nothing read yet, the wait cursor shows and
  // nothing else the user does gets through.
  EXPECT_TRUE(desktop.LogTexts("ReadFile").empty());
  EXPECT_EQ(desktop.work.size(), 1u);
  EXPECT_EQ(form->GetCursor(), ui::Cursor::Wait);
  form->btnPreview.UserClick();  // would say "Please load a picture first!"
  form->btnLoadPicture.UserClick();
  ui.DropFiles(*form, {kMine});
  RightClickTray();
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(ui.dialogs.size(), 1u);
  EXPECT_EQ(ui.popupMenus, 0);
  EXPECT_EQ(desktop.work.size(), 1u);

  // The worker reads and decodes, then posts; the view changes only when the
  // window takes the message.
  desktop.ClearLog();
  ASSERT_TRUE(desktop.FinishWork());
  EXPECT_THAT(desktop.LogTexts(), ElementsAre("ReadFile(\"C:\\Mine\\own.bmp\")",
                                              ::testing::StartsWith("PostMessageW(")));
  EXPECT_TRUE(form->ImgView321.Bitmap().Empty());
  EXPECT_EQ(form->PicturePath(), L"");
  ui.Pump();
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);
  EXPECT_EQ(form->PicturePath(), kMine);
  EXPECT_TRUE(form->Seleccionador()->Visible());
  EXPECT_EQ(form->GetCursor(), ui::Cursor::Default);
  EXPECT_TRUE(form->Enabled());
  // And the window takes input again.
  RightClickTray();
  EXPECT_EQ(ui.popupMenus, 1);
}

// The picture a new one replaces is given back by the worker, not by the
// window, whose thread a large picture's memory would keep for milliseconds.
TEST_F(WorkerLoadTest, ThePictureReplacedIsFreedOnTheWorker) {
  Start();
  static bool released;
  released = false;
  std::vector<gfx::Color32> pixels(640 * 480, gfx::Argb(255, 1, 2, 3));
  form->ImgView321.SetBitmap(gfx::Bitmap32::Adopt(
      640, 480, pixels.data(), [](void*) { released = true; }, nullptr));
  desktop.WriteFile(kMine, BmpFile(800, 600));
  Choose(kMine);
  ASSERT_TRUE(desktop.FinishWork());
  ui.Pump();
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);
  EXPECT_FALSE(released);
  ASSERT_EQ(desktop.work.size(), 1u);
  Settle();
  EXPECT_TRUE(released);
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);
}

struct RefusedCase {
  const char* what;
  std::wstring path;
  std::vector<std::uint8_t> bytes;
  std::wstring message;
  bool viewEmptied;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

class RefusedOnTheWorker : public WorkerLoadTest,
                           public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedOnTheWorker, ReachesTheWindowAsItsUsualMessageAndKeepsThePath) {
  const RefusedCase& c = GetParam();
  Start();
  LoadPicture(kMine, 800, 600);
  desktop.WriteFile(c.path, c.bytes);
  Choose(c.path);
  ASSERT_TRUE(desktop.FinishWork());
  EXPECT_TRUE(ui.messageBoxes.empty());  // not from the worker
  ui.Pump();
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.messageBoxes[0].text, c.message);
  EXPECT_EQ(ui.messageBoxes[0].kind, ui::MessageKind::Error);
  EXPECT_EQ(form->PicturePath(), kMine);
  EXPECT_EQ(form->ImgView321.Bitmap().Empty(), c.viewEmptied);
  EXPECT_TRUE(form->Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedOnTheWorker,
    ::testing::Values(RefusedCase{"not a picture",
                                  L"C:\\Pictures\\text.bmp",
                                  {'h', 'e', 'l', 'l', 'o'},
                                  L"Bitmap image is not valid.",
                                  false},
                      RefusedCase{"too small", L"C:\\Pictures\\tiny.bmp", BmpFile(159, 64),
                                  L"This picture is too small, select another one.", true}));

TEST_F(WorkerLoadTest, SkippingHappensOnTheWorkerWhichWakesTheWindowOnce) {
  desktop.WriteFile(In(L"a.png"), std::string("not a picture"));
  Picture(L"b.bmp", 100, 50);
  Picture(L"c.bmp", 800, 450);
  StartWithFolder();
  desktop.ClearLog();
  NextPicture();
  ASSERT_TRUE(desktop.FinishWork());
  EXPECT_EQ(desktop.LogTexts("ReadFile").size(), 3u);
  EXPECT_EQ(PostsOfReadPictures().size(), 1u);
  ui.Pump();
  EXPECT_EQ(form->PicturePath(), In(L"c.bmp"));
  // One line for the whole change: the first file skipped, and the count.
  EXPECT_EQ(Narrow(form->Label1.Text()),
            "Skipped 2 files, first a.png: The file is not a valid PNG picture.");
  EXPECT_EQ(PushCount(), 1);
}

TEST_F(WorkerLoadTest, TheUsersChoiceSupersedesAChangeUnderWayWhoseAnswerIsDropped) {
  Picture(L"a.bmp", 1600, 600);
  desktop.WriteFile(kMine, BmpFile(800, 600));
  for (bool changeAlreadyRead : {false, true}) {
    SCOPED_TRACE(changeAlreadyRead);
    form.reset();
    StartWithFolder();
    const int pushes = PushCount();
    NextPicture();
    // Read and posted, but the user's click comes first in the queue.
    if (changeAlreadyRead) {
      ASSERT_TRUE(desktop.FinishWork());
    }
    desktop.ClearLog();
    Choose(kMine);
    Settle();
    EXPECT_EQ(form->PicturePath(), kMine);
    EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);
    EXPECT_EQ(PushCount(), pushes);
    EXPECT_EQ(form->Label1.Text(), L"");
    // A change superseded before it began reads nothing.
    EXPECT_EQ(desktop.LogTexts("ReadFile(\"C:\\Wallpapers").size(), 0u);
  }
}

// Ticks while the user's pick, or a handed-over picture, is read: the
// picture stays once in, and the change after it comes at the next tick.
TEST_F(WorkerLoadTest, TicksDuringAPicturesReadAreDroppedForIt) {
  Picture(L"a.bmp", 1600, 600);
  desktop.WriteFile(kMine, BmpFile(800, 600));
  for (const bool handedOver : {false, true}) {
    SCOPED_TRACE(handedOver);
    form.reset();
    StartWithFolder();
    form->Slideshow().ChooseInterval(1);
    if (handedOver) {
      headless::HeadlessOs sender(desktop);
      ASSERT_EQ(sender.SendCopyData(
                    form->Handle(), app::kHandoverTag,
                    app::EncodeHandover({app::Command::Action::Picture, false, kMine}), 1000),
                static_cast<std::intptr_t>(app::HandoverAnswer::Taken));
      ui.Pump();
    } else {
      Choose(kMine);
    }
    desktop.ClearLog();
    desktop.Advance(3 * 60 * 1000 - 1);
    EXPECT_EQ(desktop.work.size(), 1u);
    Settle();
    EXPECT_EQ(form->PicturePath(), kMine);
    EXPECT_TRUE(desktop.LogTexts("FindFirstFileW").empty());
    desktop.Advance(1);
    Settle();
    EXPECT_EQ(form->PicturePath(), In(L"a.bmp"));
  }
}

TEST_F(WorkerLoadTest, AChangeDueUnderTheOpenDialogIsDroppedForThePictureChosenThere) {
  Picture(L"a.bmp", 1600, 600);
  desktop.WriteFile(kMine, BmpFile(800, 600));
  StartWithFolder();
  form->Slideshow().ChooseInterval(1);
  desktop.ClearLog();
  ui.whileDialogOpen = [&] {
    desktop.Advance(3 * 60 * 1000);
    ui.Pump();
  };
  Choose(kMine);
  ui.whileDialogOpen = nullptr;
  ASSERT_TRUE(desktop.FinishWork());
  ui.Pump();
  EXPECT_EQ(form->PicturePath(), kMine);
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);
  Settle();
  EXPECT_EQ(form->PicturePath(), kMine);
  EXPECT_TRUE(desktop.LogTexts("FindFirstFileW").empty());
  EXPECT_EQ(PushCount(), 0);
}

TEST_F(WorkerLoadTest, AHandOverDuringTheUsersReadLeavesTheWindowTakingInput) {
  Picture(L"a.bmp", 1600, 600);
  desktop.WriteFile(kMine, BmpFile(800, 600));
  Start();
  Choose(kMine);
  ASSERT_FALSE(form->Enabled());
  headless::HeadlessOs sender(desktop);
  ASSERT_EQ(sender.SendCopyData(
                form->Handle(), app::kHandoverTag,
                app::EncodeHandover({app::Command::Action::Picture, false, In(L"a.bmp")}), 1000),
            static_cast<std::intptr_t>(app::HandoverAnswer::Taken));
  Settle();
  EXPECT_TRUE(form->Enabled());
  EXPECT_EQ(form->GetCursor(), ui::Cursor::Default);
  EXPECT_EQ(form->PicturePath(), In(L"a.bmp"));
  EXPECT_TRUE(ui.messageBoxes.empty());
}

TEST_F(WorkerLoadTest, ClosingDuringAChangeReadsNoFurtherFileOfTheFolder) {
  for (const wchar_t* name : {L"1.bmp", L"2.bmp"}) desktop.WriteFile(In(name), "BM broken");
  Picture(L"3.bmp", 800, 450);
  StartWithFolder();
  NextPicture();
  ASSERT_EQ(desktop.work.size(), 1u);
  desktop.ClearLog();
  form.reset();
  // The simulated worker had not begun a file when the window closed.
  EXPECT_TRUE(desktop.LogTexts("ReadFile(\"C:\\Wallpapers").empty());
}

TEST_F(WorkerLoadTest, ClosingWhileAPictureIsReadEndsCleanly) {
  for (bool userLoad : {false, true}) {
    SCOPED_TRACE(userLoad);
    Picture(L"a.bmp", 800, 450);
    desktop.WriteFile(kMine, BmpFile(800, 600));
    StartWithFolder();
    const std::string ini = desktop.ReadFileText(kIni).value_or("");
    if (userLoad)
      Choose(kMine);
    else
      NextPicture();
    ASSERT_EQ(desktop.work.size(), 1u);
    const std::string post = "PostMessageW(" + std::to_string(form->Handle()) + ", " +
                             std::to_string(app::TForm1::kPictureReadMessage) + ",";
    desktop.ClearLog();
    form.reset();
    // The worker's job ended and its answer found no window; the tray icon
    // went with the window, and nothing was applied or saved.
    EXPECT_TRUE(desktop.work.empty());
    EXPECT_EQ(desktop.LogTexts(post).size(), 1u);
    EXPECT_EQ(desktop.lastError, 1400u);
    EXPECT_TRUE(desktop.trayIcons.empty());
    EXPECT_EQ(PushCount(), 0);
    ui.Pump();
    EXPECT_EQ(desktop.ReadFileText(kIni).value_or(""), ini);
    EXPECT_TRUE(ui.messageBoxes.empty());
  }
}

}  // namespace
}  // namespace veltrane::testing
