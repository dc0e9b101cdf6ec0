// Our small widget set. Each control is a portable object that holds its own
// state and behaviour (what a click, a typed key or a focus change does); a
// backend gives it a peer, which in the win32 backend is a native child
// window carrying the control's text. The peer only mirrors state and reports
// user input back through the control's `User...` entry points, so every
// behaviour here is the same on both backends and tested natively.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/os.h"
#include "platform/ui/control.h"
#include "platform/ui/focus_cue.h"
#include "platform/ui/scale.h"
#include "platform/ui/types.h"

namespace veltrane::ui {

class Control;
class Form;
class Timer;
class PopupMenu;

enum class MessageKind { Information, Warning, Error, Plain };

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

struct FilterEntry {
  std::wstring description;
  std::wstring pattern;
};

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
  std::function<bool(std::uintptr_t tag, std::span<const std::uint8_t> data)> onCopyData;
  // Runs `onCopyData` through the error sink; false without one or on error.
  bool UserCopyData(std::uintptr_t tag, std::span<const std::uint8_t> data);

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

enum class Alignment { Left, Center };

class Label : public Control {
 public:
  explicit Label(std::string name) : Control(Kind::Label, std::move(name)) {}
  void SetText(const std::wstring& text) override;
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool a);
  Alignment GetAlignment() const { return alignment_; }
  void SetAlignment(Alignment a) { alignment_ = a; }

  // A label in the tab order takes the keyboard focus, shows it, and Enter
  // clicks it, as Enter follows a link.
  bool Focused() const { return focused_; }
  void UserFocus(bool focused);
  // A key pressed while the label has the focus; true when it was used.
  bool UserKeyDown(std::uint32_t vk);

 private:
  void Fit();
  bool autoSize_ = true;
  Alignment alignment_ = Alignment::Left;
  bool focused_ = false;
};

class Button : public Control {
 public:
  explicit Button(std::string name) : Control(Kind::Button, std::move(name)) {}
  // A key typed while the button has the focus: Enter presses it, as Space
  // does. Returns whether the key was taken.
  bool UserKey(wchar_t ch);
};

class CheckBox : public Control {
 public:
  explicit CheckBox(std::string name) : Control(Kind::CheckBox, std::move(name)) {}
  bool Checked() const { return checked_; }
  // A change of state runs the click handler, as a user's click would; its
  // errors reach the caller.
  void SetChecked(bool checked);
  void UserClick() override;  // toggles

 private:
  bool checked_ = false;
};

class ComboBox : public Control {
 public:
  explicit ComboBox(std::string name) : Control(Kind::ComboBox, std::move(name)) {}
  void SetItems(std::vector<std::wstring> items);
  const std::vector<std::wstring>& Items() const { return items_; }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  // The user picked an item from the list.
  void UserSelect(int index);
  // The user typed into the edit part: the index becomes the item whose text
  // matches exactly (without regard to case), or -1.
  void UserEdit(const std::wstring& text);

 private:
  std::vector<std::wstring> items_;
  int itemIndex_ = -1;
};

class SpinEdit : public Control {
 public:
  explicit SpinEdit(std::string name) : Control(Kind::SpinEdit, std::move(name)) {}
  void SetRange(int min, int max);
  int Min() const { return min_; }
  int Max() const { return max_; }
  // The text parsed as a decimal integer; text that does not parse reads as
  // the minimum. Reading does not clamp.
  int Value() const;
  // Clamps into the range and shows the result.
  void SetValue(int v);
  // Whether a typed character is accepted: digits, '+', '-', the decimal
  // separator and control keys other than Enter. A refused key beeps.
  bool UserKey(wchar_t ch);
  void UserEdit(const std::wstring& text);
  // Focus leaves: a number outside the range is replaced by the clamped one.
  void UserExit();
  // The arrows: one step up (+1) or down (-1).
  void UserStep(int delta);

  // The box's bounds hold the number and, on its right, the arrows. The
  // arrows keep the width the layout was drawn with at every display
  // resolution: the system's scroll-bar width grows with the dpi setting and
  // would leave the number no room.
  static constexpr int kArrowsWidth = 17;
  Rect NumberBounds() const;
  Rect ArrowsBounds() const;

 private:
  int min_ = 0;
  int max_ = 100;
};

