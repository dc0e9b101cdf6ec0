// The custom Start Screen background: loading, opacity bars, apply, settings
// file and display changes, on a simulated desktop with a Start Screen.
#include <filesystem>

#include "app_fixture.h"
#include "background/crop.h"
#include "background/picture_file.h"
#include "background/settings_file.h"
#include "background/start_screen.h"

namespace veltrane::testing {
namespace {

using ::testing::ElementsAre;

class BackgroundTest : public StartScreenAppTest {
 protected:
  const std::wstring kPicture = L"C:\\Pictures\\wide.bmp";

  headless::Window& Tiles() { return *desktop.Find(shell.tiles); }
  std::string Ini() { return desktop.ReadFileText(kIni).value_or("<missing>"); }
  // The program's own window, as the log shows it.
  std::string Main() { return std::to_string(form->Handle()); }
};

// --- loading ------------------------------------------------------------------

struct SizeCase {
  int w, h;
  bool accepted;
};

class PictureSize : public BackgroundTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(PictureSize, SmallPicturesAreRejectedAndTheViewEmptied) {
  Start();
  int widthWhileBoxShown = -1;
  ui.onMessageBox = [&](const headless::MessageBoxRecord&) {
    widthWhileBoxShown = form->ImgView321.Bitmap().Width();
  };
  LoadPicture(kPicture, GetParam().w, GetParam().h);
  EXPECT_EQ(form->PicturePath(), GetParam().accepted ? kPicture : L"");
  if (GetParam().accepted) {
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_EQ(form->ImgView321.Bitmap().Width(), GetParam().w);
    EXPECT_TRUE(form->Seleccionador()->Visible());
  } else {
    ASSERT_EQ(MessageTexts(),
              std::vector<std::wstring>{L"This picture is too small, select another one."});
    EXPECT_EQ(ui.messageBoxes[0].kind, ui::MessageKind::Error);
    // The box comes first, over the picture it refuses; the view empties after.
    EXPECT_EQ(widthWhileBoxShown, GetParam().w);
    EXPECT_TRUE(form->ImgView321.Bitmap().Empty());
    EXPECT_FALSE(form->Seleccionador()->Visible());
  }
}

// A failed attempt never becomes the saved picture: after it, "Apply && Save"
// stores the picture that was accepted before, whichever way the attempt came.
struct FailedAttemptCase {
  const char* what;
  std::vector<std::uint8_t> bytes;  // of C:\Pictures\bad.bmp
  // True sends the file in by drag and drop, false through the open dialog; both ways must fail
  // alike.
  bool dropped;
};

class FailedAttempt : public BackgroundTest,
                      public ::testing::WithParamInterface<FailedAttemptCase> {};

TEST_P(FailedAttempt, LeavesPicturePathAndTheSavedPictureAsTheyWere) {
  const FailedAttemptCase& c = GetParam();
  Start();
  LoadPicture(kPicture, 800, 600);
  const std::wstring bad = L"C:\\Pictures\\bad.bmp";
  desktop.WriteFile(bad, c.bytes);
  if (c.dropped) {
    ASSERT_TRUE(ui.DropFiles(*form, {bad}));
  } else {
    ui.dialogAnswers.push_back(bad);
    form->btnLoadPicture.UserClick();
  }
  Settle();
  ASSERT_EQ(ui.messageBoxes.size(), 1u) << c.what;
  EXPECT_EQ(form->PicturePath(), kPicture) << c.what;
  // A too-small picture leaves the view empty, and then there is nothing to apply.
  if (form->ImgView321.Bitmap().Empty()) LoadPicture(kPicture, 800, 600);
  form->btnPreview.UserClick();
  EXPECT_THAT(Ini(), ::testing::HasSubstr("Picture=C:\\Pictures\\wide.bmp\r\n")) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedAttempt,
    ::testing::Values(FailedAttemptCase{"too small, chosen", BmpFile(100, 50), false},
                      FailedAttemptCase{"too small, dropped", BmpFile(100, 50), true},
                      FailedAttemptCase{"not a picture, chosen", {'B', 'M', 'x'}, false},
                      FailedAttemptCase{"not a picture, dropped", {'B', 'M', 'x'}, true}));

// 160 x 64 is the smallest picture accepted. 159 x 64 and 160 x 63 each miss one limit by a single
// pixel, so the width and the height are tested separately.
INSTANTIATE_TEST_SUITE_P(Cases, PictureSize,
                         ::testing::Values(SizeCase{160, 64, true}, SizeCase{159, 64, false},
                                           SizeCase{160, 63, false}, SizeCase{1920, 1080, true}));

struct PlacementCase {
  int screenW, screenH, picW, picH;
  gfx::FloatRect selection;
  float maxW, maxH;
};

class Placement : public BackgroundTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, SelectionStartsTopLeftInTheScreensProportions) {
  const PlacementCase& c = GetParam();
  desktop.screenWidth = c.screenW;
  desktop.screenHeight = c.screenH;
  Start();
  LoadPicture(kPicture, c.picW, c.picH);
  const gfx::FloatRect s = form->Seleccionador()->Location();
  EXPECT_FLOAT_EQ(s.left, c.selection.left);
  EXPECT_FLOAT_EQ(s.top, c.selection.top);
  EXPECT_FLOAT_EQ(s.right, c.selection.right);
  EXPECT_FLOAT_EQ(s.bottom, c.selection.bottom);
  EXPECT_FLOAT_EQ(form->Seleccionador()->MaxWidth, c.maxW);
  EXPECT_FLOAT_EQ(form->Seleccionador()->MaxHeight, c.maxH);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    ::testing::Values(PlacementCase{1920, 1080, 1920, 1080, {0, 54, 160, 144}, 663, 372.9375f},
                      PlacementCase{1366,
                                    768,
                                    1920,
                                    1080,
                                    {0, 54, 160, 54 + 160.0f * 768 / 1366},
                                    663,
                                    static_cast<float>(768.0 / 1366 * 663)},
                      // On a portrait picture the largest is as wide as the picture.
                      PlacementCase{1920, 1080, 1080, 1920, {196, 0, 356, 90}, 271, 152.4375f},
                      // 160 wide would be taller than the picture: the largest that fits,
                      // narrower than the minimum, is the only crop there is.
                      PlacementCase{
                          1920, 1080, 160, 64, {252, 208, 365.77778f, 272}, 113.77778f, 64},
                      // Square: the width leads.
                      PlacementCase{1920, 1080, 400, 400, {132, 40, 292, 130}, 400, 225}));

TEST_F(BackgroundTest, CancelAndMissingFileChangeNothingVisible) {
  Start();
  ui.dialogAnswers.push_back(std::nullopt);
  form->btnLoadPicture.UserClick();
  EXPECT_EQ(form->PicturePath(), L"");
  ui.dialogAnswers.push_back(L"C:\\Pictures\\gone.png");  // the dialog refuses it
  form->btnLoadPicture.UserClick();
  EXPECT_EQ(form->PicturePath(), L"");
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_TRUE(form->ImgView321.Bitmap().Empty());
}

struct BadFileCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  // Part of the expected box text, searched for rather than compared whole.
  std::wstring message;
};

