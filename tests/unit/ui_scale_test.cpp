// The display scale: how the model's 96-dpi units become the screen's pixels
// and back, and what the controls draw at 120, 144 and 192 dpi.
#include <gtest/gtest.h>

#include <set>

#include "platform/headless/desktop.h"
#include "platform/headless/ui_headless.h"
#include "platform/ui/ui.h"

namespace veltrane::testing {
namespace {

using ui::Scale;

TEST(Scale, RectanglesMapByTheirEdgesSoNeighboursStayNeighbours) {
  struct Case {
    int dpi;
    ui::Rect logical, physical;
  } cases[] = {
      {96, {278, 8, 680, 531}, {278, 8, 680, 531}},
      {120, {8, 8, 264, 198}, {10, 10, 330, 248}},
      {144, {8, 8, 264, 198}, {12, 12, 396, 297}},
      {144, {1, 1, 1, 1}, {2, 2, 1, 1}},  // 1.5 rounds up, 3 is exact
      {192, {98, 3, 45, 22}, {196, 6, 90, 44}},
      {144, {-3, -1, 2, 2}, {-4, -1, 3, 3}},  // left of the view, during a drag
  };
  for (const Case& c : cases) EXPECT_EQ(Scale(c.dpi).ToPhysical(c.logical), c.physical) << c.dpi;
  // Two controls side by side stay side by side at every scale.
  for (int dpi : {96, 120, 144, 168, 192}) {
    const Scale s(dpi);
    const ui::Rect a = s.ToPhysical(ui::Rect{10, 0, 113, 25});
    const ui::Rect b = s.ToPhysical(ui::Rect{123, 0, 104, 25});
    EXPECT_EQ(a.left + a.width, b.left) << dpi;
  }
}

TEST(Scale, EveryPhysicalPixelMapsBackIntoTheLogicalPixelItShows) {
  for (int dpi : {96, 120, 144, 192, 72}) {
    const Scale s(dpi);
    for (int p = -40; p <= 400; ++p) {
      const int x = s.ToLogical(p);
      EXPECT_LE(s.Edge(x), p) << dpi << " " << p;
      EXPECT_GT(s.Edge(x + 1), p) << dpi << " " << p;
    }
    for (int x = -20; x <= 200 && dpi >= 96; ++x) EXPECT_EQ(s.ToLogical(s.Edge(x)), x) << dpi;
  }
  EXPECT_EQ(Scale(96).ToLogical(-3000), -3000);
  EXPECT_EQ(Scale(144).ToLogical(1), 0);
  EXPECT_EQ(Scale(144).ToLogical(2), 1);
}

TEST(Scale, LengthsAndCoveringLengths) {
  EXPECT_EQ(Scale(96).Length(1), 1);
  EXPECT_EQ(Scale(120).Length(1), 1);
  EXPECT_EQ(Scale(144).Length(1), 2);
  EXPECT_EQ(Scale(192).Length(11), 22);
  EXPECT_EQ(Scale(72).Length(1), 1);  // a line never vanishes
  EXPECT_EQ(Scale(0).Dpi(), 96);      // a screen reporting no dpi
  // A label sized by CoverLength shows every measured pixel wherever it sits.
  for (int dpi : {96, 120, 144, 192})
    for (int measured : {1, 7, 50, 131})
      for (int left = 0; left < 8; ++left) {
        const Scale s(dpi);
        const int width = s.CoverLength(measured);
        EXPECT_GE(s.ToPhysical(ui::Rect{left, 0, width, 1}).width, measured) << dpi;
        EXPECT_LT(s.ToPhysical(ui::Rect{0, 0, width - 1, 1}).width, measured + 2) << dpi;
      }
  EXPECT_EQ(Scale(96).CoverLength(131), 131);
}

// Centred on the work area, the window never sits under the taskbar, wherever
// the taskbar is; one too large keeps its caption on the work area.
TEST(Scale, TheWindowIsCentredOnTheWorkAreaAndKeepsItsCaptionOnIt) {
  struct Case {
    const char* what;
    ui::Size outer;
    ui::Rect work;
    os::Point at;
  } cases[] = {
      {"no taskbar", {1000, 600}, {0, 0, 1280, 800}, {140, 100}},
      // Drawn at 168 dpi: 1704 x 1052 outside. Centred on the whole screen
      // its bottom edge would be at 1066, under a taskbar from 1060.
      {"1920 x 1080, taskbar at the bottom", {1704, 1052}, {0, 0, 1920, 1060}, {108, 4}},
      // At 120 dpi the window is exactly as high as the work area.
      {"1280 x 800, taskbar at the bottom", {1222, 764}, {0, 0, 1280, 764}, {29, 0}},
      {"taskbar at the top", {1000, 600}, {0, 40, 1920, 1040}, {460, 260}},
      {"taskbar on the left", {1000, 600}, {62, 0, 1858, 1080}, {491, 240}},
      {"too large", {1946, 1212}, {0, 0, 1920, 1040}, {0, 0}},
      {"too high, taskbar at the top", {1000, 1212}, {0, 40, 1920, 1040}, {460, 40}},
  };
  for (const Case& c : cases) {
    const os::Point at = ui::Form::CenteredPosition(c.outer, c.work);
    EXPECT_EQ(at, c.at) << c.what;
    if (c.outer.height <= c.work.height) {
      EXPECT_LE(at.y + c.outer.height, c.work.top + c.work.height) << c.what;
    }
  }
}

TEST(Scale, AWindowTooLargeAtTheSystemScaleIsDrawnAtTheLargestThatFits) {
  const ui::Size client{967, 577}, frame{12, 35};
  struct Case {
    int system;
    ui::Size screen;
    int drawn;
  } cases[] = {
      {96, {1280, 800}, 96},
      {120, {1280, 800}, 120},
      {144, {1920, 1080}, 144},
      {144, {1280, 800}, 120},
      {192, {1920, 1080}, 168},
      {192, {3840, 2160}, 192},
      {192, {1024, 768}, 96},
      // Smaller screens, portrait ones among them, draw it smaller still.
      {96, {800, 600}, 72},
      {96, {768, 1326}, 72},
      {96, {737, 1326}, 72},
      {96, {736, 1326}, 48},
      {96, {1080, 1880}, 96},
      {120, {768, 1326}, 72},
      {96, {400, 300}, 48},  // the floor: half size
      {72, {1280, 800}, 72},
      {48, {400, 300}, 48},
      {36, {400, 300}, 36},
      // The frame decides: a 1366 x 768 screen at 125 % less a 40-pixel
      // taskbar holds the client (1209 x 721) but not the window round it.
      {120, {1366, 728}, 96},
      {120, {1366, 756}, 120},
      {120, {1220, 800}, 96},
      {120, {1221, 800}, 120},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::FittingScale(Scale(c.system), client, frame, c.screen).Dpi(), c.drawn)
        << c.system << " " << c.screen.width;
}

// What the pictures and shapes draw: the physical size of their bounds, at
// 96 dpi exactly as before (sampled), scaled smoothly otherwise.
TEST(ScaledControls, ImagesAndShapesFillTheirPhysicalBounds) {
  const gfx::Color32 black = gfx::Argb(255, 0, 0, 0), white = gfx::Argb(255, 255, 255, 255);
  gfx::Bitmap32 stripes(4, 1);
  for (int x = 0; x < 4; ++x) stripes.Set(x, 0, x % 2 ? white : black);
  ui::Image image("Image1");
  image.SetBounds({8, 225, 4, 2});
  image.SetPicture(stripes);
  const auto colours = [](const gfx::Bitmap32& b) {
    std::set<gfx::Color32> seen;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) seen.insert(b.At(x, y));
    return seen;
  };
  const gfx::Bitmap32 at96 = image.Render({255, 255, 255}, Scale(96));
  EXPECT_EQ(at96.Width(), 4);
  EXPECT_EQ(at96.At(0, 1), black);
  EXPECT_EQ(at96.At(1, 1), white);
  const gfx::Bitmap32 at144 = image.Render({255, 255, 255}, Scale(144));
  EXPECT_EQ(at144.Width(), 6);
  EXPECT_EQ(at144.Height(), 3);
  // Sampling would give only black and white; the smooth stretch blends.
  EXPECT_GT(colours(at144).size(), 2u);

