/*
 * Shows one picture centred in a control, optionally shrunk to fit, with layers painted over it
 * and input passed to them. Changes to the picture or its scaling only mark a cached rendering
 * stale and ask for a repaint; the next Paint rebuilds it if needed, copies it to the back buffer,
 * then adds the focus cue and the visible layers. GetBitmapRect supplies the placement in logical
 * client coordinates. A press that a layer accepts captures later mouse events for that layer
 * until the last button is released.
 */
#include "background/image_view.h"

#include <algorithm>
#include <utility>

#include "platform/rounding.h"
#include "platform/ui/look.h"

namespace veltrane::background {

namespace {

unsigned ButtonBit(ui::MouseButton b) { return 1u << static_cast<unsigned>(b); }

}  // namespace

ImageView::ImageView(std::string name) : ui::PaintBox(std::move(name)) {}

ImageView::~ImageView() = default;

void ImageView::SetScaleMode(ScaleMode m) {
  if (m == scaleMode_) return;
  scaleMode_ = m;
  PictureChanged();
}

void ImageView::SetSampling(gfx::Sampling s) {
  if (s == sampling_) return;
  sampling_ = s;
  PictureChanged();
}

void ImageView::SetBitmap(gfx::Bitmap32 picture) {
  picture_ = std::move(picture);
  PictureChanged();
}

gfx::Bitmap32 ImageView::ExchangeBitmap(gfx::Bitmap32 picture) {
  gfx::Bitmap32 before = std::exchange(picture_, std::move(picture));
  PictureChanged();
  return before;
}

void ImageView::ClearBitmap() {
  picture_.Clear();
  PictureChanged();
}

// The stale flag is needed because RefreshScaled compares only sizes, placement and background, so
// new pixels of the same size would otherwise go unnoticed.
void ImageView::PictureChanged() {
  scaledStale_ = true;
  Invalidate();
}

gfx::IntRect ImageView::GetBitmapRect() const {
  if (picture_.Empty()) return {};
  const int vw = Bounds().width;
  const int vh = Bounds().height;
  const int bw = picture_.Width();
  const int bh = picture_.Height();

  int cx = bw;
  int cy = bh;
  // The smaller ratio decides, so both sides fit: a 1000 by 500 picture in a 400 by 300 view has
  // ratios 0.4 and 0.6, becomes 400 by 200 and lies at left 0, top 50.
  if (scaleMode_ == ScaleMode::OptimalScaled && (bw > vw || bh > vh)) {
    // The ratios are 32-bit floats; the products are rounded from them.
    const float rx = ToFloat(static_cast<double>(vw) / bw);
    const float ry = ToFloat(static_cast<double>(vh) / bh);
    if (rx < ry) {
      cx = vw;
      cy = RoundToInt(bh * static_cast<double>(rx));
    } else {
      cx = RoundToInt(bw * static_cast<double>(ry));
      cy = vh;
    }
  }
  cx = std::max(cx, 0);
  cy = std::max(cy, 0);

  // In Scale mode a picture larger than the view gets negative offsets: 600 wide in a view of 400
  // starts at -100.
  const int left = RoundToInt((static_cast<double>(vw) - cx) / 2.0);
  const int top = RoundToInt((static_cast<double>(vh) - cy) / 2.0);
  return {left, top, left + cx, top + cy};
}

Layer& ImageView::AddLayer(std::unique_ptr<Layer> layer) {
  // Set before the layer is stored, so that its Changed can reach this view. The returned
  // reference survives later additions, since the vector holds pointers.
  layer->view_ = this;
  layers_.push_back(std::move(layer));
  Invalidate();
  return *layers_.back();
}

void ImageView::RefreshScaled(int width, int height) {
  // The picture fills the physical pixels of its logical rectangle, so it is
  // as sharp as the screen allows and lines up with the layers over it.
  const gfx::IntRect rect = DisplayScale().ToPhysical(GetBitmapRect());
  const gfx::Color32 background = Background();
  if (!scaledStale_ && scaled_.Width() == width && scaled_.Height() == height &&
      rect == scaledRect_ && background == scaledBackground_)
    return;
  scaled_.SetSize(width, height, background);
  scaledBackground_ = background;
  if (!picture_.Empty())
    gfx::Stretch(sampling_, scaled_, rect, picture_, {0, 0, picture_.Width(), picture_.Height()});
  scaledRect_ = rect;
  scaledStale_ = false;
}

void ImageView::Paint(gfx::Bitmap32& buffer) {
  if (buffer.Empty()) return;
  RefreshScaled(buffer.Width(), buffer.Height());
  // RefreshScaled has just given the cache the buffer's size, which this copy relies on. Layers
  // draw on the copy, so the cache stays free of them.
  std::copy_n(scaled_.Data(), static_cast<std::size_t>(buffer.Width()) * buffer.Height(),
              buffer.Data());
  if (Focused()) DrawFocusCue(buffer);
  // Layers draw in the view's physical pixels, each mapping its own
  // geometry through the display scale.
  for (const auto& layer : layers_)
    if (layer->Visible()) layer->Paint(buffer);
}

// In the colours of the look at this moment, so high contrast shows the cue
// in the user's selection colours.
void ImageView::DrawFocusCue(gfx::Bitmap32& buffer) {
  if (ui::Form* form = OwnerForm())
    ui::DrawFocusCue(buffer, ui::CurrentPalette(form->GetBackend()), DisplayScale());
  else
    ui::DrawFocusCue(buffer, DisplayScale());
}

gfx::Color32 ImageView::Background() {
  ui::Form* form = OwnerForm();
  if (!form) return kBackground;
  const ui::Rgb c = ui::CurrentPalette(form->GetBackend()).canvas;
  return gfx::Argb(255, c.r, c.g, c.b);
}

Layer* ImageView::LayerAt(int x, int y) const {
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
    if ((*it)->Visible() && (*it)->HitTest(x, y)) return it->get();
  return nullptr;
}

void ImageView::MouseDown(ui::MouseButton button, int x, int y) {
  TakeFocus();
  // Recorded even during a capture, so a second button pressed mid-drag keeps the capture alive
  // after the first is released.
  buttonsDown_ |= ButtonBit(button);
  if (capture_) {
    capture_->MouseDown(button, x, y);
    return;
  }
  Layer* layer = LayerAt(x, y);
  if (layer && layer->MouseDown(button, x, y)) {
    capture_ = layer;
    SetCapture(true);
  }
}

void ImageView::MouseMove(int x, int y) {
  if (Layer* layer = capture_ ? capture_ : LayerAt(x, y)) layer->MouseMove(x, y);
}

void ImageView::MouseUp(ui::MouseButton button, int x, int y) {
  buttonsDown_ &= ~ButtonBit(button);
  if (Layer* layer = capture_ ? capture_ : LayerAt(x, y)) layer->MouseUp(button, x, y);
  // The layer has already seen the release. The capture is cleared before onDragEnd runs, so the
  // handler finds CaptureLayer() null.
  if (capture_ && buttonsDown_ == 0) {
    capture_ = nullptr;
    SetCapture(false);
    if (onDragEnd) onDragEnd();
  }
}

ui::Cursor ImageView::CursorAt(int x, int y) {
  if (Layer* layer = capture_ ? capture_ : LayerAt(x, y)) return layer->CursorAt(x, y);
  return GetCursor();
}

bool ImageView::KeyDown(std::uint32_t vk, ui::KeyShift shift) {
  // Keys ignore the capture; a layer that returns false, as a rubber band does mid-drag, passes
  // the key to the one below.
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
    if ((*it)->Visible() && (*it)->KeyDown(vk, shift)) return true;
  return false;
}

void ImageView::DoubleClick(ui::MouseButton button, int x, int y) {
  if (button == ui::MouseButton::Left && onDblClick) onDblClick(x, y);
}

}  // namespace veltrane::background