class BadFile : public BackgroundTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFile, IsReportedAndThePreviousPictureStays) {
  Start();
  LoadPicture(kPicture, 800, 600);
  const gfx::FloatRect before = form->Seleccionador()->Location();
  const std::wstring path =
      L"C:\\Pictures\\" + std::wstring(GetParam().name, GetParam().name + strlen(GetParam().name));
  desktop.WriteFile(path, GetParam().bytes);
  ui.dialogAnswers.push_back(path);
  form->btnLoadPicture.UserClick();
  Settle();
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.messageBoxes[0].kind, ui::MessageKind::Error);
  EXPECT_NE(ui.messageBoxes[0].text.find(GetParam().message), std::wstring::npos)
      << Narrow(ui.messageBoxes[0].text);
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);
  EXPECT_EQ(form->Seleccionador()->Location(), before);
  EXPECT_EQ(form->PicturePath(), kPicture);
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Makes a bitmap whose header claims far more pixels than the file holds, so the decoder has to
// refuse it instead of trusting the stated size.
std::vector<std::uint8_t> HugeBmpHeader() {
  auto b = BmpFile(2, 2);
  // Offsets 18 and 22 hold the width and height, low byte first: 0xA0 + 0x86 * 256 + 0x01 * 65536
  // = 160 + 34304 + 65536 = 100000. The fourth byte is already zero in a 2 x 2 bitmap.
  for (int at : {18, 22}) {  // 100000 x 100000
    b[at] = 0xA0;
    b[at + 1] = 0x86;
    b[at + 2] = 0x01;
  }
  return b;
}

// The .xyz file is refused for its extension, the .bmp files for their contents.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFile,
    ::testing::Values(BadFileCase{"notes.xyz", Bytes("hello"),
                                  L"Unknown picture file extension (.xyz)"},
                      BadFileCase{"fake.bmp", Bytes("\xFF\xD8\xFF\xE0 not a bitmap"),
                                  L"Bitmap image is not valid"},
                      BadFileCase{"huge.bmp", HugeBmpHeader(), L"Bitmap image is not valid"},
                      BadFileCase{"empty.bmp", {}, L"Bitmap image is not valid"},
                      BadFileCase{"text.png", Bytes("just some text"), L""}));

TEST_F(BackgroundTest, LockedFileNamesThePathAndTheSystemsReason) {
  Start();
  LoadPicture(kPicture, 800, 600);
  // The stored text ends in a line break, as Windows system messages do; the box expected below
  // shows it without one.
  desktop.systemMessages[32] =
      L"The process cannot access the file because it is being used by another process.\r\n";
  // Injected after the first load, which must succeed, so that the failure meets the second read.
  // Code 32 selects the message set above.
  desktop.InjectFailure("ReadFile", 32);
  ui.dialogAnswers.push_back(kPicture);
  form->btnLoadPicture.UserClick();
  Settle();
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{
                                L"Cannot open file \"C:\\Pictures\\wide.bmp\". The process cannot "
                                L"access the file because it is being used by another process."});
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);
}

TEST_F(BackgroundTest, AFileOverTheReadLimitIsRefusedFromItsSizeAlone) {
  Start();
  LoadPicture(kPicture, 800, 600);
  const std::wstring huge = L"C:\\Pictures\\huge.bmp";
  desktop.WriteFile(huge, std::string_view("BM"));
  // One byte over the limit of 536870912, so the size check is tested at its edge. The file is
  // stretched on the host's disk, where the simulated drive keeps its files.
  std::filesystem::resize_file(desktop.HostPath(huge),
                               background::kMaxReadFileBytes + 1);  // sparse
  ui.dialogAnswers.push_back(huge);
  form->btnLoadPicture.UserClick();
  Settle();
  // The text gives both the file's real size and the limit, which differ by one.
  EXPECT_EQ(MessageTexts(),
            std::vector<std::wstring>{
                L"Cannot open file \"C:\\Pictures\\huge.bmp\". The file is too large "
                L"to read (536870913 bytes; at most 536870912 bytes are read)"});
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);
}