class TrackBar : public Control {
 public:
  explicit TrackBar(std::string name) : Control(Kind::TrackBar, std::move(name)) {}
  void SetRange(int min, int max);
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  // Clamps into the range; a different position runs `onChange`, whose
  // errors reach the caller.
  void SetPosition(int p);
  // The user moved the thumb: errors go to the error sink.
  void UserSetPosition(int p);
  std::function<void(Control& sender)> onChange;

  // How far Page Up and Page Down move the thumb: a fifth of the range (at
  // least 1), as the system's track bar moves it by default. The arrows move
  // it by one.
  int PageSize() const;
  // A key pressed while the bar has the focus, taken as the system's track
  // bar takes it: Left and Up one less, Right and Down one more, Page Up and
  // Page Down a page less or more, Home the minimum, End the maximum. True
  // when the key was the bar's; a change runs `onChange` as a drag does.
  bool UserKeyDown(std::uint32_t vk);
  bool Focused() const { return focused_; }
  void UserFocus(bool focused) { focused_ = focused; }

 private:
  int min_ = 0;
  int max_ = 10;
  int position_ = 0;
  bool focused_ = false;
};

enum class Bevel { None, Raised };

class Panel : public Control {
 public:
  explicit Panel(std::string name) : Control(Kind::Panel, std::move(name)) {}
  Bevel GetBevel() const { return bevel_; }
  void SetBevel(Bevel b) { bevel_ = b; }

 private:
  Bevel bevel_ = Bevel::Raised;
};

class Shape : public Control {
 public:
  explicit Shape(std::string name) : Control(Kind::Shape, std::move(name)) {}
  Rgb pen{0, 0, 0};
  Rgb brush{255, 255, 255};
  // The shape as it shows on screen, at the physical size of its bounds: an
  // outline one logical pixel thick in `pen`, `brush` inside.
  gfx::Bitmap32 Render(const Scale& scale = Scale()) const;
};

class Image : public Control {
 public:
  explicit Image(std::string name) : Control(Kind::Image, std::move(name)) {}
  const gfx::Bitmap32& Picture() const { return picture_; }
  void SetPicture(gfx::Bitmap32 picture);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool s) { stretch_ = s; }
  // What shows on screen, at the physical size of the bounds: the picture
  // scaled to them (or drawn at its own size at the top-left) and blended by
  // its alpha over `background`, with the focus cue (in `cueDark` and
  // `cueLight`) while the image has the keyboard focus. At 96 dpi pixels are
  // sampled, as the layout was drawn; at any other scale the picture is
  // resampled smoothly, as sampling would double some of its pixels and drop
  // none, and show stairs.
  gfx::Bitmap32 Render(Rgb background, const Scale& scale = Scale(),
                       gfx::Color32 cueDark = kFocusDark,
                       gfx::Color32 cueLight = kFocusLight) const;

  // An image in the tab order takes the keyboard focus as a button does, and
  // Enter or Space clicks it.
  bool Focused() const { return focused_; }
  // The backend reports that the image gained or lost the keyboard focus.
  void UserFocus(bool focused);
  void TakeFocus() {
    if (GetPeer()) GetPeer()->TakeFocus();
  }
  // Keys the image's owner takes first (the arrows of a grid of images):
  // true when used.
  std::function<bool(std::uint32_t vk)> onKeyDown;
  // A key pressed while the image has the focus; true when it was used.
  bool UserKeyDown(std::uint32_t vk);

 private:
  gfx::Bitmap32 picture_;
  bool stretch_ = true;
  bool focused_ = false;
};

// A control that paints itself into a back buffer of its client size and
// takes raw mouse input. The peer presents the buffer without flicker.
class PaintBox : public Control {
 public:
  explicit PaintBox(std::string name) : Control(Kind::PaintBox, std::move(name)) {}
  // Fills `buffer`, already of the window's size: the bounds at the display
  // scale. The mouse below arrives in logical pixels, as the bounds are.
  virtual void Paint(gfx::Bitmap32& buffer) = 0;
  virtual void MouseDown(MouseButton button, int x, int y) = 0;
  virtual void MouseMove(int x, int y) = 0;
  virtual void MouseUp(MouseButton button, int x, int y) = 0;
  // The cursor the pointer should show at (x, y), no button pressed.
  virtual Cursor CursorAt(int x, int y) = 0;
  // The second press of a double click, in place of its MouseDown.
  virtual void DoubleClick(MouseButton, int, int) {}
  // A key pressed while the box has the keyboard focus; true when it was used.
  // Arrow keys reach a focused box instead of moving the focus.
  virtual bool KeyDown(std::uint32_t, KeyShift) { return false; }

