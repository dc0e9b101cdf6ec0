// The widget set on real windows: what a user or an automation tool finds on
// screen, and input sent the way Windows sends it reaching the model.

// clang-format off
#include "platform/win32/ui_win32.h"  // first: <windows.h> without the clashing macros
// clang-format on
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>
#include <winternl.h>

#include <cstdint>
#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/dib.h"

namespace veltrane::win32 {
namespace {

// Handle() carries the window handle as an integer; it is 0 once the window has been destroyed, so
// the result is then null.
HWND H(const ui::Control& c) { return reinterpret_cast<HWND>(c.Handle()); }

// The buffer starts zeroed, so a failed call gives an empty string rather than stray characters.
std::wstring ClassOf(HWND hwnd) {
  wchar_t name[256] = {};
  ::GetClassNameW(hwnd, name, 256);
  return name;
}

// Within one process GetWindowTextW sends WM_GETTEXT, so this gives an edit field's contents as
// well as a caption. Text longer than 255 characters is cut.
std::wstring TextOf(HWND hwnd) {
  wchar_t text[256] = {};
  ::GetWindowTextW(hwnd, text, 256);
  return text;
}

LONG_PTR StyleOf(HWND hwnd) { return ::GetWindowLongPtrW(hwnd, GWL_STYLE); }

// Runs what is queued without waiting, as the message loop would.
void Pump() {
  MSG msg{};
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Taking WM_QUIT off the queue uses up the request. It is posted again so that an outer loop
    // or QuitPosted() still finds it, and the function returns at once, because going on would
    // fetch the same request for ever.
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// Looks for WM_QUIT alone and removes it, so a second call gives false and the request cannot end
// a loop that a later test runs on this thread.
bool QuitPosted() {
  MSG msg{};
  return ::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}

// Paints a fixed picture and records the mouse as it arrives.
class Canvas : public ui::PaintBox {
 public:
  Canvas() : ui::PaintBox("Canvas") {}
  // One pixel differs from the fill. Its unequal coordinates and colour channels make swapped axes
  // or a swapped red and blue show up in the painting test.
  void Paint(gfx::Bitmap32& buffer) override {
    buffer.Fill(gfx::Argb(255, 200, 30, 40));
    buffer.Set(3, 4, gfx::Argb(255, 10, 20, 250));
    ++paints;
  }
  void MouseDown(ui::MouseButton b, int x, int y) override {
    events.push_back(L"down" + Name(b) + Xy(x, y));
  }
  void MouseMove(int x, int y) override { events.push_back(L"move" + Xy(x, y)); }
  void MouseUp(ui::MouseButton b, int x, int y) override {
    events.push_back(L"up" + Name(b) + Xy(x, y));
  }
  // The answer is the same at every point, so the cursor test needs no particular position.
  ui::Cursor CursorAt(int, int) override { return ui::Cursor::SizeNWSE; }

  // One entry per call, in order of arrival, such as "downL(10,20)" or "move(-5,130)"; moves carry
  // no button letter.
  std::vector<std::wstring> events;
  int paints = 0;

 private:
  static std::wstring Name(ui::MouseButton b) {
    return b == ui::MouseButton::Left ? L"L" : b == ui::MouseButton::Right ? L"R" : L"M";
  }
  static std::wstring Xy(int x, int y) {
    return L"(" + std::to_wstring(x) + L"," + std::to_wstring(y) + L")";
  }
};

// A form that answers one message of its own, as the program's main window
// answers the tray callback.
class TestForm : public ui::Form {
 public:
  // Messages from WM_APP up are left to applications, so no system message can be mistaken for
  // this one.
  static constexpr UINT kOwnMessage = WM_APP + 7;
  TestForm(ui::Backend& backend, std::wstring cls)
      : ui::Form("TestForm", backend, std::move(cls)) {}
  // True ends the handling with *result as the reply. False leaves *result untouched and lets the
  // message go on to its default handling.
  bool OnMessage(std::uint32_t msg, std::uintptr_t, std::intptr_t, std::intptr_t* result) override {
    if (msg != kOwnMessage) return false;
    *result = 42;
    return true;
  }
};

// One control of each kind on a form, made the way the program makes its own.
class Win32UiTest : public testing::Test {
 protected:
  // Leaves the form hidden with all controls attached. Tests that depend on focus or on a visible
  // owner call Show() themselves.
  Win32UiTest() {
    ui.SetVisualStyle(L"Light");
    form.SetText(L"Test form");
    form.SetClientSize({480, 320});
    form.CreateWindow();

    // The panel goes first because the spin edit and the track bar are attached to it further
    // down.
    Place(panel, form, {300, 10, 170, 120});
    // The zero size is deliberate: a label takes its size from its text.
    Place(label, form, {10, 10, 0, 0}, L"Status");
    label.SetCursor(ui::Cursor::Hand);
    // The doubled ampersand stands for one literal "&" on screen; a single one would mark the next
    // letter as the access key. The window text keeps both characters.
    Place(button, form, {10, 40, 80, 25}, L"Apply && Save", 1);
    Place(check, form, {100, 40, 110, 17}, L"Run at startup", 2);
    Place(combo, form, {10, 70, 100, 21}, L"", 3);
    combo.SetItems({L"$3.00 USD", L"$5.00 USD", L"$10.00 USD"});
    combo.SetItemIndex(0);
    spin.SetRange(1, 10);
    Place(spin, panel, {8, 8, 45, 22}, L"", 0);
    spin.SetValue(1);
    bar.SetRange(100, 255);
    bar.SetTabStop(false);
    Place(bar, panel, {8, 40, 117, 22});
    shape.pen = {160, 160, 164};
    shape.brush = {255, 255, 255};
    Place(shape, form, {10, 100, 50, 40});
    image.SetPicture(gfx::Bitmap32(4, 4, gfx::Argb(255, 0, 128, 0)));
    Place(image, form, {70, 100, 20, 20});
    // Attached last yet first in the tab order, so the tests can tell the tab order from the order
    // of attachment.
    Place(canvas, form, {10, 150, 120, 90}, L"", 0);
  }

  // Bounds, text and tab order are set before Attach, so the window starts out with them. Empty
  // text is skipped rather than set, which leaves a control's own default in place: the image
  // keeps "Image7". The form's direct tab stops turn out to be just the four controls given orders
  // 0 to 3.
  void Place(ui::Control& c, ui::Control& parent, ui::Rect r, const std::wstring& text = L"",
             int tabOrder = -1) {
    c.SetBounds(r);
    if (!text.empty()) c.SetText(text);
    c.SetTabOrder(tabOrder);
    c.Attach(parent);
  }

  // The backend is declared first because the form refers to it. Members are destroyed in reverse,
  // so the controls go before the form and the form before the backend.
  Win32Ui ui;
  TestForm form{ui, L"VeltraneUiTestForm"};
  ui::Panel panel{"Panel2"};
  ui::Label label{"Label1"};
  ui::Button button{"btnPreview"};
  ui::CheckBox check{"CheckBox1"};
  ui::ComboBox combo{"cbDonate"};
  ui::SpinEdit spin{"SpinEdit1"};
  ui::TrackBar bar{"TrackBar1"};
  ui::Shape shape{"Shape2"};
  ui::Image image{"Image7"};
  Canvas canvas;
};

TEST_F(Win32UiTest, FormIsAFixedCaptionedWindowOfExactClientSize) {
  HWND hwnd = H(form);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(ClassOf(hwnd), L"VeltraneUiTestForm");
  EXPECT_EQ(TextOf(hwnd), L"Test form");
  const LONG_PTR style = StyleOf(hwnd);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_SYSMENU);
  // This style together with the missing owner is what gives the window its own taskbar button.
  EXPECT_TRUE(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  EXPECT_EQ(::GetWindow(hwnd, GW_OWNER), nullptr);
  EXPECT_FALSE(::IsWindowVisible(hwnd));  // created hidden

  RECT client{}, outer{};
  ::GetClientRect(hwnd, &client);
  ::GetWindowRect(hwnd, &outer);
  // A client rectangle starts at (0, 0), so right and bottom are the width and height.
  EXPECT_EQ(client.right, 480);
  EXPECT_EQ(client.bottom, 320);
  EXPECT_EQ(form.OuterSize(), (ui::Size{outer.right - outer.left, outer.bottom - outer.top}));
  EXPECT_GT(form.OuterSize().height, 320);

  form.SetMinimumSize(form.OuterSize());
  // Zeroed beforehand, so the minimum sizes checked below must have been filled in by the window's
  // answer.
  MINMAXINFO info{};
  ::SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, outer.right - outer.left);
  EXPECT_EQ(info.ptMinTrackSize.y, outer.bottom - outer.top);
}

// Centred on the work area, the part of the screen the taskbar leaves free:
// here a taskbar 120 pixels high along the bottom.
TEST_F(Win32UiTest, ShowCentresOnFirstShowAndHideRemovesTheWindow) {
  // Despite its name, screen holds the work area as it was, which is what gets put back. With a
  // work area 1080 high from the top, the reduced one ends at 960 and the window's centre belongs
  // at 480, not 540.
  RECT screen{}, work{};
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &screen, 0));
  RECT taskbarLeft = screen;
  taskbarLeft.bottom -= 120;
  // The last argument is 0, so the change is neither saved to the user's profile nor announced to
  // other windows.
  ASSERT_TRUE(::SystemParametersInfoW(SPI_SETWORKAREA, 0, &taskbarLeft, 0));
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  HWND hwnd = H(form);
  form.SetCenteredOnScreen(true);
  // Show() is where the position is chosen, so the work area can be restored straight after it,
  // before the checks on the window.
  form.Show();
  ::SystemParametersInfoW(SPI_SETWORKAREA, 0, &screen, 0);
  ASSERT_TRUE(::IsWindowVisible(hwnd));
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  EXPECT_EQ(work.bottom, taskbarLeft.bottom);
  // The tolerance of one pixel covers the integer halving of odd sums on either side.
  EXPECT_NEAR((r.left + r.right) / 2, (work.left + work.right) / 2, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, (work.top + work.bottom) / 2, 1);
  form.Hide();
  EXPECT_FALSE(::IsWindowVisible(hwnd));
}