TEST_F(BackgroundTest, BitmapNamedJpgLoadsAsBitmap) {
  Start();
  LoadPicture(L"C:\\Pictures\\PHOTO.JPG", 300, 200);
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(form->ImgView321.Bitmap().Height(), 200);
}

TEST_F(BackgroundTest, DialogOffersTheElevenFilters) {
  Start();
  // No answer is queued here, because the test looks only at the request the dialog received.
  form->btnLoadPicture.UserClick();
  ASSERT_EQ(ui.dialogs.size(), 1u);
  const auto& f = ui.dialogs[0].filters;
  // Must hold before the list is indexed up to 10, its last entry.
  ASSERT_EQ(f.size(), 11u);
  EXPECT_EQ(f[0].description,
            L"All (*.jpg;*.jpeg;*.gif;*.png;*.bmp;*.tif;*.tiff;*.ico;*.emf;*.wmf)");
  EXPECT_EQ(f[1].description, L"JPEG Image File (*.jpg)");
  EXPECT_EQ(f[10].description, L"Metafiles (*.wmf)");
  EXPECT_EQ(f[10].pattern, L"*.wmf");
}

// --- opacity bars -------------------------------------------------------------

struct TilesCase {
  int position;
  std::wstring label;
  bool layered;
};

class TilesBar : public BackgroundTest, public ::testing::WithParamInterface<TilesCase> {};

// Checks the label, the layered style and the alpha together, since one bar movement has to update
// all three.
TEST_P(TilesBar, LabelAndTileSurfaceFollowTheBar) {
  Start();
  // The bar starts at 128, so setting 128 would be no change. Stepping to 129 first makes the
  // second call a real move.
  form->TrackBar2.UserSetPosition(GetParam().position == 128 ? 129 : GetParam().position);
  form->TrackBar2.UserSetPosition(GetParam().position);
  EXPECT_EQ(form->lblTilesOpacity.Text(), GetParam().label);
  // 0x80000 is the layered bit of the extended window style; at 255 it must be off, below that on.
  EXPECT_EQ((Tiles().exStyle & 0x80000) != 0, GetParam().layered);
  if (GetParam().layered) {
    EXPECT_EQ(Tiles().alpha, GetParam().position);
    EXPECT_EQ(Tiles().layeredFlags, 2u);
  }
}

// 255 turns the effect off and removes the style. 254 and 181 are the two ends of the DARK range,
// and 180 is the first position shown as a number. The word changes the label alone: the alpha is
// still 254 or 181.
INSTANTIATE_TEST_SUITE_P(Cases, TilesBar,
                         ::testing::Values(TilesCase{255, L"OFF", false},
                                           TilesCase{254, L"DARK", true},
                                           TilesCase{181, L"DARK", true},
                                           TilesCase{180, L"180", true},
                                           TilesCase{100, L"100", true}));

TEST_F(BackgroundTest, StartScreenBarMakesTheLauncherLayeredAndThePushCarriesIt) {
  Start();
  form->TrackBar1.UserSetPosition(200);
  EXPECT_EQ(form->lblStartScreenOpacity.Text(), L"200");
  EXPECT_NE(Launcher().exStyle & 0x80000, 0);
  EXPECT_THAT(
      desktop.LogTexts("SetLayeredWindowAttributes"),
      ElementsAre("SetLayeredWindowAttributes(" + std::to_string(shell.launcher) + ", 0, 200, 2)"));
  LoadPicture(kPicture, 800, 600);
  // Drops the calls made by the bar and the load, so that the pushes found below belong to the
  // apply step.
  desktop.ClearLog();
  form->btnPreview.UserClick();
  // The attributes make Windows refuse the first push; the second one lands.
  const std::string push =
      "UpdateLayeredWindow(" + std::to_string(shell.launcher) + ", 1920, 1080, 0, 0, 200, 0, 2)";
  // The identical call appears twice because the refused push is repeated with the same arguments.
  // The 200 in it is the bar's position, carried as the picture's alpha.
  EXPECT_THAT(desktop.LogTexts("UpdateLayeredWindow"), ElementsAre(push, push));
  ASSERT_TRUE(Launcher().hasPushedContent);
  EXPECT_EQ(Launcher().pushedBlend.sourceConstantAlpha, 200);
}

// The program file declares itself dpi-aware, so at high dpi the system hands
// it the physical screen and the push covers the whole Start Screen.
class HighDpi : public BackgroundTest, public ::testing::WithParamInterface<int> {};

// The screen stays 1920 x 1080 at each dpi, so the pushed size must not change with the scale.
TEST_P(HighDpi, ThePushIsBuiltAtThePhysicalScreenSize) {
  desktop.dpi = GetParam();
  Start();
  LoadPicture(kPicture, 800, 600);
  form->btnPreview.UserClick();
  ASSERT_TRUE(Launcher().hasPushedContent);
  EXPECT_EQ(Launcher().pushedWidth, 1920);
  EXPECT_EQ(Launcher().pushedHeight, 1080);
}

INSTANTIATE_TEST_SUITE_P(Dpi, HighDpi, ::testing::Values(96, 144, 192));

// The crop rectangle lives in 96-dpi units: config.ini means the same crop at
// every display scale, and a drag by the same distance on screen moves it by
// the same amount. Only the window's pixels are scaled.
struct ScaledCrop {
  // In 96-dpi units, so it can be compared directly between runs at different scales.
  gfx::FloatRect selection;
  // In the picture's own pixels: the part of the file that the crop covers.
  gfx::IntRect source;
  gfx::Bitmap32 pushed;
  int viewWidth = 0;         // the view's window, in physical pixels
  gfx::Color32 atFrame = 0;  // the pixel under the frame's top-left corner
};

