// The simple controls on system window classes, and the panel.
// clang-format off
#include "platform/win32/ui_win32_peers.h"  // first: <windows.h> comes with it
// clang-format on
#include <commctrl.h>

#include <string>
#include <vector>

#include "platform/error.h"

namespace veltrane::win32::detail {
namespace {

// The drop-down list of a combo box is part of the window's height.
constexpr int kComboListHeight = 200;

<<<<<<< HEAD
=======
HINSTANCE Instance() { return ::GetModuleHandleW(nullptr); }

std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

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

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
  const COLORREF old = ::SetBkColor(dc, color);
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  ::SetBkColor(dc, old);
}

void FrameSolid(HDC dc, const RECT& r, COLORREF color) {
  FillSolid(dc, {r.left, r.top, r.right, r.top + 1}, color);
  FillSolid(dc, {r.left, r.bottom - 1, r.right, r.bottom}, color);
  FillSolid(dc, {r.left, r.top, r.left + 1, r.bottom}, color);
  FillSolid(dc, {r.right - 1, r.top, r.right, r.bottom}, color);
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

}  // namespace

COLORREF ToColorRef(ui::Rgb c) { return RGB(c.r, c.g, c.b); }

// --- WindowPeer --------------------------------------------------------------

WindowPeer::~WindowPeer() {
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

WindowPeer* WindowPeer::FromHwnd(HWND hwnd) {
  return hwnd ? reinterpret_cast<WindowPeer*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

HWND WindowPeer::CreateChild(const wchar_t* className, DWORD style, DWORD exStyle,
                             const ui::Rect& r) {
  HWND parent = reinterpret_cast<HWND>(control_.Parent() ? control_.Parent()->Handle() : 0);
  if (!parent) throw Error(L"The control " + Widen(control_.Name()) + L" has no parent window.");
  const std::wstring_view name = className;
  ownClass_ = name == kPanelClass || name == kPictureClass || name == kPaintBoxClass;
  HWND hwnd = ::CreateWindowExW(exStyle, className, control_.Text().c_str(), style, r.left, r.top,
                                r.width, r.height, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(g_nextChildId++)),
                                Instance(), ownClass_ ? this : nullptr);
  if (!hwnd)
    throw Error(L"The window of the control " + Widen(control_.Name()) +
                L" could not be created (error " + std::to_wstring(::GetLastError()) + L").");
  if (!ownClass_) Adopt(hwnd);
  hwnd_ = hwnd;
  ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(ui_.FontFor(control_.GetFont())),
                 FALSE);
  return hwnd;
}

void WindowPeer::Adopt(HWND hwnd) {
  ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowSubclass(hwnd, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

void WindowPeer::Detach(HWND hwnd) {
  if (hwnd == hwnd_) hwnd_ = nullptr;
}

void WindowPeer::ReportError(const std::wstring& message) {
  if (ui::Form* form = control_.OwnerForm()) form->ReportError(message);
}

namespace {

// Errors must not unwind through the system's window procedure frames.
template <class F>
bool Guarded(WindowPeer& peer, F&& f, void (WindowPeer::*report)(const std::wstring&)) {
  try {
    return f();
  } catch (const Error& e) {
    (peer.*report)(e.Message());
  } catch (const std::bad_alloc&) {
    (peer.*report)(kOutOfMemoryText);
  } catch (const std::exception& e) {
    const std::string what = e.what();
    (peer.*report)(std::wstring(what.begin(), what.end()));
  }
  return false;
}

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

LRESULT CALLBACK WindowPeer::ClassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* peer = static_cast<WindowPeer*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(peer));
    if (peer) peer->hwnd_ = hwnd;
  }
  WindowPeer* peer = FromHwnd(hwnd);
  if (!peer) return ::DefWindowProcW(hwnd, msg, wp, lp);
  if (BusyCursor(*peer, msg)) return TRUE;
  LRESULT result = 0;
  const bool handled = Guarded(
      *peer, [&] { return peer->OnMessage(hwnd, msg, wp, lp, &result); }, &WindowPeer::ReportError);
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    peer->Detach(hwnd);
  }
  return handled ? result : ::DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK WindowPeer::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                          DWORD_PTR data) {
  auto* peer = reinterpret_cast<WindowPeer*>(data);
  if (msg == WM_NCDESTROY) {
    ::RemoveWindowSubclass(hwnd, SubclassProc, 0);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    peer->Detach(hwnd);
    return ::DefSubclassProc(hwnd, msg, wp, lp);
  }
  if (BusyCursor(*peer, msg)) return TRUE;
  LRESULT result = 0;
  const bool handled = Guarded(
      *peer, [&] { return peer->OnMessage(hwnd, msg, wp, lp, &result); }, &WindowPeer::ReportError);
  return handled ? result : ::DefSubclassProc(hwnd, msg, wp, lp);
}

