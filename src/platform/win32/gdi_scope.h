// GDI state borrowed for one scope and given back however the scope ends,
// by a return or by an exception: the system keeps only a few common device
// contexts, and a font left selected would be drawn with by the next caller.
#pragma once

#include "platform/win32/os_win32.h"  // <windows.h> without the macros that clash with os::Os

namespace veltrane::win32 {

// The device context of a window's client area, or of the whole screen for
// no window. Null when the system refuses one.
class WindowDc {
 public:
  explicit WindowDc(HWND hwnd = nullptr) : hwnd_(hwnd), dc_(::GetDC(hwnd)) {}
  ~WindowDc() {
    if (dc_) ::ReleaseDC(hwnd_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;

  HDC Get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// `object` selected into `dc` until the scope ends, when the object it
// replaced goes back.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
  ~SelectedObject() { ::SelectObject(dc_, previous_); }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace veltrane::win32
