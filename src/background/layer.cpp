#include "background/layer.h"

#include <cstdlib>

#include "background/image_view.h"
#include "platform/rounding.h"

namespace veltrane::background {

void Layer::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Changed();
}

void Layer::Changed() {
  if (view_) view_->Invalidate();
}

gfx::IntRect RoundRect(const gfx::FloatRect& r) {
  return {RoundToInt(r.left), RoundToInt(r.top), RoundToInt(r.right), RoundToInt(r.bottom)};
}

namespace {

TShiftState ButtonFlag(ui::MouseButton b) {
  switch (b) {
    case ui::MouseButton::Left:
      return ssLeft;
    case ui::MouseButton::Right:
      return ssRight;
    case ui::MouseButton::Middle:
      return ssMiddle;
  }
  return 0;
}

// How far one press of an arrow key moves or sizes the rectangle, without
// and with Shift.
constexpr double kKeyStep = 1;
constexpr double kLargeKeyStep = 10;

bool MovesLeftEdge(TDragState s) { return s == dsSizeTL || s == dsSizeBL; }
bool MovesRightEdge(TDragState s) { return s == dsSizeTR || s == dsSizeBR; }
bool MovesTopEdge(TDragState s) { return s == dsSizeTL || s == dsSizeTR; }
bool MovesBottomEdge(TDragState s) { return s == dsSizeBL || s == dsSizeBR; }

}  // namespace

void RubberbandLayer::SetLocation(const gfx::FloatRect& r) {
  location_ = r;
  Changed();
}

void RubberbandLayer::SetHandles(TRBHandles h) {
  if (h == handles_) return;
  handles_ = h;
  Changed();
}

void RubberbandLayer::SetHandleSize(int size) {
  if (size <= 0) size = 1;
  if (size == handleSize_) return;
  handleSize_ = size;
  Changed();
}

TDragState RubberbandLayer::GetDragState(int x, int y) const {
  // 64-bit so that a rectangle at the ends of the int range cannot overflow.
  const gfx::IntRect q = RoundRect(location_);
  const long long l = q.left, t = q.top;
  const long long r = static_cast<long long>(q.right) - 1;
  const long long b = static_cast<long long>(q.bottom) - 1;
  const long long s = static_cast<long long>(handleSize_) + 1;
  const long long px = x, py = y;
  const bool nearLeft = std::llabs(l - px) <= s;
  const bool nearRight = std::llabs(r - px) <= s;
  const bool nearTop = std::llabs(t - py) <= s;
  const bool nearBottom = std::llabs(b - py) <= s;

  if (handles_ & rhCorners) {
    if (nearRight && nearBottom) return dsSizeBR;
    if (nearLeft && nearBottom) return dsSizeBL;
    if (nearRight && nearTop) return dsSizeTR;
    if (nearLeft && nearTop) return dsSizeTL;
  }
  if ((handles_ & rhCenter) && l <= px && px < r && t <= py && py < b) return dsMove;
  return dsNone;
}

bool RubberbandLayer::MouseDown(ui::MouseButton button, int x, int y) {
  buttons_ |= ButtonFlag(button);
  if (isDragging_) return false;
  dragState_ = GetDragState(x, y);
  if (dragState_ == dsNone) return false;
  isDragging_ = true;
  oldLocation_ = location_;
  if (dragState_ == dsMove)
    mouseShift_ = {ToFloat(x - static_cast<double>(location_.left)),
                   ToFloat(y - static_cast<double>(location_.top))};
  else
    mouseShift_ = {};
  return true;
}

