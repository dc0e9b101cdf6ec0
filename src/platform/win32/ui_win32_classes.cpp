// Our window classes, the factory of peers and the Z-order of siblings.
// clang-format off
#include "platform/win32/ui_win32_peers.h"  // first: <windows.h> comes with it
// clang-format on

#include <algorithm>
#include <string>
#include <vector>

#include "platform/error.h"

namespace veltrane::win32::detail {

// --- Classes and the factory -------------------------------------------------

void RegisterControlClasses() {
  struct WindowClassInfo {
    const wchar_t* name;
    HCURSOR cursor;
    UINT style;
  };
  HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
  // The paint box chooses its cursor per point, so its class has none; it
  // tells a double click from two presses.
  const WindowClassInfo classes[] = {
      {kPanelClass, arrow, 0}, {kPictureClass, arrow, 0}, {kPaintBoxClass, nullptr, CS_DBLCLKS}};
  for (const WindowClassInfo& entry : classes) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = entry.style;
    wc.lpfnWndProc = WindowPeer::ClassProc;
    wc.hInstance = Instance();
    wc.hCursor = entry.cursor;
    wc.lpszClassName = entry.name;
    ::RegisterClassExW(&wc);  // already registered by an earlier backend: fine
  }
}

void RegisterFormClass(const std::wstring& name) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (::GetClassInfoExW(Instance(), name.c_str(), &existing)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WindowPeer::ClassProc;
  wc.hInstance = Instance();
  // The program's main icon is resource 1; the small one comes from the same group.
  wc.hIcon = static_cast<HICON>(::LoadImageW(Instance(), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                             ::GetSystemMetrics(SM_CXICON),
                                             ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  wc.hIconSm = static_cast<HICON>(::LoadImageW(Instance(), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               ::GetSystemMetrics(SM_CXSMICON),
                                               ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name.c_str();
  if (!::RegisterClassExW(&wc))
    throw Error(ui::RefusalText(ui::Refusal::WindowClass, name, ::GetLastError()));
}

std::unique_ptr<WindowPeer> MakePeer(Win32Ui& ui, ui::Control& control) {
  switch (control.GetKind()) {
    case ui::Kind::Form:
      return MakeFormPeer(ui, static_cast<ui::Form&>(control));
    case ui::Kind::Label:
      return MakeLabelPeer(ui, static_cast<ui::Label&>(control));
    case ui::Kind::Button:
      return MakeButtonPeer(ui, control);
    case ui::Kind::CheckBox:
      return MakeCheckBoxPeer(ui, static_cast<ui::CheckBox&>(control));
    case ui::Kind::ComboBox:
      return MakeComboBoxPeer(ui, static_cast<ui::ComboBox&>(control));
    case ui::Kind::SpinEdit:
      return MakeSpinEditPeer(ui, static_cast<ui::SpinEdit&>(control));
    case ui::Kind::TrackBar:
      return MakeTrackBarPeer(ui, static_cast<ui::TrackBar&>(control));
    case ui::Kind::Panel:
      return MakePanelPeer(ui, static_cast<ui::Panel&>(control));
    case ui::Kind::Shape:
    case ui::Kind::Image:
      return MakePicturePeer(ui, control);
    case ui::Kind::PaintBox:
      return MakePaintBoxPeer(ui, static_cast<ui::PaintBox&>(control));
  }
  throw Error(ui::RefusalText(ui::Refusal::UnknownKind, Widen(control.Name())));
}

namespace {

struct Entry {
  ui::Control* control;
  HWND hwnd;
};

// The windows of `parent`'s children top of the Z-order first, `fresh` (when
// not null) with `freshHwnd`, or left out when `withFresh` is false.
std::vector<Entry> StackingOrder(ui::Control& parent, const ui::Control* fresh, HWND freshHwnd,
                                 bool withFresh) {
  std::vector<Entry> visual;
  const auto& children = parent.Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (*it == fresh && !withFresh) continue;
    HWND h = *it == fresh ? freshHwnd : reinterpret_cast<HWND>((*it)->Handle());
    if (h) visual.push_back({*it, h});
  }
  // Later controls lie over earlier ones, as in a form designer; the dialog
  // manager tabs through windows in Z-order, so the slots that tab stops take
  // are refilled in their tab order.
  std::vector<std::size_t> slots;
  std::vector<Entry> tabbed;
  for (std::size_t i = 0; i < visual.size(); ++i)
    if (visual[i].control->TabOrder() >= 0) {
      slots.push_back(i);
      tabbed.push_back(visual[i]);
    }
  std::stable_sort(tabbed.begin(), tabbed.end(), [](const Entry& a, const Entry& b) {
    return a.control->TabOrder() < b.control->TabOrder();
  });
  for (std::size_t k = 0; k < slots.size(); ++k) visual[slots[k]] = tabbed[k];
  return visual;
}

void PlaceAfter(HWND hwnd, HWND after) {
  ::SetWindowPos(hwnd, after ? after : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

void ArrangeZOrder(ui::Control& parent, const ui::Control* fresh, HWND freshHwnd) {
  const std::vector<Entry> visual = StackingOrder(parent, fresh, freshHwnd, true);
  // A fresh window that leaves the others in their order (the usual case
  // while a window is built) only needs its own place: one look, at most one
  // move, instead of a pass over all of them for each control made.
  if (fresh) {
    const std::vector<Entry> before = StackingOrder(parent, fresh, freshHwnd, false);
    std::size_t at = 0;
    bool same = before.size() + 1 == visual.size();
    for (std::size_t i = 0, k = 0; same && i < visual.size(); ++i) {
      if (visual[i].hwnd == freshHwnd) {
        at = i;
        continue;
      }
      same = k < before.size() && before[k++].hwnd == visual[i].hwnd;
    }
    if (same) {
      HWND after = at ? visual[at - 1].hwnd : nullptr;
      if (::GetWindow(freshHwnd, GW_HWNDPREV) != after) PlaceAfter(freshHwnd, after);
      return;
    }
  }
  // A window already in its place stays: a move sends it messages, a look at
  // its neighbour none.
  HWND after = nullptr;
  for (const Entry& e : visual) {
    if (::GetWindow(e.hwnd, GW_HWNDPREV) != after) PlaceAfter(e.hwnd, after);
    after = e.hwnd;
  }
}

}  // namespace veltrane::win32::detail
