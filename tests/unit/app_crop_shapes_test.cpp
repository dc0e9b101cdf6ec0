// The Start Screen shows nothing but the picture, over a table of screen and
// picture shapes and every way a crop comes about (a new picture, a double
// click, the keys, the command line, a restore), and after the screen turns.
// Measured on the bitmap pushed to the launcher window.
#include <array>
#include <sstream>

#include "app_fixture.h"
#include "background/crop_rect.h"
#include "platform/rounding.h"

namespace veltrane::testing {
namespace {

struct Shape {
  int w, h;
};

// Rows and columns of the pushed bitmap that hold a pixel not of the picture
// (the picture is opaque; what the crop missed stays all 0).
std::string OffPicture(const headless::Window& launcher) {
  if (!launcher.hasPushedContent) return "nothing pushed";
  const gfx::Bitmap32& b = launcher.pushedContent;
  int rows = 0, firstRow = -1;
  std::vector<bool> column(b.Width(), false);
  for (int y = 0; y < b.Height(); ++y) {
    bool row = false;
    for (int x = 0; x < b.Width(); ++x)
      if (gfx::AlphaOf(b.At(x, y)) == 0) row = column[x] = true;
    if (row && firstRow < 0) firstRow = y;
    rows += row;
  }
  int columns = 0;
  for (bool c : column) columns += c;
  if (rows == 0 && columns == 0) return "";
  std::ostringstream out;
  out << rows << " of " << b.Height() << " rows (first " << firstRow << ") and " << columns
      << " of " << b.Width() << " columns are not the picture";
  return out.str();
}

class CropShapesTest : public StartScreenAppTest,
                       public ::testing::WithParamInterface<std::tuple<Shape, Shape>> {
 protected:
  const std::wstring kPicture = L"C:\\Pictures\\p.bmp";
  Shape Screen() const { return std::get<0>(GetParam()); }
  Shape Picture() const { return std::get<1>(GetParam()); }

  CropShapesTest() {
    LayerTheLauncher();
    desktop.screenWidth = Screen().w;
    desktop.screenHeight = Screen().h;
  }
  // The user's "Apply && Save", and what it pushed.
  std::string Applied() {
    form->btnPreview.UserClick();
    EXPECT_EQ(Launcher().pushedWidth, Screen().w);
    EXPECT_EQ(Launcher().pushedHeight, Screen().h);
    return OffPicture(Launcher());
  }
  void Keys(std::uint32_t vk, ui::KeyShift shift, int times) {
    for (int i = 0; i < times; ++i) form->ImgView321.KeyDown(vk, shift);
  }
  const gfx::FloatRect& Crop() { return form->Seleccionador()->Location(); }
};

TEST_P(CropShapesTest, EveryCropTheUserCanMakeIsAllPicture) {
  Start();
  LoadPicture(kPicture, Picture().w, Picture().h);
  const gfx::IntRect b = form->ImgView321.GetBitmapRect();
  EXPECT_EQ(Applied(), "") << "a new picture's crop";

  form->ImgView321.DoubleClick(ui::MouseButton::Left, b.left, b.top);
  const gfx::FloatRect fitted = Crop();
  EXPECT_EQ(Applied(), "") << "the double click's fit";

  const ui::KeyShift ctrl{false, true}, ctrlShift{true, true}, shift{true, false};
  Keys(ui::kVkLeft, ctrlShift, 100);
  EXPECT_EQ(Applied(), "") << "the narrowest crop";
  // The narrowest is the minimum where the picture holds it; else the fit.
  const double width = static_cast<double>(Crop().right) - Crop().left;
  const double height = static_cast<double>(Crop().bottom) - Crop().top;
  EXPECT_TRUE(width >= background::kCropWidth - 1e-3 ||
              height >= background::kCropMinHeight - 1e-3 ||
              (width == static_cast<double>(fitted.right) - fitted.left))
      << width << " x " << height;

  Keys(ui::kVkRight, shift, 100);
  Keys(ui::kVkDown, shift, 100);
  EXPECT_EQ(Applied(), "") << "moved to the bottom-right corner";
  Keys(ui::kVkRight, ctrl, 3);
  Keys(ui::kVkRight, ctrlShift, 100);
  EXPECT_EQ(Applied(), "") << "the widest crop";
  Keys(ui::kVkLeft, shift, 100);
  Keys(ui::kVkUp, shift, 100);
  EXPECT_EQ(Applied(), "") << "moved to the top-left corner";
}

TEST_P(CropShapesTest, APictureFromTheCommandLineIsAllPicture) {
  desktop.WriteFile(kPicture, BmpFile(Picture().w, Picture().h));
  desktop.arguments = {L"-hidden", kPicture};
  Start();
  Settle();
  ASSERT_EQ(form->PicturePath(), kPicture);
  EXPECT_EQ(OffPicture(Launcher()), "");
}

// A crop of no size, or below the smallest the limits allow, counts as none:
// the largest fit comes instead, as a double click makes it.
TEST_P(CropShapesTest, ARestoredCropOfNoSizeIsTheLargestFit) {
  desktop.WriteFile(kPicture, BmpFile(Picture().w, Picture().h));
  for (const char* crop : {"Left=0\r\nTop=0\r\nWidth=0\r\nHeight=0\r\n", "Width=-40\r\n",
                           "Width=1\r\n", "Left=5\r\nTop=2147483647\r\nWidth=1\r\n"}) {
    desktop.WriteFile(kIni, std::string("[Settings]\r\nPicture=C:\\Pictures\\p.bmp\r\n") + crop);
    Start();
    Settle();  // a saved picture is read while the window shows
    EXPECT_EQ(Crop(),
              background::FitSelection(form->ImgView321.GetBitmapRect(), Screen().w, Screen().h))
        << crop;
    EXPECT_EQ(OffPicture(Launcher()), "") << crop;
    form.reset();
  }
}

const Shape kScreens[] = {{1920, 1080}, {1366, 768}, {1280, 1024}, {1920, 1200},
                          {2560, 1080}, {768, 1366}, {1080, 1920}};
const Shape kPictures[] = {{160, 64},  {2560, 640}, {3000, 1000}, {1080, 1920},
                           {400, 400}, {160, 1200}, {800, 600}};

std::string ShapeName(const ::testing::TestParamInfo<std::tuple<Shape, Shape>>& info) {
  const auto [screen, picture] = info.param;
  return std::to_string(screen.w) + "x" + std::to_string(screen.h) + "_picture_" +
         std::to_string(picture.w) + "x" + std::to_string(picture.h);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CropShapesTest,
                         ::testing::Combine(::testing::ValuesIn(kScreens),
                                            ::testing::ValuesIn(kPictures)),
                         ShapeName);

// --- the screen turns ------------------------------------------------------------

struct TurnCase {
  Shape from, to;
  Shape picture;
};

void PrintTo(const TurnCase& c, std::ostream* os) {
  *os << c.from.w << "x" << c.from.h << " to " << c.to.w << "x" << c.to.h << ", picture "
      << c.picture.w << "x" << c.picture.h;
}

class TurnTest : public StartScreenAppTest, public ::testing::WithParamInterface<TurnCase> {
 protected:
  const std::wstring kPicture = L"C:\\Pictures\\p.bmp";
  TurnTest() { LayerTheLauncher(); }
  void ScreenBecomes(Shape s) {
    desktop.screenWidth = s.w;
    desktop.screenHeight = s.h;
    std::intptr_t result = 0;
    form->OnMessage(os::win::kWmDisplayChange, 32, 0, &result);
  }
  const gfx::FloatRect& Crop() { return form->Seleccionador()->Location(); }
  std::string Ini() { return desktop.ReadFileText(kIni).value_or("<missing>"); }
  // The crop is in `s`'s proportions, inside the picture, within its limits,
  // and what reached the Start Screen is all picture, at the screen's size.
  void ExpectFollows(Shape s) {
    const gfx::FloatRect c = Crop();
    const double w = static_cast<double>(c.right) - c.left;
    const double h = static_cast<double>(c.bottom) - c.top;
    EXPECT_NEAR(w / h, static_cast<double>(s.w) / s.h, 1e-4 * s.w / s.h);
    const gfx::IntRect b = form->ImgView321.GetBitmapRect();
    EXPECT_GE(c.left, b.left - 1e-3);
    EXPECT_GE(c.top, b.top - 1e-3);
    EXPECT_LE(c.right, b.right + 1e-3);
    EXPECT_LE(c.bottom, b.bottom + 1e-3);
    const background::SizeLimits limits = background::SelectionLimits(b, s.w, s.h);
    EXPECT_FLOAT_EQ(form->Seleccionador()->MaxWidth, limits.maxWidth);
    EXPECT_FLOAT_EQ(form->Seleccionador()->MinWidth, limits.minWidth);
    EXPECT_EQ(Launcher().pushedWidth, s.w);
    EXPECT_EQ(Launcher().pushedHeight, s.h);
    EXPECT_EQ(OffPicture(Launcher()), "");
  }
};

TEST_P(TurnTest, EachOrientationKeepsItsOwnCropThereAndBack) {
  const TurnCase& t = GetParam();
  desktop.screenWidth = t.from.w;
  desktop.screenHeight = t.from.h;
  Start();
  LoadPicture(kPicture, t.picture.w, t.picture.h);
  const ui::KeyShift shift{true, false}, ctrlShift{true, true};
  form->ImgView321.KeyDown(ui::kVkRight, ctrlShift);
  form->ImgView321.KeyDown(ui::kVkRight, shift);
  form->ImgView321.KeyDown(ui::kVkDown, shift);
  form->btnPreview.UserClick();
  const gfx::FloatRect first = Crop();

  ScreenBecomes(t.to);
  ExpectFollows(t.to);
  // The same part of the picture: the new crop is centred where the old one
  // was, unless the picture's edge pushed it.
  const gfx::FloatRect turned = Crop();
  const double cx = (first.left + first.right) / 2.0, cy = (first.top + first.bottom) / 2.0;
  EXPECT_TRUE(turned.left <= cx && cx <= turned.right && turned.top <= cy && cy <= turned.bottom);
  form->ImgView321.KeyDown(ui::kVkLeft, shift);
  const gfx::FloatRect second = Crop();

  ScreenBecomes(t.from);
  EXPECT_EQ(Crop(), first);
  ExpectFollows(t.from);
  ScreenBecomes(t.to);
  EXPECT_EQ(Crop(), second);
  ExpectFollows(t.to);
  ui.Pump();
  EXPECT_EQ(desktop.startScreenShownCount, 1);  // only the user's own apply

  // Both come back at the next start, on either screen, as whole pixels.
  const auto whole = [](const gfx::FloatRect& r) {
    return std::array<int, 3>{TruncToInt(r.left), TruncToInt(r.top),
                              TruncToInt(static_cast<double>(r.right) - r.left)};
  };
  for (const Shape s : {t.to, t.from}) {
    desktop.screenWidth = s.w;
    desktop.screenHeight = s.h;
    form.reset();
    Start();
    Settle();  // a saved picture is read while the window shows
    const gfx::FloatRect& want = s.w == t.from.w ? first : second;
    EXPECT_EQ(whole(Crop()), whole(want)) << s.w << "x" << s.h;
    ExpectFollows(s);
  }
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnTest,
                         ::testing::Values(TurnCase{{1366, 768}, {768, 1366}, {3000, 1000}},
                                           TurnCase{{1920, 1080}, {1080, 1920}, {1920, 1080}},
                                           TurnCase{{1080, 1920}, {1920, 1080}, {1080, 1920}},
                                           TurnCase{{1024, 768}, {1080, 1920}, {800, 600}},
                                           TurnCase{{1920, 1080}, {1080, 1920}, {2560, 640}},
                                           TurnCase{{2560, 1080}, {1080, 1920}, {400, 400}},
                                           TurnCase{{1366, 768}, {768, 1366}, {160, 64}}));

// Within one orientation the crop takes the new proportions, in place.
TEST_F(TurnTest, OtherProportionsOfTheSameOrientationReshapeTheCropInPlace) {
  Start();
  LoadPicture(kPicture, 1920, 1080);
  form->ImgView321.DoubleClick(ui::MouseButton::Left, 10, 100);
  ScreenBecomes({1280, 1024});
  ExpectFollows({1280, 1024});
  const gfx::FloatRect c = Crop();
  EXPECT_NEAR((c.left + c.right) / 2.0, 663 / 2.0, 1e-3);
  EXPECT_NEAR(c.bottom - c.top, 373, 1e-3);  // as high as the picture
  EXPECT_EQ(Ini().find("Portrait"), std::string::npos);
}

// A file of today has no crop for the other orientation: it reads as ever,
// the crop of the screen it starts on, and stays as it was until a turn.
TEST_F(TurnTest, AFileWithOneCropReadsAsBeforeOnAPortraitScreen) {
  desktop.screenWidth = 1080;
  desktop.screenHeight = 1920;
  desktop.WriteFile(kPicture, BmpFile(1080, 1920));
  desktop.WriteFile(kIni,
                    "[Settings]\r\nPicture=C:\\Pictures\\p.bmp\r\nLeft=200\r\nTop=10\r\n"
                    "Width=200\r\nHeight=1\r\n");
  Start();
  Settle();  // a saved picture is read while the window shows
  EXPECT_EQ(Crop(), (gfx::FloatRect{200, 10, 400, 10 + 200 * 1920.0f / 1080}));
  EXPECT_EQ(Ini().find("Portrait"), std::string::npos);
  EXPECT_NE(Ini().find("Left=200\r\nTop=10\r\nWidth=200\r\nHeight=355\r\n"), std::string::npos);

  ScreenBecomes({1920, 1080});
  // Now "Left" to "Height" hold the landscape crop, the turned one.
  const gfx::FloatRect c = Crop();
  EXPECT_NE(Ini().find("Left=" + std::to_string(TruncToInt(c.left)) + "\r\n"), std::string::npos);
  EXPECT_NE(Ini().find("PortraitLeft=200\r\nPortraitTop=10\r\nPortraitWidth=200\r\n"),
            std::string::npos);
}

// A new picture forgets the other orientation's crop of the old one.
TEST_F(TurnTest, ANewPictureTurnsItsOwnCrop) {
  Start();
  LoadPicture(kPicture, 1920, 1080);
  ScreenBecomes({1080, 1920});
  LoadPicture(L"C:\\Pictures\\q.bmp", 800, 600);
  form->ImgView321.DoubleClick(ui::MouseButton::Left, 300, 300);
  const gfx::FloatRect portrait = Crop();
  ScreenBecomes({1920, 1080});
  EXPECT_EQ(Crop(),
            background::ReshapedSelection(portrait, form->ImgView321.GetBitmapRect(), 1920, 1080));
  ExpectFollows({1920, 1080});
}

}  // namespace
}  // namespace veltrane::testing
