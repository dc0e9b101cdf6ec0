/*
 * Checks where ImageView places its picture, what it paints, and which layer gets the mouse.
 * Bounds, scale mode and bitmap together determine GetBitmapRect, and the paint tests confirm that
 * rectangle before they compare pixels against it. Layers are tested with probes that write to a
 * shared log, so the order of calls can be compared as a whole.
 */
#include "background/image_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace veltrane::background {
namespace {

constexpr gfx::Color32 kWhite = ImageView::kBackground;

// The column goes into red and the row into blue, one byte each, so neither side may exceed 256
// pixels.
gfx::Bitmap32 ColumnCoded(int w, int h) {
  // Each pixel says where it came from, so a sampled copy can be traced back.
  gfx::Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.Set(x, y, gfx::Argb(255, static_cast<std::uint8_t>(x), 0, static_cast<std::uint8_t>(y)));
  return b;
}

TEST(ImageViewBitmapRect, LaysOutThePictureInTheView) {
  struct Case {
    ScaleMode mode;
    int bw, bh;
    // Left, top, right and bottom relative to the view, so the 8, 6 origin of the bounds plays no
    // part. For 1920 x 1080 the width limits the scale to 663 / 1920; the height becomes 372.9,
    // rounded to 373, and the top (481 - 373) / 2 = 54. Halves go to the even number: 500 x 300
    // keeps its size and starts at 81.5 and 90.5, giving 82 and 90.
    gfx::IntRect expected;
  } cases[] = {
      {ScaleMode::OptimalScaled, 1920, 1080, {0, 54, 663, 427}},
      {ScaleMode::OptimalScaled, 800, 600, {11, 0, 652, 481}},
      {ScaleMode::OptimalScaled, 500, 300, {82, 90, 582, 390}},
      {ScaleMode::OptimalScaled, 1080, 1920, {196, 0, 467, 481}},
      {ScaleMode::OptimalScaled, 160, 64, {252, 208, 412, 272}},
      // 481 / 518 as a 32-bit float times 161 lies just under 149.5.
      {ScaleMode::OptimalScaled, 161, 518, {257, 0, 406, 481}},
      // 663 / 664 as a 32-bit float times 332 lies just under 331.5.
      {ScaleMode::OptimalScaled, 664, 332, {0, 75, 663, 406}},
      {ScaleMode::OptimalScaled, 663, 481, {0, 0, 663, 481}},
      {ScaleMode::OptimalScaled, 0, 0, {0, 0, 0, 0}},
      // Scale 1 never shrinks: the picture is centred at its own size.
      {ScaleMode::Scale, 1920, 1080, {-628, -300, 1292, 780}},
  };
  for (const Case& c : cases) {
    ImageView view("ImgView321");
    view.SetBounds({8, 6, 663, 481});
    view.SetScaleMode(c.mode);
    view.SetBitmap(gfx::Bitmap32(c.bw, c.bh));
    EXPECT_EQ(view.GetBitmapRect(), c.expected) << c.bw << "x" << c.bh;
  }
}

TEST(ImageViewBitmapRect, FollowsPictureModeAndSizeChanges) {
  ImageView view("ImgView321");
  view.SetBounds({8, 6, 663, 481});
  // No scale mode is set yet, and the layout equals that of the Scale case above. From here on
  // each setter alone must be enough to update the rectangle.
  view.SetBitmap(gfx::Bitmap32(1920, 1080));
  EXPECT_EQ(view.GetBitmapRect(), (gfx::IntRect{-628, -300, 1292, 780}));
  view.SetScaleMode(ScaleMode::OptimalScaled);
  EXPECT_EQ(view.GetBitmapRect(), (gfx::IntRect{0, 54, 663, 427}));
  view.SetBounds({8, 6, 331, 481});
  EXPECT_EQ(view.GetBitmapRect().Width(), 331);
  view.ClearBitmap();
  EXPECT_EQ(view.GetBitmapRect(), gfx::IntRect{});
  EXPECT_TRUE(view.Bitmap().Empty());
}

class ImageViewPaint : public ::testing::Test {
 protected:
  ImageViewPaint() {
    view.SetBounds({0, 0, 10, 8});
    view.SetScaleMode(ScaleMode::OptimalScaled);
  }
  gfx::Bitmap32 Painted() {
    // Filled with a colour that no test expects, so a pixel that Paint leaves untouched fails the
    // comparison. The size is read from the bounds on each call and so follows SetBounds.
    gfx::Bitmap32 buffer(view.Bounds().width, view.Bounds().height, 0xDEADBEEF);
    view.Paint(buffer);
    return buffer;
  }
  ImageView view{"ImgView321"};
};

TEST_F(ImageViewPaint, WhiteAroundThePictureAtItsOwnSize) {
  const gfx::Bitmap32 picture = ColumnCoded(4, 2);
  view.SetBitmap(picture);
  ASSERT_EQ(view.GetBitmapRect(), (gfx::IntRect{3, 3, 7, 5}));
  const gfx::Bitmap32 b = Painted();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      // Right and bottom are exclusive: 4 x 2 centred in 10 x 8 covers columns 3 to 6 and rows 3
      // and 4.
      const bool inside = x >= 3 && x < 7 && y >= 3 && y < 5;
      EXPECT_EQ(b.At(x, y), inside ? picture.At(x - 3, y - 3) : kWhite) << x << "," << y;
    }
}

