// The form: a top-level window, its keyboard focus and tab order, and its window messages.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/ui/backend.h"
#include "platform/ui/control.h"
#include "platform/ui/types.h"

namespace veltrane::ui {

// Where an event handler's uncaught error goes (the default error display).
using ErrorSink = std::function<void(const std::wstring& message)>;

class Form : public Control {
 public:
  Form(std::string name, Backend& backend, std::wstring windowClassName);
  // Destroys the native window if it is still there (its children may be
  // gone already).
  ~Form() override;
  Backend& GetBackend() const { return backend_; }
  const std::wstring& WindowClassName() const { return windowClassName_; }

  // Creates the native window (hidden). Children attach after this.
  void CreateWindow();
  // Destroys the native windows, the form's own first (which runs
  // `onDestroy`); the controls stay.
  void DestroyWindow();

  Size ClientSize() const { return {Bounds().width, Bounds().height}; }
  void SetClientSize(Size s);
  // Outer size: client plus frame and caption, as the backend reports it, in
  // the screen's pixels (so is the minimum size).
  Size OuterSize() const;
  void SetMinimumSize(Size s) { minimumSize_ = s; }
  Size MinimumSize() const { return minimumSize_; }
  bool CenteredOnScreen() const { return centered_; }
  void SetCenteredOnScreen(bool c) { centered_ = c; }
  // Where a window of `outer` size goes to be centred on the screen's work
  // area (the screen less the taskbar), so no part of it that fits sits
  // under the taskbar. One larger than the work area keeps its top-left
  // corner on it, so its caption bar (to move it, its system menu) can
  // always be reached.
  static os::Point CenteredPosition(Size outer, const Rect& workArea);

  void Show();
  void Hide();
  // Closing ends the program: the message loop receives a quit request.
  void Close();
  bool Minimized() const { return minimized_; }
  void SetMinimized(bool m) { minimized_ = m; }
  void BringToFront();
  // After a display change: a window that no longer lies inside the work
  // area is centred on it again (CenteredPosition); one inside stays put.
  void KeepOnWorkArea();

  // --- keyboard focus, kept as the dialog manager keeps a dialog's ---------
  // While the form is active, the control with the keyboard focus (nullptr:
  // the window itself); while it is not, the control that gets it back.
  Control* FocusedControl() const { return focused_; }
  bool Active() const { return active_; }
  // The user moved the focus to `control` (Tab, a click).
  void UserFocus(Control* control) { focused_ = control; }
  // The window became the active one: the control that takes the focus. That
  // is the one that had it when the window was last left, if it can still
  // take it, else the first control in the tab order.
  Control* Activated();
  // The window stopped being the active one while `had` held the focus.
  void Deactivated(Control* had);
  // The first control in the tab order that can take the focus, looking into
  // panels in their own place of the tab order; nullptr when there is none.
  Control* FirstInTabOrder();
  // Every control Tab stops at, in the order it visits them.
  std::vector<Control*> TabSequence();

  void SetErrorSink(ErrorSink sink) { errorSink_ = std::move(sink); }
  void ReportError(const std::wstring& message);

  // A window message reaching the form. Returns true when handled, with the
  // result in *result; otherwise the backend's default handling runs. Errors
  // raised here go to the error sink and count as handled.
  virtual bool OnMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                         std::intptr_t* result);
  // The backend's default window procedure for a message (set by the peer).
  std::function<std::intptr_t(std::uint32_t, std::uintptr_t, std::intptr_t)> defaultHandler;
  std::intptr_t DefaultHandling(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);

  // The window's destruction handler: runs from WM_DESTROY, once, whether
  // the message loop's end or DestroyWindow takes the window away.
  std::function<void()> onDestroy;

  // Files dropped on the window, in the order the system lists them. The
  // window takes drops only while AcceptsFiles is set.
  bool AcceptsFiles() const { return acceptsFiles_; }
  void SetAcceptsFiles(bool accepts);
  std::function<void(const std::vector<std::wstring>& files)> onDropFiles;
  // The user dropped files on the window: runs `onDropFiles` through the
  // error sink.
  void UserDropFiles(const std::vector<std::wstring>& files);

  // Data another program sent the window (WM_COPYDATA): its tag and bytes,
  // valid only during the call. The answer goes back to the sender.
  std::function<std::intptr_t(std::uintptr_t tag, std::span<const std::uint8_t> data)> onCopyData;
  // Runs `onCopyData` through the error sink; 0 (FALSE) without one or on
  // error.
  std::intptr_t UserCopyData(std::uintptr_t tag, std::span<const std::uint8_t> data);

 private:
  Backend& backend_;
  std::wstring windowClassName_;
  bool acceptsFiles_ = false;
  Size minimumSize_;
  bool centered_ = false;
  bool minimized_ = false;
  bool active_ = false;
  Control* focused_ = nullptr;
  ErrorSink errorSink_;
};

}  // namespace veltrane::ui
