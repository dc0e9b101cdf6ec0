// A picture dropped on the window, the crop from the keyboard and the
// double-click fit, on a simulated desktop with a Start Screen.
#include "app_fixture.h"

namespace veltrane::testing {
namespace {

class DropAndKeysTest : public StartScreenAppTest {
 protected:
  const std::wstring kBase = L"C:\\Pictures\\base.bmp";

  std::string Ini() { return desktop.ReadFileText(kIni).value_or("<missing>"); }

  // What the user can tell about the picture panel after a load attempt.
  struct Outcome {
    std::wstring picturePath;
    int pictureW = 0, pictureH = 0;
    gfx::FloatRect selection;
    bool selectionShown = false;
    float maxW = 0, maxH = 0;
    std::vector<std::wstring> messages;
    std::vector<ui::MessageKind> kinds;
    bool operator==(const Outcome&) const = default;
  };
  Outcome Now() {
    Outcome o{form->PicturePath(),
              form->ImgView321.Bitmap().Width(),
              form->ImgView321.Bitmap().Height(),
              form->Seleccionador()->Location(),
              form->Seleccionador()->Visible(),
              form->Seleccionador()->MaxWidth,
              form->Seleccionador()->MaxHeight,
              MessageTexts(),
              {}};
    for (const auto& m : ui.messageBoxes) o.kinds.push_back(m.kind);
    return o;
  }
  // An 800 x 600 picture in the view, the selection moved off its first
  // place, no message shown: the state each attempt starts from.
  void Reset() {
    LoadPicture(kBase, 800, 600);
    form->Seleccionador()->SetLocation({100, 100, 260, 190});
    ui.messageBoxes.clear();
  }
};

// --- drag and drop --------------------------------------------------------------

struct FileCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  bool locked;  // another program holds it open
  bool accepted;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class DroppedFile : public DropAndKeysTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(DroppedFile, LoadsExactlyAsTheDialogWould) {
  const FileCase& c = GetParam();
  Start();
  const std::wstring path = L"C:\\Pictures\\" + std::wstring(c.name, c.name + strlen(c.name));
  desktop.WriteFile(path, c.bytes);
  desktop.systemMessages[32] =
      L"The process cannot access the file because it is being used by another process.\r\n";

  Reset();
  if (c.locked) desktop.InjectFailure("ReadFile", 32);
  ui.dialogAnswers.push_back(path);
  form->btnLoadPicture.UserClick();
  Settle();
  const Outcome viaDialog = Now();

  Reset();
  if (c.locked) desktop.InjectFailure("ReadFile", 32);
  ASSERT_TRUE(ui.DropFiles(*form, {path}));
  Settle();
  const Outcome viaDrop = Now();

  EXPECT_EQ(viaDrop, viaDialog);
  // A refused file leaves the path of the picture shown before.
  EXPECT_EQ(viaDrop.picturePath, c.accepted ? path : kBase);
  EXPECT_EQ(ui.dialogs.size(), 3u);  // the two resets and the dialog attempt: none for the drop
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DroppedFile,
    ::testing::Values(FileCase{"wide.bmp", BmpFile(1920, 1080), false, true},
                      // a bitmap, named jpg
                      FileCase{"PORTRAIT.JPG", BmpFile(1080, 1920), false, true},
                      FileCase{"tiny.bmp", BmpFile(159, 64), false, false},
                      FileCase{"notes.xyz", Bytes("hello"), false, false},
                      FileCase{"fake.bmp", Bytes("\xFF\xD8\xFF\xE0 not a bitmap"), false, false},
                      FileCase{"text.png", Bytes("just some text"), false, false},
                      FileCase{"locked.bmp", BmpFile(300, 200), true, false}),
    [](const ::testing::TestParamInfo<FileCase>& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(DropAndKeysTest, TheFirstOfSeveralFilesIsLoaded) {
  Start();
  desktop.WriteFile(L"C:\\Pictures\\a.bmp", BmpFile(800, 600));
  desktop.WriteFile(L"C:\\Pictures\\b.bmp", BmpFile(300, 200));
  ASSERT_TRUE(ui.DropFiles(*form, {L"C:\\Pictures\\a.bmp", L"C:\\Pictures\\b.bmp"}));
  Settle();
  EXPECT_EQ(form->PicturePath(), L"C:\\Pictures\\a.bmp");
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);
  EXPECT_TRUE(form->Seleccionador()->Visible());
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(desktop.LogTexts("ReadFile(\"C:\\Pictures"),
            std::vector<std::string>{"ReadFile(\"C:\\Pictures\\a.bmp\")"});
}

TEST_F(DropAndKeysTest, AFolderIsRefusedAsAFolderAndChangesNothing) {
  Start();
  desktop.MakeFolder(L"C:\\Pictures\\Holiday");
  Reset();
  const Outcome before = Now();
  ASSERT_TRUE(ui.DropFiles(*form, {L"C:\\Pictures\\Holiday", kBase}));
  ASSERT_EQ(MessageTexts(),
            std::vector<std::wstring>{L"\"C:\\Pictures\\Holiday\" is a folder, not a picture."});
  EXPECT_EQ(ui.messageBoxes[0].kind, ui::MessageKind::Error);
  ui.messageBoxes.clear();
  EXPECT_EQ(Now(), before);  // picture, selection and PicturePath as they were
}

TEST_F(DropAndKeysTest, TheWindowTakesDropsFromStartUpAndNothingReachesTheStartScreen) {
  Start();
  EXPECT_TRUE(desktop.Find(form->Handle())->exStyle & 0x10);  // WS_EX_ACCEPTFILES
  const std::string ini = Ini();
  desktop.WriteFile(L"C:\\Pictures\\a.bmp", BmpFile(800, 600));
  desktop.ClearLog();
  ASSERT_TRUE(ui.DropFiles(*form, {}));  // an empty drop does nothing
  ASSERT_TRUE(ui.DropFiles(*form, {L"C:\\Pictures\\a.bmp"}));
  Settle();
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);
  EXPECT_EQ(Ini(), ini);
  EXPECT_TRUE(desktop.LogTexts("UpdateLayeredWindow").empty());
  EXPECT_TRUE(desktop.LogTexts("WritePrivateProfileString").empty());
}

// --- keyboard and double click --------------------------------------------------

TEST_F(DropAndKeysTest, AClickFocusesTheViewWhichThenTakesTheArrowsAndShowsIt) {
  Start();
  LoadPicture(L"C:\\Pictures\\wide.bmp", 1920, 1080);  // selection (0, 54, 160, 144)
  background::ImageView& view = form->ImgView321;
  // Not focused: the arrows go nowhere.
  EXPECT_FALSE(ui.PressKey(ui::kVkRight));
  EXPECT_EQ(form->Seleccionador()->Location(), (gfx::FloatRect{0, 54, 160, 144}));

  view.MouseDown(ui::MouseButton::Left, 400, 300);  // on the picture, off the selection
  view.MouseUp(ui::MouseButton::Left, 400, 300);
  EXPECT_EQ(ui.Focus(), &view);
  EXPECT_TRUE(view.Focused());
  gfx::Bitmap32 painted(663, 481);
  view.Paint(painted);
  EXPECT_EQ(painted.At(0, 0), background::ImageView::kFocusDark);

  EXPECT_TRUE(ui.PressKey(ui::kVkRight, {true, false}));
  EXPECT_TRUE(ui.PressKey(ui::kVkDown));
  EXPECT_TRUE(ui.PressKey(ui::kVkRight, {false, true}));
  EXPECT_EQ(form->Seleccionador()->Location(), (gfx::FloatRect{10, 55, 171, 145.5625f}));
}

TEST_F(DropAndKeysTest, TheViewIsATabStopBetweenApplyAndLoadPicture) {
  Start();
  EXPECT_TRUE(form->ImgView321.TabStop());
  EXPECT_EQ(form->btnPreview.TabOrder(), 1);
  EXPECT_EQ(form->ImgView321.TabOrder(), 2);
  EXPECT_EQ(form->btnLoadPicture.TabOrder(), 3);
}

struct FitCase {
  int picW, picH;
  gfx::FloatRect fitted;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.picW << "x" << c.picH; }

class DoubleClickFit : public DropAndKeysTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(DoubleClickFit, FillsThePictureInTheScreensProportionsWithinTheLimits) {
  const FitCase& c = GetParam();
  Start();
  LoadPicture(L"C:\\Pictures\\p.bmp", c.picW, c.picH);
  const gfx::IntRect b = form->ImgView321.GetBitmapRect();
  const gfx::FloatRect placed = form->Seleccionador()->Location();
  // Beside the picture, or with another button, nothing happens.
  form->ImgView321.DoubleClick(ui::MouseButton::Left, b.left - 1, b.top);
  form->ImgView321.DoubleClick(ui::MouseButton::Left, b.right, b.bottom - 1);
  form->ImgView321.DoubleClick(ui::MouseButton::Left, b.left, b.top - 1);
  form->ImgView321.DoubleClick(ui::MouseButton::Right, b.left + 1, b.top + 1);
  EXPECT_EQ(form->Seleccionador()->Location(), placed);