bool WindowPeer::OnMessage(HWND, UINT msg, WPARAM, LPARAM lp, LRESULT* result) {
  if (msg == WM_SETCURSOR && LOWORD(lp) == HTCLIENT &&
      control_.GetCursor() != ui::Cursor::Default) {
    ::SetCursor(::LoadCursorW(nullptr, SystemCursor(control_.GetCursor())));
    *result = TRUE;
    return true;
  }
  return false;
}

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
      child = reinterpret_cast<HWND>(lp);
      break;
    case WM_NOTIFY:
      child = reinterpret_cast<NMHDR*>(lp)->hwndFrom;
      break;
    case WM_DRAWITEM:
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

LRESULT WindowPeer::StaticColors(HDC dc) {
  const COLORREF back = ParentBackground();
  ::SetTextColor(dc, control_.Enabled() ? ToColorRef(control_.TextColor()) : ui_.Colors().grayText);
  ::SetBkColor(dc, back);
  ::SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(ui_.BrushFor(back));
}

void WindowPeer::Move() {
  const ui::Rect& r = control_.Bounds();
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
      break;
  }
  ApplyStyle();
  syncing_ = false;
}

namespace {

// --- Form --------------------------------------------------------------------

class FormPeer : public WindowPeer {
 public:
  static constexpr DWORD kStyle =
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  // Unowned with a taskbar button of its own, which goes away while hidden.
  static constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

  FormPeer(Win32Ui& ui, ui::Form& form) : WindowPeer(ui, form), form_(form) {
    RegisterFormClass(form.WindowClassName());
    ownClass_ = true;
    const SIZE outer = OuterFor(form.ClientSize());
    HWND hwnd = ::CreateWindowExW(kExStyle, form.WindowClassName().c_str(), form.Text().c_str(),
                                  kStyle, form.Bounds().left, form.Bounds().top, outer.cx, outer.cy,
                                  nullptr, nullptr, Instance(), this);
    if (!hwnd)
      throw Error(L"The window " + form.WindowClassName() + L" could not be created (error " +
                  std::to_wstring(::GetLastError()) + L").");
    form_.defaultHandler = [this](std::uint32_t msg, std::uintptr_t wp, std::intptr_t lp) {
      return static_cast<std::intptr_t>(::DefWindowProcW(hwnd_, msg, wp, lp));
    };
    if (form.Visible()) Sync(ui::Aspect::Visible);
    if (form.AcceptsFiles()) Sync(ui::Aspect::Drop);
  }

  // With the model still connected, so WM_DESTROY reaches it.
  void DestroyNative() override {
    if (hwnd_) ::DestroyWindow(hwnd_);
  }

  ui::Size OuterSize() const override {
    RECT r{};
    if (!hwnd_ || !::GetWindowRect(hwnd_, &r)) return form_.ClientSize();
    return {r.right - r.left, r.bottom - r.top};
  }