ScaledCrop RestoreAndDragAt(int dpi) {
  headless::Desktop desktop;
  desktop.dpi = dpi;
  // A screen the window fits at 200 %, as such scales are chosen for: the
  // window is drawn at the system's scale at every dpi here.
  desktop.screenWidth = 3840;
  desktop.screenHeight = 2160;
  headless::HeadlessOs os{desktop};
  headless::HeadlessUi ui{desktop};
  desktop.MakeFolder(L"C:\\Program Files\\Veltrane");
  const headless::Desktop::StartScreen shell = desktop.AddStartScreen();
  desktop.WriteFile(L"C:\\Pictures\\photo.bmp", BmpFile(1600, 1200));
  desktop.WriteFile(L"C:\\Program Files\\Veltrane\\config.ini",
                    "[Settings]\r\nPicture=C:\\Pictures\\photo.bmp\r\nLeft=100\r\nTop=60\r\n"
                    "Width=200\r\nHeight=112\r\n");
  app::TForm1 form(os, ui);
  do ui.Pump();
  while (desktop.FinishWork());  // the saved picture is read while the window shows
  // The hand presses inside the crop and moves 40 by 20 logical pixels: 60 by
  // 30 of the screen's at 144 dpi.
  const ui::Scale scale = ui.DisplayScale();
  const os::Point press{scale.Edge(150), scale.Edge(100)};
  const os::Point to{scale.Edge(190), scale.Edge(120)};
  ui.MouseDown(form.ImgView321, ui::MouseButton::Left, press);
  ui.MouseMove(form.ImgView321, to);
  ui.MouseUp(form.ImgView321, ui::MouseButton::Left, to);
  form.btnPreview.UserClick();
  ScaledCrop out;
  out.selection = form.Seleccionador()->Location();
  const gfx::IntRect bitmapRect = form.ImgView321.GetBitmapRect();
  out.source = background::SourceRect(
      out.selection, bitmapRect, background::ScaleFactorsFor(form.ImgView321.Bitmap(), bitmapRect));
  out.pushed = desktop.Find(shell.launcher)->pushedContent;
  const gfx::Bitmap32 shown = ui.Painted(form.ImgView321);
  out.viewWidth = shown.Width();
  out.atFrame = shown.At(scale.Edge(140) + 1, scale.Edge(80));
  return out;
}

TEST(ScaledCropTest, ASavedCropMeansTheSameSourceAtEveryDpi) {
  const ScaledCrop at96 = RestoreAndDragAt(96);
  // The restored crop (100, 60, 300, 172.5) moved by 40 and 20.
  EXPECT_EQ(at96.selection, (gfx::FloatRect{140, 80, 340, 192.5f}));
  EXPECT_EQ(at96.viewWidth, 663);
  const gfx::Color32 blue = gfx::Argb(255, 49, 101, 185);
  EXPECT_EQ(at96.atFrame, blue);
  // The 96 dpi run is the reference. Crop, source and pushed picture must equal it exactly, while
  // the view's width must grow.
  for (int dpi : {120, 144, 192}) {
    const ScaledCrop scaled = RestoreAndDragAt(dpi);
    EXPECT_EQ(scaled.selection, at96.selection) << dpi;
    EXPECT_EQ(scaled.source, at96.source) << dpi;
    EXPECT_TRUE(scaled.pushed == at96.pushed) << dpi;
    // The view's window and the frame drawn in it are scaled.
    EXPECT_EQ(scaled.viewWidth, ui::Scale(dpi).ToPhysical(ui::Rect{8, 6, 663, 481}).width) << dpi;
    EXPECT_EQ(scaled.atFrame, blue) << dpi;
  }
}

// With the launcher gone, moving the tiles bar must not change its label either, which keeps the
// 255 it started with although the bar stands at 150.
TEST_F(BackgroundTest, WithoutStartScreenOnlyTheStartScreenLabelChanges) {
  desktop.RemoveWindow(shell.launcher);
  Start();
  form->TrackBar1.UserSetPosition(150);
  form->TrackBar2.UserSetPosition(150);
  EXPECT_EQ(form->lblStartScreenOpacity.Text(), L"150");
  EXPECT_EQ(form->lblTilesOpacity.Text(), L"255");
  EXPECT_TRUE(desktop.LogTexts("SetWindowLongW").empty());
}

TEST_F(BackgroundTest, WithoutTileSurfaceTheTilesLabelKeepsItsText) {
  desktop.RemoveWindow(shell.tiles);
  Start();
  // 150 and 255 cover both outcomes of the handler, a visible value and OFF; neither may reach the
  // label without a tile surface.
  for (int position : {150, 255}) {
    form->TrackBar2.UserSetPosition(position);
    EXPECT_EQ(form->lblTilesOpacity.Text(), L"255") << position;
  }
  EXPECT_TRUE(desktop.LogTexts("SetWindowLongW").empty());
}

struct ClearCase {
  int screenW, screenH;
};

class Clearing : public BackgroundTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(Clearing, PushesAScreenSizedBlankAndUnlayersTheTiles) {
  const int w = GetParam().screenW, h = GetParam().screenH;
  desktop.screenWidth = w;
  desktop.screenHeight = h;
  Start();
  form->TrackBar2.UserSetPosition(150);
  ASSERT_NE(Tiles().exStyle & 0x80000, 0);
  LayerTheLauncher();
  background::ClearStartScreen(os, app::kStartScreenWindows, 255);
  EXPECT_EQ(Launcher().pushedWidth, w);
  EXPECT_EQ(Launcher().pushedHeight, h);
  EXPECT_EQ(Launcher().pushedContent, gfx::Bitmap32(w, h, 0));
  EXPECT_EQ(Launcher().pushedSourceWidth, w);
  EXPECT_EQ(Launcher().pushedSourceHeight, h);
  EXPECT_EQ(Tiles().exStyle & 0x80000, 0);
}