  // Drawn at its own size, which grows with the window: three pixels cover six.
  image.SetStretch(false);
  image.SetPicture(gfx::Bitmap32(3, 1, black));
  const gfx::Bitmap32 own = image.Render({255, 255, 255}, Scale(192));
  EXPECT_EQ(own.At(5, 1), black);
  EXPECT_EQ(own.At(6, 1), white);
  EXPECT_EQ(own.At(0, 2), white);

  ui::Shape shape("Shape2");
  shape.SetBounds({6, 4, 10, 8});
  shape.pen = {160, 160, 164};
  const gfx::Bitmap32 frame = shape.Render(Scale(144));
  ASSERT_EQ(frame.Width(), 15);
  const gfx::Color32 pen = gfx::Argb(255, 160, 160, 164);
  EXPECT_EQ(frame.At(1, 5), pen);  // the outline is two pixels deep at 1.5
  EXPECT_EQ(frame.At(2, 5), white);
  EXPECT_EQ(frame.At(13, 5), pen);
  EXPECT_EQ(frame.At(12, 5), white);
}

TEST(ScaledControls, TheFocusCueGrowsWithTheScale) {
  gfx::Bitmap32 at96(6, 6, 0), at192(12, 12, 0);
  ui::DrawFocusCue(at96, Scale(96));
  ui::DrawFocusCue(at192, Scale(192));
  EXPECT_EQ(at96.At(0, 0), ui::kFocusDark);
  EXPECT_EQ(at96.At(1, 0), ui::kFocusLight);
  EXPECT_EQ(at96.At(1, 1), 0u);
  // Dots of two by two pixels, two pixels deep.
  EXPECT_EQ(at192.At(1, 1), ui::kFocusDark);
  EXPECT_EQ(at192.At(2, 0), ui::kFocusLight);
  EXPECT_EQ(at192.At(0, 3), ui::kFocusLight);
  EXPECT_EQ(at192.At(1, 4), ui::kFocusDark);
  EXPECT_EQ(at192.At(2, 2), 0u);
}

TEST(ScaledControls, AnAutoSizedLabelHoldsItsTextMeasuredAtTheScale) {
  for (int dpi : {96, 144, 192}) {
    headless::Desktop desktop;
    desktop.dpi = dpi;
    headless::HeadlessUi ui{desktop};
    ui::Form form("Form1", ui, L"TForm1");
    form.CreateWindow();
    ui::Label label("Label5");
    label.SetBounds({6, 5, 0, 0});
    label.Attach(form);
    label.SetText(L"Number of rows:");
    const ui::Size measured = ui.MeasureText(label.Text(), label.GetFont());
    const ui::Rect shown = ui.DisplayScale().ToPhysical(label.Bounds());
    EXPECT_GE(shown.width, measured.width) << dpi;
    EXPECT_GE(shown.height, measured.height) << dpi;
    // The text itself grows with the dpi; the logical width hardly does.
    EXPECT_EQ(label.Bounds().width, 15 * 6) << dpi;
  }
}

}  // namespace
}  // namespace veltrane::testing
