// The simple controls on system window classes, and the panel.
// clang-format off
#include "platform/win32/ui_win32_peers.h"  // first: <windows.h> comes with it
// clang-format on
#include <commctrl.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/win32/gdi_scope.h"

namespace veltrane::win32::detail {
namespace {

// The drop-down list of a combo box is part of the window's height.
constexpr int kComboListHeight = 200;

// --- Panel -------------------------------------------------------------------

class PanelPeer : public WindowPeer {
 public:
  PanelPeer(Win32Ui& ui, ui::Panel& panel) : WindowPeer(ui, panel), panel_(panel) {
    // WS_EX_CONTROLPARENT lets the dialog manager tab into the controls on the panel.
    // WS_CLIPCHILDREN keeps the panel's own painting off them, which matters because Paint fills
    // the whole client area.
    CreateChild(kPanelClass, ChildStyle(panel) | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                panel.Bounds());
  }

  COLORREF Background() const override {
    return panel_.GetBevel() == ui::Bevel::Raised && ui_.Light() ? ui_.Colors().panel
                                                                 : ui_.Colors().face;
  }

 protected:
  bool OnMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    // Notifications and colour requests of child windows arrive at their parent, so they are
    // offered to the child first and handled here only if it declines.
    if (ReflectToChild(msg, wp, lp, result)) return true;
    switch (msg) {
      // Claims the background as erased: Paint covers the whole client area, so erasing it first
      // would only add flicker.
      case WM_ERASEBKGND:
        *result = 1;
        return true;
      case WM_PAINT:
      case WM_PRINTCLIENT: {
        PAINTSTRUCT ps{};
        // WM_PRINTCLIENT brings a ready device context in wp. BeginPaint and EndPaint belong to
        // WM_PAINT, where they also mark the window as painted.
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
      const int t = Px(1);
      FrameSolid(dc, r, ui_.Colors().panelBorder, t);
      // The highlight sits just inside the border, on the top and left only. With t = 2 and a
      // rectangle starting at 0, the top highlight fills rows 2 and 3, next to the border's rows 0
      // and 1.
      FillSolid(dc, {r.left + t, r.top + t, r.right - t, r.top + 2 * t}, ui_.Colors().highlight);
      FillSolid(dc, {r.left + t, r.top + t, r.left + 2 * t, r.bottom - t}, ui_.Colors().highlight);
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
    // SS_NOTIFY is needed for clicks: without it a static control does not send STN_CLICKED, and
    // Reflect would have nothing to pass to UserClick.
    CreateChild(L"STATIC", ChildStyle(label) | SS_NOTIFY | AlignmentStyle() | TabStyle(), 0,
                label.Bounds());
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
    // Alignment lives in the type bits, so they are cleared along with WS_TABSTOP before the
    // current values go in; other bits such as SS_NOTIFY stay as they are.
    const LONG_PTR next =
        (style & ~static_cast<LONG_PTR>(SS_TYPEMASK | WS_TABSTOP)) | AlignmentStyle() | TabStyle();
    if (next != style) {
      ::SetWindowLongPtrW(hwnd_, GWL_STYLE, next);
      ::InvalidateRect(hwnd_, nullptr, TRUE);
    }
  }

  // A label in the tab order: Enter is its own key, and it shows the focus.
  bool OnMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (!TabStyle() || hwnd != hwnd_) return WindowPeer::OnMessage(hwnd, msg, wp, lp, result);
    switch (msg) {
      case WM_GETDLGCODE: {
        const auto* key = reinterpret_cast<const MSG*>(lp);
        *result = ::DefSubclassProc(hwnd, msg, wp, lp);
        if (key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
          *result |= DLGC_WANTMESSAGE;
        return true;
      }
      case WM_KEYDOWN:
        if (!label_.UserKeyDown(static_cast<std::uint32_t>(wp))) break;
        *result = 0;
        return true;
      case WM_CHAR:  // Enter was taken on the key's way down
        if (wp != L'\r') break;
        *result = 0;
        return true;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        label_.UserFocus(msg == WM_SETFOCUS);
        break;
      case WM_PAINT: {
        *result = ::DefSubclassProc(hwnd, msg, wp, lp);
        if (label_.Focused()) {
          const WindowDc dc(hwnd);
          RECT r{};
          ::GetClientRect(hwnd, &r);
          ::DrawFocusRect(dc.Get(), &r);
        }
        return true;
      }
    }
    return WindowPeer::OnMessage(hwnd, msg, wp, lp, result);
  }

 private:
  DWORD AlignmentStyle() const {
    return label_.GetAlignment() == ui::Alignment::Center ? SS_CENTER : SS_LEFT;
  }
  // Both conditions are needed: a label marked as a tab stop but with tab order -1 stays out of
  // the Tab sequence. OnMessage also uses this result to decide whether to treat keys and focus
  // itself.
  DWORD TabStyle() const { return label_.TabStop() && label_.TabOrder() >= 0 ? WS_TABSTOP : 0; }
  ui::Label& label_;
};

// --- Button ------------------------------------------------------------------

class ButtonPeer : public WindowPeer {
 public:
  ButtonPeer(Win32Ui& ui, ui::Control& button) : WindowPeer(ui, button) {
    // The Light look draws push buttons itself, flat, the same on every system.
    const DWORD kind = ui.Light() ? BS_OWNERDRAW : BS_PUSHBUTTON;
    // The kind is fixed when the window is made. With BS_OWNERDRAW the parent gets WM_DRAWITEM,
    // which reaches Draw through Reflect; BS_PUSHBUTTON leaves the painting to the system.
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
    FrameSolid(item.hDC, r, focused || pushed ? p.focus : p.buttonBorder, Px(1));
    if (focused && p.focusWidth > 1) FrameSolid(item.hDC, r, p.focus, Px(p.focusWidth));
    const SelectedObject font(item.hDC, ui_.FontFor(control_.GetFont()));
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(
        item.hDC, disabled ? p.grayText
                           : ToColorRef(ui::ButtonTextColor(p.look, control_.TextColor(), pushed)));
    const UINT prefix = (item.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0;
    ::DrawTextW(item.hDC, control_.Text().c_str(), -1, &r,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | prefix);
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
      // The cast relies on MakePeer building this peer for Kind::Button only.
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
      // The window flips its own tick before BN_CLICKED arrives. Suppose a ticked box whose model
      // refuses the click: the tick is already gone, Checked() is still true, and Sync sets it
      // again.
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
    // Added before scaling, so the list grows with the display like the rest: a box 24 high
    // becomes 224 high in logical units.
    r.height += kComboListHeight;
    CreateChild(L"COMBOBOX",
                ChildStyle(combo) | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, r);
    Sync(ui::Aspect::State);
  }

  void Sync(ui::Aspect aspect) override {
    if (aspect != ui::Aspect::State || !hwnd_) return WindowPeer::Sync(aspect);
    // Held while the window is being changed, so that Reflect does not take notifications caused
    // here for the user's input and send them back to the model.
    syncing_ = true;
    // The list is refilled only when the items differ from the copy last sent. Refilling also
    // clears the selection and the edit field, so it is not done for a mere change of index.
    if (items_ != combo_.Items()) {
      items_ = combo_.Items();
      ::SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
      for (const auto& item : items_)
        ::SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    const int index = combo_.ItemIndex();
    // -1 stands for no selection on both sides. Setting -1 clears the edit field, so the model's
    // free text is written after it.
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
        // The edit field does not show the new choice yet when CBN_SELCHANGE comes, so the index
        // is read rather than the text.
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
    // Repeats the constructor's addition: the model's bounds cover the closed box, and a move
    // without the extra height would take away the room for the list.
    ui::Rect r = control_.Bounds();
    r.height += kComboListHeight;
    r = Physical(r);
    ::MoveWindow(hwnd_, r.left, r.top, r.width, r.height, TRUE);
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
    // CreateChild is given unscaled bounds, as by the other peers, while CreateWindowExW needs
    // pixels, so only the arrows go through Physical here.
    const ui::Rect edit = spin.NumberBounds(), arrows = Physical(spin.ArrowsBounds());
    CreateChild(L"EDIT", ChildStyle(spin) | WS_TABSTOP | ES_AUTOHSCROLL | frame, exFrame, edit);
    HWND parent = ::GetParent(hwnd_);
    // Without UDS_SETBUDDYINT the arrows do not write numbers into the edit. UDS_ARROWKEYS lets
    // the Up and Down keys work them from the edit once it is their buddy.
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
    // This runs before the base destructor. The arrows are cut off from the peer first, so the
    // messages DestroyWindow sends do not reach an object that is going away.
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
      // Only the direction counts: a held arrow may speed up and report 5 or -5, yet the model
      // gets 1 or -1.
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
    // WM_CHAR also brings control characters such as backspace (8), so UserKey decides on those
    // too. The window is compared because this peer owns the arrows as well as the edit.
    if (hwnd == hwnd_ && msg == WM_CHAR && !spin_.UserKey(static_cast<wchar_t>(wp))) {
      *result = 0;  // refused: the character never reaches the edit
      return true;
    }
    return WindowPeer::OnMessage(hwnd, msg, wp, lp, result);
  }

  void Detach(HWND hwnd) override {
    // Forgets the arrows when their window goes, so that Sync, Move and the destructor do not use
    // a dead handle.
    if (hwnd == updown_) updown_ = nullptr;
    WindowPeer::Detach(hwnd);
  }

  void Move() override {
    const ui::Rect edit = Physical(spin_.NumberBounds()), arrows = Physical(spin_.ArrowsBounds());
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
    // The range goes in before the position because the track bar clamps to it: going from 0-10 to
    // 0-100 with position 50, the other order would leave the thumb at 10. Only the last message
    // asks for a redraw.
    if (aspect != ui::Aspect::State || !hwnd_) return WindowPeer::Sync(aspect);
    ::SendMessageW(hwnd_, TBM_SETRANGEMIN, FALSE, bar_.Min());
    ::SendMessageW(hwnd_, TBM_SETRANGEMAX, FALSE, bar_.Max());
    ::SendMessageW(hwnd_, TBM_SETPAGESIZE, 0, bar_.PageSize());
    ::SendMessageW(hwnd_, TBM_SETPOS, TRUE, bar_.Position());
  }

  bool Reflect(UINT msg, WPARAM wp, LPARAM, LRESULT* result) override {
    if (msg == WM_CTLCOLORSTATIC) {
      *result = StaticColors(reinterpret_cast<HDC>(wp));
      return true;
    }
    if (msg != WM_HSCROLL) return false;
    // The position is asked from the window, since WM_HSCROLL carries it only for thumb movements,
    // and then in 16 bits.
    bar_.UserSetPosition(static_cast<int>(::SendMessageW(hwnd_, TBM_GETPOS, 0, 0)));
    *result = 0;
    return true;
  }

 protected:
  void ApplyStyle() override { SetStyleBit(hwnd_, WS_TABSTOP, bar_.TabStop()); }

  // The keys are the model's: the position it chooses comes back through Sync.
  bool OnMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    // A key the model takes is kept from the track bar, which would otherwise move the thumb by
    // its own rules as well. Other keys go on as usual.
    if (hwnd == hwnd_ && msg == WM_KEYDOWN && bar_.UserKeyDown(static_cast<std::uint32_t>(wp))) {
      *result = 0;
      return true;
    }
    if (hwnd == hwnd_ && (msg == WM_SETFOCUS || msg == WM_KILLFOCUS))
      bar_.UserFocus(msg == WM_SETFOCUS);
    return WindowPeer::OnMessage(hwnd, msg, wp, lp, result);
  }

 private:
  ui::TrackBar& bar_;
};

}  // namespace

// The factories return the base type, so the peer classes stay private here. Each constructor
// creates its native windows, so a returned peer already has them.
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