// One landscape and one portrait screen, so a swap of width and height would be noticed.
INSTANTIATE_TEST_SUITE_P(Screens, Clearing,
                         ::testing::Values(ClearCase{1366, 768}, ClearCase{768, 1366}));

// --- apply --------------------------------------------------------------------

TEST_F(BackgroundTest, ApplyWithoutPictureOnlyAsksForOne) {
  Start();
  // Taken after Start(), because the first start itself writes the default settings.
  const std::string before = Ini();
  desktop.ClearLog();
  form->btnPreview.UserClick();
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"Please load a picture first!"});
  EXPECT_EQ(ui.messageBoxes[0].kind, ui::MessageKind::Information);
  EXPECT_EQ(Ini(), before);
  EXPECT_TRUE(desktop.LogTexts("UpdateLayeredWindow").empty());
  EXPECT_TRUE(desktop.LogTexts("PostMessageW").empty());
}

TEST_F(BackgroundTest, ApplyPushesTheCropOpensTheStartScreenThenSaves) {
  Start();
  LoadPicture(kPicture, 1920, 1080);
  LayerTheLauncher();
  desktop.ClearLog();
  form->btnPreview.UserClick();
  // Pushed, then the Start Screen asked for, then the file written.
  const auto calls = desktop.LogTexts();
  auto first = [&](const std::string& prefix) {
    return std::find_if(calls.begin(), calls.end(),
                        [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }) -
           calls.begin();
  };
  EXPECT_LT(first("UpdateLayeredWindow"), first("PostMessageW(" + Main() + ", 274, 61744, 0)"));
  EXPECT_LT(first("PostMessageW"), first("WritePrivateProfileStringW"));
  EXPECT_EQ(desktop.startScreenShownCount, 0);  // only once the handler returned
  ui.Pump();
  EXPECT_EQ(desktop.startScreenShownCount, 1);
  // The selection (0, 54, 160, 144) over a 663 x 373 display of a 1920 x 1080
  // picture: source (0, 0) to (463, 260).
  ASSERT_TRUE(Launcher().hasPushedContent);
  EXPECT_EQ(Launcher().pushedContent.At(0, 0), gfx::Argb(255, 0, 0, 7));
  const gfx::Color32 last = Launcher().pushedContent.At(1919, 1079);
  EXPECT_EQ(gfx::RedOf(last), 462 % 256);
  EXPECT_EQ(gfx::GreenOf(last), 259 % 256);
  EXPECT_EQ(Ini(),
            "[Settings]\r\nPicture=C:\\Pictures\\wide.bmp\r\nLeft=0\r\nTop=54\r\nWidth=160\r\n"
            "Height=90\r\nOpacity=255\r\nTilesOpacity=128\r\n");
}

TEST_F(BackgroundTest, UnwritableSettingsFileIsReportedAfterThePush) {
  Start();
  LoadPicture(kPicture, 800, 600);
  // Injected after Start(), which writes the file too and would otherwise already fail.
  desktop.InjectFailure("WritePrivateProfileStringW", 5, 100);
  desktop.ClearLog();
  form->btnPreview.UserClick();
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{
                                L"Unable to write to C:\\Program Files\\Veltrane\\config.ini."});
  EXPECT_EQ(desktop.LogTexts("WritePrivateProfileStringW").size(), 1u);  // stops at the first key
  // The push comes before the save, so the new background is in place even though the settings
  // could not be stored.
  EXPECT_TRUE(Launcher().hasPushedContent);
}

// A full drive: config.ini keeps every byte it had, another program's lines
// and the slideshow's keys too, the user is told, and nothing of the failed
// save is left beside it.
TEST_F(BackgroundTest, ASaveOnAFullDriveKeepsTheOldFileWholeAndSaysSo) {
  Start();
  LoadPicture(kPicture, 800, 600);
  const std::string before =
      "[Settings]\r\nPicture=C:\\old.bmp\r\nLeft=3\r\nSlideshowFolder=C:\\Wallpapers\r\n"
      "SlideshowMinutes=5\r\n[Other]\r\nnote=" +
      std::string(5000, 'n') + "\r\n";
  desktop.WriteFile(kIni, before);
  // Room for the copy and a little more, not for the whole new file.
  desktop.FillDisk(before.size() + 40);
  form->btnPreview.UserClick();
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{
                                L"Unable to write to C:\\Program Files\\Veltrane\\config.ini."});
  EXPECT_EQ(Ini(), before);
  EXPECT_FALSE(desktop.ReadFileText(std::wstring(kIni) + L".new"));
  EXPECT_EQ(desktop.DiskFree(), before.size() + 40);
  // With room again, the next apply saves every key at once: one move.
  desktop.FillDisk(std::uint64_t{1} << 30);
  desktop.ClearLog();
  form->btnPreview.UserClick();
  EXPECT_EQ(desktop.LogTexts("MoveFileExW").size(), 1u);
  const std::string after = Ini();
  EXPECT_NE(after.find("SlideshowMinutes=5\r\n"), std::string::npos);
  EXPECT_NE(after.find("[Other]\r\nnote=" + std::string(5000, 'n') + "\r\n"), std::string::npos);
  EXPECT_NE(after.find("Picture=C:\\Pictures\\"), std::string::npos);
}

