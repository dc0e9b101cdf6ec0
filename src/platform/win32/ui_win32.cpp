#include "platform/win32/ui_win32.h"

#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <cwchar>
#include <functional>
#include <optional>

#include "platform/error.h"
#include "platform/win32/decode_win32.h"
#include "platform/win32/gdi_scope.h"
#include "platform/win32/ui_win32_peers.h"

namespace veltrane::win32 {
namespace {

using Microsoft::WRL::ComPtr;

COLORREF Ref(ui::Rgb c) { return RGB(c.r, c.g, c.b); }

// The values are placed by position, so their order must follow the members of the native Palette
// struct: panelLit, fourth here, lands in highlight. The portable palette is kept whole at the end
// as look, for callers that need its text colour.
Palette NativePalette(const ui::Palette& p) {
  return {Ref(p.face),
          Ref(p.panel),
          Ref(p.panelBorder),
          Ref(p.panelLit),
          Ref(p.button),
          Ref(p.buttonPushed),
          Ref(p.buttonBorder),
          Ref(p.buttonText),
          Ref(p.pushedText),
          Ref(p.focus),
          p.focusWidth,
          Ref(p.grayText),
          p};
}

// Gives null when there is no form, no window yet or a hidden one, so a dialog is not tied to a
// window the user cannot see.
HWND OwnerWindow(ui::Form* owner) {
  HWND hwnd = owner ? reinterpret_cast<HWND>(owner->Handle()) : nullptr;
  return hwnd && ::IsWindowVisible(hwnd) ? hwnd : nullptr;
}

// Message boxes are the system's own dialogs; while one opens, a hook gives it
// the Light colours so it matches the window that raised it.
Win32Ui* g_boxStyle = nullptr;
// A hook procedure gets no pointer of its own, so it finds the backend through g_boxStyle. A
// non-null hook also tells ShowMessageBox not to install a second one.
HHOOK g_boxHook = nullptr;

// The box's procedure and the hook run inside the system's dialog code, where
// no handler of ours is on the stack and, on x86, no exception can pass: one
// that comes (memory ran out for a brush) ends here, and the box keeps the
// system's own colours.
LRESULT CALLBACK LightBoxProc(HWND box, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                              DWORD_PTR ref) {
  auto& ui = *reinterpret_cast<Win32Ui*>(ref);
  std::optional<LRESULT> answer;
  ReportingErrors(
      [&] {
        switch (msg) {
          case WM_CTLCOLORDLG:
          case WM_CTLCOLORBTN:
            answer = reinterpret_cast<LRESULT>(ui.BrushFor(ui.Colors().panel));
            break;
          case WM_CTLCOLORSTATIC: {
            // Fetched before the device context is touched: if making the brush throws, the
            // context still has the system's colours.
            const HBRUSH brush = ui.BrushFor(ui.Colors().panel);
            ::SetBkColor(reinterpret_cast<HDC>(wp), ui.Colors().panel);
            ::SetTextColor(reinterpret_cast<HDC>(wp), Ref(ui.Colors().look.text));
            answer = reinterpret_cast<LRESULT>(brush);
            break;
          }
        }
      },
      [](const std::wstring&) {});
  if (answer) return *answer;
  // WM_NCDESTROY is the last message a window gets, so the subclass is taken off here before the
  // message is passed on.
  if (msg == WM_NCDESTROY) ::RemoveWindowSubclass(box, LightBoxProc, id);
  return ::DefSubclassProc(box, msg, wp, lp);
}

LRESULT CALLBACK BoxHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_ACTIVATE && g_boxStyle) {
    wchar_t cls[16] = {};
    ::GetClassNameW(reinterpret_cast<HWND>(wp), cls, 16);
    if (std::wcscmp(cls, L"#32770") == 0)
      ::SetWindowSubclass(reinterpret_cast<HWND>(wp), LightBoxProc, 1,
                          reinterpret_cast<DWORD_PTR>(g_boxStyle));
  }
  return ::CallNextHookEx(g_boxHook, code, wp, lp);
}

// Z-order exists only among siblings, so each container with children is arranged on its own
// before the walk goes down into it.
void ArrangeTree(ui::Control& control) {
  if (control.Children().empty()) return;
  detail::ArrangeZOrder(control);
  for (ui::Control* child : control.Children()) ArrangeTree(*child);
}

}  // namespace

