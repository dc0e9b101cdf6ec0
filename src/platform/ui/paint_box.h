// The paint box: a control that draws itself and takes raw mouse and key input.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/gfx/bitmap32.h"
#include "platform/ui/control.h"
#include "platform/ui/types.h"

namespace veltrane::ui {

// A control that paints itself into a back buffer of its client size and
// takes raw mouse input. The peer presents the buffer without flicker.
class PaintBox : public Control {
 public:
  explicit PaintBox(std::string name) : Control(Kind::PaintBox, std::move(name)) {}
  // Fills `buffer`, already of the window's size: the bounds at the display
  // scale. The mouse below arrives in logical pixels, as the bounds are.
  virtual void Paint(gfx::Bitmap32& buffer) = 0;
  virtual void MouseDown(MouseButton button, int x, int y) = 0;
  virtual void MouseMove(int x, int y) = 0;
  virtual void MouseUp(MouseButton button, int x, int y) = 0;
  // The cursor the pointer should show at (x, y), no button pressed.
  virtual Cursor CursorAt(int x, int y) = 0;
  // The second press of a double click, in place of its MouseDown.
  virtual void DoubleClick(MouseButton, int, int) {}
  // A key pressed while the box has the keyboard focus; true when it was used.
  // Arrow keys reach a focused box instead of moving the focus.
  virtual bool KeyDown(std::uint32_t, KeyShift) { return false; }

  bool Focused() const { return focused_; }
  // The backend reports that the box gained or lost the keyboard focus; the
  // box repaints, as its look may show the focus.
  void UserFocus(bool focused);
  void TakeFocus() {
    if (GetPeer()) GetPeer()->TakeFocus();
  }
  void Invalidate() {
    if (GetPeer()) GetPeer()->Invalidate();
  }
  void SetCapture(bool on) {
    if (GetPeer()) GetPeer()->SetCapture(on);
  }
  // Runs `work` as an event handler (errors go to the error sink).
  void FireEvent(const std::function<void()>& work) { Fire(work); }

  // The mouse as the backend reports it, in the physical pixels of the box's
  // window: mapped to the box's logical pixels, then handled as an event.
  void UserMouseDown(MouseButton button, int px, int py);
  void UserMouseMove(int px, int py);
  void UserMouseUp(MouseButton button, int px, int py);
  void UserDoubleClick(MouseButton button, int px, int py);
  Cursor UserCursorAt(int px, int py);
  // Fills the back buffer of the window's physical size; Paint draws at the
  // display scale.
  void UserPaint(gfx::Bitmap32& buffer);

 private:
  bool focused_ = false;
};

}  // namespace veltrane::ui