// --- settings file ------------------------------------------------------------

struct SavedCase {
  gfx::FloatRect selection;
  std::string keys;  // Left, Top, Width, Height as written
};

// Calls SaveSettings without a form, because fractional edges like these are easier to pass in
// than to produce by dragging.
TEST_F(BackgroundTest, SavedSelectionIsTruncatedEdgesAndTruncatedDifferences) {
  // First case: 170.4 - 10.6 = 159.8 gives 159 and 110.5 - 20.7 = 89.8 gives 89, where the
  // truncated edges would give 160 and 90. Second case: -0.6 becomes 0 and -10.5 becomes -10,
  // while 159.2 + 0.6 = 159.8 gives 159 and 80.1 + 10.5 = 90.6 gives 90.
  const SavedCase cases[] = {
      // Width and height from the float edges, not from the truncated ones.
      {{10.6f, 20.7f, 170.4f, 110.5f}, "Left=10\r\nTop=20\r\nWidth=159\r\nHeight=89\r\n"},
      // Toward zero, never down or to the nearest.
      {{-0.6f, -10.5f, 159.2f, 80.1f}, "Left=0\r\nTop=-10\r\nWidth=159\r\nHeight=90\r\n"},
  };
  for (const SavedCase& c : cases) {
    background::SettingsFile file(os);
    // The second round replaces the values already in the file, so the comparison also shows that
    // no key is added twice.
    background::SaveSettings(file, {L"p.bmp", c.selection, 200, 150});
    EXPECT_EQ(Ini(),
              "[Settings]\r\nPicture=p.bmp\r\n" + c.keys + "Opacity=200\r\nTilesOpacity=150\r\n")
        << c.selection.left;
  }
}

TEST_F(BackgroundTest, RestoreRunsBothBarHandlersAndSetsTheLimitsEvenWhenNothingMoves) {
  // The bars already stand at 255 and 128: only the direct calls reach the
  // Start Screen and the labels.
  desktop.WriteFile(kPicture, BmpFile(800, 600));
  desktop.WriteFile(kIni,
                    "[Settings]\r\nPicture=C:\\Pictures\\wide.bmp\r\nOpacity=255\r\n"
                    "TilesOpacity=128\r\n");
  Start();
  Settle();  // the saved picture is read while the window shows
  EXPECT_EQ(form->lblStartScreenOpacity.Text(), L"255");
  EXPECT_EQ(form->lblTilesOpacity.Text(), L"128");
  EXPECT_THAT(
      desktop.LogTexts("SetLayeredWindowAttributes"),
      ElementsAre("SetLayeredWindowAttributes(" + std::to_string(shell.launcher) + ", 0, 255, 2)",
                  "SetLayeredWindowAttributes(" + std::to_string(shell.tiles) + ", 0, 128, 2)"));
  // An 800 x 600 picture lies at (11, 0, 652, 481): wider than high.
  EXPECT_FLOAT_EQ(form->Seleccionador()->MaxWidth, 641);
  EXPECT_FLOAT_EQ(form->Seleccionador()->MaxHeight, 360.5625f);
}

TEST_F(BackgroundTest, FirstStartWritesTheDefaultsAndRestoresNothing) {
  Start();
  EXPECT_EQ(Ini(),
            "[Settings]\r\nPicture=\r\nLeft=0\r\nTop=0\r\nWidth=0\r\nHeight=0\r\nOpacity=255\r\n"
            "TilesOpacity=255\r\n");
  EXPECT_EQ(form->TrackBar2.Position(), 128);
  EXPECT_EQ(form->lblTilesOpacity.Text(), L"255");
  EXPECT_FALSE(form->Seleccionador()->Visible());
  EXPECT_TRUE(desktop.LogTexts("UpdateLayeredWindow").empty());
}

struct RestoreCase {
  int screenW, screenH;
  // The lines that follow Picture; a key left out makes the restore use its default.
  std::string ini;
  gfx::FloatRect selection;
  std::string rewritten;  // the keys after Picture, as the restore saves them
  // The expected bar position, which is also the alpha of the push.
  int opacity;
};

class Restore : public BackgroundTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(Restore, LaterStartRestoresAndRewrites) {
  const RestoreCase& c = GetParam();
  desktop.screenWidth = c.screenW;
  desktop.screenHeight = c.screenH;
  desktop.WriteFile(kPicture, BmpFile(800, 600));
  desktop.WriteFile(kIni, "[Settings]\r\nPicture=C:\\Pictures\\wide.bmp\r\n" + c.ini);
  Start();
  Settle();  // the saved picture is read while the window shows
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_TRUE(form->Seleccionador()->Visible());
  const gfx::FloatRect s = form->Seleccionador()->Location();
  EXPECT_FLOAT_EQ(s.left, c.selection.left);
  EXPECT_FLOAT_EQ(s.top, c.selection.top);
  EXPECT_FLOAT_EQ(s.right, c.selection.right);
  EXPECT_NEAR(s.bottom, c.selection.bottom, 0.01);
  EXPECT_EQ(form->TrackBar1.Position(), c.opacity);
  EXPECT_EQ(Ini().substr(Ini().find("Left=")), c.rewritten);
  // Pushed after the bar set the launcher's alpha, which Windows answers by
  // refusing the push: the layered style is renewed and the picture lands.
  EXPECT_EQ(desktop.LogTexts("UpdateLayeredWindow").size(), 2u);
  ASSERT_TRUE(Launcher().hasPushedContent);
  EXPECT_EQ(Launcher().pushedBlend.sourceConstantAlpha, c.opacity);
  ui.Pump();
  EXPECT_EQ(desktop.startScreenShownCount, 0);
}

