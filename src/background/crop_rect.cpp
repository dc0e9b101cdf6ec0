#include "background/crop_rect.h"

#include <algorithm>
#include <cstdint>

#include "platform/rounding.h"

namespace veltrane::background {

bool LargeEnoughToCrop(const gfx::Bitmap32& picture) {
  return picture.Width() >= kMinPictureWidth && picture.Height() >= kMinPictureHeight;
}

gfx::FloatRect InitialSelection(const gfx::IntRect& b, int screenW, int screenH) {
  const double bottom = b.top + static_cast<double>(kCropWidth) * screenH / screenW;
  return {static_cast<float>(b.left), static_cast<float>(b.top),
          static_cast<float>(b.left + kCropWidth), static_cast<float>(bottom)};
}

namespace {

struct FitSize {
  double width = 0;
  double height = 0;
};

// The size of the largest rectangle in the screen's proportions inside the
// displayed picture; nothing without a picture or a screen.
FitSize LargestFit(const gfx::IntRect& b, int screenW, int screenH) {
  if (screenW <= 0 || screenH <= 0 || b.Width() <= 0 || b.Height() <= 0) return {};
  const double aspect = static_cast<double>(screenW) / screenH;
  double w = b.Width();
  double h = w / aspect;
  if (h > b.Height()) {
    h = b.Height();
    w = h * aspect;
  }
  return {w, h};
}

}  // namespace

gfx::FloatRect FitSelection(const gfx::IntRect& b, int screenW, int screenH) {
  const FitSize fit = LargestFit(b, screenW, screenH);
  if (fit.width <= 0)
    return {static_cast<float>(b.left), static_cast<float>(b.top), static_cast<float>(b.left),
            static_cast<float>(b.top)};
  const double left = b.left + (b.Width() - fit.width) / 2;
  const double top = b.top + (b.Height() - fit.height) / 2;
  return {static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + fit.width),
          static_cast<float>(top + fit.height)};
}

gfx::FloatRect RestoredSelection(int left, int top, int width, int screenW, int screenH) {
  // Added in 64 bits: a hand-edited left edge and width must not wrap.
  const auto right = static_cast<std::int64_t>(left) + width;
  const double bottom = top + width * (static_cast<double>(screenH) / screenW);
  return {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
          static_cast<float>(bottom)};
}

SizeLimits SelectionLimits(const gfx::IntRect& b, int screenW, int screenH) {
  const FitSize fit = LargestFit(b, screenW, screenH);
  return {static_cast<float>(fit.width), static_cast<float>(fit.height)};
}

gfx::FloatRect FittedRestore(const gfx::FloatRect& r, const gfx::IntRect& b, int screenW,
                             int screenH) {
  const FitSize fit = LargestFit(b, screenW, screenH);
  // Without a picture there is nothing to fit it to.
  if (fit.width <= 0) return r;
  double w = static_cast<double>(r.right) - r.left;
  double h = static_cast<double>(r.bottom) - r.top;
  // Shrunk in its own proportions, so it keeps whatever shape it was saved in.
  double k = 1;
  if (w > fit.width) k = fit.width / w;
  if (h * k > fit.height) k = fit.height / h;
  w *= k;
  h *= k;
  // Shifted in double precision: a hand-edited edge far outside the picture
  // is beyond the reach of a float's fraction, and must still land flush.
  double left = r.left, top = r.top;
  if (left + w > b.right) left = b.right - w;
  if (top + h > b.bottom) top = b.bottom - h;
  left = std::max(left, static_cast<double>(b.left));
  top = std::max(top, static_cast<double>(b.top));
  return {ToFloat(left), ToFloat(top), ToFloat(left + w), ToFloat(top + h)};
}

void ClampToRect(gfx::FloatRect& n, const gfx::IntRect& p) {
  // Each test sees the values the previous one left, so a rectangle larger
  // than p ends flush with p's right and bottom edges.
  if (n.left < static_cast<double>(p.left)) {
    n.right = ToFloat(static_cast<double>(n.right) + (p.left - static_cast<double>(n.left)));
    n.left = static_cast<float>(p.left);
  }
  if (n.top < static_cast<double>(p.top)) {
    n.bottom = ToFloat(static_cast<double>(n.bottom) + (p.top - static_cast<double>(n.top)));
    n.top = static_cast<float>(p.top);
  }
  if (n.right > static_cast<double>(p.right)) {
    n.left = ToFloat(static_cast<double>(n.left) - (static_cast<double>(n.right) - p.right));
    n.right = static_cast<float>(p.right);
  }
  if (n.bottom > static_cast<double>(p.bottom)) {
    n.top = ToFloat(static_cast<double>(n.top) - (static_cast<double>(n.bottom) - p.bottom));
    n.bottom = static_cast<float>(p.bottom);
  }
}

ScaleFactors ScaleFactorsFor(const gfx::Bitmap32& picture, const gfx::IntRect& b) {
  // A zero-sized bitmap rectangle (no picture) gives infinite factors, as the
  // division does; the caller has refused an empty picture before.
  return {static_cast<float>(static_cast<double>(picture.Width()) / b.Width()),
          static_cast<float>(static_cast<double>(picture.Height()) / b.Height())};
}

gfx::IntRect SourceRect(const gfx::FloatRect& s, const gfx::IntRect& b, ScaleFactors k) {
  const double sx = k.sx, sy = k.sy;
  return {TruncToInt((static_cast<double>(s.left) - b.left) * sx),
          TruncToInt((static_cast<double>(s.top) - b.top) * sy),
          TruncToInt((static_cast<double>(s.right) - b.left) * sx),
          TruncToInt((static_cast<double>(s.bottom) - b.top) * sy)};
}

}  // namespace veltrane::background
