// The picture in the crop view at every display scale: it fills the
// physical pixels of its logical rectangle, each logical pixel of the view
// showing the picture's pixel there, and nothing beyond it.
#include "app_fixture.h"

namespace veltrane::testing {
namespace {

class ScaledPicture : public AppTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScaledPicture, EachPicturePixelLiesWhereItsLogicalPixelIs) {
  desktop.dpi = GetParam();
  // Room for the window at 200 %, so it is drawn at the system's scale.
  desktop.screenWidth = 3840;
  desktop.screenHeight = 2160;
  desktop.AddStartScreen();
  // Small enough to be shown at its own size; pixel (x, y) is red x, green y.
  desktop.WriteFile(L"C:\\Pictures\\photo.bmp", BmpFile(200, 150));
  desktop.WriteFile(kIni, "[Settings]\r\nPicture=C:\\Pictures\\photo.bmp\r\n");
  Start();
  Settle();
  const gfx::IntRect r = form->ImgView321.GetBitmapRect();  // logical
  ASSERT_EQ(r.right - r.left, 200);
  ASSERT_EQ(r.bottom - r.top, 150);
  const ui::Scale scale = ui.DisplayScale();
  ASSERT_EQ(scale.Dpi(), GetParam());
  const gfx::Bitmap32 shown = ui.Painted(form->ImgView321);
  // The middle of the physical pixels a logical one covers.
  auto middle = [&](int logical) {
    return (scale.Edge(logical) + scale.Edge(logical + 1) - 1) / 2;
  };
  // Below the crop rectangle, which sits at the picture's top-left corner.
  for (const auto& [x, y] : {std::pair{0, 100}, {100, 120}, {199, 149}, {37, 149}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    // Sampling at a scale of 1.25 or 1.5 may take the neighbouring pixel.
    const gfx::Color32 at = shown.At(middle(r.left + x), middle(r.top + y));
    EXPECT_NEAR(gfx::RedOf(at), x, 1);
    EXPECT_NEAR(gfx::GreenOf(at), y, 1);
    EXPECT_EQ(gfx::BlueOf(at), 7);
  }
  // The picture ends at the physical edge of its logical one.
  const gfx::IntRect edge = scale.ToPhysical(r);
  EXPECT_EQ(gfx::RedOf(shown.At(edge.right - 1, edge.bottom - 1)), 199);
  EXPECT_EQ(gfx::GreenOf(shown.At(edge.right - 1, edge.bottom - 1)), 149);
  EXPECT_NE(gfx::BlueOf(shown.At(edge.right, edge.bottom - 1)), 7);
  EXPECT_NE(gfx::BlueOf(shown.At(edge.right - 1, edge.bottom)), 7);
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScaledPicture, ::testing::Values(96, 120, 144, 192));

}  // namespace
}  // namespace veltrane::testing
