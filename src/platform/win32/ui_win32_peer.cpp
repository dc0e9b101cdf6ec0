// What every control's native window shares: creation, subclassing, the guarded
// window procedures, reflection of notifications and the shared drawing helpers.
// clang-format off
#include "platform/win32/ui_win32_peers.h"  // first: <windows.h> comes with it
// clang-format on
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace veltrane::win32::detail {
namespace {

// Child window ids start above the dialog manager's IDOK and IDCANCEL, so
// Enter and Escape never press one of our buttons by accident.
int g_nextChildId = 1000;

}  // namespace

// For a window with WS_CHILD the menu argument of CreateWindowExW carries the child's id, hence
// the cast. The first call gives 1000, the next 1001, and a number is not taken back when its
// window goes.
HMENU NextChildId() { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(g_nextChildId++)); }

HINSTANCE Instance() { return ::GetModuleHandleW(nullptr); }

// Each char becomes one wide character by value, with no decoding, so only ASCII text comes
// through as written.
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The extra character makes room for the terminating null that GetWindowTextW writes. For "abc"
// the length is 3, the buffer 4 and the copied count 3, which cuts the null off again; an empty or
// failed read gives an empty string.
std::wstring WindowText(HWND hwnd) {
  const int n = ::GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(std::max(n, 0)) + 1, L'\0');
  const int got = ::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

LPCWSTR SystemCursor(ui::Cursor c) {
  switch (c) {
    case ui::Cursor::Hand:
      return IDC_HAND;
    case ui::Cursor::SizeNWSE:
      return IDC_SIZENWSE;
    case ui::Cursor::SizeNESW:
      return IDC_SIZENESW;
    case ui::Cursor::Wait:
      return IDC_WAIT;
    case ui::Cursor::Default:
      break;
  }
  return IDC_ARROW;
}

// An opaque ExtTextOutW without text fills the rectangle in the background colour, so no brush has
// to be made or freed. The old colour goes back because the caller's later drawing shares this dc.
void FillSolid(HDC dc, const RECT& r, COLORREF color) {
  const COLORREF old = ::SetBkColor(dc, color);
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  ::SetBkColor(dc, old);
}

// The strips lie inside r: with a height of 10 and a thickness of 2, the top one covers rows 0 and
// 1 and the bottom one rows 8 and 9. The corners are painted twice in the same colour.
void FrameSolid(HDC dc, const RECT& r, COLORREF color, int thickness) {
  const int t = thickness;
  FillSolid(dc, {r.left, r.top, r.right, r.top + t}, color);
  FillSolid(dc, {r.left, r.bottom - t, r.right, r.bottom}, color);
  FillSolid(dc, {r.left, r.top, r.left + t, r.bottom}, color);
  FillSolid(dc, {r.right - t, r.top, r.right, r.bottom}, color);
}

ui::Rgb ToRgb(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }

void SetStyleBit(HWND hwnd, LONG_PTR bit, bool on) {
  const LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
  const LONG_PTR next = on ? (style | bit) : (style & ~bit);
  if (next != style) ::SetWindowLongPtrW(hwnd, GWL_STYLE, next);
}

DWORD ChildStyle(const ui::Control& c) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  if (c.Visible()) style |= WS_VISIBLE;
  if (!c.Enabled()) style |= WS_DISABLED;
  return style;
}

// A COLORREF keeps red in its low byte, so pure red is 0x000000FF; going through RGB keeps the
// channels in order.
COLORREF ToColorRef(ui::Rgb c) { return RGB(c.r, c.g, c.b); }

// --- WindowPeer --------------------------------------------------------------

WindowPeer::~WindowPeer() {
  // The accessible object points back at the control; the pointer is cut in case that object
  // outlives this peer.
  if (accessible_) accessible_->control = nullptr;
  HWND hwnd = hwnd_;
  if (!hwnd) return;
  // The model object is being torn down: no message may reach it any more.
  if (ownClass_)
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  else
    ::RemoveWindowSubclass(hwnd, SubclassProc, 0);
  hwnd_ = nullptr;
  ::DestroyWindow(hwnd);
}