Win32Ui::Win32Ui() : systemScale_(SystemScale()), scale_(systemScale_) { RefreshColors(); }

Win32Ui::~Win32Ui() {
  for (auto& [key, font] : fonts_) ::DeleteObject(font);
  for (auto& [color, brush] : brushes_) ::DeleteObject(brush);
  keptFactory_.reset();  // before COM ends
  if (comStarted_) ::CoUninitialize();
}

void Win32Ui::PrepareApplication() {
  if (prepared_) return;
  prepared_ = true;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
  ::InitCommonControlsEx(&icc);
  // COM: each thread that needs it starts it once, for its whole life, and
  // nothing starts it per call. The GUI thread starts it here, before any
  // window, as a single-threaded apartment: it owns the windows, and the open
  // dialogs, the shell's calls and the picture decoders it runs (the pattern
  // thumbnails) need COM there. The picture worker starts a multithreaded
  // apartment in its loop, since it has no message loop to serve a
  // single-threaded one; its decodes run in that.
  comStarted_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  if (comStarted_) keptFactory_ = std::make_unique<KeptImagingFactory>();
  detail::RegisterControlClasses();
}

std::unique_ptr<ui::Peer> Win32Ui::CreatePeer(ui::Control& control) {
  PrepareApplication();  // a window made without the program's start-up (tests)
  std::unique_ptr<detail::WindowPeer> peer = detail::MakePeer(*this, control);
  // The control does not have its peer until this returns, so the new window is handed on
  // explicitly, here and to ArrangeZOrder below.
  if (control.GetKind() == ui::Kind::Form)
    FormCreated(static_cast<ui::Form&>(control), peer->Hwnd());
  if (control.Parent()) detail::ArrangeZOrder(*control.Parent(), &control, peer->Hwnd());
  return peer;
}

void Win32Ui::SetVisualStyle(const std::wstring& name) {
  style_ = name;
  light_ = name == ui::kLightStyle;
  RefreshColors();
}

void Win32Ui::RefreshColors() { palette_ = NativePalette(ui::CurrentPalette(*this)); }

bool Win32Ui::HighContrast() const {
  HIGHCONTRASTW hc{sizeof(hc), 0, nullptr};
  return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0) &&
         (hc.dwFlags & HCF_HIGHCONTRASTON);
}

ui::Rgb Win32Ui::SystemColor(int element) const { return detail::ToRgb(::GetSysColor(element)); }

int Win32Ui::ScreenWidth() const { return ::GetSystemMetrics(SM_CXSCREEN); }

void Win32Ui::ShowMessageBox(ui::Form* owner, ui::MessageKind kind, const std::wstring& text,
                             const std::wstring& caption) {
  UINT icon = 0;
  switch (kind) {
    case ui::MessageKind::Information:
      icon = MB_ICONINFORMATION;
      break;
    case ui::MessageKind::Warning:
      icon = MB_ICONWARNING;
      break;
    case ui::MessageKind::Error:
      icon = MB_ICONERROR;
      break;
    case ui::MessageKind::Plain:
      break;
  }
  HWND hwnd = OwnerWindow(owner);
  // The hook covers this thread only, so no module handle is needed. A box opened while the hook
  // is up uses the one already there.
  if (light_ && !g_boxHook) {
    g_boxStyle = this;
    g_boxHook = ::SetWindowsHookExW(WH_CBT, BoxHook, nullptr, ::GetCurrentThreadId());
  }
  // Without an owner the box still holds back every window of the program.
  ::MessageBoxW(hwnd, text.c_str(), caption.c_str(), MB_OK | icon | (hwnd ? 0 : MB_TASKMODAL));
  if (g_boxStyle == this && g_boxHook) {
    ::UnhookWindowsHookEx(g_boxHook);
    g_boxHook = nullptr;
    g_boxStyle = nullptr;
  }
}

// For one entry "Pictures" and "*.bmp" the result is Pictures, NUL, *.bmp, NUL, NUL. The NULs go
// in with push_back because appending the literal L"\0" would add nothing.
std::wstring Win32Ui::FilterString(const std::vector<ui::FilterEntry>& filters) {
  std::wstring s;
  for (const ui::FilterEntry& f : filters) {
    s += f.description;
    s.push_back(L'\0');
    s += f.pattern;
    s.push_back(L'\0');
  }
  s.push_back(L'\0');
  return s;
}

