// The widget set on real Win32 windows: every control becomes a native child
// window carrying its text, and user input on it is passed back to the
// control's `User...` entry points. Behaviour stays in the portable model.
#pragma once

#include "platform/win32/os_win32.h"  // <windows.h> without the macros that clash with os::Os

// Member names of ui::Form and ui::Backend.
#undef CreateWindow
#undef MessageBox

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "platform/ui/look.h"
#include "platform/ui/ui.h"

namespace veltrane::win32 {

class KeptImagingFactory;

// The colours of the look (ui/look.h), as GDI wants them.
struct Palette {
  COLORREF face;
  COLORREF panel;
  COLORREF panelBorder;
  COLORREF highlight;  // the lit inner edge of a raised panel
  COLORREF button;
  COLORREF buttonPushed;
  COLORREF buttonBorder;
  COLORREF buttonText;
  COLORREF pushedText;
  COLORREF focus;
  int focusWidth;
  COLORREF grayText;
  ui::Palette look;
};

// The system dpi, as the screen's device context reports it.
ui::Scale SystemScale();

class Win32Ui : public ui::Backend {
 public:
  Win32Ui();
  ~Win32Ui() override;
  Win32Ui(const Win32Ui&) = delete;
  Win32Ui& operator=(const Win32Ui&) = delete;

  void PrepareApplication() override;
  std::unique_ptr<ui::Peer> CreatePeer(ui::Control& control) override;
  void SetVisualStyle(const std::wstring& name) override;
  std::wstring VisualStyle() const override { return style_; }
  void ShowMessageBox(ui::Form* owner, ui::MessageKind kind, const std::wstring& text,
                      const std::wstring& caption) override;
  int ScreenWidth() const override;
  std::optional<std::wstring> OpenPictureDialog(ui::Form* owner,
                                                const std::vector<ui::FilterEntry>& filters,
                                                int* filterIndex) override;
  ui::Size MeasureText(const std::wstring& text, const ui::Font& font) override;
  ui::Scale DisplayScale() const override { return scale_; }
  // A form of `logicalClient` inside a frame of `frame` pixels is about to be
  // made: the display scale becomes the largest at which it fits the work area.
  void FitScale(const ui::Size& logicalClient, const ui::Size& frame);
  // The same for a work area of `work` pixels (a screen that changed).
  void FitScale(const ui::Size& logicalClient, const ui::Size& frame, const ui::Size& work);
  void StartTimer(ui::Timer& timer) override;
  void StopTimer(ui::Timer& timer) override;
  int ShowPopupMenu(ui::PopupMenu& menu, ui::Form& owner, os::Point screenPos) override;
  std::optional<std::wstring> BrowseForFolder(ui::Form* owner, const std::wstring& title,
                                              const std::wstring& initialFolder) override;
  void RunMessageLoop(ui::Form& main, bool show) override;
  void PostQuit() override;
  void Beep() override;
  bool HighContrast() const override;
  ui::Rgb SystemColor(int element) const override;

  // For the peers. Fonts come at the display scale.
  HFONT FontFor(const ui::Font& font);
  HBRUSH BrushFor(COLORREF color);
  const Palette& Colors() const { return palette_; }
  // The system announced new settings or colours: the look is read again.
  void RefreshColors();
  bool Light() const { return light_; }
  // The form's window `hwnd` now exists: timers started before it begin to run.
  void FormCreated(ui::Form& form, HWND hwnd);
  // WM_TIMER on a form: ticks the timer if it is still running.
  void TimerMessage(UINT_PTR id);
  // The filter string the open dialog is given: pairs separated and ended by
  // NUL, with one more NUL at the end.
  static std::wstring FilterString(const std::vector<ui::FilterEntry>& filters);
  // A native popup menu of the entries, each command under its number;
  // the caller destroys it (which takes its submenus along).
  static HMENU BuildMenu(const std::vector<ui::MenuItem>& items);

 private:
  void ArmTimer(ui::Timer& timer, HWND hwnd);

  ui::Scale systemScale_;
  ui::Scale scale_;
  bool prepared_ = false;
  bool comStarted_ = false;
  // The thumbnails' decodes on this thread share one imaging factory.
  std::unique_ptr<KeptImagingFactory> keptFactory_;
  std::wstring style_;
  bool light_ = false;
  Palette palette_{};
  std::map<std::tuple<std::wstring, int, bool>, HFONT> fonts_;
  std::map<COLORREF, HBRUSH> brushes_;
  std::set<ui::Timer*> timers_;
};

}  // namespace veltrane::win32
