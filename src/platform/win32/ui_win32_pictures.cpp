// Shapes, images and the paint box: windows of our own classes that show bitmaps.
// clang-format off
#include "platform/win32/ui_win32_peers.h"  // first: <windows.h> comes with it
// clang-format on
#include <windowsx.h>

#include "platform/win32/dib.h"

namespace veltrane::win32::detail {
namespace {

// --- Shape and Image ---------------------------------------------------------

class PicturePeer : public WindowPeer {
 public:
  PicturePeer(Win32Ui& ui, ui::Control& control) : WindowPeer(ui, control) {
    CreateChild(kPictureClass, ChildStyle(control), 0, control.Bounds());
    // Runs after CreateChild because it sets a style bit on hwnd_. This early, the virtual call
    // reaches PicturePeer's own override and no later one.
    ApplyStyle();
    // Automation finds a picture by the control's name.
    if (control.GetKind() == ui::Kind::Image)
      ::SetWindowTextW(hwnd_, Widen(control.Name()).c_str());
  }

  void Sync(ui::Aspect aspect) override {
    // An image's window text is the control name set in the constructor, so a text change must not
    // reach the base class and replace it.
    if (aspect == ui::Aspect::Text && control_.GetKind() == ui::Kind::Image) return;
    WindowPeer::Sync(aspect);
    if (aspect == ui::Aspect::Bounds && hwnd_) ::InvalidateRect(hwnd_, nullptr, FALSE);
  }

  void TakeFocus() override {
    if (hwnd_ && ::GetFocus() != hwnd_) ::SetFocus(hwnd_);
  }

 protected:
  void ApplyStyle() override {
    // Both conditions must hold: a control with TabStop() true but TabOrder() -1 gets no
    // WS_TABSTOP.
    SetStyleBit(hwnd_, WS_TABSTOP, control_.TabStop() && control_.TabOrder() >= 0);
  }

  bool OnMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    // Also guards the cast in KeyMessage: shapes, and images with a negative tab order, never get
    // there.
    const bool keyed = control_.GetKind() == ui::Kind::Image && control_.TabOrder() >= 0;
    // False from KeyMessage lets the message go on, so a button press first takes the focus there
    // and then starts the click below.
    if (keyed && KeyMessage(msg, wp, lp, result)) return true;
    switch (msg) {
      case WM_ERASEBKGND:
        *result = 1;
        return true;
      case WM_PAINT:
      case WM_PRINTCLIENT: {
        PAINTSTRUCT ps{};
        // WM_PRINTCLIENT brings its own DC in wParam. Only WM_PAINT needs the BeginPaint and
        // EndPaint pair, which validates the update region; without it WM_PAINT would keep coming.
        HDC dc = msg == WM_PAINT ? ::BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wp);
        BlitBitmap32(dc, 0, 0, Render());
        if (msg == WM_PAINT) ::EndPaint(hwnd, &ps);
        *result = 0;
        return true;
      }
      case WM_LBUTTONDOWN:
        // With the capture held, the release arrives here even when the pointer has left the
        // window.
        pressed_ = true;
        ::SetCapture(hwnd);
        *result = 0;
        return true;
      case WM_LBUTTONUP: {
        if (!pressed_) break;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this procedure
        // during the call.
        pressed_ = false;
        ::ReleaseCapture();
        RECT r{};
        ::GetClientRect(hwnd, &r);
        // The macros keep the sign: a release 5 pixels left of the window gives x = -5, not 65531,
        // and so fails the test below.
        const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // PtInRect leaves out the right and bottom edges: in a window 40 pixels wide, x from 0 to
        // 39 clicks. The press state is already reset when the handler runs.
        if (::PtInRect(&r, pt)) control_.UserClick();
        *result = 0;
        return true;
      }
      // Losing the capture cancels the press, so a later button-up does not count as a click.
      case WM_CAPTURECHANGED:
        pressed_ = false;
        break;
    }
    return WindowPeer::OnMessage(hwnd, msg, wp, lp, result);
  }

 private:
  // An image in the tab order: arrows, Enter and Space are its own keys.
  bool KeyMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    auto& image = static_cast<ui::Image&>(control_);
    switch (msg) {
      case WM_GETDLGCODE: {
        // The pointer is null when the system asks in general and not about one message. Enter is
        // claimed only for its own key-down; otherwise the dialog would use it for its default
        // button.
        const auto* key = reinterpret_cast<const MSG*>(lp);
        *result = DLGC_WANTARROWS;
        if (key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
          *result |= DLGC_WANTMESSAGE;
        return true;
      }
      case WM_KEYDOWN:
        if (!image.UserKeyDown(static_cast<std::uint32_t>(wp))) return false;
        *result = 0;
        return true;
      case WM_CHAR:  // Enter and Space were taken on the key's way down
        if (wp != L'\r' && wp != L' ') return false;
        *result = 0;
        return true;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        // The image is told of the change, and the false return still lets the base class see the
        // message.
        image.UserFocus(msg == WM_SETFOCUS);
        return false;
      case WM_LBUTTONDOWN:
        // A click also hands the focus, as it does to a button.
        ::SetFocus(hwnd_);
        return false;
    }
    return false;
  }

  // Builds a new bitmap for each paint and caches nothing, so the scale, palette and parent
  // background are those of the moment. Any kind other than Shape is treated as an Image.
  gfx::Bitmap32 Render() const {
    const ui::Scale scale = ui_.DisplayScale();
    const ui::Palette& look = ui_.Colors().look;
    if (control_.GetKind() == ui::Kind::Shape)
      return ui::RenderShape(static_cast<ui::Shape&>(control_), look, scale);
    return static_cast<ui::Image&>(control_).Render(
        ToRgb(ParentBackground()), scale,
        gfx::Argb(255, look.cueDark.r, look.cueDark.g, look.cueDark.b),
        gfx::Argb(255, look.cueLight.r, look.cueLight.g, look.cueLight.b));
  }