  form->ImgView321.DoubleClick(ui::MouseButton::Left, b.left, b.bottom - 1);
  const gfx::FloatRect s = form->Seleccionador()->Location();
  EXPECT_NEAR(s.left, c.fitted.left, 1e-3);
  EXPECT_NEAR(s.top, c.fitted.top, 1e-3);
  EXPECT_NEAR(s.right, c.fitted.right, 1e-3);
  EXPECT_NEAR(s.bottom, c.fitted.bottom, 1e-3);
}

// On a 1920 x 1080 screen.
INSTANTIATE_TEST_SUITE_P(Cases, DoubleClickFit,
                         ::testing::Values(FitCase{1920, 1080, {0, 54.03125f, 663, 426.96875f}},
                                           FitCase{800, 600, {11, 60.21875f, 652, 420.78125f}},
                                           FitCase{1080, 1920, {196, 164.28125f, 467, 316.71875f}},
                                           // Narrower than the minimum width: the picture wins.
                                           FitCase{160, 64, {275.11111f, 208, 388.88889f, 272}}));

// A 16:9 picture on a 16:10 screen: the largest crop in the screen's
// proportions is as high as the picture, 596.8 x 373 in the view, and
// nothing the user does with the mouse or the keys takes it further.
class OtherProportions : public DropAndKeysTest {
 protected:
  // The bitmap rectangle of a 1920 x 1080 picture.
  static constexpr gfx::IntRect kShown{0, 54, 663, 427};
  static constexpr gfx::FloatRect kLargest{0, 54, 596.8f, 427};

