// The backend interface: what a backend gives the controls, and how it words a refusal.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scale.h"
#include "platform/ui/types.h"

namespace veltrane::ui {

class Form;
class Timer;
class PopupMenu;

// A step the system refused a backend. The backend raises veltrane::Error
// with RefusalText, so every backend words its failures alike.
enum class Refusal {
  OpenDialog,     // the open-picture dialog could not be shown
  FolderPicker,   // the folder picker could not be shown
  FormWindow,     // `name`: the form's window class
  ControlWindow,  // `name`: the control's
  SpinArrows,     // `name`: the spin edit's
  WindowClass,    // `name`: the class
  NoParent,       // `name`: the control's
  UnknownKind,    // `name`: the control's
};
// The text the user reads; `code` is the system's error number.
std::wstring RefusalText(Refusal what, const std::wstring& name = {}, std::uint64_t code = 0);

class Backend {
 public:
  virtual ~Backend() = default;
  // Starts what the windows and dialogs rely on (the system's controls and
  // picture decoders, our window classes). The program calls it after the
  // single-instance check, so a refused second copy sets nothing up.
  virtual void PrepareApplication() = 0;
  // Called once per control, parents before children; the form first.
  virtual std::unique_ptr<Peer> CreatePeer(Control& control) = 0;
  // Chooses the look of every window and dialog created afterwards.
  virtual void SetVisualStyle(const std::wstring& name) = 0;
  virtual std::wstring VisualStyle() const = 0;
  // A modal box with a single OK button. A path too wide for the box has
  // its middle shortened first (see BoxText), so the box fits the screen.
  void MessageBox(Form* owner, MessageKind kind, const std::wstring& text,
                  const std::wstring& caption);
  // `text` as a box shows it: each path, and each run without a blank, no
  // wider than half the screen in the system's message font.
  std::wstring BoxText(const std::wstring& text);
  // The open-picture dialog: the chosen file's full path, or nothing when
  // cancelled. Only an existing file can be chosen. `filters` in order;
  // *filterIndex (0-based) is selected first and, when a file is chosen,
  // becomes the filter the user left selected.
  virtual std::optional<std::wstring> OpenPictureDialog(Form* owner,
                                                        const std::vector<FilterEntry>& filters,
                                                        int* filterIndex) = 0;
  // The text drawn in `font` at the display scale, in the screen's pixels.
  virtual Size MeasureText(const std::wstring& text, const Font& font) = 0;
  // The scale the program's windows are drawn at, fixed for the run: the
  // system's dpi as this process sees it.
  virtual Scale DisplayScale() const { return Scale(); }
  // Arms the timer at its interval; a timer that runs starts its interval anew.
  virtual void StartTimer(Timer& timer) = 0;
  virtual void StopTimer(Timer& timer) = 0;
  // Tracks the menu until it closes: the chosen command (MenuItem::command),
  // 0 when none was chosen.
  virtual int ShowPopupMenu(PopupMenu& menu, Form& owner, os::Point screenPos) = 0;
  // The system's folder picker: the chosen folder's full path, or nothing
  // when cancelled. `initialFolder` may be empty.
  virtual std::optional<std::wstring> BrowseForFolder(Form* owner, const std::wstring& title,
                                                      const std::wstring& initialFolder) = 0;
  // Runs until a quit request; shows `main` first when `show` is true.
  virtual void RunMessageLoop(Form& main, bool show) = 0;
  virtual void PostQuit() = 0;
  virtual void Beep() = 0;
  // The display settings the look follows: whether the user turned high
  // contrast on, and the colour the system gives a display element
  // (numbered as in ui/look.h). Read anew whenever the system announces a
  // change of settings or colours.
  virtual bool HighContrast() const = 0;
  virtual Rgb SystemColor(int element) const = 0;
  // The primary screen's width in the pixels MeasureText gives.
  virtual int ScreenWidth() const = 0;

 protected:
  // The system's box, showing `text` as it is.
  virtual void ShowMessageBox(Form* owner, MessageKind kind, const std::wstring& text,
                              const std::wstring& caption) = 0;
};

}  // namespace veltrane::ui