TEST_F(ImageViewPaint, ShrunkPictureIsSampledNotBlended) {
  const gfx::Bitmap32 picture = ColumnCoded(20, 8);
  view.SetBitmap(picture);
  // The width halves the scale: 20 x 8 becomes 10 x 4, which leaves two white rows above and two
  // below.
  ASSERT_EQ(view.GetBitmapRect(), (gfx::IntRect{0, 2, 10, 6}));
  const gfx::Bitmap32 b = Painted();
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(b.At(x, 1), kWhite);
    EXPECT_EQ(b.At(x, 6), kWhite);
    for (int y = 2; y < 6; ++y) {
      // Every pixel must be one of the picture's own pixels, taken in order.
      const gfx::Color32 c = b.At(x, y);
      EXPECT_EQ(gfx::AlphaOf(c), 255);
      EXPECT_EQ(c, picture.At(gfx::RedOf(c), gfx::BlueOf(c)));
      // Strictly rising red means that no source column is used twice or out of order.
      if (x > 0) {
        EXPECT_GT(gfx::RedOf(c), gfx::RedOf(b.At(x - 1, y)));
      }
    }
  }
}

TEST_F(ImageViewPaint, RepaintShowsTheNewPictureAndLayout) {
  view.SetBitmap(gfx::Bitmap32(10, 8, gfx::Argb(255, 1, 2, 3)));
  EXPECT_EQ(Painted().At(0, 0), gfx::Argb(255, 1, 2, 3));

  // Painted() starts with a new buffer each time, so an outdated picture could only come from the
  // view itself.
  view.SetBitmap(gfx::Bitmap32(10, 8, gfx::Argb(255, 9, 9, 9)));
  EXPECT_EQ(Painted().At(0, 0), gfx::Argb(255, 9, 9, 9));

  view.SetBounds({0, 0, 12, 8});  // one white column each side now
  gfx::Bitmap32 b = Painted();
  EXPECT_EQ(b.At(0, 0), kWhite);
  EXPECT_EQ(b.At(1, 0), gfx::Argb(255, 9, 9, 9));
  EXPECT_EQ(b.At(11, 7), kWhite);

  view.ClearBitmap();
  b = Painted();
  EXPECT_EQ(b, gfx::Bitmap32(12, 8, kWhite));
}

// Records what reaches it; claims the square [lo, hi) and captures on press.
class ProbeLayer : public Layer {
 public:
  ProbeLayer(int lo, int hi, std::vector<char>& log, char tag)
      : lo_(lo), hi_(hi), log_(log), tag_(tag) {}
  // Each probe overwrites the same pixel, so the layer painted last is the one that shows.
  void Paint(gfx::Bitmap32& buffer) override { buffer.Set(0, 0, static_cast<gfx::Color32>(tag_)); }
  bool HitTest(int x, int y) const override { return x >= lo_ && x < hi_ && y >= lo_ && y < hi_; }
  bool MouseDown(ui::MouseButton, int, int) override {
    log_.push_back(tag_);
    return true;
  }
  // Logs the letter after the tag, which tells moves from presses: `x` presses and `y` moves for
  // the same layer.
  void MouseMove(int, int) override { log_.push_back(static_cast<char>(tag_ + 1)); }

 private:
  int lo_, hi_;
  std::vector<char>& log_;
  char tag_;
};

TEST(ImageViewLayers, InputGoesToTheTopmostVisibleHitLayerThenStaysCaptured) {
  ImageView view("ImgView321");
  view.SetBounds({0, 0, 100, 100});
  std::vector<char> log;
  Layer& below = view.AddLayer(std::make_unique<ProbeLayer>(0, 50, log, 'a'));
  // The layer added later lies on top. The view owns both; the references serve only to compare
  // and to hide.
  Layer& above = view.AddLayer(std::make_unique<ProbeLayer>(20, 30, log, 'x'));

  view.MouseDown(ui::MouseButton::Left, 25, 25);  // both hit: the upper one wins
  view.MouseMove(90, 90);                         // outside both, still captured
  view.MouseDown(ui::MouseButton::Right, 5, 5);   // still captured
  // One button is still down, so the capture must outlast this release; it ends with the last
  // button.
  view.MouseUp(ui::MouseButton::Left, 90, 90);
  EXPECT_EQ(view.CaptureLayer(), &above);
  view.MouseUp(ui::MouseButton::Right, 90, 90);
  EXPECT_EQ(view.CaptureLayer(), nullptr);
  view.MouseMove(90, 90);  // no capture, no layer there
  // Press, captured move, captured second press. The final move reaches no layer, and the probes
  // don't log releases.
  EXPECT_EQ(log, (std::vector<char>{'x', 'y', 'x'}));

  log.clear();
  // A hidden layer is passed over even where it would be hit, so the press at 25, 25 falls to the
  // layer below.
  above.SetVisible(false);
  view.MouseDown(ui::MouseButton::Left, 25, 25);
  EXPECT_EQ(log, (std::vector<char>{'a'}));
  EXPECT_EQ(view.CaptureLayer(), &below);

  gfx::Bitmap32 buffer(4, 4);
  view.Paint(buffer);  // only visible layers paint, in order
  EXPECT_EQ(buffer.At(0, 0), static_cast<gfx::Color32>('a'));
}

}  // namespace
}  // namespace veltrane::background