// The user data slot is read as a peer whatever put it there, so ask only for windows whose slot
// this class filled or nobody did. An unfilled slot is zero and gives nullptr.
WindowPeer* WindowPeer::FromHwnd(HWND hwnd) {
  return hwnd ? reinterpret_cast<WindowPeer*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

// Windows of the own classes get this peer as their creation parameter, and ClassProc binds them
// at WM_NCCREATE, so OnMessage sees the rest of their creation. Other classes are adopted only
// once the window exists. The parent's window must come first, or this throws.
HWND WindowPeer::CreateChild(const wchar_t* className, DWORD style, DWORD exStyle,
                             const ui::Rect& logical) {
  const ui::Rect r = Physical(logical);
  HWND parent = reinterpret_cast<HWND>(control_.Parent() ? control_.Parent()->Handle() : 0);
  if (!parent) throw Error(ui::RefusalText(ui::Refusal::NoParent, Widen(control_.Name())));
  const std::wstring_view name = className;
  // Settled before the window is made, because it decides the creation parameter below and, later,
  // how the destructor unlinks the window.
  ownClass_ = name == kPanelClass || name == kPictureClass || name == kPaintBoxClass;
  HWND hwnd =
      ::CreateWindowExW(exStyle, className, control_.Text().c_str(), style, r.left, r.top, r.width,
                        r.height, parent, NextChildId(), Instance(), ownClass_ ? this : nullptr);
  if (!hwnd)
    throw Error(
        ui::RefusalText(ui::Refusal::ControlWindow, Widen(control_.Name()), ::GetLastError()));
  if (!ownClass_) Adopt(hwnd);
  hwnd_ = hwnd;
  ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(ui_.FontFor(control_.GetFont())),
                 FALSE);
  return hwnd;
}

// The peer is stored twice: the user data serves FromHwnd, the subclass data serves SubclassProc.
// The subclass id 0 must match the one given to RemoveWindowSubclass.
void WindowPeer::Adopt(HWND hwnd) {
  ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowSubclass(hwnd, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

// Once hwnd_ is null, Sync does nothing and the destructor skips DestroyWindow, so a window that
// went down with its parent is not destroyed a second time.
void WindowPeer::Detach(HWND hwnd) {
  if (hwnd != hwnd_) return;
  hwnd_ = nullptr;
  if (accessible_) accessible_->control = nullptr;
}

namespace {
// A form that shows the wait cursor shows it over every window of its own,
// whatever the control under the pointer would show.
bool BusyCursor(WindowPeer& peer, UINT msg) {
  if (msg != WM_SETCURSOR) return false;
  const ui::Form* form = peer.Control().OwnerForm();
  if (!form || form->GetCursor() != ui::Cursor::Wait) return false;
  ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  return true;
}
}  // namespace

void WindowPeer::ReportError(const std::wstring& message) {
  if (ui::Form* form = control_.OwnerForm()) form->ReportError(message);
}

// Errors must not unwind through the system's window procedure frames: they
// reach the form's error display as any handler's do, and the message then
// takes its default course.
bool WindowPeer::Deliver(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  // Set only when OnMessage returns, so after a throw it stays false and the callers ignore
  // whatever is in result.
  bool handled = false;
  ReportingErrors([&] { handled = OnMessage(hwnd, msg, wp, lp, result); },
                  [this](const std::wstring& message) { ReportError(message); });
  return handled;
}

LRESULT CALLBACK WindowPeer::ClassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // This binds the window to its peer, with hwnd_ set before CreateWindowExW returns so that
  // handlers can use it during creation. Messages that come earlier, such as a top-level window's
  // first WM_GETMINMAXINFO, find no peer and take the default course.
  if (msg == WM_NCCREATE) {
    auto* peer = static_cast<WindowPeer*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(peer));
    if (peer) peer->hwnd_ = hwnd;
  }
  WindowPeer* peer = FromHwnd(hwnd);
  if (!peer) return ::DefWindowProcW(hwnd, msg, wp, lp);
  if (BusyCursor(*peer, msg)) return TRUE;
  LRESULT result = 0;
  const bool handled = peer->Deliver(hwnd, msg, wp, lp, &result);
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    peer->Detach(hwnd);
  }
  return handled ? result : ::DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK WindowPeer::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                          DWORD_PTR data) {
  auto* peer = reinterpret_cast<WindowPeer*>(data);
  // The subclass has to come off before the window is gone. OnMessage does not get this message
  // here, unlike in ClassProc; the control's own procedure still does, to free what it holds.
  if (msg == WM_NCDESTROY) {
    ::RemoveWindowSubclass(hwnd, SubclassProc, 0);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    peer->Detach(hwnd);
    return ::DefSubclassProc(hwnd, msg, wp, lp);
  }
  if (BusyCursor(*peer, msg)) return TRUE;
  LRESULT result = 0;
  const bool handled = peer->Deliver(hwnd, msg, wp, lp, &result);
  return handled ? result : ::DefSubclassProc(hwnd, msg, wp, lp);
}

