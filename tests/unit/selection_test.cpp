/*
 * Drives the selection rectangle as a user would: mouse events go into the image view, which
 * passes them to the selection layer, and the tests read back its location, drag state, cursor and
 * painted pixels. A press picks a zone and remembers the starting rectangle, each move computes a
 * new rectangle from that start, and the resizing handler may change the result before it is
 * stored. A release ends the drag, so tests that press several times release in between. Most
 * tests build a Desk, which joins a view, its selection and an optional picture.
 */
#include "background/selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace veltrane::background {
namespace {

using ui::MouseButton;

// The same colour as the 0xFF3165B9 that set-up gives the selection's fill.
constexpr gfx::Color32 kBlue = gfx::Argb(255, 49, 101, 185);
constexpr gfx::Color32 kWhite = ImageView::kBackground;

// The main window's image view with the program's selection, as a user meets
// it after loading a picture of the given size (0 x 0: no picture).
class Desk {
 public:
  // The selection is set up before there is a picture, which works because the lambda asks the
  // view for the bitmap rectangle each time it runs. It captures this, so a Desk has to stay at
  // the address where it was built.
  Desk(int pictureW, int pictureH, ui::Rect bounds = {8, 6, 663, 481}) {
    view.SetBounds(bounds);
    sel = &SetUpSelection(view, [this] { return view.GetBitmapRect(); });
    view.SetScaleMode(ScaleMode::OptimalScaled);
    // A width of 0 leaves the view without a bitmap, and moves are then clamped to an empty
    // rectangle at 0, 0.
    if (pictureW > 0) view.SetBitmap(gfx::Bitmap32(pictureW, pictureH, gfx::Argb(255, 90, 90, 90)));
    sel->SetVisible(true);
  }
  // The buffer has the view's size, so pixels are addressed in the view's own coordinates, as the
  // mouse points are, whatever the left and top of its bounds.
  gfx::Bitmap32 Painted() {
    gfx::Bitmap32 buffer(view.Bounds().width, view.Bounds().height);
    view.Paint(buffer);
    return buffer;
  }
  ImageView view{"ImgView321"};
  // Not owned here: the view holds the layer in its Layers().
  TSeleccionador* sel = nullptr;
};

// The tolerance is for proportional results such as 160 * 93 / 90, which a float cannot hold
// exactly. The text names the failing case, since many cases share these four checks.
void ExpectRect(const gfx::FloatRect& got, const gfx::FloatRect& want, const std::string& what) {
  constexpr float kTol = 1e-3f;
  EXPECT_NEAR(got.left, want.left, kTol) << what;
  EXPECT_NEAR(got.top, want.top, kTol) << what;
  EXPECT_NEAR(got.right, want.right, kTol) << what;
  EXPECT_NEAR(got.bottom, want.bottom, kTol) << what;
}

TEST(SelectionSetUp, StartsHiddenWithTheProgramsValues) {
  ImageView view("ImgView321");
  view.SetBounds({8, 6, 663, 481});
  gfx::IntRect clampTo{10, 20, 30, 40};
  TSeleccionador& sel = SetUpSelection(view, [&] { return clampTo; });

  ASSERT_EQ(view.Layers().size(), 1u);
  EXPECT_EQ(view.Layers()[0].get(), &sel);
  EXPECT_FALSE(sel.Visible());
  EXPECT_EQ(sel.Handles(), rhCenter | rhCorners | rhFrame);
  EXPECT_EQ(sel.Options(), roProportional | roConstrained);
  EXPECT_EQ(sel.HandleSize(), 3);
  EXPECT_EQ(sel.MinWidth, 160.0f);
  EXPECT_EQ(sel.MinHeight, 32.0f);
  // Zero lies under the minimum, and a maximum under its minimum does not apply, so the size has
  // no upper limit until one is set.
  EXPECT_EQ(sel.MaxWidth, 0.0f);
  EXPECT_EQ(sel.MaxHeight, 0.0f);
  EXPECT_EQ(sel.Location(), (gfx::FloatRect{0, 0, 159, 31}));
  EXPECT_EQ(sel.FillColor(), 0xFF3165B9u);
  EXPECT_EQ(sel.LineColor(), 0u);
  EXPECT_FALSE(sel.IsDragging());

  // The resizing handler asks for the rectangle anew at every step.
  ASSERT_TRUE(sel.OnResizing);
  gfx::FloatRect n{0, 0, 5, 5};
  // Had the handler kept the first rectangle, n would come back as 10, 20, 15, 25. The 5 x 5 size
  // survives either way, since a move is pushed inside and not shrunk.
  clampTo = {100, 100, 200, 200};
  sel.OnResizing(sel, {}, n, dsMove, 0);
  EXPECT_EQ(n, (gfx::FloatRect{100, 100, 105, 105}));

  // Hidden, it takes no input.
  view.MouseDown(MouseButton::Left, 50, 15);
  // The point 50, 15 lies within the starting rectangle 0, 0, 159, 31, so it is being hidden that
  // keeps the press from starting a drag.
  EXPECT_FALSE(sel.IsDragging());
  EXPECT_EQ(view.CaptureLayer(), nullptr);
}

// SetLocation applies neither the picture's edges nor the size limits; those act on drag steps.
// SetHandleSize does adjust its input: 0 and -7 are both stored as 1.
TEST(SelectionSetUp, DirectAssignmentsStoreValuesAsGiven) {
  TSeleccionador sel;
  const gfx::FloatRect outside{-50.25f, 900, 2000, 901};
  sel.SetLocation(outside);
  EXPECT_EQ(sel.Location(), outside);
  const struct { int in, stored; } sizes[] = {{0, 1}, {-7, 1}, {1, 1}, {5, 5}};
  for (const auto& s : sizes) {
    sel.SetHandleSize(s.in);
    EXPECT_EQ(sel.HandleSize(), s.stored) << s.in;
  }
}

struct Point {
  int x, y;
};

struct DragCase {
  const char* name;
  int pictureW, pictureH;
  gfx::FloatRect start;
  Point press;
  TDragState state;  // found at the press point
  // Needs at least one point, because the test releases the button at the last one.
  std::vector<Point> moves;
  gfx::FloatRect expected;  // after the last move
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class SelectionDrag : public ::testing::TestWithParam<DragCase> {};

// One press, the moves in order, one release. The location is compared before the release, so the
// result has to come from the moves themselves. For a dsNone case the same moves must leave the
// rectangle where it started.
TEST_P(SelectionDrag, MovesAndResizesLikeAUserDrags) {
  const DragCase& c = GetParam();
  Desk desk(c.pictureW, c.pictureH);
  TSeleccionador& sel = *desk.sel;
  // What loading a 16:9 picture on a 1920 x 1080 screen sets.
  sel.SetMaxWidth(663);
  // 663 * 9 / 16, so both limits describe the same 16:9 rectangle and a selection of that shape
  // reaches them together.
  sel.SetMaxHeight(372.9375f);
  sel.SetLocation(c.start);

  desk.view.MouseDown(MouseButton::Left, c.press.x, c.press.y);
  EXPECT_EQ(sel.IsDragging(), c.state != dsNone);
  if (c.state != dsNone) {
    EXPECT_EQ(sel.DragState(), c.state);
    // The drag keeps the starting rectangle, from which each later step is computed.
    EXPECT_EQ(sel.OldLocation(), c.start);
  }
  for (const Point& m : c.moves) desk.view.MouseMove(m.x, m.y);
  ExpectRect(sel.Location(), c.expected, c.name);
  desk.view.MouseUp(MouseButton::Left, c.moves.back().x, c.moves.back().y);
  EXPECT_FALSE(sel.IsDragging());
  EXPECT_EQ(desk.view.CaptureLayer(), nullptr);
}

const gfx::FloatRect kBox{100, 100, 260, 190};  // 160 x 90, outline columns 100..259

// In a corner drag one side leads and the other follows the starting proportions. In
// BottomRightHeightLeads the pointer at y 300 gives a height of 300 - 54 = 246, hence a width of
// 160 * 246 / 90, about 437.3, whatever its x. Limits act on the leading side:
// BottomRightUpStopsAtMinHeight ends 32 high and about 56.9 wide, under the minimum width of 160.
// When a moved rectangle does not fit the picture, its right and bottom edges win: at 160 wide
// against a right edge of 382 its left becomes 222, outside the picture's 282.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionDrag,
    ::testing::Values(
        DragCase{
            "PressOutsideStartsNothing", 1920, 1080, kBox, {400, 300}, dsNone, {{450, 350}}, kBox},
        DragCase{"LeftColumnMoves",
                 1920,
                 1080,
                 kBox,
                 {100, 140},
                 dsMove,
                 {{110, 150}},
                 {110, 110, 270, 200}},
        DragCase{
            "TopRowMoves", 1920, 1080, kBox, {180, 100}, dsMove, {{170, 95}}, {90, 95, 250, 185}},
        DragCase{"RightColumnIsOutside", 1920, 1080, kBox, {259, 140}, dsNone, {{200, 140}}, kBox},
        DragCase{"BottomRowIsOutside", 1920, 1080, kBox, {180, 189}, dsNone, {{180, 150}}, kBox},
        // Steps restart from the drag-start rectangle, so only the last counts.
        DragCase{"MoveStepsDoNotAccumulate",
                 1920,
                 1080,
                 kBox,
                 {150, 150},
                 dsMove,
                 {{160, 150}, {170, 150}, {151, 151}},
                 {101, 101, 261, 191}},
        DragCase{"MovePastTopLeftStopsFlush",
                 1920,
                 1080,
                 kBox,
                 {150, 150},
                 dsMove,
                 {{-500, -500}},
                 {0, 54, 160, 144}},
        DragCase{"MovePastBottomRightStopsFlush",
                 1920,
                 1080,
                 kBox,
                 {150, 150},
                 dsMove,
                 {{2000, 2000}},
                 {503, 337, 663, 427}},
        // The corner jumps to the pointer: corner drags keep no grab offset.
        DragCase{"CornerZoneReachesPastTheOutline",
                 1920,
                 1080,
                 kBox,
                 {263, 193},
                 dsSizeBR,
                 {{263, 193}},
                 {100, 100, 100 + 160.0f * 93 / 90, 193}},
        DragCase{"BottomRightHeightLeads",
                 1920,
                 1080,
                 {0, 54, 160, 144},
                 {159, 143},
                 dsSizeBR,
                 {{319, 300}},
                 {0, 54, 160.0f * 246 / 90, 300}},
        DragCase{"BottomRightUpStopsAtMinHeight",
                 1920,
                 1080,
                 {0, 54, 160, 144},
                 {159, 143},
                 dsSizeBR,
                 {{159, 0}},
                 {0, 54, 32.0f * 16 / 9, 86}},
        DragCase{"BottomRightStopsAtMaxHeight",
                 1920,
                 1080,
                 {0, 54, 160, 144},
                 {159, 143},
                 dsSizeBR,
                 {{700, 900}},
                 {0, 54, 663, 426.9375f}},
        DragCase{"TopRightLeftStopsAtMinWidth",
                 1920,
                 1080,
                 {0, 54, 320, 234},
                 {319, 54},
                 dsSizeTR,
                 {{0, 54}},
                 {0, 144, 160, 234}},
        DragCase{"TopLeftHeightLeads",
                 1920,
                 1080,
                 {100, 100, 420, 280},
                 {100, 100},
                 dsSizeTL,
                 {{50, 150}},
                 {420 - 320.0f * 130 / 180, 150, 420, 280}},
        DragCase{"BottomLeftWidthLeads",
                 1920,
                 1080,
                 {100, 100, 420, 280},
                 {100, 279},
                 dsSizeBL,
                 {{200, 400}},
                 {200, 100, 420, 100 + 180.0f * 220 / 320}},
        // 100 x 400 lies at (282, 40, 382, 440): narrower than the selection.
        DragCase{"NarrowPictureFlushRightOutLeft",
                 100,
                 400,
                 {282, 40, 442, 130},
                 {300, 60},
                 dsMove,
                 {{301, 60}},
                 {222, 40, 382, 130}},
        DragCase{"NoPicturePushesToZero",
                 0,
                 0,
                 {10, 10, 170, 100},
                 {50, 50},
                 dsMove,
                 {{51, 50}},
                 {-160, -90, 0, 0}},
        // No proportions to keep: the corner follows the pointer within limits.
        DragCase{"ZeroHeightCornerFollowsPointer",
                 1920,
                 1080,
                 {100, 100, 260, 100},
                 {259, 99},
                 dsSizeBR,
                 {{300, 200}},
                 {100, 100, 300, 200}},
        DragCase{"ZeroWidthCornerFollowsPointer",
                 1920,
                 1080,
                 {100, 100, 100, 190},
                 {99, 100},
                 dsSizeTR,
                 {{300, 60}},
                 {100, 60, 300, 190}}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// Capture and drag end at different times: the drag at the first release, the capture at the last.
TEST(SelectionDrag, CaptureKeepsTheDragAliveOutsideTheView) {
  Desk desk(1920, 1080);
  TSeleccionador& sel = *desk.sel;
  sel.SetLocation(kBox);

  desk.view.MouseDown(MouseButton::Left, 150, 150);
  EXPECT_EQ(desk.view.CaptureLayer(), &sel);
  desk.view.MouseMove(-3000, 5000);  // far outside the rectangle and the view
  // The picture covers 0, 54, 663, 427, so the 160 x 90 box stops with its left edge at 0 and its
  // bottom at 427.
  EXPECT_EQ(sel.Location(), (gfx::FloatRect{0, 337, 160, 427}));

  // A second button during the drag starts nothing new, even on a corner.
  const gfx::FloatRect before = sel.Location();
  // This point is the bottom-right corner of the rectangle as it now lies, so a press taken as new
  // would switch the state to dsSizeBR and replace the stored start.
  desk.view.MouseDown(MouseButton::Right, 159, 426);
  EXPECT_EQ(sel.DragState(), dsMove);
  EXPECT_EQ(sel.OldLocation(), kBox);
  // The grab offset, press point minus top-left corner: 150 - 100 on both axes.
  EXPECT_EQ(sel.MouseShift(), (FloatPoint{50, 50}));
  EXPECT_EQ(sel.Location(), before);

  // Any release ends the drag; the capture lasts until no button is down.
  desk.view.MouseUp(MouseButton::Right, 0, 0);
  EXPECT_FALSE(sel.IsDragging());
  EXPECT_EQ(desk.view.CaptureLayer(), &sel);
  desk.view.MouseMove(400, 300);
  // The view still captures for the selection, but with the drag over a move changes nothing.
  EXPECT_EQ(sel.Location(), before);
  desk.view.MouseUp(MouseButton::Left, 400, 300);
  EXPECT_EQ(desk.view.CaptureLayer(), nullptr);
}

TEST(SelectionDrag, ResizingHandlerSeesEachStep) {
  Desk desk(1920, 1080);
  TSeleccionador& sel = *desk.sel;
  sel.SetLocation(kBox);
  std::vector<TDragState> seen;
  // Assigning OnResizing replaces the handler from set-up and with it the clamp to the picture, so
  // the added 1000 is not pushed back.
  sel.OnResizing = [&](TSeleccionador& sender, const gfx::FloatRect& old, gfx::FloatRect& n,
                       TDragState state, TShiftState shift) {
    EXPECT_EQ(&sender, &sel);
    // Holds on the second step too, although the first one has already stored a different
    // location.
    EXPECT_EQ(old, kBox);
    EXPECT_EQ(shift, TShiftState{ssLeft});
    seen.push_back(state);
    n.left += 1000;  // the handler has the last word
  };
  desk.view.MouseDown(MouseButton::Left, 150, 150);
  desk.view.MouseMove(151, 150);
  desk.view.MouseMove(152, 150);
  EXPECT_EQ(seen, (std::vector<TDragState>{dsMove, dsMove}));
  // The second step starts from kBox again: 100 + 2 + 1000 = 1102 on the left, 260 + 2 = 262 on
  // the right. Left now exceeds right, and the rectangle is stored as the handler left it.
  EXPECT_EQ(sel.Location(), (gfx::FloatRect{1102, 100, 262, 190}));
}

// Without this rule the two limits would contradict each other, with a width asked to be at least
// 160 and at most 100.
TEST(SelectionDrag, MaximumBelowTheMinimumDoesNotApply) {
  Desk desk(1920, 1080);
  TSeleccionador& sel = *desk.sel;
  sel.SetMaxWidth(100);  // below MinWidth 160
  sel.SetMaxHeight(20);  // below MinHeight 32
  // The first case drags the bottom-right corner: height 300 - 54 = 246, width about 437.3. The
  // second drags the top-right one: width 300, height 90 * 300 / 160 = 168.75, so the top moves to
  // 121.25 while the bottom stays at 290.
  struct Case {
    gfx::FloatRect start;
    Point press, to;
    gfx::FloatRect expected;
  } cases[] = {
      // The height leads and is not held to 20.
      {{0, 54, 160, 144}, {159, 143}, {400, 300}, {0, 54, 160.0f * 246 / 90, 300}},
      // The width leads and is not held to 100.
      {{0, 200, 160, 290}, {159, 200}, {300, 200}, {0, 290 - 90.0f * 300 / 160, 300, 290}},
  };
  for (const Case& c : cases) {
    sel.SetLocation(c.start);
    desk.view.MouseDown(MouseButton::Left, c.press.x, c.press.y);
    desk.view.MouseMove(c.to.x, c.to.y);
    // Needed before the next case, as a press during a running drag is ignored.
    desk.view.MouseUp(MouseButton::Left, c.to.x, c.to.y);
    ExpectRect(sel.Location(), c.expected, std::to_string(c.to.x));
  }
}

// With a side only 3 long, one point is in reach of the handles at both ends of it, and the order
// of the tests decides. At 101, 299 on the narrow box both bottom corners match and the right one
// is taken.
TEST(SelectionDrag, OverlappingCornerZonesGoBottomRightBottomLeftTopRightTopLeft) {
  Desk desk(1920, 1080);
  TSeleccionador& sel = *desk.sel;
  const gfx::FloatRect narrow{100, 100, 103, 300}, flat{100, 100, 300, 103};
  const struct {
    gfx::FloatRect location;
    Point press;
    TDragState state;
  } cases[] = {
      {narrow, {101, 299}, dsSizeBR},  // also near-left
      {flat, {100, 101}, dsSizeBL},    // also near-top
      {narrow, {101, 100}, dsSizeTR},  // also near-left
      {flat, {299, 101}, dsSizeBR},    // also near-top
  };
  for (const auto& c : cases) {
    sel.SetLocation(c.location);
    desk.view.MouseDown(MouseButton::Left, c.press.x, c.press.y);
    EXPECT_EQ(sel.DragState(), c.state) << c.press.x << "," << c.press.y;
    desk.view.MouseUp(MouseButton::Left, c.press.x, c.press.y);
  }
}

TEST(SelectionHover, CursorFollowsTheZoneUnderThePointer) {
  Desk desk(1920, 1080);
  desk.sel->SetLocation(kBox);
  // Opposite corners share a diagonal cursor. The point 96, 189 lies 4 pixels left of the box and
  // still counts as its corner. Inside, at 180, 140, the cursor stays the default even though a
  // press there would start a move.
  const struct {
    Point at;
    ui::Cursor cursor;
  } cases[] = {
      {{100, 100}, ui::Cursor::SizeNWSE}, {{263, 193}, ui::Cursor::SizeNWSE},
      {{259, 100}, ui::Cursor::SizeNESW}, {{96, 189}, ui::Cursor::SizeNESW},
      {{180, 140}, ui::Cursor::Default},  {{400, 400}, ui::Cursor::Default},
  };
  for (const auto& c : cases)
    EXPECT_EQ(desk.view.CursorAt(c.at.x, c.at.y), c.cursor) << c.at.x << "," << c.at.y;

  // During a drag the cursor stays the one it began with.
  desk.view.MouseDown(MouseButton::Left, 100, 100);
  // The same point gave the default cursor above, when no drag was running.
  EXPECT_EQ(desk.view.CursorAt(400, 400), ui::Cursor::SizeNWSE);
}

// A 40 x 30 view without a picture paints plain white, so a pixel of another colour comes from the
// selection.
class SelectionPaint : public ::testing::Test {
 protected:
  SelectionPaint() : desk(0, 0, {0, 0, 40, 30}) {}
  Desk desk;
};

TEST_F(SelectionPaint, FrameOverwritesAndHandlesAreSolidDiscs) {
  desk.sel->SetLocation({5.4f, 4.5f, 24.5f, 20.2f});  // rounds to 5, 4, 24, 20
  const gfx::Bitmap32 b = desk.Painted();
  // Right and bottom are exclusive: edges at 24 and 20 put the outline on column 23 and row 19,
  // and the next column and row stay white. Row 12 shows that the inside is not filled.
  for (int x = 11; x <= 17; ++x) {  // away from the handles
    EXPECT_EQ(b.At(x, 4), kBlue) << x;
    EXPECT_EQ(b.At(x, 19), kBlue) << x;
    EXPECT_EQ(b.At(x, 3), kWhite) << x;
    EXPECT_EQ(b.At(x, 20), kWhite) << x;
    EXPECT_EQ(b.At(x, 12), kWhite) << x;
  }
  for (int y = 10; y <= 14; ++y) {
    EXPECT_EQ(b.At(5, y), kBlue) << y;
    EXPECT_EQ(b.At(23, y), kBlue) << y;
    EXPECT_EQ(b.At(4, y), kWhite) << y;
    EXPECT_EQ(b.At(24, y), kWhite) << y;
  }
  // Handles sit on L, T, R and B: the right and bottom ones outside the outline.
  for (Point c : {Point{5, 4}, Point{24, 4}, Point{5, 20}, Point{24, 20}}) {
    for (int d = -3; d <= 3; ++d) {
      EXPECT_EQ(b.At(c.x + d, c.y), kBlue) << c.x << "," << c.y << " d" << d;
      EXPECT_EQ(b.At(c.x, c.y + d), kBlue) << c.x << "," << c.y << " d" << d;
    }
  }
}

TEST_F(SelectionPaint, TransparentLineColourLeavesTheRingUntouched) {
  desk.sel->SetLocation({5, 5, 25, 20});
  // Pixel (30, 20) lies in the ring between the inner disc (radius 5) and the
  // outer one (radius 6) of the handle at (25, 20).
  EXPECT_EQ(desk.Painted().At(30, 20), kWhite);
  // The same pixel changes once the line colour is opaque, which proves that the ring covers it
  // and that the white above came from transparency.
  desk.sel->SetLineColor(gfx::Argb(255, 255, 0, 0));
  EXPECT_NE(desk.Painted().At(30, 20), kWhite);
}

TEST_F(SelectionPaint, ZeroWidthDrawsHandlesButNoOutline) {
  desk.sel->SetLocation({15.2f, 5, 14.9f, 25});  // both edges round to 15
  const gfx::Bitmap32 b = desk.Painted();
  EXPECT_EQ(b.At(15, 5), kBlue);
  EXPECT_EQ(b.At(15, 25), kBlue);
  // These rows lie between the handles at y 5 and 25, so an outline drawn on column 15, or on 14
  // as the column before the right edge, would show here.
  for (int y = 12; y <= 18; ++y) {
    EXPECT_EQ(b.At(14, y), kWhite) << y;
    EXPECT_EQ(b.At(15, y), kWhite) << y;
  }
}

TEST_F(SelectionPaint, HiddenOrOutlandishLocationsAreSafe) {
  desk.sel->SetLocation({5, 5, 25, 20});
  desk.sel->SetVisible(false);
  EXPECT_EQ(desk.Painted(), gfx::Bitmap32(40, 30, kWhite));

  // Only a hand-edited settings file could produce these; NaN counts as 0
  // and infinities as the far ends of the int range.
  desk.sel->SetVisible(true);
  const float inf = std::numeric_limits<float>::infinity();
  desk.sel->SetLocation({std::numeric_limits<float>::quiet_NaN(), 0, inf, -inf});
  const gfx::Bitmap32 b = desk.Painted();
  // Left NaN and top 0 put one handle at 0, 0. The other corners have a coordinate at an end of
  // the int range, far outside the buffer, and leave no mark on it.
  EXPECT_EQ(b.At(0, 0), kBlue);
  EXPECT_EQ(b.At(39, 29), kWhite);
  EXPECT_EQ(b.At(20, 0), kWhite);  // top >= bottom: no outline

  // A handle larger than any screen covers the buffer instead of overflowing.
  desk.sel->SetLocation({5, 5, 25, 20});
  desk.sel->SetHandleSize(std::numeric_limits<int>::max());
  EXPECT_EQ(desk.Painted(), gfx::Bitmap32(40, 30, kBlue));
}

}  // namespace
}  // namespace veltrane::background
