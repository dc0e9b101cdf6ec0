// The crop rectangle from the keyboard: each press is one drag step, so the
// picture's edges and the size limits stop it exactly as they stop the mouse.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "background/selection.h"

namespace veltrane::background {
namespace {

using ui::KeyShift;

constexpr KeyShift kPlain{};
constexpr KeyShift kShift{true, false};
constexpr KeyShift kCtrl{false, true};
constexpr KeyShift kCtrlShift{true, true};

// The main window's view on a 1920 x 1080 screen, with the program's
// selection and the limits a loaded picture of the given size sets.
class KeyDesk {
 public:
  KeyDesk(int pictureW, int pictureH, float maxW, float maxH) {
    view.SetBounds({8, 6, 663, 481});
    sel = &SetUpSelection(view, [this] { return view.GetBitmapRect(); });
    view.SetScaleMode(ScaleMode::OptimalScaled);
    view.SetBitmap(gfx::Bitmap32(pictureW, pictureH, gfx::Argb(255, 90, 90, 90)));
    sel->SetVisible(true);
    sel->SetMaxWidth(maxW);
    sel->SetMaxHeight(maxH);
  }
  ImageView view{"ImgView321"};
  TSeleccionador* sel = nullptr;
};

struct KeyCase {
  const char* name;
  bool portrait;  // a 1080 x 1920 picture instead of 1920 x 1080
  gfx::FloatRect start;
  std::uint32_t vk;
  KeyShift shift;
  gfx::FloatRect expected;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class SelectionKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SelectionKeys, EachPressIsOneClampedLimitedStep) {
  const KeyCase& c = GetParam();
  // Landscape: bitmap rectangle (0, 54, 663, 427); portrait: (196, 0, 467, 481).
  KeyDesk desk(c.portrait ? 1080 : 1920, c.portrait ? 1920 : 1080, c.portrait ? 271 : 663,
               c.portrait ? 152.4375f : 372.9375f);
  desk.sel->SetLocation(c.start);
  EXPECT_TRUE(desk.view.KeyDown(c.vk, c.shift));
  const gfx::FloatRect got = desk.sel->Location();
  EXPECT_NEAR(got.left, c.expected.left, 1e-3);
  EXPECT_NEAR(got.top, c.expected.top, 1e-3);
  EXPECT_NEAR(got.right, c.expected.right, 1e-3);
  EXPECT_NEAR(got.bottom, c.expected.bottom, 1e-3);
}

const gfx::FloatRect kPlaced{0, 54, 160, 144};  // where a load puts it: 160 x 90 at the corner
const gfx::FloatRect kMid{200, 150, 360, 240};

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionKeys,
    ::testing::Values(
        // Moves: 1 pixel, with Shift 10, size unchanged.
        KeyCase{"RightMovesOne", false, kMid, ui::kVkRight, kPlain, {201, 150, 361, 240}},
        KeyCase{"LeftMovesOne", false, kMid, ui::kVkLeft, kPlain, {199, 150, 359, 240}},
        KeyCase{"UpMovesOne", false, kMid, ui::kVkUp, kPlain, {200, 149, 360, 239}},
        KeyCase{"ShiftDownMovesTen", false, kMid, ui::kVkDown, kShift, {200, 160, 360, 250}},
        KeyCase{"ShiftLeftMovesTen", false, kMid, ui::kVkLeft, kShift, {190, 150, 350, 240}},
        // The picture's edges stop a move flush with them.
        KeyCase{"LeftAtLeftEdgeStays", false, kPlaced, ui::kVkLeft, kPlain, kPlaced},
        KeyCase{"UpAtTopEdgeStays", false, kPlaced, ui::kVkUp, kShift, kPlaced},
        KeyCase{"ShiftRightStopsAtRightEdge",
                false,
                {500, 200, 660, 290},
                ui::kVkRight,
                kShift,
                {503, 200, 663, 290}},
        KeyCase{"ShiftDownStopsAtBottomEdge",
                false,
                {0, 330, 160, 420},
                ui::kVkDown,
                kShift,
                {0, 337, 160, 427}},
        // Ctrl sizes from the top-left corner; the height follows the width.
        KeyCase{"CtrlRightWidensOne", false, kPlaced, ui::kVkRight, kCtrl, {0, 54, 161, 144.5625f}},
        KeyCase{"CtrlShiftDownWidensTen",
                false,
                kPlaced,
                ui::kVkDown,
                kCtrlShift,
                {0, 54, 170, 149.625f}},
        KeyCase{"CtrlLeftNarrowsOne",
                false,
                {0, 54, 170, 149.625f},
                ui::kVkLeft,
                kCtrl,
                {0, 54, 169, 149.0625f}},
        KeyCase{
            "CtrlShiftUpNarrowsTen", false, {0, 54, 170, 149.625f}, ui::kVkUp, kCtrlShift, kPlaced},
        // The size limits: never under 160 wide, never over the maximum.
        KeyCase{"CtrlLeftAtMinimumStays", false, kPlaced, ui::kVkLeft, kCtrl, kPlaced},
        KeyCase{"CtrlShiftUpStopsAtMinimum",
                false,
                {0, 54, 165, 146.8125f},
                ui::kVkUp,
                kCtrlShift,
                kPlaced},
        KeyCase{"CtrlShiftRightStopsAtMaximum",
                false,
                {0, 54, 660, 425.25f},
                ui::kVkRight,
                kCtrlShift,
                {0, 54, 663, 426.9375f}},
        // Growing against an edge pushes the rectangle back inside, as a
        // corner drag does: the top-left corner gives way, the picture wins.
        KeyCase{"CtrlShiftRightAtRightEdgeShiftsLeft",
                false,
                {500, 54, 660, 144},
                ui::kVkRight,
                kCtrlShift,
                {493, 54, 663, 149.625f}},
        KeyCase{"CtrlShiftDownAtBottomEdgeShiftsUp",
                false,
                {0, 337, 160, 427},
                ui::kVkDown,
                kCtrlShift,
                {0, 331.375f, 170, 427}},
        // On a portrait picture the largest rectangle is as wide as the
        // picture: growing stops there, never past its left or right edge.
        KeyCase{"PortraitStopsAtThePictureWidth",
                true,
                {196, 0, 462, 149.625f},
                ui::kVkRight,
                kCtrlShift,
                {196, 0, 467, 152.4375f}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(SelectionKeys, KeyStepsLandWhereTheSameMouseDragLands) {
  // Ten Shift+Right presses and one mouse drag 100 pixels to the right end
  // in the same place, against the same edge.
  KeyDesk byKeys(1920, 1080, 663, 372.9375f), byMouse(1920, 1080, 663, 372.9375f);
  for (KeyDesk* d : {&byKeys, &byMouse}) d->sel->SetLocation({450, 100, 610, 190});
  for (int i = 0; i < 10; ++i) byKeys.view.KeyDown(ui::kVkRight, kShift);
  byMouse.view.MouseDown(ui::MouseButton::Left, 500, 150);
  byMouse.view.MouseMove(600, 150);
  byMouse.view.MouseUp(ui::MouseButton::Left, 600, 150);
  EXPECT_EQ(byKeys.sel->Location(), byMouse.sel->Location());
  EXPECT_EQ(byKeys.sel->Location(), (gfx::FloatRect{503, 100, 663, 190}));
}

TEST(SelectionKeys, TheResizingHandlerSeesEveryKeyStep) {
  KeyDesk desk(1920, 1080, 663, 372.9375f);
  desk.sel->SetLocation(kMid);
  std::vector<TDragState> seen;
  desk.sel->OnResizing = [&](TSeleccionador&, const gfx::FloatRect& old, gfx::FloatRect& n,
                             TDragState state, TShiftState) {
    EXPECT_EQ(old, kMid);
    seen.push_back(state);
    n.top = 7;  // the handler has the last word, as in a drag
  };
  desk.view.KeyDown(ui::kVkRight, kPlain);
  EXPECT_EQ(desk.sel->Location(), (gfx::FloatRect{201, 7, 361, 240}));
  desk.sel->SetLocation(kMid);
  desk.view.KeyDown(ui::kVkRight, kCtrl);
  EXPECT_EQ(seen, (std::vector<TDragState>{dsMove, dsSizeBR}));
}

TEST(SelectionKeys, OtherKeysHiddenSelectionAndARunningDragAreLeftAlone) {
  KeyDesk desk(1920, 1080, 663, 372.9375f);
  desk.sel->SetLocation(kMid);
  EXPECT_FALSE(desk.view.KeyDown('A', kPlain));
  EXPECT_FALSE(desk.view.KeyDown(0x09, kCtrl));  // Tab moves the focus instead

  // A key during a mouse drag would move the drag's start under the pointer.
  desk.view.MouseDown(ui::MouseButton::Left, 250, 200);
  EXPECT_FALSE(desk.view.KeyDown(ui::kVkRight, kPlain));
  desk.view.MouseUp(ui::MouseButton::Left, 250, 200);

  desk.sel->SetVisible(false);
  EXPECT_FALSE(desk.view.KeyDown(ui::kVkRight, kPlain));
  EXPECT_EQ(desk.sel->Location(), kMid);
}

TEST(ImageViewFocus, TheFocusedViewShowsADottedEdgeUnderTheSelection) {
  KeyDesk desk(1920, 1080, 663, 372.9375f);  // the picture fills the view's width
  desk.sel->SetLocation({0, 100, 160, 190});
  auto paint = [&] {
    gfx::Bitmap32 buffer(663, 481);
    desk.view.Paint(buffer);
    return buffer;
  };
  const gfx::Color32 grey = gfx::Argb(255, 90, 90, 90), blue = desk.sel->FillColor();
  const gfx::Bitmap32 plain = paint();
  EXPECT_EQ(plain.At(0, 0), ImageView::kBackground);
  EXPECT_EQ(plain.At(0, 300), grey);

  desk.view.UserFocus(true);
  const gfx::Bitmap32 focused = paint();
  struct Dot {
    int x, y;
    gfx::Color32 color;
  } dots[] = {
      {0, 0, ImageView::kFocusDark},
      {1, 0, ImageView::kFocusLight},
      {662, 480, ImageView::kFocusDark},
      {662, 479, ImageView::kFocusLight},
      {0, 300, ImageView::kFocusDark},
      {0, 301, ImageView::kFocusLight},
      {1, 300, grey},  // one pixel wide
      {0, 150, blue},  // the selection's outline lies over it
  };
  for (const Dot& d : dots) EXPECT_EQ(focused.At(d.x, d.y), d.color) << d.x << "," << d.y;

  desk.view.UserFocus(false);
  EXPECT_EQ(paint().At(0, 300), grey);
}

TEST(SelectionStepTo, TakesTheRectangleWithinTheLimitsAndInsideThePicture) {
  // A 160 x 64 picture: bitmap rectangle (252, 208, 412, 272), limits 160 x 90.
  KeyDesk desk(160, 64, 160, 90);
  struct Case {
    gfx::FloatRect target, expected;
  } cases[] = {
      {{260, 210, 380, 277.5f}, {252, 182, 412, 272}},  // under the minimum: 160 x 90, pushed in
      {{252, 208, 412, 298}, {252, 182, 412, 272}},     // at the limits, hanging below
  };
  for (const Case& c : cases) {
    desk.sel->StepTo(c.target);
    const gfx::FloatRect got = desk.sel->Location();
    EXPECT_NEAR(got.left, c.expected.left, 1e-3);
    EXPECT_NEAR(got.top, c.expected.top, 1e-3);
    EXPECT_NEAR(got.right, c.expected.right, 1e-3);
    EXPECT_NEAR(got.bottom, c.expected.bottom, 1e-3);
  }
}

}  // namespace
}  // namespace veltrane::background