// True means that result is the final answer; false lets the window's default procedure run.
bool WindowPeer::OnMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_GETOBJECT && hwnd == hwnd_)
    return AnswerGetObject(control_, accessible_, hwnd, wp, lp, result);
  // Outside the client area the system keeps its own cursors, such as those for sizing. A Default
  // cursor leaves the choice to the control's class, for example the text beam of an edit field.
  if (msg == WM_SETCURSOR && LOWORD(lp) == HTCLIENT &&
      control_.GetCursor() != ui::Cursor::Default) {
    ::SetCursor(::LoadCursorW(nullptr, SystemCursor(control_.GetCursor())));
    *result = TRUE;
    return true;
  }
  return false;
}

// Windows sends a control's notifications to its parent; this hands them to the peer of the
// control they came from. False means nobody took the message and the parent should go on with it.
bool WindowPeer::ReflectToChild(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  HWND child = nullptr;
  switch (msg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      // Zero for a menu command or the window's own scroll bar, which therefore are not reflected.
      child = reinterpret_cast<HWND>(lp);
      break;
    case WM_NOTIFY:
      child = reinterpret_cast<NMHDR*>(lp)->hwndFrom;
      break;
    case WM_DRAWITEM:
      // A zero wp means a menu item, and hwndItem is then a menu handle, not a window.
      if (wp) child = reinterpret_cast<DRAWITEMSTRUCT*>(lp)->hwndItem;
      break;
    default:
      return false;
  }
  if (!child || ::GetParent(child) != hwnd_) return false;
  WindowPeer* peer = FromHwnd(child);
  return peer && peer != this && peer->Reflect(msg, wp, lp, result);
}

COLORREF WindowPeer::Background() const { return ui_.Colors().face; }

COLORREF WindowPeer::ParentBackground() const {
  const ui::Control* parent = control_.Parent();
  WindowPeer* peer = parent ? FromHwnd(reinterpret_cast<HWND>(parent->Handle())) : nullptr;
  return peer ? peer->Background() : ui_.Colors().face;
}

// Serves as the answer to a WM_CTLCOLOR message: the control draws with the colours set in dc and
// fills its background with the returned brush. Taking the parent's background lets the control
// blend in.
LRESULT WindowPeer::StaticColors(HDC dc) {
  const COLORREF back = ParentBackground();
  ::SetTextColor(dc, control_.Enabled()
                         ? ToColorRef(ui::TextColor(ui_.Colors().look, control_.TextColor()))
                         : ui_.Colors().grayText);
  ::SetBkColor(dc, back);
  ::SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(ui_.BrushFor(back));
}

void WindowPeer::Move() {
  const ui::Rect r = Physical(control_.Bounds());
  ::MoveWindow(hwnd_, r.left, r.top, r.width, r.height, TRUE);
}

void WindowPeer::Sync(ui::Aspect aspect) {
  if (!hwnd_) return;
  syncing_ = true;
  switch (aspect) {
    case ui::Aspect::Text:
      if (WindowText(hwnd_) != control_.Text()) ::SetWindowTextW(hwnd_, control_.Text().c_str());
      break;
    case ui::Aspect::Bounds:
      Move();
      break;
    case ui::Aspect::Visible:
      ::ShowWindow(hwnd_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
      break;
    case ui::Aspect::Enabled:
      ::EnableWindow(hwnd_, control_.Enabled());
      break;
    case ui::Aspect::Font:
      ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(ui_.FontFor(control_.GetFont())),
                     TRUE);
      ::InvalidateRect(hwnd_, nullptr, TRUE);
      break;
    case ui::Aspect::State:
    case ui::Aspect::Picture:
      ::InvalidateRect(hwnd_, nullptr, FALSE);
      break;
    case ui::Aspect::Cursor:
      if (control_.GetKind() == ui::Kind::Form) {
        // The pointer may rest over the window: show the change now, not at
        // its next move.
        POINT at{};
        RECT r{};
        if (::GetCursorPos(&at) && ::GetWindowRect(hwnd_, &r) && ::PtInRect(&r, at))
          ::SetCursor(::LoadCursorW(nullptr, SystemCursor(control_.GetCursor())));
      }
      break;
    case ui::Aspect::Front:
    case ui::Aspect::Drop:
    case ui::Aspect::Place:
      break;
  }
  ApplyStyle();
  syncing_ = false;
}

}  // namespace veltrane::win32::detail