// In the first case Left=0 lies outside the displayed picture, so the crop moves to 11 and keeps
// its width of 400. The saved Height=1 is ignored in favour of 400 * 1080 / 1920 = 225. On the
// 1366 x 768 screen the height is 224.89, saved as 224, and an opacity of 50 is raised to 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, Restore,
    ::testing::Values(
        RestoreCase{
            1920,
            1080,
            "Left=0\r\nTop=20\r\nWidth=400\r\nHeight=1\r\n",
            {11, 20, 411, 245},  // moved onto the picture, (11, 0, 652, 481)
            "Left=11\r\nTop=20\r\nWidth=400\r\nHeight=225\r\nOpacity=255\r\nTilesOpacity=255\r\n",
            255},
        RestoreCase{
            1366,
            768,
            "Left=0\r\nTop=20\r\nWidth=400\r\nHeight=1\r\nOpacity=50\r\n",
            {11, 20, 411, 244.89f},
            "Left=11\r\nTop=20\r\nWidth=400\r\nHeight=224\r\nOpacity=100\r\nTilesOpacity=255\r\n",
            100},
        // "Width" missing: 160 wide; a non-number reads as its default.
        RestoreCase{
            1920,
            1080,
            "Left=abc\r\nTop=10\r\n",
            {11, 10, 171, 100},
            "Left=11\r\nTop=10\r\nWidth=160\r\nHeight=90\r\nOpacity=255\r\nTilesOpacity=255\r\n",
            255}));

TEST_F(BackgroundTest, RestoreWithTilesAtMaximumTurnsTheTilesOff) {
  desktop.WriteFile(kPicture, BmpFile(800, 600));
  desktop.WriteFile(kIni, "[Settings]\r\nPicture=C:\\Pictures\\wide.bmp\r\nTilesOpacity=255\r\n");
  Tiles().exStyle |= 0x80000;
  Start();
  Settle();  // the saved picture is read while the window shows
  EXPECT_EQ(form->lblTilesOpacity.Text(), L"OFF");
  EXPECT_EQ(Tiles().exStyle & 0x80000, 0);
}

TEST_F(BackgroundTest, HandEditedExtremesNeitherOverflowNorCrash) {
  desktop.WriteFile(kPicture, BmpFile(800, 600));
  desktop.WriteFile(kIni,
                    "[Settings]\r\nPicture=C:\\Pictures\\wide.bmp\r\nLeft=2147483647\r\n"
                    "Top=-2147483648\r\nWidth=2147483647\r\n");
  Start();
  Settle();  // the saved picture is read while the window shows
  EXPECT_TRUE(ui.messageBoxes.empty());
  // Shrunk to the largest crop and brought onto the picture, (11, 0, 652, 481).
  const gfx::FloatRect s = form->Seleccionador()->Location();
  EXPECT_FLOAT_EQ(s.left, 11);
  EXPECT_FLOAT_EQ(s.top, 0);
  EXPECT_FLOAT_EQ(s.right, 652);
  EXPECT_NEAR(s.bottom, 360.5625f, 1e-3);
}

TEST_F(BackgroundTest, SavedPictureThatCannotBeReadEndsTheRestore) {
  desktop.WriteFile(kPicture, std::vector<std::uint8_t>{'B', 'M', 1, 2});
  desktop.WriteFile(kIni, "[Settings]\r\nPicture=C:\\Pictures\\wide.bmp\r\nOpacity=150\r\n");
  const std::string before = Ini();
  Start();
  Settle();  // the saved picture is read while the window shows
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"Bitmap image is not valid."});
  EXPECT_FALSE(form->Seleccionador()->Visible());
  EXPECT_EQ(form->TrackBar1.Position(), 255);
  EXPECT_EQ(Ini(), before);
}

// What many editors save: UTF-8 without a mark. Read as UTF-8 from the start,
// the picture named in other scripts comes back, and the file turns Unicode
// with every line kept.
TEST_F(BackgroundTest, AUtf8FileWithoutAMarkRestoresAPictureNamedInAnyScript) {
  const std::wstring picture = L"C:\\\u0424\u043E\u0442\u043E\\\u03A9mega \u65E5\u672C.bmp";
  desktop.WriteFile(picture, BmpFile(800, 600));
  const std::string utf8Picture =
      "C:\\\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE\\\xCE\xA9mega \xE6\x97\xA5\xE6\x9C\xAC.bmp";
  desktop.WriteFile(kIni, "; mine\r\n[Settings]\r\nPicture=" + utf8Picture +
                              "\r\nSlideshowFolder=D:\\\xD0\xA4\r\n");
  Start();
  Settle();  // the saved picture is read while the window shows
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(form->PicturePath(), picture);
  EXPECT_TRUE(form->Seleccionador()->Visible());
  EXPECT_EQ(form->Slideshow().Folder(), L"D:\\\u0424");
  const std::string bytes = Ini();
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  std::string kept;  // the user's own first lines, now in UTF-16LE
  for (char c : std::string("; mine\r\n[Settings]\r\n")) kept += {c, '\0'};
  EXPECT_EQ(bytes.substr(2, kept.size()), kept);
}