gfx::FloatRect RubberbandLayer::StepRect(const gfx::FloatRect& start, TDragState s, double mx,
                                         double my, bool widthLeads) {
  // Every step starts again from the drag-start rectangle, so rounding and
  // clamping never accumulate over a long drag.
  double l = start.left, t = start.top;
  double r = start.right, b = start.bottom;
  const double minW = MinWidth, minH = MinHeight, maxW = MaxWidth, maxH = MaxHeight;

  if (s == dsMove) {
    const double w = r - l, h = b - t;
    l = mx;
    t = my;
    r = l + w;
    b = t + h;
  } else {
    if (MovesLeftEdge(s)) {
      l = mx;
      if (r - l < minW) l = r - minW;
      if (maxW >= minW && r - l > maxW) l = r - maxW;
    } else if (MovesRightEdge(s)) {
      r = mx;
      if (r - l < minW) r = l + minW;
      if (maxW >= minW && r - l > maxW) r = l + maxW;
    }
    if (MovesTopEdge(s)) {
      t = my;
      if (b - t < minH) t = b - minH;
      if (maxH >= minH && b - t > maxH) t = b - maxH;
    } else if (MovesBottomEdge(s)) {
      b = my;
      if (b - t < minH) b = t + minH;
      if (maxH >= minH && b - t > maxH) b = t + maxH;
    }
  }

  gfx::FloatRect n{ToFloat(l), ToFloat(t), ToFloat(r), ToFloat(b)};

  if ((options_ & roProportional) && s != dsMove) {
    const gfx::FloatRect& o = start;
    const double ow = static_cast<double>(o.right) - o.left;
    const double oh = static_cast<double>(o.bottom) - o.top;
    const double nw = static_cast<double>(n.right) - n.left;
    const double nh = static_cast<double>(n.bottom) - n.top;
    // A drag-start rectangle without height (width) has no proportions to
    // keep; the corner then follows the pointer within the limits, which
    // lets the user repair such a rectangle instead of dividing by zero.
    switch (s) {
      case dsSizeBR:
        if (widthLeads) {
          if (ow != 0) n.bottom = ToFloat(o.top + oh * nw / ow);
        } else if (oh != 0) {
          n.right = ToFloat(o.left + ow * nh / oh);
        }
        break;
      case dsSizeTL:
        if (oh != 0) n.left = ToFloat(o.right - ow * nh / oh);
        break;
      case dsSizeTR:
        if (ow != 0) n.top = ToFloat(o.bottom - oh * nw / ow);
        break;
      case dsSizeBL:
        if (ow != 0) n.bottom = ToFloat(o.top + oh * nw / ow);
        break;
      default:
        break;
    }
  }
  return n;
}

void RubberbandLayer::Step(gfx::FloatRect start, TDragState state, double mx, double my,
                           bool widthLeads) {
  gfx::FloatRect n = StepRect(start, state, mx, my, widthLeads);
  DoResizing(start, n, state, buttons_);
  if (!(n == location_)) SetLocation(n);
}

void RubberbandLayer::MouseMove(int x, int y) {
  if (!isDragging_) return;
  Step(oldLocation_, dragState_, x - static_cast<double>(mouseShift_.x),
       y - static_cast<double>(mouseShift_.y), false);
}

bool RubberbandLayer::KeyDown(std::uint32_t vk, ui::KeyShift shift) {
  // The drag in progress owns the rectangle: a key step now would move the
  // drag's starting point under the pointer.
  if (isDragging_) return false;
  double dx = 0, dy = 0;
  switch (vk) {
    case ui::kVkLeft:
      dx = -1;
      break;
    case ui::kVkRight:
      dx = 1;
      break;
    case ui::kVkUp:
      dy = -1;
      break;
    case ui::kVkDown:
      dy = 1;
      break;
    default:
      return false;
  }
  const double step = shift.shift ? kLargeKeyStep : kKeyStep;
  const gfx::FloatRect at = location_;
  if (!shift.ctrl) {
    Step(at, dsMove, at.left + dx * step, at.top + dy * step, false);
    return true;
  }
  // The bottom-right corner moves by the change of width; the height follows
  // from the proportions, so only the width's limits can stop it.
  const double dw = (dx + dy) * step;
  const double w = static_cast<double>(at.right) - at.left;
  const double h = static_cast<double>(at.bottom) - at.top;
  Step(at, dsSizeBR, at.right + dw, at.bottom + (w != 0 ? dw * h / w : 0), true);
  return true;
}

void RubberbandLayer::StepTo(const gfx::FloatRect& r) {
  Step(r, dsSizeBR, r.right, r.bottom, true);
}

void RubberbandLayer::MouseUp(ui::MouseButton button, int, int) {
  buttons_ &= ~ButtonFlag(button);
  isDragging_ = false;
}

ui::Cursor RubberbandLayer::CursorAt(int x, int y) const {
  // During a drag the cursor stays the one the drag began with.
  switch (isDragging_ ? dragState_ : GetDragState(x, y)) {
    case dsSizeTL:
    case dsSizeBR:
      return ui::Cursor::SizeNWSE;
    case dsSizeTR:
    case dsSizeBL:
      return ui::Cursor::SizeNESW;
    default:
      return ui::Cursor::Default;
  }
}

}  // namespace veltrane::background
