// The image view: shows one picture fitted into the control and carries the
// layers drawn over it (the crop selection). Its bitmap rectangle is the
// bridge between view client coordinates, where the selection lives, and the
// picture's own pixels.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "background/layer.h"
#include "platform/gfx/bitmap32.h"
#include "platform/gfx/resample.h"
#include "platform/ui/ui.h"

namespace veltrane::background {

enum class ScaleMode {
  Scale,          // the picture at its own size (scale 1), centred
  OptimalScaled,  // as Scale when it fits, otherwise shrunk to fit, proportions kept
};

class ImageView : public ui::PaintBox {
 public:
  // Around the picture; under high contrast, the user's window colour.
  static constexpr gfx::Color32 kBackground = gfx::Argb(255, 255, 255, 255);
  // The two colours of the focus cue's dots: the focus blue of the window's
  // buttons, and white.
  static constexpr gfx::Color32 kFocusDark = ui::kFocusDark;
  static constexpr gfx::Color32 kFocusLight = ui::kFocusLight;

  explicit ImageView(std::string name);
  ~ImageView() override;

  ScaleMode GetScaleMode() const { return scaleMode_; }
  void SetScaleMode(ScaleMode m);

  // How the picture is scaled on screen; a change redraws at once.
  gfx::Sampling GetSampling() const { return sampling_; }
  void SetSampling(gfx::Sampling s);

  const gfx::Bitmap32& Bitmap() const { return picture_; }
  void SetBitmap(gfx::Bitmap32 picture);
  // The same, handing back the picture shown before.
  gfx::Bitmap32 ExchangeBitmap(gfx::Bitmap32 picture);
  void ClearBitmap();

  // Where the picture lies in client coordinates, from the current picture,
  // scale mode and control size; all zero without a picture.
  gfx::IntRect GetBitmapRect() const;

  // The view owns its layers; later layers lie above earlier ones.
  Layer& AddLayer(std::unique_ptr<Layer> layer);
  const std::vector<std::unique_ptr<Layer>>& Layers() const { return layers_; }

  void Paint(gfx::Bitmap32& buffer) override;
  void MouseDown(ui::MouseButton button, int x, int y) override;
  void MouseMove(int x, int y) override;
  void MouseUp(ui::MouseButton button, int x, int y) override;
  ui::Cursor CursorAt(int x, int y) override;
  // A press also takes the keyboard focus, as a click on a control does.
  // Keys go to the topmost visible layer that uses them.
  bool KeyDown(std::uint32_t vk, ui::KeyShift shift) override;
  void DoubleClick(ui::MouseButton button, int x, int y) override;

  // A double click with the left button, at (x, y) in client coordinates.
  std::function<void(int x, int y)> onDblClick;
  // A layer's drag has ended: the last button is up and the layer let go.
  std::function<void()> onDragEnd;

  // The layer receiving every mouse event until all buttons are up, if any.
  Layer* CaptureLayer() const { return capture_; }

 private:
  // The topmost visible layer that a press at (x, y) hits.
  Layer* LayerAt(int x, int y) const;
  // The keyboard's place, over the picture and under the layers.
  void DrawFocusCue(gfx::Bitmap32& buffer);
  gfx::Color32 Background();
  void PictureChanged();
  // Brings the picture-plus-background cache up to date for a buffer size.
  void RefreshScaled(int width, int height);

  gfx::Bitmap32 picture_;
  ScaleMode scaleMode_ = ScaleMode::Scale;
  gfx::Sampling sampling_ = gfx::Sampling::Nearest;
  std::vector<std::unique_ptr<Layer>> layers_;
  Layer* capture_ = nullptr;
  unsigned buttonsDown_ = 0;

  // The background and scaled picture as the back buffer shows them under the
  // layers. Scaling a large picture costs far more than a drag step may, so it
  // is redone only when the picture or the layout changes.
  gfx::Bitmap32 scaled_;
  gfx::IntRect scaledRect_;
  bool scaledStale_ = true;
  gfx::Color32 scaledBackground_ = kBackground;
};

}  // namespace veltrane::background