std::optional<std::wstring> Win32Ui::OpenPictureDialog(ui::Form* owner,
                                                       const std::vector<ui::FilterEntry>& filters,
                                                       int* filterIndex) {
  const std::wstring filter = FilterString(filters);
  std::wstring path(32768, L'\0');
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = OwnerWindow(owner);
  ofn.lpstrFilter = filters.empty() ? nullptr : filter.c_str();
  // The dialog counts filters from 1 and the caller from 0: 0 goes in as 1, and picking the second
  // filter comes back as 2 and is stored as 1. Cancelling leaves the caller's index alone.
  ofn.nFilterIndex = static_cast<DWORD>(*filterIndex) + 1;
  ofn.lpstrFile = path.data();
  ofn.nMaxFile = static_cast<DWORD>(path.size());
  // Only a file that exists: the program would otherwise keep and save the
  // path of a picture that is not there.
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
  if (!::GetOpenFileNameW(&ofn)) {
    // A false result with error 0 means the user cancelled; other codes are real failures.
    if (const DWORD error = ::CommDlgExtendedError())
      throw Error(ui::RefusalText(ui::Refusal::OpenDialog, {}, error));
    return std::nullopt;
  }
  path.resize(std::wcslen(path.c_str()));
  if (ofn.nFilterIndex > 0) *filterIndex = static_cast<int>(ofn.nFilterIndex) - 1;
  return path;
}

