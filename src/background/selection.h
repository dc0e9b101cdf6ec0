// The crop selection: a rubber band over the image view, drawn as a thin
// frame with round corner handles, that keeps its proportions while a corner
// is dragged and is pushed back inside the picture after every drag step.
#pragma once

#include <functional>

#include "background/image_view.h"
#include "background/layer.h"
#include "platform/gfx/bitmap32.h"

namespace veltrane::background {

class TSeleccionador : public RubberbandLayer {
 public:
  using TRBResizingEvent =
      std::function<void(TSeleccionador& sender, const gfx::FloatRect& oldLocation,
                         gfx::FloatRect& newLocation, TDragState dragState, TShiftState shift)>;

  gfx::Color32 FillColor() const { return fillColor_; }
  void SetFillColor(gfx::Color32 c);
  gfx::Color32 LineColor() const { return lineColor_; }
  void SetLineColor(gfx::Color32 c);

  // Called once per drag step, before the new rectangle is applied.
  TRBResizingEvent OnResizing;

  void Paint(gfx::Bitmap32& buffer) override;

  // The whole picture is what goes on the Start Screen: the frame shows
  // around all of it, without handles, and neither the mouse nor the crop
  // keys move it. Location() keeps the crop, which comes back when it ends.
  void SetWhole(bool whole);
  bool Whole() const { return whole_; }
  bool HitTest(int x, int y) const override;
  bool KeyDown(std::uint32_t vk, ui::KeyShift shift) override;

 protected:
  void DoResizing(const gfx::FloatRect& oldLocation, gfx::FloatRect& newLocation, TDragState state,
                  TShiftState shift) override;

 private:
  void DrawRoundHandle(gfx::Bitmap32& buffer, int x, int y, const ui::Scale& scale) const;

  gfx::Color32 fillColor_ = 0;
  gfx::Color32 lineColor_ = 0;
  bool whole_ = false;
};

// Creates the selection in `view`, hidden, with the program's limits, colour,
// handles and options, and keeps every drag step inside `bitmapRect()`.
// The view owns the returned layer.
TSeleccionador& SetUpSelection(ImageView& view, std::function<gfx::IntRect()> bitmapRect);

}  // namespace veltrane::background
