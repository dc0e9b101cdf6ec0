// The "Whole picture" check box: the whole picture on a backdrop of itself
// behind the Start Screen instead of the crop, from every way a picture
// comes in, with the crop kept aside for when it is unticked.
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "app_fixture.h"
#include "background/crop.h"
#include "platform/gfx/resample.h"

namespace veltrane::testing {
namespace {

// A 24-bit bitmap file that looks enough like a photograph for a blur to be
// judged: a sky from deep blue to amber, a sun, two ridges of hills, a row
// of dark trees, and a fine grain over all of it.
std::vector<std::uint8_t> PhotoFile(int w, int h) {
  std::uint32_t grain = 12345;
  return BmpFileOf(w, h, [&](int x, int y, std::uint8_t* out) {
    const double u = double(x) / w, v = double(y) / h;
    double r = 30 + 215 * v, g = 50 + 130 * v, bl = 140 - 80 * v;  // the sky
    const double sun = std::hypot(u - 0.7, (v - 0.3) * h / w) * w / std::min(w, h);
    if (sun < 0.08)
      r = 255, g = 236, bl = 180;
    else if (sun < 0.25)
      r += 60 * (0.25 - sun) / 0.17, g += 40 * (0.25 - sun) / 0.17;
    if (v > 0.62 + 0.06 * std::sin(u * 9)) r = 70 + 40 * v, g = 90 + 30 * u, bl = 60;
    if (v > 0.75 + 0.05 * std::sin(u * 5 + 1)) r = 25 + 30 * u, g = 60 + 20 * v, bl = 35;
    if (v > 0.7 && std::fmod(u * 23, 1.0) < 0.12 && v < 0.9) r = 15, g = 35, bl = 20;
    grain = grain * 1664525u + 1013904223u;
    const double n = static_cast<int>(grain >> 28) - 7.5;
    out[0] = static_cast<std::uint8_t>(std::clamp(bl + n, 0.0, 255.0));
    out[1] = static_cast<std::uint8_t>(std::clamp(g + n, 0.0, 255.0));
    out[2] = static_cast<std::uint8_t>(std::clamp(r + n, 0.0, 255.0));
  });
}

// What was pushed, as a 24-bit bitmap file in the folder VELTRANE_SAVE_PUSHED
// names, if it names one: the way to look at the picture behind the Start
// Screen, which no screenshot under Wine can show.
void SaveWhenAsked(const gfx::Bitmap32& pushed, const std::string& name) {
  const char* folder = std::getenv("VELTRANE_SAVE_PUSHED");
  if (!folder || !*folder) return;
  const std::vector<std::uint8_t> b =
      BmpFileOf(pushed.Width(), pushed.Height(), [&](int x, int y, std::uint8_t* out) {
        const gfx::Color32 c = pushed.At(x, y);
        out[0] = gfx::BlueOf(c), out[1] = gfx::GreenOf(c), out[2] = gfx::RedOf(c);
      });
  std::ofstream(std::string(folder) + "/" + name + ".bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class WholePictureTest : public StartScreenAppTest {
 protected:
  const std::wstring kPicture = L"C:\\Pictures\\tall.bmp";
  // Layered already, so the simulated shell takes a push.
  WholePictureTest() { LayerTheLauncher(); }

  std::string Ini() { return desktop.ReadFileText(kIni).value_or("<missing>"); }
  std::string Line(const std::string& key) {
    const std::string ini = Ini();
    const auto at = ini.find("\n" + key + "=");
    return at == std::string::npos ? "" : ini.substr(at + 1, ini.find("\r\n", at + 1) + 1 - at);
  }
  const gfx::Bitmap32& Pushed() { return desktop.Find(shell.launcher)->pushedContent; }
  gfx::Bitmap32 Whole() {
    return background::WholePictureToScreen(form->ImgView321.Bitmap(), desktop.screenWidth,
                                            desktop.screenHeight, form->ImgView321.GetSampling());
  }
  gfx::Bitmap32 Crop() {
    return background::CropToScreen(form->ImgView321.Bitmap(), form->Seleccionador()->Location(),
                                    form->ImgView321.GetBitmapRect(), desktop.screenWidth,
                                    desktop.screenHeight, form->ImgView321.GetSampling());
  }
  // The view as painted, selection included.
  gfx::Bitmap32 ViewPainted() {
    const ui::Rect b = form->ImgView321.Bounds();
    gfx::Bitmap32 buffer(b.width, b.height);
    form->ImgView321.Paint(buffer);
    return buffer;
  }
};

TEST_F(WholePictureTest, SitsBesideSmoothAndComesNextInTheTabOrder) {
  app::TForm1& f = Start();
  EXPECT_EQ(f.chkWholePicture.Parent(), &f.Panel1);
  EXPECT_EQ(f.chkWholePicture.Text(), L"&Whole picture");  // Alt+W
  EXPECT_EQ(f.chkWholePicture.Bounds().top, f.chkSmooth.Bounds().top);
  EXPECT_GE(f.chkWholePicture.Bounds().left,
            f.chkSmooth.Bounds().left + f.chkSmooth.Bounds().width);
  EXPECT_LE(f.chkWholePicture.Bounds().left + f.chkWholePicture.Bounds().width,
            f.Button1.Bounds().left);
  EXPECT_TRUE(f.chkWholePicture.TabStop());
  EXPECT_EQ(f.chkWholePicture.TabOrder(), f.chkSmooth.TabOrder() + 1);
  EXPECT_EQ(f.Button1.TabOrder(), f.chkWholePicture.TabOrder() + 1);
  EXPECT_FALSE(f.chkWholePicture.Checked());
}

TEST_F(WholePictureTest, TickedTheViewFramesAllOfThePictureAndTakesNoCropGestures) {
  Start();
  LoadPicture(kPicture, 600, 900);
  background::TSeleccionador& sel = *form->Seleccionador();
  const ui::KeyShift none{false, false}, ctrl{false, true};
  // The view takes the focus from a click on the picture, off the crop.
  form->ImgView321.MouseDown(ui::MouseButton::Left, 400, 400);
  form->ImgView321.MouseUp(ui::MouseButton::Left, 400, 400);
  ASSERT_TRUE(form->ImgView321.Focused());
  // The user's crop, moved off its first place.
  ASSERT_TRUE(sel.KeyDown(ui::kVkDown, none));
  const gfx::FloatRect crop = sel.Location();
  const gfx::Bitmap32 cropView = ViewPainted();

  form->chkWholePicture.UserClick();
  const gfx::Bitmap32 wholeView = ViewPainted();
  EXPECT_NE(wholeView, cropView);
  // The frame runs along the picture's own edge rows and columns.
  const gfx::IntRect b = form->ImgView321.GetBitmapRect();
  const gfx::Color32 frame = sel.FillColor();
  for (int x = b.left; x < b.right; ++x) {
    ASSERT_EQ(wholeView.At(x, b.top), frame) << x;
    ASSERT_EQ(wholeView.At(x, b.bottom - 1), frame) << x;
  }
  for (int y = b.top; y < b.bottom; ++y) {
    ASSERT_EQ(wholeView.At(b.left, y), frame) << y;
    ASSERT_EQ(wholeView.At(b.right - 1, y), frame) << y;
  }

  // Keys, a drag on the crop and a double click leave the crop where it was.
  for (const auto& [vk, shift] : {std::pair{ui::kVkRight, none}, std::pair{ui::kVkDown, ctrl}})
    EXPECT_TRUE(sel.KeyDown(vk, shift));
  const int cx = static_cast<int>((crop.left + crop.right) / 2);
  const int cy = static_cast<int>((crop.top + crop.bottom) / 2);
  form->ImgView321.MouseDown(ui::MouseButton::Left, cx, cy);
  form->ImgView321.MouseMove(cx + 20, cy + 20);
  form->ImgView321.MouseUp(ui::MouseButton::Left, cx + 20, cy + 20);
  form->ImgView321.DoubleClick(ui::MouseButton::Left, cx, cy);
  EXPECT_EQ(sel.Location(), crop);
  EXPECT_EQ(ViewPainted(), wholeView);

  // Unticked, the crop is back and answers the keys again.
  form->chkWholePicture.UserClick();
  EXPECT_EQ(ViewPainted(), cropView);
  EXPECT_TRUE(sel.KeyDown(ui::kVkRight, none));
  EXPECT_NE(sel.Location(), crop);
}

// While ticked the frame is all the crop rectangle draws: no corner handles
// that would offer a resize the view does not take.
TEST_F(WholePictureTest, TickedTheFrameHasNoCornerHandles) {
  Start();
  LoadPicture(kPicture, 600, 900);
  form->chkWholePicture.UserClick();
  background::TSeleccionador& sel = *form->Seleccionador();
  const gfx::Bitmap32 wholeView = ViewPainted();
  sel.SetVisible(false);
  const gfx::Bitmap32 bare = ViewPainted();
  sel.SetVisible(true);
  const gfx::IntRect b = form->ImgView321.GetBitmapRect();
  const auto onFrame = [&](int x, int y) {
    const bool across = x >= b.left && x < b.right, down = y >= b.top && y < b.bottom;
    return (down && (x == b.left || x == b.right - 1)) ||
           (across && (y == b.top || y == b.bottom - 1));
  };
  int elsewhere = 0;
  for (int y = 0; y < wholeView.Height(); ++y)
    for (int x = 0; x < wholeView.Width(); ++x)
      if (!onFrame(x, y) && wholeView.At(x, y) != bare.At(x, y)) ++elsewhere;
  EXPECT_EQ(elsewhere, 0) << "pixels drawn off the frame";
  EXPECT_NE(wholeView, bare);  // the frame itself shows
}

TEST_F(WholePictureTest, ApplyPushesTheWholePictureAndKeepsTheCropInTheFile) {
  Start();
  LoadPicture(kPicture, 600, 900);
  form->btnPreview.UserClick();
  const std::string cropIni = Ini();
  EXPECT_EQ(Line("WholePicture"), "");  // never ticked: the file as before

  form->chkWholePicture.UserClick();
  // Ticking alone changes neither the Start Screen nor the file.
  EXPECT_EQ(Ini(), cropIni);
  desktop.ClearLog();
  form->btnPreview.UserClick();
  EXPECT_EQ(desktop.LogTexts("UpdateLayeredWindow").size(), 1u);
  EXPECT_EQ(Pushed(), Whole());
  EXPECT_NE(Pushed(), Crop());
  EXPECT_EQ(Ini(), cropIni + "WholePicture=1\r\n");

  form->chkSmooth.UserClick();
  form->btnPreview.UserClick();
  EXPECT_EQ(Pushed(), Whole());  // by the chosen sampling
  form->chkSmooth.UserClick();

  form->chkWholePicture.UserClick();
  form->btnPreview.UserClick();
  EXPECT_EQ(Pushed(), Crop());
  EXPECT_EQ(Line("WholePicture"), "WholePicture=0\r\n");
}

struct StoredCase {
  const char* line;  // the "WholePicture" line of the file, if any
  bool ticked;
};

class StoredWholePicture : public WholePictureTest,
                           public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredWholePicture, ComesBackAtTheNextStartAndDecidesTheRestoredPush) {
  const StoredCase& c = GetParam();
  desktop.WriteFile(kPicture, BmpFile(600, 900));
  desktop.WriteFile(kIni, std::string("[Settings]\r\nPicture=C:\\Pictures\\tall.bmp\r\nLeft=200\r\n"
                                      "Top=20\r\nWidth=160\r\n") +
                              c.line);
  Start();
  Settle();  // the saved picture is read while the window shows
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(form->chkWholePicture.Checked(), c.ticked);
  EXPECT_EQ(form->Seleccionador()->Whole(), c.ticked);
  EXPECT_EQ(Pushed(), c.ticked ? Whole() : Crop());
  EXPECT_EQ(Line("Left") + Line("Top") + Line("Width"), "Left=200\r\nTop=20\r\nWidth=160\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredWholePicture,
                         ::testing::Values(StoredCase{"", false},
                                           StoredCase{"WholePicture=1\r\n", true},
                                           StoredCase{"WholePicture=0\r\n", false},
                                           StoredCase{"WholePicture=yes\r\n", false}));

// A slideshow change and a picture from the command line (as a second copy
// or the Explorer verb hands one over) take the whole picture too.
TEST_F(WholePictureTest, EveryWayInFollowsTheSetting) {
  desktop.screenWidth = 1920;
  desktop.screenHeight = 1080;
  desktop.WriteFile(L"C:\\Wallpapers\\a.bmp", PhotoFile(1200, 1600));
  desktop.WriteFile(L"C:\\Wallpapers\\b.bmp", PhotoFile(3000, 900));
  desktop.WriteFile(kIni,
                    "[Settings]\r\nWholePicture=1\r\nSlideshowFolder=C:\\Wallpapers\r\n"
                    "SlideshowMinutes=1\r\n");
  desktop.arguments = {L"-hidden", L"C:\\Wallpapers\\b.bmp"};
  Start();
  Settle();
  ASSERT_EQ(form->PicturePath(), L"C:\\Wallpapers\\b.bmp");
  EXPECT_EQ(Pushed(), Whole());
  EXPECT_EQ(Line("WholePicture"), "WholePicture=1\r\n");
  SaveWhenAsked(Pushed(), "whole-panorama");

  form->Slideshow().NextPicture();
  Settle();
  ASSERT_EQ(form->PicturePath(), L"C:\\Wallpapers\\a.bmp");
  EXPECT_EQ(Pushed(), Whole());
  EXPECT_NE(Pushed(), Crop());
  SaveWhenAsked(Pushed(), "whole-portrait");
}

}  // namespace
}  // namespace veltrane::testing
