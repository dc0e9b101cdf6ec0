#include "background/crop_rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/rounding.h"

namespace veltrane::background {

bool LargeEnoughToCrop(const gfx::Bitmap32& picture) {
  return picture.Width() >= kMinPictureWidth && picture.Height() >= kMinPictureHeight;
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

// A rectangle placed inside the displayed picture at its largest: shrunk in
// its own proportions until it fits `fit`, then shifted, in double
// precision: a hand-edited edge far outside the picture is beyond the reach
// of a float's fraction, and must still land flush.
gfx::FloatRect ShrunkInside(double left, double top, double w, double h, const gfx::IntRect& b,
                            const FitSize& fit) {
  double k = 1;
  if (w > fit.width) k = fit.width / w;
  if (h * k > fit.height) k = fit.height / h;
  w *= k;
  h *= k;
  if (left + w > b.right) left = b.right - w;
  if (top + h > b.bottom) top = b.bottom - h;
  left = std::max(left, static_cast<double>(b.left));
  top = std::max(top, static_cast<double>(b.top));
  return {ToFloat(left), ToFloat(top), ToFloat(left + w), ToFloat(top + h)};
}

}  // namespace

gfx::FloatRect InitialSelection(const gfx::IntRect& b, int screenW, int screenH) {
  const FitSize fit = LargestFit(b, screenW, screenH);
  if (fit.width > 0 && fit.width < kCropWidth)
    return {static_cast<float>(b.left), static_cast<float>(b.top), ToFloat(b.left + fit.width),
            ToFloat(b.top + fit.height)};
  const double bottom = b.top + static_cast<double>(kCropWidth) * screenH / screenW;
  return {static_cast<float>(b.left), static_cast<float>(b.top),
          static_cast<float>(b.left + kCropWidth), static_cast<float>(bottom)};
}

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
  SizeLimits limits{static_cast<float>(fit.width), static_cast<float>(fit.height)};
  if (fit.width > 0) {
    limits.minWidth = std::min(limits.minWidth, limits.maxWidth);
    limits.minHeight = std::min(limits.minHeight, limits.maxHeight);
  }
  return limits;
}

bool SmallerThanTheLimits(double w, double h, const SizeLimits& limits, double slack) {
  // Written so that NaN counts as too small.
  if (!(w > 0 && h > 0)) return true;
  return w + slack < limits.minWidth && h + slack < limits.minHeight;
}

gfx::FloatRect FittedRestore(const gfx::FloatRect& r, const gfx::IntRect& b, int screenW,
                             int screenH) {
  const FitSize fit = LargestFit(b, screenW, screenH);
  // Without a picture there is nothing to fit it to.
  if (fit.width <= 0) return r;
  // Shrunk in its own proportions, so it keeps whatever shape it was saved in.
  return ShrunkInside(r.left, r.top, static_cast<double>(r.right) - r.left,
                      static_cast<double>(r.bottom) - r.top, b, fit);
}

gfx::FloatRect RestoredCrop(double left, double top, double width, const gfx::IntRect& b,
                            int screenW, int screenH) {
  const double height = width * (static_cast<double>(screenH) / screenW);
  const FitSize fit = LargestFit(b, screenW, screenH);
  if (fit.width <= 0)
    return {ToFloat(left), ToFloat(top), ToFloat(left + width), ToFloat(top + height)};
  const double savedPixel = 1;
  if (SmallerThanTheLimits(width, height, SelectionLimits(b, screenW, screenH), savedPixel))
    return FitSelection(b, screenW, screenH);
  return ShrunkInside(left, top, width, height, b, fit);
}

gfx::FloatRect ReshapedSelection(const gfx::FloatRect& r, const gfx::IntRect& b, int screenW,
                                 int screenH) {
  const FitSize fit = LargestFit(b, screenW, screenH);
  const double w = static_cast<double>(r.right) - r.left;
  const double h = static_cast<double>(r.bottom) - r.top;
  if (fit.width <= 0) return r;
  if (!(w > 0 && h > 0)) return FitSelection(b, screenW, screenH);
  const double aspect = static_cast<double>(screenW) / screenH;
  double nw = std::sqrt(w * h * aspect);
  double nh = nw / aspect;
  const SizeLimits limits = SelectionLimits(b, screenW, screenH);
  // Grown to whichever minimum it reaches first, as a drag would stop it.
  if (SmallerThanTheLimits(nw, nh, limits)) {
    const double k = std::min(limits.minWidth / nw, limits.minHeight / nh);
    nw *= k;
    nh *= k;
  }
  const double cx = (static_cast<double>(r.left) + r.right) / 2;
  const double cy = (static_cast<double>(r.top) + r.bottom) / 2;
  // Shrunk about its centre, so the part shown stays the middle of what it was.
  const double k = std::min({1.0, fit.width / nw, fit.height / nh});
  nw *= k;
  nh *= k;
  return ShrunkInside(cx - nw / 2, cy - nh / 2, nw, nh, b, fit);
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
