// The Start Screen shows nothing but the picture, over a table of screen and
// picture shapes and every way a crop comes about (a new picture, a double
// click, the keys, the command line, a restore), and after the screen turns.
// Measured on the bitmap pushed to the launcher window.
#include <sstream>

#include "app_fixture.h"
#include "background/crop_rect.h"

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

}  // namespace
}  // namespace veltrane::testing
