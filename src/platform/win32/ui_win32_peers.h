// The native windows behind each kind of control. Private to the win32 UI.
#pragma once

#include <memory>
#include <string>

#include "platform/win32/ui_win32.h"

namespace veltrane::win32::detail {

// Our own window classes, registered once by Win32Ui.
inline constexpr wchar_t kPanelClass[] = L"VeltranePanel";
inline constexpr wchar_t kPictureClass[] = L"VeltranePicture";
inline constexpr wchar_t kPaintBoxClass[] = L"VeltranePaintBox";

void RegisterControlClasses();
// The window class of a form, registered under its own name on first use.
void RegisterFormClass(const std::wstring& name);

// One control's native window. The pointer to this object lives in the
// window's GWLP_USERDATA, so a parent can hand notifications it receives from
// the child (WM_COMMAND, WM_NOTIFY, WM_HSCROLL, WM_CTLCOLOR*, WM_DRAWITEM) to
// the control that owns them.
// Ties the accessible objects handed out for a control to it; cleared when
// the control's window goes, as those objects may outlive it.
struct AccessibleLink {
  ui::Control* control;
};

// Answers WM_GETOBJECT for the client object of a control that describes
// itself; false leaves the message to the system.
bool AnswerGetObject(ui::Control& control, std::shared_ptr<AccessibleLink>& link, HWND hwnd,
                     WPARAM wp, LPARAM lp, LRESULT* result);

class WindowPeer : public ui::Peer {
 public:
  WindowPeer(Win32Ui& ui, ui::Control& control) : ui_(ui), control_(control) {}
  ~WindowPeer() override;

  void Sync(ui::Aspect aspect) override;
  os::Hwnd Handle() const override { return reinterpret_cast<os::Hwnd>(hwnd_); }
  HWND Hwnd() const { return hwnd_; }
  ui::Control& Control() const { return control_; }

  // A notification that the parent received from this control.
  virtual bool Reflect(UINT, WPARAM, LPARAM, LRESULT*) { return false; }
  // The colour this control shows behind its content and its children.
  virtual COLORREF Background() const;

  static WindowPeer* FromHwnd(HWND hwnd);
  // The window procedure of our own classes and the subclass procedure of the
  // system's: messages go to OnMessage, errors to the form's error display.
  static LRESULT CALLBACK ClassProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

 protected:
  // Creates the child window inside the parent's window.
  HWND CreateChild(const wchar_t* className, DWORD style, DWORD exStyle, const ui::Rect& r);
  // Takes a window created by a system class under our wing.
  void Adopt(HWND hwnd);
  // Messages to this control's own windows; false passes them on.
  virtual bool OnMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
  // OnMessage with its errors reported.
  bool Deliver(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
  // One of our windows is going away (WM_NCDESTROY).
  virtual void Detach(HWND hwnd);
  virtual void Move();
  // The window style bits that mirror the model (alignment, tab stop).
  virtual void ApplyStyle() {}
  // The window's pixels for the model's logical ones (ui_win32_dpi.cpp).
  ui::Rect Physical(const ui::Rect& r) const;
  int Px(int logical) const;
  // Handles the notifications a parent receives from its children.
  bool ReflectToChild(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
  // A label or check box colour request: our text colour over the parent's
  // background.
  LRESULT StaticColors(HDC dc);
  COLORREF ParentBackground() const;
  void ReportError(const std::wstring& message);

  Win32Ui& ui_;
  ui::Control& control_;
  HWND hwnd_ = nullptr;
  bool ownClass_ = false;
  std::shared_ptr<AccessibleLink> accessible_;
  // Set while the model's state is written to the window, so the window's
  // change notifications are not taken for user input.
  bool syncing_ = false;
};

std::unique_ptr<WindowPeer> MakePeer(Win32Ui& ui, ui::Control& control);

// The peer of each kind of control, made by the factory.
std::unique_ptr<WindowPeer> MakeFormPeer(Win32Ui& ui, ui::Form& form);
std::unique_ptr<WindowPeer> MakePanelPeer(Win32Ui& ui, ui::Panel& panel);
std::unique_ptr<WindowPeer> MakeLabelPeer(Win32Ui& ui, ui::Label& label);
std::unique_ptr<WindowPeer> MakeButtonPeer(Win32Ui& ui, ui::Control& button);
std::unique_ptr<WindowPeer> MakeCheckBoxPeer(Win32Ui& ui, ui::CheckBox& box);
std::unique_ptr<WindowPeer> MakeComboBoxPeer(Win32Ui& ui, ui::ComboBox& combo);
std::unique_ptr<WindowPeer> MakeSpinEditPeer(Win32Ui& ui, ui::SpinEdit& spin);
std::unique_ptr<WindowPeer> MakeTrackBarPeer(Win32Ui& ui, ui::TrackBar& bar);
// Shapes and images.
std::unique_ptr<WindowPeer> MakePicturePeer(Win32Ui& ui, ui::Control& control);
std::unique_ptr<WindowPeer> MakePaintBoxPeer(Win32Ui& ui, ui::PaintBox& box);

// Orders the windows of `parent`'s children: later controls over earlier
// ones, tab stops in tab order. `fresh` is a child whose peer is being made
// and whose window is `freshHwnd`.
void ArrangeZOrder(ui::Control& parent, const ui::Control* fresh = nullptr,
                   HWND freshHwnd = nullptr);

COLORREF ToColorRef(ui::Rgb c);
ui::Rgb ToRgb(COLORREF c);

// Helpers the peers share.
HINSTANCE Instance();
// The id of the next child window.
HMENU NextChildId();
std::wstring Widen(const std::string& s);
std::wstring WindowText(HWND hwnd);
LPCWSTR SystemCursor(ui::Cursor c);
void FillSolid(HDC dc, const RECT& r, COLORREF color);
// A frame `thickness` pixels deep inside `r`.
void FrameSolid(HDC dc, const RECT& r, COLORREF color, int thickness = 1);
void SetStyleBit(HWND hwnd, LONG_PTR bit, bool on);
// The style bits every child window starts with: child, visible, enabled.
DWORD ChildStyle(const ui::Control& c);

}  // namespace veltrane::win32::detail
