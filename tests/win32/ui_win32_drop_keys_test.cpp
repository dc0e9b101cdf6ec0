// Files dropped on the window, and the crop view's keyboard, focus and double
// click, sent the way Windows sends them to real windows.

// clang-format off
#include "platform/win32/ui_win32.h"  // first: <windows.h> without the clashing macros
// clang-format on
#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "background/selection.h"
#include "platform/win32/dib.h"

namespace veltrane::win32 {
namespace {

HWND H(const ui::Control& c) { return reinterpret_cast<HWND>(c.Handle()); }

// The queue as the program's loop runs it: the dialog manager sees each
// message first.
void PumpLikeTheProgram(const ui::Form& form) {
  MSG msg{};
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (::IsDialogMessageW(H(form), &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// What the shell hands a window on a drop: a DROPFILES header followed by
// the wide names, each ended by a NUL, and one more NUL at the end.
HGLOBAL MakeDrop(const std::vector<std::wstring>& files) {
  std::wstring list;
  for (const std::wstring& f : files) list += f + L'\0';
  list += L'\0';
  const SIZE_T bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* header = static_cast<DROPFILES*>(::GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->pt = {40, 30};
  header->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(),
              list.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  return memory;
}

// Holds Shift and Ctrl as the thread's keyboard state says, as while the
// user holds them; released when done.
class HeldKeys {
 public:
  HeldKeys(bool shift, bool ctrl) {
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    state[VK_SHIFT] = shift ? 0x80 : 0;
    state[VK_CONTROL] = ctrl ? 0x80 : 0;
    ::SetKeyboardState(state);
  }
  ~HeldKeys() {
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    state[VK_SHIFT] = state[VK_CONTROL] = 0;
    ::SetKeyboardState(state);
  }
};

TEST(Win32Drop, DroppedNamesReachTheModelInOrderAndTheDropIsReleased) {
  Win32Ui ui;
  ui::Form form("DropForm", ui, L"VeltraneDropTestForm");
  form.SetClientSize({300, 200});
  form.CreateWindow();
  std::vector<std::vector<std::wstring>> drops;
  form.onDropFiles = [&](const std::vector<std::wstring>& files) { drops.push_back(files); };
  auto exStyle = [&] { return ::GetWindowLongPtrW(H(form), GWL_EXSTYLE); };
  EXPECT_FALSE(exStyle() & WS_EX_ACCEPTFILES);

  form.SetAcceptsFiles(true);
  EXPECT_TRUE(exStyle() & WS_EX_ACCEPTFILES);
  const std::vector<std::wstring> names{L"C:\\Pictures\\wide.bmp",
                                        L"C:\\Bilder\\Gr\u00FC\u00DFe vom See.png"};
  HGLOBAL drop = MakeDrop(names);
  ASSERT_TRUE(::PostMessageW(H(form), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0));
  PumpLikeTheProgram(form);
  EXPECT_EQ(drops, std::vector<std::vector<std::wstring>>{names});
  EXPECT_EQ(::GlobalSize(drop), 0u);  // DragFinish released it

  // A window that no longer takes drops ignores one that still arrives, but
  // releases it all the same.
  form.SetAcceptsFiles(false);
  EXPECT_FALSE(exStyle() & WS_EX_ACCEPTFILES);
  drop = MakeDrop({L"C:\\Pictures\\late.bmp"});
  ::PostMessageW(H(form), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  PumpLikeTheProgram(form);
  EXPECT_EQ(drops.size(), 1u);
  EXPECT_EQ(::GlobalSize(drop), 0u);
  form.DestroyWindow();
}

// The picture panel in small: the crop view with a 1920 x 1080 picture and
// the program's selection, then a button after it in the tab order.
class Win32CropView : public testing::Test {
 protected:
  Win32CropView() {
    ui.SetVisualStyle(L"Light");
    form.SetClientSize({700, 540});
    form.CreateWindow();
    view.SetBounds({8, 6, 663, 481});
    view.SetTabOrder(0);
    view.Attach(form);
    button.SetBounds({10, 495, 113, 25});
    button.SetText(L"Load Picture");
    button.SetTabOrder(1);
    button.Attach(form);
    sel = &background::SetUpSelection(view, [this] { return view.GetBitmapRect(); });
    view.SetScaleMode(background::ScaleMode::OptimalScaled);
    view.SetBitmap(gfx::Bitmap32(1920, 1080, gfx::Argb(255, 90, 90, 90)));
    sel->SetLocation({0, 54, 160, 144});
    sel->SetMaxWidth(663);
    sel->SetMaxHeight(372.9375f);
    sel->SetVisible(true);
    form.Show();
    PumpLikeTheProgram(form);
  }
  ~Win32CropView() override { form.DestroyWindow(); }

  // A key goes down where the focus is.
  void Key(UINT vk, bool shift = false, bool ctrl = false) {
    HeldKeys held(shift, ctrl);
    ::PostMessageW(::GetFocus(), WM_KEYDOWN, vk, 1);
    PumpLikeTheProgram(form);
  }
  gfx::Color32 PaintedAt(int x, int y) {
    DibSection dib(663, 481);
    ::SendMessageW(H(view), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.Dc()), PRF_CLIENT);
    return dib.ToBitmap32().At(x, y) & 0xFFFFFF;
  }

  Win32Ui ui;
  ui::Form form{"CropForm", ui, L"VeltraneCropViewTestForm"};
  background::ImageView view{"ImgView321"};
  ui::Button button{"btnLoadPicture"};
  background::TSeleccionador* sel = nullptr;
};

TEST_F(Win32CropView, AClickFocusesTheViewAndItsArrowsMoveAndSizeTheSelection) {
  EXPECT_TRUE(::GetWindowLongPtrW(H(view), GWL_STYLE) & WS_TABSTOP);
  ::SendMessageW(H(view), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 300));
  ::SendMessageW(H(view), WM_LBUTTONUP, 0, MAKELPARAM(400, 300));
  EXPECT_EQ(::GetFocus(), H(view));
  EXPECT_TRUE(view.Focused());
  EXPECT_EQ(PaintedAt(0, 0), background::ImageView::kFocusDark & 0xFFFFFF);

  Key(VK_RIGHT, true);
  Key(VK_DOWN);
  EXPECT_EQ(sel->Location(), (gfx::FloatRect{10, 55, 170, 145}));
  Key(VK_RIGHT, false, true);
  EXPECT_EQ(sel->Location(), (gfx::FloatRect{10, 55, 171, 145.5625f}));
  Key(VK_LEFT, true, true);  // under the minimum width: stays 160 wide
  EXPECT_EQ(sel->Location(), (gfx::FloatRect{10, 55, 170, 145}));
  EXPECT_EQ(::GetFocus(), H(view));  // the arrows never moved the focus

  // Tab leaves the view for the next tab stop, and the cue goes with it.
  Key(VK_TAB);
  EXPECT_EQ(::GetFocus(), H(button));
  EXPECT_FALSE(view.Focused());
  EXPECT_EQ(PaintedAt(0, 0), background::ImageView::kBackground & 0xFFFFFF);

  // Tab comes back round to it.
  Key(VK_TAB);
  EXPECT_EQ(::GetFocus(), H(view));
  EXPECT_TRUE(view.Focused());
}

TEST_F(Win32CropView, ADoubleClickReachesTheModelWithItsPoint) {
  EXPECT_TRUE(::GetClassLongPtrW(H(view), GCL_STYLE) & CS_DBLCLKS);
  std::vector<POINT> clicks;
  view.onDblClick = [&](int x, int y) { clicks.push_back({x, y}); };
  ::SendMessageW(H(view), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(400, 300));
  ::SendMessageW(H(view), WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(10, 10));  // not ours
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].x, 400);
  EXPECT_EQ(clicks[0].y, 300);
}

// A label that is a tab stop, a track bar in a panel and a button, in that tab
// order, as the about label, the opacity bars and a button of the window.
class Win32KeyboardStops : public testing::Test {
 protected:
  Win32KeyboardStops() {
    ui.SetVisualStyle(L"Light");
    form.SetClientSize({300, 200});
    form.CreateWindow();
    Place(label, form, {10, 10, 15, 21}, 0);
    label.SetText(L"?");
    label.onClick = [this](ui::Control&) { ++clicks; };
    Place(panel, form, {10, 40, 200, 60}, 1);
    bar.SetRange(100, 255);
    bar.SetPosition(200);
    Place(bar, panel, {8, 8, 117, 22}, 0);
    Place(button, form, {10, 150, 75, 25}, 2);
    button.SetText(L"Hide");
    form.Show();
    PumpLikeTheProgram(form);
  }
  ~Win32KeyboardStops() override { form.DestroyWindow(); }

  static void Place(ui::Control& c, ui::Control& parent, ui::Rect r, int tabOrder) {
    c.SetBounds(r);
    c.SetTabOrder(tabOrder);
    c.Attach(parent);
  }
  void Key(UINT vk) {
    ::PostMessageW(::GetFocus(), WM_KEYDOWN, vk, 1);
    PumpLikeTheProgram(form);
  }
  int NativePosition() { return static_cast<int>(::SendMessageW(H(bar), TBM_GETPOS, 0, 0)); }

  Win32Ui ui;
  ui::Form form{"StopsForm", ui, L"VeltraneKeyboardStopsTestForm"};
  ui::Label label{"Label6"};
  ui::Panel panel{"Panel2"};
  ui::TrackBar bar{"TrackBar1"};
  ui::Button button{"Button1"};
  int clicks = 0;
};

TEST_F(Win32KeyboardStops, TabReachesTheLabelAndTheBarWhichTakeTheirKeys) {
  for (const ui::Control* c : std::initializer_list<const ui::Control*>{&label, &bar})
    EXPECT_TRUE(::GetWindowLongPtrW(H(*c), GWL_STYLE) & WS_TABSTOP) << c->Name();
  EXPECT_EQ(::GetFocus(), H(label));  // the first stop, when the window shows

  // Enter clicks the label and leaves the focus on it.
  Key(VK_RETURN);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(label.Focused());

  Key(VK_TAB);
  EXPECT_EQ(::GetFocus(), H(bar));
  EXPECT_FALSE(label.Focused());
  EXPECT_TRUE(bar.Focused());
  struct Step {
    UINT vk;
    int position;
  } steps[] = {{VK_NEXT, 231},  {VK_LEFT, 230}, {VK_UP, 229},  {VK_RIGHT, 230},
               {VK_PRIOR, 199}, {VK_END, 255},  {VK_HOME, 100}};
  for (const Step& s : steps) {
    Key(s.vk);
    EXPECT_EQ(bar.Position(), s.position) << s.vk;
    EXPECT_EQ(NativePosition(), s.position) << s.vk;  // the thumb shows it
  }
  EXPECT_EQ(::GetFocus(), H(bar));  // no key of the bar's moved the focus

  Key(VK_TAB);
  EXPECT_EQ(::GetFocus(), H(button));
  Key(VK_TAB);
  EXPECT_EQ(::GetFocus(), H(label));
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace veltrane::win32
