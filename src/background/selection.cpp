#include "background/selection.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "background/crop_rect.h"
#include "platform/gfx/polygon.h"
#include "platform/rounding.h"

namespace veltrane::background {

namespace {

constexpr gfx::Color32 kSelectionBlue = gfx::Argb(255, 49, 101, 185);

// More vertices beyond this cannot show on any screen; the cap only keeps an
// absurd handle size from allocating a huge polygon.
constexpr long long kMaxDiscVertices = 4096;
// A handle this large already covers any view wherever it sits; larger ones
// are drawn at this size so that scaling them cannot overflow.
constexpr long long kMaxHandleRadius = 1LL << 24;

// Finer discs for larger handles; beyond 16 pixels one vertex per pixel of radius.
int DiscVertexCount(long long radius) {
  if (radius <= 4) return 8;
  if (radius <= 8) return 16;
  if (radius <= 16) return 32;
  return static_cast<int>(std::min(radius, kMaxDiscVertices));
}

void FillDisc(gfx::Bitmap32& buffer, int x, int y, long long radius, gfx::Color32 color) {
  if (radius <= 0) return;
  // A disc wholly off the buffer is skipped, which also keeps far-away
  // centres out of the fixed-point conversion of the polygon filler.
  if (x + radius < 0 || y + radius < 0 || x - radius >= buffer.Width() ||
      y - radius >= buffer.Height())
    return;
  const int n = DiscVertexCount(radius);
  std::vector<gfx::FloatPoint> vertices;
  vertices.reserve(n);
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * std::numbers::pi * i / n;
    const double r = static_cast<double>(radius);
    vertices.push_back({ToFloat(x + r * std::cos(a)), ToFloat(y + r * std::sin(a))});
  }
  gfx::FillPolygonAA(buffer, vertices, color);
}

void HorizontalLine(gfx::Bitmap32& buffer, int y, int x0, int x1, gfx::Color32 c) {
  if (y < 0 || y >= buffer.Height()) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, buffer.Width() - 1);
  gfx::Color32* row = buffer.Row(y);
  for (int x = x0; x <= x1; ++x) row[x] = c;
}

void VerticalLine(gfx::Bitmap32& buffer, int x, int y0, int y1, gfx::Color32 c) {
  if (x < 0 || x >= buffer.Width()) return;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, buffer.Height() - 1);
  for (int y = y0; y <= y1; ++y) buffer.Set(x, y, c);
}

}  // namespace

void TSeleccionador::SetFillColor(gfx::Color32 c) {
  fillColor_ = c;
  Changed();
}

void TSeleccionador::SetLineColor(gfx::Color32 c) {
  lineColor_ = c;
  Changed();
}

void TSeleccionador::DrawRoundHandle(gfx::Bitmap32& buffer, int x, int y,
                                     const ui::Scale& scale) const {
  // 64-bit: an absurd handle size must not overflow.
  const long long size = std::min<long long>(2LL * HandleSize(), kMaxHandleRadius);
  const long long r = scale.Length(static_cast<int>(size));
  FillDisc(buffer, x, y, r, lineColor_);
  FillDisc(buffer, x, y, r - scale.Length(1), fillColor_);
}

void TSeleccionador::SetWhole(bool whole) {
  whole_ = whole;
  Changed();
}

bool TSeleccionador::HitTest(int x, int y) const {
  return !whole_ && RubberbandLayer::HitTest(x, y);
}

bool TSeleccionador::KeyDown(std::uint32_t vk, ui::KeyShift shift) {
  // The crop keys are still ours, so they reach nothing else meanwhile.
  if (whole_)
    return vk == ui::kVkLeft || vk == ui::kVkRight || vk == ui::kVkUp || vk == ui::kVkDown;
  return RubberbandLayer::KeyDown(vk, shift);
}

void TSeleccionador::Paint(gfx::Bitmap32& buffer) {
  const ui::Scale scale = View() ? View()->DisplayScale() : ui::Scale();
  const bool whole = whole_ && View();
  const gfx::IntRect q = scale.ToPhysical(whole ? View()->GetBitmapRect() : RoundRect(Location()));
  if ((Handles() & rhFrame) && q.left < q.right && q.top < q.bottom) {
    // The outline covers the half-open rectangle's first and last rows and
    // columns, one logical pixel deep; it overwrites rather than blends.
    const int line = std::min({scale.Length(1), q.right - q.left, q.bottom - q.top});
    for (int k = 0; k < line; ++k) {
      HorizontalLine(buffer, q.top + k, q.left, q.right - 1, fillColor_);
      HorizontalLine(buffer, q.bottom - 1 - k, q.left, q.right - 1, fillColor_);
      VerticalLine(buffer, q.left + k, q.top, q.bottom - 1, fillColor_);
      VerticalLine(buffer, q.right - 1 - k, q.top, q.bottom - 1, fillColor_);
    }
  }
  if ((Handles() & rhCorners) && !whole) {
    DrawRoundHandle(buffer, q.left, q.top, scale);
    DrawRoundHandle(buffer, q.right, q.top, scale);
    DrawRoundHandle(buffer, q.left, q.bottom, scale);
    DrawRoundHandle(buffer, q.right, q.bottom, scale);
  }
}

void TSeleccionador::DoResizing(const gfx::FloatRect& oldLocation, gfx::FloatRect& newLocation,
                                TDragState state, TShiftState shift) {
  if (!OnResizing) return;
  auto raise = [&] { OnResizing(*this, oldLocation, newLocation, state, shift); };
  if (ImageView* view = View())
    view->FireEvent(raise);
  else
    raise();
}

TSeleccionador& SetUpSelection(ImageView& view, std::function<gfx::IntRect()> bitmapRect) {
  auto& sel = static_cast<TSeleccionador&>(view.AddLayer(std::make_unique<TSeleccionador>()));
  sel.SetMinHeight(kCropMinHeight);
  sel.SetMinWidth(kCropWidth);
  sel.SetLocation(kUnplacedSelection);
  sel.SetFillColor(kSelectionBlue);
  sel.SetHandles(sel.Handles() & ~rhSides);
  sel.SetOptions(roProportional | roConstrained);
  sel.OnResizing = [bitmapRect = std::move(bitmapRect)](
                       TSeleccionador&, const gfx::FloatRect&, gfx::FloatRect& n, TDragState,
                       TShiftState) { ClampToRect(n, bitmapRect()); };
  sel.SetVisible(false);
  sel.SetHandleSize(RubberbandLayer::kDefaultHandleSize);
  return sel;
}

}  // namespace veltrane::background
