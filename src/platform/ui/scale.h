// The display scale. Every position and size the program keeps (the layout,
// the image view's geometry, the crop rectangle and what config.ini holds)
// is in units of 96 dpi, so a saved crop means the same at every setting.
// Only windows, fonts and the pixels drawn are physical: each mapping
// between the two is decided here, once, for both backends.
#pragma once

#include "platform/gfx/bitmap32.h"

namespace veltrane::ui {

struct Rect;
struct Size;
struct Font;

inline constexpr int kBaseDpi = 96;

class Scale {
 public:
  constexpr Scale() = default;
  // A dpi of zero or less (a screen that reports none) is taken as 96.
  constexpr explicit Scale(int dpi) : dpi_(dpi > 0 ? dpi : kBaseDpi) {}
  constexpr int Dpi() const { return dpi_; }
  constexpr bool Identity() const { return dpi_ == kBaseDpi; }
  bool operator==(const Scale&) const = default;

  // A coordinate, rounded half up: the physical edge of a logical edge.
  int Edge(int logical) const;
  // A length on its own (a line's thickness, a font's height): rounded the
  // same way, and never less than one pixel where the length is not zero.
  int Length(int logical) const;
  // A rectangle by its edges, so neighbours stay neighbours and nothing
  // drifts apart along a row of controls.
  Rect ToPhysical(const Rect& r) const;
  gfx::IntRect ToPhysical(const gfx::IntRect& r) const;
  Size ToPhysical(const Size& s) const;
  // A font's pixel height, rounded down (see there).
  Font ToPhysical(const Font& f) const;
  // The logical pixel a physical pixel lies in: the inverse of Edge, exact
  // for points outside the view (a drag beyond its edge) too.
  int ToLogical(int physical) const;
  // The shortest logical length that shows at least `physical` pixels
  // wherever it starts: what a label needs to hold its measured text.
  int CoverLength(int physical) const;

 private:
  int dpi_ = kBaseDpi;
};

// The scale a window is drawn at: the system's, unless a window of
// `logicalClient` plus `frame` (physical) would then not fit `screen` (the
// work area); then the largest that fits, down in quarter steps (24 dpi),
// so every control stays on screen and within reach, on a portrait screen
// too. Never below 48 dpi, half the size the layout was drawn at.
Scale FittingScale(Scale system, const Size& logicalClient, const Size& frame, const Size& screen);

}  // namespace veltrane::ui
