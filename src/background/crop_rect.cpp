#include "background/crop_rect.h"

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

gfx::FloatRect FitSelection(const gfx::IntRect& b, int screenW, int screenH) {
  if (screenW <= 0 || screenH <= 0 || b.Width() <= 0 || b.Height() <= 0)
    return {static_cast<float>(b.left), static_cast<float>(b.top), static_cast<float>(b.left),
            static_cast<float>(b.top)};
  const double aspect = static_cast<double>(screenW) / screenH;
  double w = b.Width();
  double h = w / aspect;
  if (h > b.Height()) {
    h = b.Height();
    w = h * aspect;
  }
  const double left = b.left + (b.Width() - w) / 2;
  const double top = b.top + (b.Height() - h) / 2;
  return {static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + w),
          static_cast<float>(top + h)};
}

gfx::FloatRect RestoredSelection(int left, int top, int width, int screenW, int screenH) {
  // Added in 64 bits: a hand-edited left edge and width must not wrap.
  const auto right = static_cast<std::int64_t>(left) + width;
  const double bottom = top + width * (static_cast<double>(screenH) / screenW);
  return {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
          static_cast<float>(bottom)};
}

SizeLimits SelectionLimits(const gfx::IntRect& b, int screenW, int screenH) {
  SizeLimits limits;
  if (b.Width() < b.Height()) {
    limits.maxHeight = static_cast<float>(b.Height());
    limits.maxWidth = static_cast<float>(static_cast<double>(screenW) / screenH * limits.maxHeight);
  } else {
    limits.maxWidth = static_cast<float>(b.Width());
    limits.maxHeight = static_cast<float>(static_cast<double>(screenH) / screenW * limits.maxWidth);
  }
  return limits;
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