  void Sync(ui::Aspect aspect) override {
    if (!hwnd_) return;
    switch (aspect) {
      case ui::Aspect::Bounds: {
        const SIZE outer = OuterFor(form_.ClientSize());
        ::SetWindowPos(hwnd_, nullptr, 0, 0, outer.cx, outer.cy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      }
      case ui::Aspect::Visible:
        if (form_.Visible()) {
          if (!shownBefore_ && form_.CenteredOnScreen()) CenterOnScreen();
          shownBefore_ = true;
          ::ShowWindow(hwnd_, SW_SHOWNORMAL);
        } else {
          ::ShowWindow(hwnd_, SW_HIDE);
        }
        break;
      case ui::Aspect::Front:
        ::SetForegroundWindow(hwnd_);
        ::BringWindowToTop(hwnd_);
        break;
      case ui::Aspect::Drop:
        ::DragAcceptFiles(hwnd_, form_.AcceptsFiles());
        break;
      default:
        WindowPeer::Sync(aspect);
    }
  }

 protected:
  bool OnMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    std::intptr_t modelResult = 0;
    if (form_.OnMessage(msg, wp, lp, &modelResult)) {
      *result = modelResult;
      return true;
    }
    if (ReflectToChild(msg, wp, lp, result)) return true;
    switch (msg) {
      case WM_CLOSE:
        form_.Close();
        *result = 0;
        return true;
      // The dialog manager's way with the focus: kept when the window is
      // left, given back (or to the first control) when it is active again.
      case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) {
          form_.Deactivated(ControlOf(::GetFocus()));
          return false;
        }
        if (HIWORD(wp) != 0) return false;  // activated while minimised
        if (ui::Control* focus = form_.Activated(); focus && focus->Handle()) {
          ::SetFocus(reinterpret_cast<HWND>(focus->Handle()));
          *result = 0;
          return true;
        }
        return false;
      case WM_DESTROY:
        if (form_.onDestroy) form_.onDestroy();
        return false;
      case WM_GETMINMAXINFO: {
        const ui::Size min = form_.MinimumSize();
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        if (min.width > 0) info->ptMinTrackSize.x = min.width;
        if (min.height > 0) info->ptMinTrackSize.y = min.height;
        *result = 0;
        return true;
      }
      case WM_TIMER:
        ui_.TimerMessage(wp);
        *result = 0;
        return true;
      case WM_DROPFILES:
        form_.UserDropFiles(DroppedFiles(reinterpret_cast<HDROP>(wp)));
        *result = 0;
        return true;
      case WM_COPYDATA: {
        const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        const auto* bytes = record ? static_cast<const std::uint8_t*>(record->lpData) : nullptr;
        *result = record && form_.UserCopyData(record->dwData,
                                               {bytes, bytes ? std::size_t{record->cbData} : 0})
                      ? TRUE
                      : FALSE;
        return true;
      }
      case WM_SIZE:
        form_.SetMinimized(wp == SIZE_MINIMIZED);
        return false;
      case WM_ERASEBKGND: {
        RECT r{};
        ::GetClientRect(hwnd, &r);
        FillSolid(reinterpret_cast<HDC>(wp), r, Background());
        *result = 1;
        return true;
      }
    }
    return WindowPeer::OnMessage(hwnd, msg, wp, lp, result);
  }

 private:
  static SIZE OuterFor(ui::Size client) {
    RECT r{0, 0, client.width, client.height};
    ::AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
    return {r.right - r.left, r.bottom - r.top};
  }