TEST_F(Win32UiTest, EveryControlIsANativeWindowWithItsText) {
  struct Case {
    const ui::Control* control;
    std::wstring className;
    std::wstring text;
  };
  const Case cases[] = {
      {&label, L"Static", L"Status"},
      {&button, L"Button", L"Apply && Save"},
      {&check, L"Button", L"Run at startup"},
      {&combo, L"ComboBox", L"$3.00 USD"},
      {&spin, L"Edit", L"1"},
      {&bar, L"msctls_trackbar32", L""},
      {&panel, L"VeltranePanel", L""},
      {&shape, L"VeltranePicture", L""},
      {&image, L"VeltranePicture", L"Image7"},
      {&canvas, L"VeltranePaintBox", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control->Name());
    HWND hwnd = H(*c.control);
    ASSERT_NE(hwnd, nullptr);
    // Windows compares class names without regard to case, and the system may report "Static" in
    // another spelling. The -1 lengths mean the strings end at their NUL.
    EXPECT_EQ(::CompareStringOrdinal(ClassOf(hwnd).c_str(), -1, c.className.c_str(), -1, TRUE),
              CSTR_EQUAL)
        << ClassOf(hwnd);
    EXPECT_EQ(TextOf(hwnd), c.text);
    // For the spin edit and the track bar the parent is the panel, for the others the form.
    EXPECT_EQ(::GetParent(hwnd), H(*c.control->Parent()));
    // Reads the control's own style bit: IsWindowVisible would also require the form to be
    // visible, and the form is hidden here.
    EXPECT_TRUE(StyleOf(hwnd) & WS_VISIBLE);
  }
  // Button types are numbers within a mask, not separate flags, so they must be compared as a
  // whole.
  EXPECT_EQ(StyleOf(H(check)) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  // Without SS_NOTIFY a static control lets the mouse through and reports no clicks to its parent.
  EXPECT_TRUE(StyleOf(H(label)) & SS_NOTIFY);
  EXPECT_FALSE(StyleOf(H(bar)) & WS_TABSTOP);
  EXPECT_TRUE(StyleOf(H(bar)) & TBS_NOTICKS);
  EXPECT_TRUE(StyleOf(H(spin)) & WS_TABSTOP);
  // The arrows sit beside the edit field inside the box's bounds.
  HWND arrows = ::FindWindowExW(H(panel), nullptr, UPDOWN_CLASSW, nullptr);
  ASSERT_NE(arrows, nullptr);
  RECT edit{}, updown{};
  ::GetWindowRect(H(spin), &edit);
  ::GetWindowRect(arrows, &updown);
  // The two windows touch without a gap and together fill the 45 pixels given to Place.
  EXPECT_EQ(edit.right, updown.left);
  EXPECT_EQ(updown.right - edit.left, 45);
}

TEST_F(Win32UiTest, ModelChangesReachTheWindows) {
  label.SetAlignment(ui::Alignment::Center);
  label.SetText(L"Saved");
  EXPECT_EQ(TextOf(H(label)), L"Saved");
  EXPECT_EQ(StyleOf(H(label)) & SS_TYPEMASK, SS_CENTER);
  const ui::Size measured = ui.MeasureText(L"Saved", label.GetFont());
  RECT r{};
  ::GetClientRect(H(label), &r);
  // The label was placed with zero width and height, so this size can come only from its text and
  // font.
  EXPECT_EQ(ui::Size({r.right, r.bottom}), measured);  // a label sizes itself to its text

  button.SetEnabled(false);
  EXPECT_FALSE(::IsWindowEnabled(H(button)));
  label.SetVisible(false);
  EXPECT_FALSE(::IsWindowVisible(H(label)));
  check.SetChecked(true);
  EXPECT_EQ(::SendMessageW(H(check), BM_GETCHECK, 0, 0), BST_CHECKED);
  bar.SetPosition(150);
  EXPECT_EQ(::SendMessageW(H(bar), TBM_GETPOS, 0, 0), 150);
  EXPECT_EQ(::SendMessageW(H(bar), TBM_GETRANGEMIN, 0, 0), 100);
  EXPECT_EQ(::SendMessageW(H(bar), TBM_GETRANGEMAX, 0, 0), 255);
  combo.SetItemIndex(2);
  EXPECT_EQ(::SendMessageW(H(combo), CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(TextOf(H(combo)), L"$10.00 USD");
  // The range is 1 to 10, so 25 is held at 10 before it reaches the window.
  spin.SetValue(25);
  EXPECT_EQ(TextOf(H(spin)), L"10");
}

TEST_F(Win32UiTest, ClicksReachTheModel) {
  int buttonClicks = 0, labelClicks = 0, imageClicks = 0, checkClicks = 0;
  button.onClick = [&](ui::Control&) { ++buttonClicks; };
  label.onClick = [&](ui::Control&) { ++labelClicks; };
  image.onClick = [&](ui::Control&) { ++imageClicks; };
  check.onClick = [&](ui::Control&) { ++checkClicks; };

  ::SendMessageW(H(button), BM_CLICK, 0, 0);
  EXPECT_EQ(buttonClicks, 1);

  ::SendMessageW(H(check), BM_CLICK, 0, 0);
  // The click toggles the native box from clear to checked and the model follows, with a single
  // onClick.
  EXPECT_TRUE(check.Checked());
  EXPECT_EQ(::SendMessageW(H(check), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(checkClicks, 1);

  ::SendMessageW(H(label), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  ::SendMessageW(H(label), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(labelClicks, 1);

  ::SendMessageW(H(image), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageW(H(image), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  // Released outside the picture: no click.
  ::SendMessageW(H(image), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageW(H(image), WM_LBUTTONUP, 0, MAKELPARAM(50, 5));
  // The image is 20 pixels wide, so the release at x = 50 falls outside it and of the two presses
  // just the first counts.
  EXPECT_EQ(imageClicks, 1);

  button.SetEnabled(false);
  ::SendMessageW(H(button), BM_CLICK, 0, 0);
  EXPECT_EQ(buttonClicks, 1);
}

// WM_SETCURSOR is sent by hand with the hit-test code and mouse message it would carry, so the
// real pointer need not move.
TEST_F(Win32UiTest, HandCursorOverAHandLabel) {
  ::SendMessageW(H(label), WM_SETCURSOR, reinterpret_cast<WPARAM>(H(label)),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  // The system's own cursors are shared, so loading one again gives the same handle and the
  // handles can be compared.
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
  ::SendMessageW(H(canvas), WM_SETCURSOR, reinterpret_cast<WPARAM>(H(canvas)),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_SIZENWSE));
}

TEST_F(Win32UiTest, SpinEditFiltersKeysClampsOnExitAndSteps) {
  HWND edit = H(spin);
  ::SendMessageW(edit, EM_SETSEL, 1, 1);
  ::SendMessageW(edit, WM_CHAR, L'a', 0);  // refused
  EXPECT_EQ(TextOf(edit), L"1");
  ::SendMessageW(edit, WM_CHAR, L'7', 0);
  EXPECT_EQ(TextOf(edit), L"17");
  // 17 is above the maximum of 10. Limiting it during typing would get in the way of numbers not
  // yet finished, so that waits until the focus leaves.
  EXPECT_EQ(spin.Text(), L"17");  // typing reaches the model, unclamped

  ::SendMessageW(edit, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(TextOf(edit), L"10");
  EXPECT_EQ(spin.Value(), 10);

  // The arrows: a click on the lower half steps down, on the upper half up.
  HWND arrows = ::FindWindowExW(H(panel), nullptr, UPDOWN_CLASSW, nullptr);
  RECT r{};
  ::GetClientRect(arrows, &r);
  // Takes a height inside the arrows and clicks halfway across, so the height alone decides which
  // arrow is hit.
  const auto click = [&](int y) {
    ::SendMessageW(arrows, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, y));
    ::SendMessageW(arrows, WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, y));
  };
  click(r.bottom - 3);
  EXPECT_EQ(TextOf(edit), L"9");
  // From 9 the first click gives 10 and the second changes nothing.
  click(2);
  click(2);
  EXPECT_EQ(TextOf(edit), L"10");  // held at the maximum
  EXPECT_EQ(spin.Value(), 10);

  // The arrows keep the layout's width, whatever the system's scroll bars.
  RECT a{}, e{};
  ::GetWindowRect(arrows, &a);
  ::GetWindowRect(edit, &e);
  EXPECT_EQ(a.right - a.left, ui::SpinEdit::kArrowsWidth);
  EXPECT_EQ(e.right - e.left, 45 - ui::SpinEdit::kArrowsWidth);
}

// The keyboard focus as the dialog manager keeps it for a dialog: on the first
// control when the window first shows, back where it was when the window is
// active again.
TEST_F(Win32UiTest, TheFocusStartsOnTheFirstControlAndComesBackWithTheWindow) {
  form.Show();
  Pump();
  // The keyboard focus belongs to the active window, so the focus checks mean nothing unless the
  // form is active.
  ASSERT_EQ(::GetActiveWindow(), H(form));
  EXPECT_EQ(::GetFocus(), H(canvas));  // tab order 0

  ::SetFocus(H(check));  // the user tabs or clicks on
  // A second top-level window on the same thread, there to take the activation away from the form.
  HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                 nullptr, nullptr, nullptr, nullptr);
  ::SetActiveWindow(other);
  Pump();
  EXPECT_NE(::GetFocus(), H(check));
  ::SetActiveWindow(H(form));
  Pump();
  EXPECT_EQ(::GetFocus(), H(check));
  ::DestroyWindow(other);

  // Hidden to the tray and shown again.
  form.Hide();
  Pump();
  form.Show();
  form.BringToFront();
  Pump();
  EXPECT_EQ(::GetFocus(), H(check));
}

// Enter on the focused button presses it, as Space does, also on the owner-
// drawn buttons of the Light look; both come through the dialog manager.
TEST_F(Win32UiTest, EnterAndSpaceOnTheFocusedButtonPressIt) {
  int clicks = 0;
  button.onClick = [&](ui::Control&) { ++clicks; };
  form.Show();
  Pump();
  ::SetFocus(H(button));
  // Builds the message as the keyboard would queue it: repeat count 1, the scan code from bit 16,
  // and for a release the two top bits. Enter, with scan code 0x1C, gives 0x001C0001 going down
  // and 0xC01C0001 coming up.
  const auto key = [&](UINT msg, WPARAM vk) {
    MSG m{H(button),
          msg,
          vk,
          static_cast<LPARAM>((msg == WM_KEYUP ? 0xC0000001u : 1u) |
                              (::MapVirtualKeyW(static_cast<UINT>(vk), 0) << 16)),
          ::GetTickCount(),
          {}};
    // True means the dialog manager has already dealt with the key; dispatching it as well would
    // deliver it twice.
    if (!::IsDialogMessageW(H(form), &m)) {
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
    Pump();
  };
  key(WM_KEYDOWN, VK_RETURN);
  key(WM_KEYUP, VK_RETURN);
  // One click for press and release together: neither half may count on its own.
  EXPECT_EQ(clicks, 1);
  key(WM_KEYDOWN, VK_SPACE);
  key(WM_KEYUP, VK_SPACE);
  EXPECT_EQ(clicks, 2);
}

TEST_F(Win32UiTest, TrackBarAndComboReportTheUsersChoice) {
  int changes = 0;
  // TBM_SETPOS moves the thumb without telling anyone, so the WM_HSCROLL that a drag would cause
  // is sent separately. It goes to the panel, because a track bar notifies its parent.
  bar.onChange = [&](ui::Control&) { ++changes; };
  ::SendMessageW(H(bar), TBM_SETPOS, TRUE, 200);
  ::SendMessageW(H(panel), WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 200),
                 reinterpret_cast<LPARAM>(H(bar)));
  EXPECT_EQ(bar.Position(), 200);
  EXPECT_EQ(changes, 1);

  // Changing the selection or text by message does not bring the notification a user's action
  // would, so each change below is followed by one sent to the combo's parent.
  const auto notify = [&](WORD code) {
    ::SendMessageW(H(form), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(H(combo)), code),
                   reinterpret_cast<LPARAM>(H(combo)));
  };
  ::SendMessageW(H(combo), CB_SETCURSEL, 1, 0);
  notify(CBN_SELCHANGE);
  EXPECT_EQ(combo.ItemIndex(), 1);
  EXPECT_EQ(combo.Text(), L"$5.00 USD");

  ::SetWindowTextW(H(combo), L"$10.00 usd");
  notify(CBN_EDITCHANGE);
  // "$10.00 usd" matches the third item without regard to case, so typed text can select an item.
  EXPECT_EQ(combo.ItemIndex(), 2);
  ::SetWindowTextW(H(combo), L"$7");
  notify(CBN_EDITCHANGE);
  // Text that matches no item clears the index but is itself kept.
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(combo.Text(), L"$7");
}

TEST_F(Win32UiTest, PaintBoxTakesSignedClientCoordinatesAndCapture) {
  HWND hwnd = H(canvas);
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
  ::SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-5, 130));  // dragged outside
  ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(-5, 130));
  ::SendMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 2));
  ::SendMessageW(hwnd, WM_MBUTTONUP, 0, MAKELPARAM(3, 4));
  // Coordinates are packed as 16-bit halves and must be read as signed: -5 travels as 0xFFFB and
  // would otherwise arrive as 65531. The middle button's release is reported even though no press
  // came before it.
  EXPECT_EQ(canvas.events, (std::vector<std::wstring>{L"downL(10,20)", L"move(-5,130)",
                                                      L"upL(-5,130)", L"downR(1,2)", L"upM(3,4)"}));
  canvas.SetCapture(true);
  EXPECT_EQ(::GetCapture(), hwnd);
  canvas.SetCapture(false);
  EXPECT_NE(::GetCapture(), hwnd);
}

TEST_F(Win32UiTest, PicturesPaintWhatTheModelRenders) {
  struct Case {
    const ui::Control* control;
    int x, y;
    gfx::Color32 expected;
  };
  const Case cases[] = {
      {&canvas, 3, 4, gfx::Argb(255, 10, 20, 250)},  // the painted back buffer
      {&canvas, 60, 40, gfx::Argb(255, 200, 30, 40)},
      {&shape, 0, 0, gfx::Argb(255, 160, 160, 164)},    // outline
      {&shape, 25, 20, gfx::Argb(255, 255, 255, 255)},  // fill
      {&image, 10, 10, gfx::Argb(255, 0, 128, 0)},      // stretched picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control->Name());
    const ui::Rect& b = c.control->Bounds();
    // WM_PRINTCLIENT draws into the device context it is given, so the pixels can be read although
    // the form is hidden.
    DibSection dib(b.width, b.height);
    ::SendMessageW(H(*c.control), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.Dc()), PRF_CLIENT);
    // The mask drops the alpha byte from both sides, leaving the colour alone to be compared.
    EXPECT_EQ(dib.ToBitmap32().At(c.x, c.y) & 0xFFFFFF, c.expected & 0xFFFFFF);
  }
  EXPECT_GT(canvas.paints, 0);
}

TEST_F(Win32UiTest, TabStopsFollowTabOrderAndLaterControlsLieOnTop) {
  std::vector<HWND> tabStops;
  // Walks the form's direct children from the top of the Z order down, the order the dialog
  // manager follows too. The spin edit is missing from the list because it lies in the panel.
  for (HWND h = ::GetWindow(H(form), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (StyleOf(h) & WS_TABSTOP) tabStops.push_back(h);
  EXPECT_EQ(tabStops, (std::vector<HWND>{H(canvas), H(button), H(check), H(combo)}));

  // The dialog manager's Tab walks the same way, into panels too.
  EXPECT_EQ(::GetNextDlgTabItem(H(form), H(button), FALSE), H(check));

  // Attached later, the image lies above the shape it would overlap.
  int shapeZ = 0, imageZ = 0, z = 0;
  // z counts from the top, so a smaller number means nearer the user.
  for (HWND h = ::GetWindow(H(form), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT), ++z) {
    if (h == H(shape)) shapeZ = z;
    if (h == H(image)) imageZ = z;
  }
  EXPECT_LT(imageZ, shapeZ);
}

// 42 is the reply TestForm writes for its own message, and 9 is the length of the caption "Test
// form".
TEST_F(Win32UiTest, FormMessagesGoToTheModelFirstAndCloseEndsTheLoop) {
  EXPECT_EQ(::SendMessageW(H(form), TestForm::kOwnMessage, 0, 0), 42);
  // Unhandled messages get the system's default handling through the model too.
  EXPECT_EQ(form.DefaultHandling(WM_GETTEXTLENGTH, 0, 0), 9);

  Pump();
  ::SendMessageW(H(form), WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindow(H(form)));  // the window stays until the loop ends
  // This also takes the request off the queue, which would otherwise end the next loop on this
  // thread.
  EXPECT_TRUE(QuitPosted());
}

// Acts on the first modal dialog of this thread once it is up, the way a user
// would, from a thread timer that the dialog's own loop dispatches.
class DialogDriver {
 public:
  // The action is stored before the timer starts. A timer without a window is dispatched by
  // whatever loop runs on this thread, including a dialog's own, and asks again every 50 ms until
  // a dialog is up.
  explicit DialogDriver(std::function<void(HWND)> act) {
    act_ = std::move(act);
    timer_ = ::SetTimer(nullptr, 0, 50, &DialogDriver::Tick);
  }
  // Drops the action even if no dialog appeared, since it may refer to locals of the test that is
  // ending.
  ~DialogDriver() {
    ::KillTimer(nullptr, timer_);
    act_ = nullptr;
  }

 private:
  // A named CALLBACK function: on x86 a lambda does not convert to the stdcall WNDENUMPROC.
  static BOOL CALLBACK FindVisibleDialog(HWND h, LPARAM found) {
    // Longer class names are cut to fit, which does no harm: they cannot equal the six characters
    // looked for.
    wchar_t cls[16] = {};
    ::GetClassNameW(h, cls, 16);
    // Compared in place: a driver may run while the heap is made to fail.
    if (std::wcscmp(cls, L"#32770") != 0 || !::IsWindowVisible(h)) return TRUE;
    *reinterpret_cast<HWND*>(found) = h;
    // FALSE stops the enumeration, so the first visible dialog is the one kept.
    return FALSE;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindVisibleDialog,
                        reinterpret_cast<LPARAM>(&dialog));
    if (dialog && act_) {
      // The action is moved out and cleared before it runs, because it may send messages that let
      // another tick through; it must run no more than once.
      auto act = std::move(act_);
      act_ = nullptr;
      act(dialog);
    }
  }
  // Static because a timer procedure gets no pointer of the caller's, so there can be one driver
  // at a time.
  static inline std::function<void(HWND)> act_;
  UINT_PTR timer_ = 0;
};

TEST_F(Win32UiTest, MessageBoxIsOwnedOnlyByAVisibleForm) {
  struct Seen {
    std::wstring caption;
    HWND owner;
  };
  const auto show = [&](ui::MessageKind kind) {
    Seen seen{};
    // What is to be checked is read while the box is up. The OK is posted, not sent, so the box
    // closes after the timer procedure has returned.
    DialogDriver driver([&](HWND dialog) {
      seen = {TextOf(dialog), ::GetWindow(dialog, GW_OWNER)};
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    // Returns when the box has closed, by which time the driver has filled in seen.
    ui.MessageBox(&form, kind, L"This picture is too small, select another one.", L"Veltrane");
    return seen;
  };
  const Seen hidden = show(ui::MessageKind::Error);
  EXPECT_EQ(hidden.caption, L"Veltrane");
  EXPECT_EQ(hidden.owner, nullptr);
  form.Show();
  EXPECT_EQ(show(ui::MessageKind::Plain).owner, H(form));
}

// A quit request ends the modal loop of every box shown after it, as it ends
// the program's own loop: the box closes at once and the request stays.
TEST_F(Win32UiTest, AMessageBoxShownWhileAQuitIsPendingClosesAtOnce) {
  bool userHadToAnswer = false;
  ::PostQuitMessage(0);
  {
    // Should the box stay open after all, the driver answers it, so the test fails instead of
    // hanging.
    DialogDriver driver([&](HWND dialog) {
      userHadToAnswer = true;
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    ui.MessageBox(&form, ui::MessageKind::Warning,
                  L"There is no need to start this application as admin.", L"Veltrane");
  }
  EXPECT_FALSE(userHadToAnswer);
  EXPECT_TRUE(QuitPosted());
}

TEST_F(Win32UiTest, OpenPictureDialogReturnsTheChosenFullPathOrNothing) {
  wchar_t dir[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, dir);
  const std::wstring path = std::wstring(dir) + L"veltrane ui test.png";
  // An empty file is enough: the dialog returns its path and the contents are not read here.
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ::CloseHandle(file);
  const std::vector<ui::FilterEntry> filters{{L"All (*.png;*.bmp)", L"*.png;*.bmp"},
                                             {L"Bitmaps (*.bmp)", L"*.bmp"}};

  std::optional<std::wstring> chosen;
  // Counts from zero and works both ways: 1 opens the dialog on "Bitmaps", and the filter the user
  // ends on is written back.
  int filter = 1;
  // Starts at a value no filter has, so the check below fails if the driver did not run.
  LRESULT openedOn = -1;
  {
    // The user opens on the second filter, goes back to the first and opens the file.
    DialogDriver driver([&](HWND dialog) {
      HWND types = ::GetDlgItem(dialog, cmb1);
      // Read before the selection changes. Setting it by message tells the dialog nothing, so a
      // WM_COMMAND follows to make it take up the new filter.
      openedOn = ::SendMessageW(types, CB_GETCURSEL, 0, 0);
      ::SendMessageW(types, CB_SETCURSEL, 0, 0);
      ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(types));
      ::SendMessageW(dialog, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(path.c_str()));
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    chosen = ui.OpenPictureDialog(&form, filters, &filter);
  }
  EXPECT_EQ(chosen, path);
  EXPECT_EQ(openedOn, 1);
  EXPECT_EQ(filter, 0);

  {
    DialogDriver driver([](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    // chosen still holds the earlier path, so cancelling has to replace it with nothing.
    chosen = ui.OpenPictureDialog(&form, filters, &filter);
  }
  EXPECT_EQ(chosen, std::nullopt);
  ::DeleteFileW(path.c_str());
}

// The GDI objects this process holds, device contexts among them: the
// system's own count where it keeps one; under Wine, which answers 0, the
// live entries of the process's GDI handle table, which the process
// environment block points to (entries of 24 bytes with the type at byte 14
// in a 64-bit process, of 16 with it at byte 10 in a 32-bit one). 0 where
// neither can be read.
int GdiObjects() {
  const DWORD counted = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  if (counted != 0) return static_cast<int>(counted);
  using Query = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
  const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  PROCESS_BASIC_INFORMATION info{};
  if (!query ||
      query(::GetCurrentProcess(), ProcessBasicInformation, &info, sizeof info, nullptr) != 0)
    return 0;
  const auto* peb = reinterpret_cast<const std::uint8_t*>(info.PebBaseAddress);
  constexpr std::size_t kTableAt = sizeof(void*) == 8 ? 0xF8 : 0x94;
  const auto* table = *reinterpret_cast<const std::uint8_t* const*>(peb + kTableAt);
  if (!table) return 0;
  int live = 0;
  constexpr std::size_t kEntry = sizeof(void*) == 8 ? 24 : 16;
  constexpr std::size_t kType = sizeof(void*) == 8 ? 14 : 10;
  for (std::size_t i = 0; i < 0x10000; ++i) live += table[i * kEntry + kType] != 0;
  return live;
}

TEST_F(Win32UiTest, MeasuringAndPaintingGiveEveryDeviceContextAndObjectBack) {
  form.Show();
  Pump();
  ui::Font bold;
  bold.heightPx = 16;
  bold.bold = true;
  const auto measureAndPaint = [&] {
    ui.MeasureText(L"Number of rows:", ui::Font{});
    ui.MeasureText(L"", bold);
    ::RedrawWindow(H(form), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  };
  // The first rounds fill what is kept for good: fonts, brushes, cached
  // device contexts.
  for (int i = 0; i < 5; ++i) measureAndPaint();
  const int before = GdiObjects();
  // Wine's 32-bit processes answer 0 and have no handle table to read.
  if (before == 0) GTEST_SKIP() << "this system gives no count of the process's GDI objects";
  const int paintsBefore = canvas.paints;
  for (int i = 0; i < 200; ++i) measureAndPaint();
  EXPECT_GE(canvas.paints, paintsBefore + 200);  // every round painted
  EXPECT_EQ(GdiObjects(), before);
}

TEST(Win32UiLoop, TimerTicksThroughTheLoopWhichThenDestroysTheForm) {
  Win32Ui ui;
  ui::Form form("Loop", ui, L"VeltraneUiLoopForm");
  ui::Timer timer("Timer1", form);
  timer.SetInterval(10);
  int ticks = 0, destroyed = 0;
  timer.onTimer = [&](ui::Timer& t) {
    ++ticks;
    // Stops the timer before closing, so a further tick cannot come in while the loop winds down.
    t.SetEnabled(false);
    form.Close();
  };
  form.onDestroy = [&] { ++destroyed; };
  timer.SetEnabled(true);  // before the window exists, as at start-up
  form.CreateWindow();
  // Kept aside because the form's own handle is 0 after the loop, and IsWindow needs the old one.
  HWND hwnd = H(form);
  // Blocks until the tick closes the form, and destroys the window before returning.
  ui.RunMessageLoop(form, false);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(form.Handle(), 0u);
}

TEST(Win32UiBackend, StyleFilterAndTextMeasure) {
  Win32Ui ui;
  ui.SetVisualStyle(L"Light");
  EXPECT_EQ(ui.VisualStyle(), L"Light");

  constexpr wchar_t kExpected[] = L"All (*.jpg;*.png)\0*.jpg;*.png\0Bitmaps (*.bmp)\0*.bmp\0";
  // The length is given because the text contains NULs, and building from a pointer alone would
  // stop at the first. std::size counts the literal's own terminator, so the list ends in two
  // NULs, as the file dialog requires.
  const std::wstring expected(kExpected, std::size(kExpected));  // with the closing NUL
  EXPECT_EQ(Win32Ui::FilterString(
                {{L"All (*.jpg;*.png)", L"*.jpg;*.png"}, {L"Bitmaps (*.bmp)", L"*.bmp"}}),
            expected);

  ui::Font bold;
  bold.heightPx = 16;
  bold.bold = true;
  const ui::Size normal = ui.MeasureText(L"Number of rows:", ui::Font{});
  const ui::Size big = ui.MeasureText(L"Number of rows:", bold);
  EXPECT_GT(normal.width, 0);
  EXPECT_GT(big.width, normal.width);
  EXPECT_GT(big.height, normal.height);
  // Empty text has no width; its height is left unchecked.
  EXPECT_EQ(ui.MeasureText(L"", ui::Font{}).width, 0);
}

}  // namespace
}  // namespace veltrane::win32
