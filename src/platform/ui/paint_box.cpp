/*
 * Turns the backend's reports into calls of the box's virtual handlers, each run through Fire so
 * that errors reach the error sink. Mouse positions are mapped from physical to logical pixels
 * first, at the display scale of that moment. A focus change calls no handler and only asks for a
 * repaint.
 */
#include "platform/ui/paint_box.h"

namespace veltrane::ui {

// --- PaintBox ----------------------------------------------------------------

void PaintBox::UserMouseDown(MouseButton button, int px, int py) {
  const Scale s = DisplayScale();
  Fire([&] { MouseDown(button, s.ToLogical(px), s.ToLogical(py)); });
}

void PaintBox::UserMouseMove(int px, int py) {
  const Scale s = DisplayScale();
  Fire([&] { MouseMove(s.ToLogical(px), s.ToLogical(py)); });
}

void PaintBox::UserMouseUp(MouseButton button, int px, int py) {
  const Scale s = DisplayScale();
  Fire([&] { MouseUp(button, s.ToLogical(px), s.ToLogical(py)); });
}

void PaintBox::UserDoubleClick(MouseButton button, int px, int py) {
  const Scale s = DisplayScale();
  Fire([&] { DoubleClick(button, s.ToLogical(px), s.ToLogical(py)); });
}

Cursor PaintBox::UserCursorAt(int px, int py) {
  const Scale s = DisplayScale();
  // Remains the answer if CursorAt raises an error, as the assignment then never happens.
  Cursor cursor = Cursor::Default;
  Fire([&] { cursor = CursorAt(s.ToLogical(px), s.ToLogical(py)); });
  return cursor;
}

void PaintBox::UserPaint(gfx::Bitmap32& buffer) {
  Fire([&] { Paint(buffer); });
}

void PaintBox::UserFocus(bool focused) {
  // A repeated report of the same state costs no repaint.
  if (focused == focused_) return;
  focused_ = focused;
  Invalidate();
}

}  // namespace veltrane::ui