  // The names the drop carries, in its order; the drop's memory is released
  // before anything else runs.
  static std::vector<std::wstring> DroppedFiles(HDROP drop) {
    std::vector<std::wstring> files;
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      std::wstring name(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
      name.resize(::DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
      files.push_back(std::move(name));
    }
    ::DragFinish(drop);
    return files;
  }

  // The control whose window (or a part of it, such as a combo box's edit
  // field) is `hwnd`; nullptr for the form itself or a window not ours.
  ui::Control* ControlOf(HWND hwnd) const {
    for (; hwnd && hwnd != hwnd_; hwnd = ::GetParent(hwnd))
      if (WindowPeer* peer = FromHwnd(hwnd)) return &peer->Control();
    return nullptr;
  }

  void CenterOnScreen() {
    RECT r{};
    ::GetWindowRect(hwnd_, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    ::SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  ui::Form& form_;
  bool shownBefore_ = false;
};

>>>>>>> m17
// --- Panel -------------------------------------------------------------------

class PanelPeer : public WindowPeer {
 public:
  PanelPeer(Win32Ui& ui, ui::Panel& panel) : WindowPeer(ui, panel), panel_(panel) {
    CreateChild(kPanelClass, ChildStyle(panel) | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                panel.Bounds());
  }

  COLORREF Background() const override {
    return panel_.GetBevel() == ui::Bevel::Raised && ui_.Light() ? ui_.Colors().panel
                                                                 : ui_.Colors().face;
  }

 protected:
  bool OnMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (ReflectToChild(msg, wp, lp, result)) return true;
    switch (msg) {
      case WM_ERASEBKGND:
        *result = 1;
        return true;
      case WM_PAINT:
      case WM_PRINTCLIENT: {
        PAINTSTRUCT ps{};
        HDC dc = msg == WM_PAINT ? ::BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wp);
        Paint(dc);
        if (msg == WM_PAINT) ::EndPaint(hwnd, &ps);
        *result = 0;
        return true;
      }
    }
    return WindowPeer::OnMessage(hwnd, msg, wp, lp, result);
  }

 private:
  void Paint(HDC dc) {
    RECT r{};
    ::GetClientRect(hwnd_, &r);
    FillSolid(dc, r, Background());
    if (panel_.GetBevel() != ui::Bevel::Raised) return;
    if (ui_.Light()) {
      // A thin border with a lit inner edge: raised, but flat enough to stay quiet.
      FrameSolid(dc, r, ui_.Colors().panelBorder);
      FillSolid(dc, {r.left + 1, r.top + 1, r.right - 1, r.top + 2}, ui_.Colors().highlight);
      FillSolid(dc, {r.left + 1, r.top + 1, r.left + 2, r.bottom - 1}, ui_.Colors().highlight);
    } else {
      ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    }
  }

  ui::Panel& panel_;
};

// --- Label -------------------------------------------------------------------

class LabelPeer : public WindowPeer {
 public:
  LabelPeer(Win32Ui& ui, ui::Label& label) : WindowPeer(ui, label), label_(label) {
    CreateChild(L"STATIC", ChildStyle(label) | SS_NOTIFY | AlignmentStyle(), 0, label.Bounds());
  }

  bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (msg == WM_CTLCOLORSTATIC) {
      *result = StaticColors(reinterpret_cast<HDC>(wp));
      return true;
    }
    if (msg == WM_COMMAND && HIWORD(wp) == STN_CLICKED) {
      control_.UserClick();
      *result = 0;
      return true;
    }
    (void)lp;
    return false;
  }

 protected:
  void ApplyStyle() override {
    const LONG_PTR style = ::GetWindowLongPtrW(hwnd_, GWL_STYLE);
    const LONG_PTR next = (style & ~static_cast<LONG_PTR>(SS_TYPEMASK)) | AlignmentStyle();
    if (next != style) {
      ::SetWindowLongPtrW(hwnd_, GWL_STYLE, next);
      ::InvalidateRect(hwnd_, nullptr, TRUE);
    }
  }

 private:
  DWORD AlignmentStyle() const {
    return label_.GetAlignment() == ui::Alignment::Center ? SS_CENTER : SS_LEFT;
  }
  ui::Label& label_;
};

// --- Button ------------------------------------------------------------------

class ButtonPeer : public WindowPeer {
 public:
  ButtonPeer(Win32Ui& ui, ui::Control& button) : WindowPeer(ui, button) {
    // The Light look draws push buttons itself, flat, the same on every system.
    const DWORD kind = ui.Light() ? BS_OWNERDRAW : BS_PUSHBUTTON;
    CreateChild(L"BUTTON", ChildStyle(button) | WS_TABSTOP | kind, 0, button.Bounds());
  }

  bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (msg == WM_COMMAND && (HIWORD(wp) == BN_CLICKED || HIWORD(wp) == BN_DOUBLECLICKED)) {
      // An owner-drawn button reports a quick second click as a double click.
      control_.UserClick();
      *result = 0;
      return true;
    }
    if (msg == WM_DRAWITEM) {
      Draw(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
      *result = TRUE;
      return true;
    }
    return false;
  }

 private:
  void Draw(const DRAWITEMSTRUCT& item) {
    const Palette& p = ui_.Colors();
    const bool pushed = item.itemState & ODS_SELECTED;
    const bool focused = item.itemState & ODS_FOCUS;
    const bool disabled = item.itemState & ODS_DISABLED;
    RECT r = item.rcItem;
    FillSolid(item.hDC, r, pushed ? p.buttonPushed : p.button);
    FrameSolid(item.hDC, r, focused || pushed ? p.focus : p.buttonBorder);
    HGDIOBJ old = ::SelectObject(item.hDC, ui_.FontFor(control_.GetFont()));
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(item.hDC, disabled ? p.grayText : ToColorRef(control_.TextColor()));
    const UINT prefix = (item.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0;
    ::DrawTextW(item.hDC, control_.Text().c_str(), -1, &r,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | prefix);
    ::SelectObject(item.hDC, old);
  }

 protected:
  // Enter reaches the focused button instead of the dialog manager, which
  // would send it to a default button this window does not have.
  bool OnMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (msg == WM_GETDLGCODE) {
      const auto* key = reinterpret_cast<const MSG*>(lp);
      *result = ::DefSubclassProc(hwnd, msg, wp, lp);
      if (key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
        *result |= DLGC_WANTMESSAGE;
      return true;
    }
    if (msg == WM_KEYDOWN && wp == VK_RETURN) {
      static_cast<ui::Button&>(control_).UserKey(L'\r');
      *result = 0;
      return true;
    }
    if (msg == WM_CHAR && wp == L'\r') {  // already pressed on the key's way down
      *result = 0;
      return true;
    }
    return WindowPeer::OnMessage(hwnd, msg, wp, lp, result);
  }
};

// --- CheckBox ----------------------------------------------------------------

class CheckBoxPeer : public WindowPeer {
 public:
  CheckBoxPeer(Win32Ui& ui, ui::CheckBox& box) : WindowPeer(ui, box), box_(box) {
    CreateChild(L"BUTTON", ChildStyle(box) | WS_TABSTOP | BS_AUTOCHECKBOX, 0, box.Bounds());
    Sync(ui::Aspect::State);
  }

  void Sync(ui::Aspect aspect) override {
    if (aspect == ui::Aspect::State && hwnd_)
      ::SendMessageW(hwnd_, BM_SETCHECK, box_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
    else
      WindowPeer::Sync(aspect);
  }

  bool Reflect(UINT msg, WPARAM wp, LPARAM, LRESULT* result) override {
    if (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN) {
      *result = StaticColors(reinterpret_cast<HDC>(wp));
      return true;
    }
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
      control_.UserClick();
      // The model may refuse the change (a disabled box): show its state.
      Sync(ui::Aspect::State);
      *result = 0;
      return true;
    }
    return false;
  }

 private:
  ui::CheckBox& box_;
};

// --- ComboBox ----------------------------------------------------------------

class ComboBoxPeer : public WindowPeer {
 public:
  ComboBoxPeer(Win32Ui& ui, ui::ComboBox& combo) : WindowPeer(ui, combo), combo_(combo) {
    ui::Rect r = combo.Bounds();
    r.height += kComboListHeight;
    CreateChild(L"COMBOBOX",
                ChildStyle(combo) | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, r);
    Sync(ui::Aspect::State);
  }