// A file too large to read is not rewritten, and the user learns why.
TEST_F(BackgroundTest, ASettingsFileTooLargeToReadSaysSoAndStaysAsItWas) {
  desktop.WriteFile(kIni, std::string("[Settings]\r\nPicture=\r\n"));
  // 64 * 1048576 + 1 = 67108865 bytes, one more than may be read.
  std::filesystem::resize_file(desktop.HostPath(kIni), (std::uint64_t{64} << 20) + 1);
  const auto size = std::filesystem::file_size(desktop.HostPath(kIni));
  background::SettingsFile file(os);
  try {
    file.WriteString(L"SlideshowFolder", L"D:\\\u0424\u043E\u0442\u043E");
    // Reached only if the write did not throw, which would otherwise let the test pass without
    // checking anything.
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Message(),
              L"Unable to write to C:\\Program Files\\Veltrane\\config.ini: the file is too "
              L"large to read (67108865 bytes; at most 67108864 bytes are read)");
  }
  EXPECT_EQ(std::filesystem::file_size(desktop.HostPath(kIni)), size);
  // A refused write must not leave a second file behind next to the settings file.
  EXPECT_FALSE(std::filesystem::exists(desktop.HostPath(std::wstring(kIni) + L".new")));
}

TEST_F(BackgroundTest, UnwritableProgramFolderIsReportedAtStartAndTheProgramRunsOn) {
  desktop.MakeFolder(kIni);  // a folder where the file should be
  Start();
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{
                                L"Unable to write to C:\\Program Files\\Veltrane\\config.ini."});
  // The about label opens a box of its own, so a second box shows that the form still responds
  // after the failed write.
  form->Label6.UserClick();
  EXPECT_EQ(ui.messageBoxes.size(), 2u);
}

// --- display changes ----------------------------------------------------------

TEST_F(BackgroundTest, DisplayChangeReappliesAtTheNewSizeWithoutOpeningTheStartScreen) {
  Start();
  LoadPicture(kPicture, 800, 600);
  // Moved before ClearLog(), so the one attribute call expected below is the one made by the
  // display change.
  form->TrackBar1.UserSetPosition(180);
  // The new size is set on the desktop and not passed in the message, whose last parameter is 0
  // below. The push of 1280 x 720 therefore shows that the handler asks the system.
  desktop.screenWidth = 1280;
  desktop.screenHeight = 720;
  desktop.ClearLog();
  std::intptr_t result = 0;
  EXPECT_TRUE(form->OnMessage(os::win::kWmDisplayChange, 32, 0, &result));
  const std::string l = std::to_string(shell.launcher);
  const auto styles = desktop.LogTexts("SetWindowLongW");
  ASSERT_GE(styles.size(), 2u);
  EXPECT_THAT(desktop.LogTexts("RedrawWindow"), ElementsAre("RedrawWindow(" + l + ", 1157)"));
  EXPECT_THAT(desktop.LogTexts("SetLayeredWindowAttributes"),
              ElementsAre("SetLayeredWindowAttributes(" + l + ", 0, 180, 2)"));
  // Refused after the attributes, pushed again once the style was renewed.
  const std::string push = "UpdateLayeredWindow(" + l + ", 1280, 720, 0, 0, 180, 0, 2)";
  EXPECT_THAT(desktop.LogTexts("UpdateLayeredWindow"), ElementsAre(push, push));
  EXPECT_EQ(Launcher().pushedWidth, 1280);
  // The message must still reach the default handling, exactly once.
  EXPECT_EQ(desktop.LogTexts("DefWindowProcW").size(), 1u);
  ui.Pump();
  // The same apply step opens the Start Screen after a button click, but a change of display must
  // not do so.
  EXPECT_EQ(desktop.startScreenShownCount, 0);
  // Applying again also saves, so the moved bar's value is now in the file.
  EXPECT_NE(Ini().find("Opacity=180"), std::string::npos);
}

// A user of patterns only: display changes renew the launcher's style and
// alpha and nothing more, however many come; the button still asks.
TEST_F(BackgroundTest, DisplayChangeWithoutPictureDoesTheWindowStepsAndNothingElse) {
  Start();
  const std::string ini = Ini();
  desktop.ClearLog();
  std::intptr_t result = 0;
  for (int i = 0; i < 3; ++i) form->OnMessage(os::win::kWmDisplayChange, 32, 0, &result);
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(desktop.LogTexts("SetLayeredWindowAttributes").size(), 3u);
  EXPECT_EQ(desktop.LogTexts("RedrawWindow").size(), 3u);
  EXPECT_TRUE(desktop.LogTexts("UpdateLayeredWindow").empty());
  EXPECT_TRUE(desktop.LogTexts("WritePrivateProfileStringW").empty());
  EXPECT_EQ(desktop.LogTexts("DefWindowProcW").size(), 3u);
  // Its own window comes back onto the screen, whose shape may have changed.
  EXPECT_EQ(desktop.LogTexts("KeepOnWorkArea(" + Main() + ")").size(), 3u);
  EXPECT_EQ(Ini(), ini);
  form->btnPreview.UserClick();
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"Please load a picture first!"});
}

TEST_F(BackgroundTest, DisplayChangeWhoseApplyFailsSkipsTheDefaultHandling) {
  Start();
  LoadPicture(kPicture, 800, 600);
  // Makes the save at the end of the apply step fail, after the picture itself has loaded
  // normally.
  desktop.InjectFailure("WritePrivateProfileStringW", 5, 100);
  desktop.ClearLog();
  std::intptr_t result = 0;
  form->OnMessage(os::win::kWmDisplayChange, 32, 0, &result);
  EXPECT_EQ(ui.messageBoxes.size(), 1u);
  // The failure leaves the handler before it reaches the default handling, in contrast to the
  // successful case, where that call is logged once.
  EXPECT_TRUE(desktop.LogTexts("DefWindowProcW").empty());
}

}  // namespace
}  // namespace veltrane::testing
