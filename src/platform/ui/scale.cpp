#include "platform/ui/scale.h"

#include <algorithm>

#include "platform/rounding.h"
#include "platform/ui/ui.h"

namespace veltrane::ui {

// Halves up. Clamped: a hand-edited settings file may put a crop edge at the ends of the
// int range, and its physical edge must still be a number.
int Scale::Edge(int logical) const {
  return ClampToInt(FloorDiv(static_cast<long long>(logical) * dpi_ + kBaseDpi / 2, kBaseDpi));
}

int Scale::Length(int logical) const {
  if (logical == 0) return 0;
  const int physical = Edge(logical);
  if (logical > 0) return physical < 1 ? 1 : physical;
  return physical > -1 ? -1 : physical;
}

Rect Scale::ToPhysical(const Rect& r) const {
  const int left = Edge(r.left), top = Edge(r.top);
  return {left, top, Edge(r.left + r.width) - left, Edge(r.top + r.height) - top};
}

gfx::IntRect Scale::ToPhysical(const gfx::IntRect& r) const {
  return {Edge(r.left), Edge(r.top), Edge(r.right), Edge(r.bottom)};
}

Size Scale::ToPhysical(const Size& s) const { return {Edge(s.width), Edge(s.height)}; }

Font Scale::ToPhysical(const Font& f) const {
  // Rounded down: text set larger than its share of the scale can outgrow
  // the room the layout gives it (glyph widths do not scale evenly).
  Font physical = f;
  physical.heightPx =
      std::max(ClampToInt(FloorDiv(static_cast<long long>(f.heightPx) * dpi_, kBaseDpi)),
               f.heightPx > 0 ? 1 : 0);
  return physical;
}

int Scale::ToLogical(int physical) const {
  // The largest logical x with Edge(x) <= physical, that is with
  // x * dpi < physical * 96 + 48.
  return ClampToInt(FloorDiv(static_cast<long long>(physical) * kBaseDpi + kBaseDpi / 2 - 1, dpi_));
}

Scale FittingScale(Scale system, const Size& logicalClient, const Size& frame, const Size& screen) {
  constexpr int kStep = kBaseDpi / 4;
  // Below this the text could no longer be read; a screen too small even for
  // it gets the window at this size, its top-left corner on the work area.
  constexpr int kSmallest = kBaseDpi / 2;
  const auto fits = [&](Scale s) {
    const Size client = s.ToPhysical(logicalClient);
    return client.width + frame.width <= screen.width &&
           client.height + frame.height <= screen.height;
  };
  if (fits(system) || system.Dpi() <= kSmallest) return system;
  int dpi = (system.Dpi() - 1) / kStep * kStep;
  for (; dpi > kSmallest; dpi -= kStep)
    if (fits(Scale(dpi))) return Scale(dpi);
  return Scale(kSmallest);
}

int Scale::CoverLength(int physical) const {
  if (physical <= 0) return 0;
  return ClampToInt(FloorDiv(static_cast<long long>(physical) * kBaseDpi + dpi_ - 1, dpi_));
}

}  // namespace veltrane::ui