  bool Focused() const { return focused_; }
  // The backend reports that the box gained or lost the keyboard focus; the
  // box repaints, as its look may show the focus.
  void UserFocus(bool focused);
  void TakeFocus() {
    if (GetPeer()) GetPeer()->TakeFocus();
  }
  void Invalidate() {
    if (GetPeer()) GetPeer()->Invalidate();
  }
  void SetCapture(bool on) {
    if (GetPeer()) GetPeer()->SetCapture(on);
  }
  // Runs `work` as an event handler (errors go to the error sink).
  void FireEvent(const std::function<void()>& work) { Fire(work); }

  // The mouse as the backend reports it, in the physical pixels of the box's
  // window: mapped to the box's logical pixels, then handled as an event.
  void UserMouseDown(MouseButton button, int px, int py);
  void UserMouseMove(int px, int py);
  void UserMouseUp(MouseButton button, int px, int py);
  void UserDoubleClick(MouseButton button, int px, int py);
  Cursor UserCursorAt(int px, int py);
  // Fills the back buffer of the window's physical size; Paint draws at the
  // display scale.
  void UserPaint(gfx::Bitmap32& buffer);

 private:
  bool focused_ = false;
};

class Timer {
 public:
  Timer(std::string name, Form& owner);
  ~Timer();
  const std::string& Name() const { return name_; }
  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t ms);
  bool Enabled() const { return enabled_; }
  // Starting a running timer does not restart its interval.
  void SetEnabled(bool enabled);
  std::function<void(Timer& sender)> onTimer;
  // The backend's tick.
  void Tick();
  Form& Owner() const { return owner_; }

 private:
  std::string name_;
  Form& owner_;
  std::uint32_t interval_ = 1000;
  bool enabled_ = false;
};

// One entry of a popup menu: a command, a separator or a submenu.
struct MenuItem {
  // "&" marks the next character as the entry's access key; "&&" shows "&".
  std::wstring text;
  bool separator = false;
  bool checked = false;
  bool enabled = true;
  // Shown in bold: what a plain click on the menu's owner does.
  bool isDefault = false;
  std::vector<MenuItem> submenu;  // not empty: the item opens this submenu
  std::function<void()> onClick;
  // Set by PopupMenu::SetItems: the number the backend reports when the user
  // chooses this command (0 for separators and submenus).
  int command = 0;

  static MenuItem Separator() {
    MenuItem m;
    m.separator = true;
    return m;
  }
};

// A menu entry's text as the user reads it, without its access-key marks.
std::wstring WithoutAccessKeys(const std::wstring& text);

// The open-picture dialog as a component of a form: it opens on the filter
// the user chose the last time within this run.
class OpenDialog {
 public:
  explicit OpenDialog(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  std::optional<std::wstring> Execute(Form& owner, const std::vector<FilterEntry>& filters);
  int FilterIndex() const { return filterIndex_; }

 private:
  std::string name_;
  int filterIndex_ = 0;
};

class PopupMenu {
 public:
  explicit PopupMenu(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

  // Replaces the entries; commands are numbered from 1 in menu order, so a
  // choice names one entry whatever submenu it sits in.
  void SetItems(std::vector<MenuItem> items);
  const std::vector<MenuItem>& Items() const { return items_; }
  // The command entry numbered `command`, or nullptr.
  const MenuItem* FindCommand(int command) const;

  // Shows the menu at `screenPos` and returns once it has closed: the
  // command chosen, or 0 when the user chose nothing. Runs nothing itself,
  // so the caller can finish the menu's bookkeeping first.
  int Popup(Form& owner, os::Point screenPos) {
    return owner.GetBackend().ShowPopupMenu(*this, owner, screenPos);
  }
  // Runs the chosen command's handler as an event handler of `owner`
  // (errors go to its error sink). Unknown or disabled commands do nothing.
  void Execute(Form& owner, int command) const;

 private:
  std::string name_;
  std::vector<MenuItem> items_;
};

}  // namespace veltrane::ui
