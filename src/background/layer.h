// Layers of the image view. The view owns its layers; each one paints into
// the view's back buffer after the picture and answers hit tests, and the
// view routes mouse input to them. The rubber band is a positioned layer with
// a drag state machine: pressing its inside moves it, pressing a corner
// resizes it.
#pragma once

#include <cstdint>

#include "platform/gfx/bitmap32.h"
#include "platform/ui/ui.h"

namespace veltrane::background {

class ImageView;

class Layer {
 public:
  Layer() = default;
  virtual ~Layer() = default;
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // Draws over `buffer`, the view's back buffer in physical pixels; the
  // layer maps its logical geometry through the view's display scale.
  virtual void Paint(gfx::Bitmap32& buffer) = 0;
  // Whether a press at (x, y) would be this layer's.
  virtual bool HitTest(int x, int y) const = 0;
  // Returns true when the press starts an interaction that needs every mouse
  // event until all buttons are up (the view then holds the capture for it).
  virtual bool MouseDown(ui::MouseButton, int, int) { return false; }
  virtual void MouseMove(int, int) {}
  virtual void MouseUp(ui::MouseButton, int, int) {}
  virtual ui::Cursor CursorAt(int, int) const { return ui::Cursor::Default; }
  // A key pressed while the view has the focus; true when the layer used it.
  virtual bool KeyDown(std::uint32_t, ui::KeyShift) { return false; }

  ImageView* View() const { return view_; }

 protected:
  // Asks the view to repaint; harmless before the layer joins a view.
  void Changed();

 private:
  friend class ImageView;
  ImageView* view_ = nullptr;
  bool visible_ = true;
};

enum TDragState {
  dsNone = 0,
  dsMove = 1,
  dsSizeL = 2,
  dsSizeT = 3,
  dsSizeR = 4,
  dsSizeB = 5,
  dsSizeTL = 6,
  dsSizeTR = 7,
  dsSizeBL = 8,
  dsSizeBR = 9,
};

// Parts of the rubber band that react and are drawn, as a bit set.
enum TRBHandle : unsigned {
  rhCenter = 1u << 0,   // the inside moves the rectangle
  rhSides = 1u << 1,    // part of the default set; sides get no grab zones here
  rhCorners = 1u << 2,  // four corner handles
  rhFrame = 1u << 3,    // the outline
};
using TRBHandles = unsigned;

enum TRBOption : unsigned {
  roProportional = 1u << 0,  // corner drags keep the drag-start proportions
  roConstrained = 1u << 1,   // set as the designer sets it; no layer here adds a constrain step
};
using TRBOptions = unsigned;

// Mouse buttons held during a drag step, as the resizing handler sees them.
// Keyboard modifiers are never among them: Shift and Ctrl only choose what a
// key step does (KeyDown), and a key step reports the buttons held, if any.
enum TShiftStateFlag : unsigned {
  ssLeft = 1u << 0,
  ssRight = 1u << 1,
  ssMiddle = 1u << 2,
};
using TShiftState = unsigned;

struct FloatPoint {
  float x = 0;
  float y = 0;
  bool operator==(const FloatPoint&) const = default;
};

class RubberbandLayer : public Layer {
 public:
  static constexpr int kDefaultHandleSize = 3;

  // The rectangle in view client coordinates. Stored exactly as passed: no
  // limits, no clamping, no resizing event.
  const gfx::FloatRect& Location() const { return location_; }
  void SetLocation(const gfx::FloatRect& r);

  TRBHandles Handles() const { return handles_; }
  void SetHandles(TRBHandles h);
  int HandleSize() const { return handleSize_; }
  void SetHandleSize(int size);  // 0 or less is stored as 1
  TRBOptions Options() const { return options_; }
  void SetOptions(TRBOptions o) { options_ = o; }

  // Limits of a drag step on the dragged edges. A maximum counts only while it
  // is at least the matching minimum, so 0 means "no maximum".
  float MinWidth = 0;
  float MinHeight = 0;
  float MaxWidth = 0;
  float MaxHeight = 0;
  void SetMinWidth(float v) { MinWidth = v; }
  void SetMinHeight(float v) { MinHeight = v; }
  void SetMaxWidth(float v) { MaxWidth = v; }
  void SetMaxHeight(float v) { MaxHeight = v; }

  bool IsDragging() const { return isDragging_; }
  TDragState DragState() const { return dragState_; }
  const gfx::FloatRect& OldLocation() const { return oldLocation_; }
  const FloatPoint& MouseShift() const { return mouseShift_; }

  // What a press at (x, y) would do.
  TDragState GetDragState(int x, int y) const;

  bool HitTest(int x, int y) const override { return GetDragState(x, y) != dsNone; }
  bool MouseDown(ui::MouseButton button, int x, int y) override;
  void MouseMove(int x, int y) override;
  void MouseUp(ui::MouseButton button, int x, int y) override;
  ui::Cursor CursorAt(int x, int y) const override;

  // The keyboard moves the rectangle, or sizes it from its top-left corner
  // in its own proportions: arrows move it by 1 pixel (with Shift by 10);
  // with Ctrl, Right and Down widen it and Left and Up narrow it by as much.
  // Each press is one drag step, so the limits and the resizing handler
  // apply exactly as to a mouse drag. Ignored while a mouse drag runs.
  bool KeyDown(std::uint32_t vk, ui::KeyShift shift) override;
  // Makes `r` the rectangle through one drag step from it: the size limits
  // (the width leading) and the resizing handler apply as to a drag.
  void StepTo(const gfx::FloatRect& r);

 protected:
  // One drag step has computed `newLocation`; a derived layer may rewrite it
  // before it is applied.
  virtual void DoResizing(const gfx::FloatRect& oldLocation, gfx::FloatRect& newLocation,
                          TDragState state, TShiftState shift) = 0;

 private:
  // One drag step from `start` in `state` with the pointer at (mx, my) less
  // the grab offset: limits, proportions, then DoResizing, then the new
  // Location. A corner drag keeps the proportions led by the dimension its
  // corner leads (the height for top-left and bottom-right); `widthLeads`
  // makes the width lead a bottom-right step instead.
  void Step(gfx::FloatRect start, TDragState state, double mx, double my, bool widthLeads);
  // The rectangle of such a step, before DoResizing.
  gfx::FloatRect StepRect(const gfx::FloatRect& start, TDragState state, double mx, double my,
                          bool widthLeads);

  gfx::FloatRect location_;
  TRBHandles handles_ = rhCenter | rhSides | rhCorners | rhFrame;
  int handleSize_ = kDefaultHandleSize;
  TRBOptions options_ = 0;
  bool isDragging_ = false;
  TDragState dragState_ = dsNone;
  gfx::FloatRect oldLocation_;
  FloatPoint mouseShift_;
  TShiftState buttons_ = 0;
};

// The edges of `r` rounded as layout and painting round them.
gfx::IntRect RoundRect(const gfx::FloatRect& r);

}  // namespace veltrane::background