HFONT Win32Ui::FontFor(const ui::Font& logical) {
  const ui::Font font = scale_.ToPhysical(logical);
  // Keyed by the scaled font, so logical sizes that come out at the same pixels share one handle.
  // Callers must not delete it.
  const auto key = std::make_tuple(font.face, font.heightPx, font.bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // A negative height asks for the height of the characters themselves, not of the line cell.
  HFONT f =
      ::CreateFontW(-font.heightPx, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                    DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    CLEARTYPE_NATURAL_QUALITY, DEFAULT_PITCH | FF_DONTCARE, font.face.c_str());
  if (!f) f = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  fonts_.emplace(key, f);
  return f;
}

HBRUSH Win32Ui::BrushFor(COLORREF color) {
  if (auto it = brushes_.find(color); it != brushes_.end()) return it->second;
  HBRUSH b = ::CreateSolidBrush(color);
  brushes_.emplace(color, b);
  return b;
}

ui::Size Win32Ui::MeasureText(const std::wstring& text, const ui::Font& font) {
  const WindowDc screen;
  const HDC dc = screen.Get();
  const SelectedObject selected(dc, FontFor(font));
  ui::Size size;
  if (text.empty()) {
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    size = {0, tm.tmHeight};
  } else {
    // Measured as a label draws it: line breaks kept, "&&" shown as one "&".
    RECT r{0, 0, 0, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                DT_CALCRECT | DT_LEFT | DT_EXPANDTABS);
    size = {r.right - r.left, r.bottom - r.top};
  }
  return size;
}

void Win32Ui::ArmTimer(ui::Timer& timer, HWND hwnd) {
  // The timer's address serves as its id, so starting a running timer replaces it instead of
  // adding another. A null window is skipped, because SetTimer would then make a timer with an id
  // of its own.
  if (hwnd) ::SetTimer(hwnd, reinterpret_cast<UINT_PTR>(&timer), timer.Interval(), nullptr);
}

void Win32Ui::StartTimer(ui::Timer& timer) {
  timers_.insert(&timer);
  // Before the form's window exists the timer waits for it (FormCreated).
  ArmTimer(timer, reinterpret_cast<HWND>(timer.Owner().Handle()));
}

void Win32Ui::StopTimer(ui::Timer& timer) {
  // KillTimer does not remove a WM_TIMER already in the queue; leaving the set is what makes
  // TimerMessage ignore it.
  timers_.erase(&timer);
  if (HWND hwnd = reinterpret_cast<HWND>(timer.Owner().Handle()))
    ::KillTimer(hwnd, reinterpret_cast<UINT_PTR>(&timer));
}

void Win32Ui::FormCreated(ui::Form& form, HWND hwnd) {
  for (ui::Timer* timer : timers_)
    if (&timer->Owner() == &form) ArmTimer(*timer, hwnd);
}

void Win32Ui::TimerMessage(UINT_PTR id) {
  // The address is only looked up in timers_ before use, so a stopped timer is not dereferenced
  // even if it no longer exists.
  auto* timer = reinterpret_cast<ui::Timer*>(id);
  // A tick already queued for a timer stopped since then is dropped.
  if (timers_.count(timer)) timer->Tick();
}

HMENU Win32Ui::BuildMenu(const std::vector<ui::MenuItem>& items) {
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return nullptr;
  for (const ui::MenuItem& item : items) {
    if (item.separator) {
      ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT flags = MF_STRING | (item.checked ? MF_CHECKED : 0) | (item.enabled ? 0 : MF_GRAYED);
    UINT_PTR id = static_cast<UINT_PTR>(item.command);
    if (!item.submenu.empty()) {
      flags |= MF_POPUP;
      // With MF_POPUP this argument carries the submenu's handle, so an item that opens a submenu
      // does not pass on its own command number.
      id = reinterpret_cast<UINT_PTR>(BuildMenu(item.submenu));
    }
    ::AppendMenuW(menu, flags, id, item.text.c_str());
    if (item.isDefault && item.command != 0)
      ::SetMenuDefaultItem(menu, static_cast<UINT>(item.command), FALSE);
  }
  return menu;
}

int Win32Ui::ShowPopupMenu(ui::PopupMenu& popup, ui::Form& owner, os::Point screenPos) {
  HWND hwnd = reinterpret_cast<HWND>(owner.Handle());
  HMENU menu = BuildMenu(popup.Items());
  // The result is 0 both here and when nothing is picked, so 0 cannot serve as a real command.
  if (!menu) return 0;
  // Without the foreground the menu would not close when the user clicks away.
  if (hwnd) ::SetForegroundWindow(hwnd);
  // The choice comes back here rather than as WM_COMMAND, so the caller
  // decides when it runs.
  const BOOL command =
      ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                       screenPos.x, screenPos.y, 0, hwnd, nullptr);
  ::DestroyMenu(menu);
  return static_cast<int>(command);
}

std::optional<std::wstring> Win32Ui::BrowseForFolder(ui::Form* owner, const std::wstring& title,
                                                     const std::wstring& initialFolder) {
  ComPtr<IFileOpenDialog> dialog;
  HRESULT hr = ::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(&dialog));
  if (FAILED(hr))
    throw Error(ui::RefusalText(ui::Refusal::FolderPicker, {}, static_cast<unsigned long>(hr)));
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  if (!title.empty()) dialog->SetTitle(title.c_str());
  if (!initialFolder.empty()) {
    ComPtr<IShellItem> folder;
    if (SUCCEEDED(
            ::SHCreateItemFromParsingName(initialFolder.c_str(), nullptr, IID_PPV_ARGS(&folder))))
      dialog->SetFolder(folder.Get());
  }
  hr = dialog->Show(OwnerWindow(owner));
  if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
  if (FAILED(hr))
    throw Error(ui::RefusalText(ui::Refusal::FolderPicker, {}, static_cast<unsigned long>(hr)));
  ComPtr<IShellItem> chosen;
  if (FAILED(dialog->GetResult(&chosen))) return std::nullopt;
  PWSTR path = nullptr;
  if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
  std::wstring result(path);
  ::CoTaskMemFree(path);
  return result;
}

void Win32Ui::RunMessageLoop(ui::Form& main, bool show) {
  // Tab orders may have been set after the windows were made.
  ArrangeTree(main);
  if (show) main.Show();
  MSG msg{};
  // Ends on WM_QUIT, where GetMessageW gives 0, and on its error value -1.
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    HWND mainHwnd = reinterpret_cast<HWND>(main.Handle());
    // Handles Tab and the other dialog keys, and has already processed the message when it returns
    // true, so it must not be dispatched again.
    if (mainHwnd && ::IsDialogMessageW(mainHwnd, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // The loop ends with the program: the main window goes while its handlers
  // can still run, and its destruction handler runs from WM_DESTROY.
  if (ui::Peer* peer = main.GetPeer()) peer->DestroyNative();
}

void Win32Ui::PostQuit() { ::PostQuitMessage(0); }

void Win32Ui::Beep() { ::MessageBeep(MB_OK); }

}  // namespace veltrane::win32