  void SetUp() override {
    desktop.screenWidth = 1920;
    desktop.screenHeight = 1200;
  }
  // Each edge on the picture, never beyond it.
  void ExpectOnThePicture(const char* what) {
    const gfx::FloatRect s = form->Seleccionador()->Location();
    EXPECT_GE(s.left, kShown.left) << what;
    EXPECT_GE(s.top, kShown.top) << what;
    EXPECT_LE(s.right, kShown.right) << what;
    EXPECT_LE(s.bottom, kShown.bottom) << what;
  }
  void ExpectNear(const gfx::FloatRect& want, const char* what) {
    const gfx::FloatRect s = form->Seleccionador()->Location();
    EXPECT_NEAR(s.left, want.left, 1e-3) << what;
    EXPECT_NEAR(s.top, want.top, 1e-3) << what;
    EXPECT_NEAR(s.right, want.right, 1e-3) << what;
    EXPECT_NEAR(s.bottom, want.bottom, 1e-3) << what;
  }
};

TEST_F(OtherProportions, ADragNeverTakesTheCropOffThePicture) {
  Start();
  LoadPicture(L"C:\\Pictures\\wide.bmp", 1920, 1080);  // crop (0, 54, 160, 154)
  background::ImageView& view = form->ImgView321;
  // The bottom-right corner, far beyond the picture's bottom-right.
  view.MouseDown(ui::MouseButton::Left, 159, 153);
  view.MouseMove(900, 700);
  view.MouseUp(ui::MouseButton::Left, 900, 700);
  ExpectNear(kLargest, "corner");
  // The whole crop, far down and to the right.
  view.MouseDown(ui::MouseButton::Left, 300, 200);
  view.MouseMove(900, 700);
  view.MouseUp(ui::MouseButton::Left, 900, 700);
  ExpectNear({66.2f, 54, 663, 427}, "move");
  // The top-left corner, far up and to the left.
  view.MouseDown(ui::MouseButton::Left, 66, 54);
  view.MouseMove(-300, -300);
  view.MouseUp(ui::MouseButton::Left, -300, -300);
  ExpectOnThePicture("top-left corner");
}

TEST_F(OtherProportions, KeysNeverTakeTheCropOffThePicture) {
  Start();
  LoadPicture(L"C:\\Pictures\\wide.bmp", 1920, 1080);
  ui.SetFocus(&form->ImgView321);
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(ui.PressKey(ui::kVkDown, {true, true}));
  ExpectNear(kLargest, "grown");
  for (int i = 0; i < 10; ++i) ui.PressKey(ui::kVkRight, {true, false});
  for (int i = 0; i < 10; ++i) ui.PressKey(ui::kVkDown, {true, false});
  ExpectNear({66.2f, 54, 663, 427}, "moved");
}

// Saved on a 16:9 screen as the whole width of the picture; a 16:10 screen
// needs it taller than the picture: shrunk about its top-left corner, it is
// pushed, shown and saved as the largest crop.
TEST_F(OtherProportions, ACropSavedForOtherProportionsIsShrunkOntoThePicture) {
  desktop.WriteFile(L"C:\\Pictures\\wide.bmp", BmpFile(1920, 1080));
  desktop.WriteFile(kIni,
                    "[Settings]\r\nPicture=C:\\Pictures\\wide.bmp\r\nLeft=0\r\nTop=54\r\n"
                    "Width=663\r\nHeight=372\r\n");
  Start();
  Settle();  // the saved picture is read while the window shows
  ExpectNear(kLargest, "restored");
  EXPECT_NE(Ini().find("Left=0\r\nTop=54\r\nWidth=596\r\nHeight=373\r\n"), std::string::npos)
      << Ini();
  // The picture covers the whole Start Screen: no row of it is left empty.
  const gfx::Bitmap32& pushed = desktop.Find(shell.launcher)->pushedContent;
  ASSERT_EQ(pushed.Height(), 1200);
  for (int y : {0, 1199}) EXPECT_NE(pushed.At(960, y) & 0xFFFFFF, 0u) << y;
}

TEST_F(DropAndKeysTest, KeysAndFitChangeNothingUntilApplyAndSave) {
  Start();
  LoadPicture(L"C:\\Pictures\\wide.bmp", 1920, 1080);
  form->btnPreview.UserClick();
  ui.Pump();
  const std::string saved = Ini();
  const gfx::Bitmap32 shown = desktop.Find(shell.launcher)->pushedContent;
  desktop.ClearLog();

  form->ImgView321.MouseDown(ui::MouseButton::Left, 400, 300);
  form->ImgView321.MouseUp(ui::MouseButton::Left, 400, 300);
  for (int i = 0; i < 3; ++i) ui.PressKey(ui::kVkRight, {true, true});
  form->ImgView321.DoubleClick(ui::MouseButton::Left, 400, 300);
  ui.PressKey(ui::kVkLeft, {false, true});
  ui.Pump();
  EXPECT_EQ(form->Seleccionador()->Location(), (gfx::FloatRect{0, 54.03125f, 662, 426.40625f}));
  EXPECT_EQ(Ini(), saved);
  EXPECT_EQ(desktop.Find(shell.launcher)->pushedContent, shown);
  EXPECT_TRUE(desktop.LogTexts("UpdateLayeredWindow").empty());
  EXPECT_TRUE(desktop.LogTexts("SetLayeredWindowAttributes").empty());
  EXPECT_TRUE(desktop.LogTexts("WritePrivateProfileString").empty());

  form->btnPreview.UserClick();
  EXPECT_NE(Ini(), saved);
  EXPECT_NE(Ini().find("Width=662"), std::string::npos) << Ini();
}

}  // namespace
}  // namespace veltrane::testing