  void Sync(ui::Aspect aspect) override {
    if (aspect != ui::Aspect::State || !hwnd_) return WindowPeer::Sync(aspect);
    syncing_ = true;
    if (items_ != combo_.Items()) {
      items_ = combo_.Items();
      ::SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
      for (const auto& item : items_)
        ::SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    const int index = combo_.ItemIndex();
    if (::SendMessageW(hwnd_, CB_GETCURSEL, 0, 0) != index) {
      ::SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      if (index < 0) ::SetWindowTextW(hwnd_, combo_.Text().c_str());
    }
    syncing_ = false;
  }

  bool Reflect(UINT msg, WPARAM wp, LPARAM, LRESULT* result) override {
    if (msg != WM_COMMAND || syncing_) return false;
    switch (HIWORD(wp)) {
      case CBN_SELCHANGE: {
        const auto index = ::SendMessageW(hwnd_, CB_GETCURSEL, 0, 0);
        combo_.UserSelect(static_cast<int>(index));
        break;
      }
      case CBN_EDITCHANGE:
        combo_.UserEdit(WindowText(hwnd_));
        break;
      default:
        return false;
    }
    *result = 0;
    return true;
  }

 protected:
  void Move() override {
    const ui::Rect& r = control_.Bounds();
    ::MoveWindow(hwnd_, r.left, r.top, r.width, r.height + kComboListHeight, TRUE);
  }

 private:
  ui::ComboBox& combo_;
  std::vector<std::wstring> items_;
};

// --- SpinEdit ----------------------------------------------------------------

class SpinEditPeer : public WindowPeer {
 public:
  SpinEditPeer(Win32Ui& ui, ui::SpinEdit& spin) : WindowPeer(ui, spin), spin_(spin) {
    const DWORD frame = ui.Light() ? WS_BORDER : 0;
    const DWORD exFrame = ui.Light() ? 0 : WS_EX_CLIENTEDGE;
    const ui::Rect edit = spin.NumberBounds(), arrows = spin.ArrowsBounds();
    CreateChild(L"EDIT", ChildStyle(spin) | WS_TABSTOP | ES_AUTOHSCROLL | frame, exFrame, edit);
    HWND parent = ::GetParent(hwnd_);
    updown_ = ::CreateWindowExW(0, UPDOWN_CLASSW, L"", ChildStyle(spin) | UDS_ARROWKEYS,
                                arrows.left, arrows.top, arrows.width, arrows.height, parent,
                                NextChildId(), Instance(), nullptr);
    if (!updown_) throw Error(ui::RefusalText(ui::Refusal::SpinArrows, Widen(spin.Name())));
    Adopt(updown_);
    ::SendMessageW(updown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hwnd_), 0);
    // The arrows only report steps; the text is the model's, so they sit
    // mid-range and every step is cancelled before it moves them.
    ::SendMessageW(updown_, UDM_SETRANGE32, 0, 1000);
    ::SendMessageW(updown_, UDM_SETPOS32, 0, 500);
    // Taking a buddy may resize the arrows; they keep the model's bounds.
    Move();
  }

  ~SpinEditPeer() override {
    if (HWND arrows = updown_) {
      ::RemoveWindowSubclass(arrows, SubclassProc, 0);
      ::SetWindowLongPtrW(arrows, GWLP_USERDATA, 0);
      updown_ = nullptr;
      ::DestroyWindow(arrows);
    }
  }

  void Sync(ui::Aspect aspect) override {
    WindowPeer::Sync(aspect);
    if (!updown_) return;
    if (aspect == ui::Aspect::Visible) ::ShowWindow(updown_, spin_.Visible() ? SW_SHOWNA : SW_HIDE);
    if (aspect == ui::Aspect::Enabled) ::EnableWindow(updown_, spin_.Enabled());
  }

  bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == UDN_DELTAPOS) {
      const int delta = reinterpret_cast<NMUPDOWN*>(lp)->iDelta;
      if (delta != 0) spin_.UserStep(delta > 0 ? 1 : -1);
      *result = TRUE;  // the arrows keep their position
      return true;
    }
    if (msg != WM_COMMAND || reinterpret_cast<HWND>(lp) != hwnd_) return false;
    switch (HIWORD(wp)) {
      case EN_CHANGE:
        if (!syncing_) spin_.UserEdit(WindowText(hwnd_));
        break;
      case EN_KILLFOCUS:
        spin_.UserExit();
        break;
      default:
        return false;
    }
    *result = 0;
    return true;
  }

 protected:
  bool OnMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (hwnd == hwnd_ && msg == WM_CHAR && !spin_.UserKey(static_cast<wchar_t>(wp))) {
      *result = 0;  // refused: the character never reaches the edit
      return true;
    }
    return WindowPeer::OnMessage(hwnd, msg, wp, lp, result);
  }

  void Detach(HWND hwnd) override {
    if (hwnd == updown_) updown_ = nullptr;
    WindowPeer::Detach(hwnd);
  }

  void Move() override {
    const ui::Rect edit = spin_.NumberBounds(), arrows = spin_.ArrowsBounds();
    ::MoveWindow(hwnd_, edit.left, edit.top, edit.width, edit.height, TRUE);
    if (updown_) ::MoveWindow(updown_, arrows.left, arrows.top, arrows.width, arrows.height, TRUE);
  }

 private:
  ui::SpinEdit& spin_;
  HWND updown_ = nullptr;
};

// --- TrackBar ----------------------------------------------------------------

class TrackBarPeer : public WindowPeer {
 public:
  TrackBarPeer(Win32Ui& ui, ui::TrackBar& bar) : WindowPeer(ui, bar), bar_(bar) {
    CreateChild(TRACKBAR_CLASSW,
                ChildStyle(bar) | TBS_HORZ | TBS_NOTICKS | (bar.TabStop() ? WS_TABSTOP : 0), 0,
                bar.Bounds());
    Sync(ui::Aspect::State);
  }

  void Sync(ui::Aspect aspect) override {
    if (aspect != ui::Aspect::State || !hwnd_) return WindowPeer::Sync(aspect);
    ::SendMessageW(hwnd_, TBM_SETRANGEMIN, FALSE, bar_.Min());
    ::SendMessageW(hwnd_, TBM_SETRANGEMAX, FALSE, bar_.Max());
    ::SendMessageW(hwnd_, TBM_SETPOS, TRUE, bar_.Position());
  }

  bool Reflect(UINT msg, WPARAM wp, LPARAM, LRESULT* result) override {
    if (msg == WM_CTLCOLORSTATIC) {
      *result = StaticColors(reinterpret_cast<HDC>(wp));
      return true;
    }
    if (msg != WM_HSCROLL) return false;
    bar_.UserSetPosition(static_cast<int>(::SendMessageW(hwnd_, TBM_GETPOS, 0, 0)));
    *result = 0;
    return true;
  }

 protected:
  void ApplyStyle() override { SetStyleBit(hwnd_, WS_TABSTOP, bar_.TabStop()); }

 private:
  ui::TrackBar& bar_;
};

}  // namespace

std::unique_ptr<WindowPeer> MakePanelPeer(Win32Ui& ui, ui::Panel& panel) {
  return std::make_unique<PanelPeer>(ui, panel);
}

std::unique_ptr<WindowPeer> MakeLabelPeer(Win32Ui& ui, ui::Label& label) {
  return std::make_unique<LabelPeer>(ui, label);
}

std::unique_ptr<WindowPeer> MakeButtonPeer(Win32Ui& ui, ui::Control& button) {
  return std::make_unique<ButtonPeer>(ui, button);
}

std::unique_ptr<WindowPeer> MakeCheckBoxPeer(Win32Ui& ui, ui::CheckBox& box) {
  return std::make_unique<CheckBoxPeer>(ui, box);
}

std::unique_ptr<WindowPeer> MakeComboBoxPeer(Win32Ui& ui, ui::ComboBox& combo) {
  return std::make_unique<ComboBoxPeer>(ui, combo);
}

std::unique_ptr<WindowPeer> MakeSpinEditPeer(Win32Ui& ui, ui::SpinEdit& spin) {
  return std::make_unique<SpinEditPeer>(ui, spin);
}

std::unique_ptr<WindowPeer> MakeTrackBarPeer(Win32Ui& ui, ui::TrackBar& bar) {
  return std::make_unique<TrackBarPeer>(ui, bar);
}

}  // namespace veltrane::win32::detail
