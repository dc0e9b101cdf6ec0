// The form's top-level window: activation and focus, drops, timers, sizing.
// clang-format off
#include "platform/win32/ui_win32_peers.h"  // first: <windows.h> comes with it
// clang-format on
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/ui/controls.h"

namespace veltrane::win32::detail {
namespace {

class FormPeer : public WindowPeer {
 public:
  static constexpr DWORD kStyle =
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  // Unowned with a taskbar button of its own, which goes away while hidden.
  static constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

  FormPeer(Win32Ui& ui, ui::Form& form) : WindowPeer(ui, form), form_(form) {
    RegisterFormClass(form.WindowClassName());
    ownClass_ = true;
    const SIZE frame = OuterFor({0, 0});
    ui.FitScale(form.ClientSize(), {frame.cx, frame.cy});
    const SIZE outer = OuterFor(ui.DisplayScale().ToPhysical(form.ClientSize()));
    HWND hwnd = ::CreateWindowExW(kExStyle, form.WindowClassName().c_str(), form.Text().c_str(),
                                  kStyle, form.Bounds().left, form.Bounds().top, outer.cx, outer.cy,
                                  nullptr, nullptr, Instance(), this);
    if (!hwnd)
      throw Error(
          ui::RefusalText(ui::Refusal::FormWindow, form.WindowClassName(), ::GetLastError()));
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
        const SIZE outer = OuterFor(ui_.DisplayScale().ToPhysical(form_.ClientSize()));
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
      case ui::Aspect::Place:
        FitWorkArea();
        if (!InsideWorkArea()) CenterOnScreen();
        break;
      default:
        WindowPeer::Sync(aspect);
    }
  }

 protected:
  bool OnMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    // High contrast or a colour scheme may have come or gone: the whole
    // window is drawn again in the look read anew.
    if (msg == WM_SETTINGCHANGE || msg == WM_SYSCOLORCHANGE) {
      ui_.RefreshColors();
      ::RedrawWindow(hwnd, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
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
        *result = record ? form_.UserCopyData(record->dwData,
                                              {bytes, bytes ? std::size_t{record->cbData} : 0})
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

  // The work area, or the whole screen while the work area reaches beyond
  // it: during a display change the taskbar has not yet given the system
  // the new screen's work area, and the old one is of another shape.
  static RECT WorkArea() {
    const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    RECT work = screen;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const bool current = work.left >= 0 && work.top >= 0 && work.right <= screen.right &&
                         work.bottom <= screen.bottom && work.left < work.right &&
                         work.top < work.bottom;
    return current ? work : screen;
  }

  bool InsideWorkArea() const {
    RECT r{};
    if (!::GetWindowRect(hwnd_, &r)) return true;
    const RECT work = WorkArea();
    return r.left >= work.left && r.top >= work.top && r.right <= work.right &&
           r.bottom <= work.bottom;
  }

  // The scale the window is drawn at follows the screen: smaller where it
  // would no longer fit, back up to the system's where it fits again. Every
  // control then takes its place, size and font anew.
  void FitWorkArea() {
    const RECT work = WorkArea();
    const SIZE frame = OuterFor({0, 0});
    const ui::Scale before = ui_.DisplayScale();
    ui_.FitScale(form_.ClientSize(), {frame.cx, frame.cy},
                 {work.right - work.left, work.bottom - work.top});
    if (ui_.DisplayScale() == before) return;
    const std::function<void(ui::Control&)> rescale = [&](ui::Control& parent) {
      for (ui::Control* child : parent.Children()) {
        // A label sized to its text measures it again in the new font (its
        // text set anew does).
        if (child->GetKind() == ui::Kind::Label) {
          auto& label = static_cast<ui::Label&>(*child);
          label.SetText(label.Text());
        }
        if (ui::Peer* peer = child->GetPeer()) {
          peer->Sync(ui::Aspect::Bounds);
          peer->Sync(ui::Aspect::Font);
        }
        rescale(*child);
      }
    };
    rescale(form_);
    Sync(ui::Aspect::Bounds);
    ::RedrawWindow(hwnd_, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  }

  void CenterOnScreen() {
    RECT r{};
    ::GetWindowRect(hwnd_, &r);
    const RECT work = WorkArea();
    const os::Point at = ui::Form::CenteredPosition(
        {r.right - r.left, r.bottom - r.top},
        {work.left, work.top, work.right - work.left, work.bottom - work.top});
    ::SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  ui::Form& form_;
  bool shownBefore_ = false;
};

}  // namespace

std::unique_ptr<WindowPeer> MakeFormPeer(Win32Ui& ui, ui::Form& form) {
  return std::make_unique<FormPeer>(ui, form);
}

}  // namespace veltrane::win32::detail