  // True from a button-down in this window until its release or the loss of the capture.
  bool pressed_ = false;
};

// --- PaintBox ----------------------------------------------------------------

class PaintBoxPeer : public WindowPeer {
 public:
  PaintBoxPeer(Win32Ui& ui, ui::PaintBox& box) : WindowPeer(ui, box), box_(box) {
    const DWORD tab = box.TabStop() && box.TabOrder() >= 0 ? WS_TABSTOP : 0;
    CreateChild(kPaintBoxClass, ChildStyle(box) | tab, 0, box.Bounds());
  }

  void Invalidate() override {
    if (hwnd_) ::InvalidateRect(hwnd_, nullptr, FALSE);
  }

  void SetCapture(bool on) override {
    if (!hwnd_) return;
    // Releases only a capture this window holds, as ReleaseCapture would otherwise take it from
    // another window of the thread.
    if (on)
      ::SetCapture(hwnd_);
    else if (::GetCapture() == hwnd_)
      ::ReleaseCapture();
  }

  void TakeFocus() override {
    if (hwnd_ && ::GetFocus() != hwnd_) ::SetFocus(hwnd_);
  }

  void Sync(ui::Aspect aspect) override {
    WindowPeer::Sync(aspect);
    if (aspect == ui::Aspect::Bounds) Invalidate();
  }

 protected:
  bool OnMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    // Decoded for every message but meaningful only for the mouse ones. An lp of 0x0005FFFE gives
    // x = -2 and y = 5.
    const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
    switch (msg) {
      case WM_ERASEBKGND:
        *result = 1;  // the back buffer covers every pixel
        return true;
      case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = ::BeginPaint(hwnd, &ps);
        Present(dc);
        ::EndPaint(hwnd, &ps);
        *result = 0;
        return true;
      }
      case WM_PRINTCLIENT:
        Present(reinterpret_cast<HDC>(wp));
        *result = 0;
        return true;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN: {
        box_.UserMouseDown(ButtonOf(msg), x, y);
        *result = 0;
        return true;
      }
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP: {
        box_.UserMouseUp(ButtonOf(msg), x, y);
        *result = 0;
        return true;
      }
      case WM_MOUSEMOVE:
        box_.UserMouseMove(x, y);
        *result = 0;
        return true;
      // Windows sends this in place of the second button-down, so a double click reaches the box
      // as down, up, double click, up.
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDBLCLK:
      case WM_MBUTTONDBLCLK: {
        box_.UserDoubleClick(ButtonOf(msg), x, y);
        *result = 0;
        return true;
      }
      case WM_GETDLGCODE:
        // The arrows are the box's own keys; Tab and Enter stay the dialog's.
        *result = DLGC_WANTARROWS;
        return true;
      case WM_KEYDOWN: {
        // GetKeyState is negative while a key is down, and reflects the moment of this message,
        // not of the call.
        const ui::KeyShift shift{::GetKeyState(VK_SHIFT) < 0, ::GetKeyState(VK_CONTROL) < 0};
        bool used = false;
        box_.FireEvent([&] { used = box_.KeyDown(static_cast<std::uint32_t>(wp), shift); });
        if (!used) break;
        *result = 0;
        return true;
      }
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        box_.UserFocus(msg == WM_SETFOCUS);
        break;
      case WM_SETCURSOR:
        if (LOWORD(lp) != HTCLIENT) break;
        {
          // WM_SETCURSOR carries a hit-test code in lp and no position, so x and y above are
          // useless here and the pointer is looked up.
          POINT pt{};
          ::GetCursorPos(&pt);
          ::ScreenToClient(hwnd, &pt);
          ::SetCursor(::LoadCursorW(nullptr, SystemCursor(box_.UserCursorAt(pt.x, pt.y))));
        }
        *result = TRUE;
        return true;
    }
    return WindowPeer::OnMessage(hwnd, msg, wp, lp, result);
  }

 private:
  // Expects one of the nine button messages handled above; the three left-button ones take the
  // default.
  static ui::MouseButton ButtonOf(UINT msg) {
    switch (msg) {
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_RBUTTONDBLCLK:
        return ui::MouseButton::Right;
      case WM_MBUTTONDOWN:
      case WM_MBUTTONUP:
      case WM_MBUTTONDBLCLK:
        return ui::MouseButton::Middle;
      default:
        return ui::MouseButton::Left;
    }
  }

  // The control paints the whole back buffer, which then reaches the screen
  // in one copy, so a drag never shows a half-drawn frame.
  void Present(HDC dc) {
    RECT r{};
    ::GetClientRect(hwnd_, &r);
    // A client rectangle starts at 0,0, so right and bottom are its width and height. At an
    // unchanged size the buffer is reused and still holds the previous frame when UserPaint
    // starts.
    if (buffer_.Width() != r.right || buffer_.Height() != r.bottom)
      buffer_.SetSize(r.right, r.bottom);
    box_.UserPaint(buffer_);
    BlitBitmap32(dc, 0, 0, buffer_);
  }

  ui::PaintBox& box_;
  gfx::Bitmap32 buffer_;
};

}  // namespace

// `control` must be a Shape or an Image, as the peer casts to one of these by its kind.
std::unique_ptr<WindowPeer> MakePicturePeer(Win32Ui& ui, ui::Control& control) {
  return std::make_unique<PicturePeer>(ui, control);
}

std::unique_ptr<WindowPeer> MakePaintBoxPeer(Win32Ui& ui, ui::PaintBox& box) {
  return std::make_unique<PaintBoxPeer>(ui, box);
}

}  // namespace veltrane::win32::detail
