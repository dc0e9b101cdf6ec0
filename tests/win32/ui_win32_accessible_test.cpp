// What a screen reader hears from the program's own window: it asks each
// control's window for its client object, as readers do, and reads it. And
// what the eye reads there: every caption whole.

// clang-format off
#include "platform/win32/ui_win32.h"  // first: <windows.h> without the clashing macros
// clang-format on
#include <gtest/gtest.h>
#include <oleacc.h>

#include <memory>
#include <string>
#include <vector>

#include "app/form1.h"
#include "background/selection.h"
#include "platform/win32/gdi_scope.h"
#include "win32/test_heap.h"

namespace veltrane::win32 {
namespace {

HWND H(const ui::Control& c) { return reinterpret_cast<HWND>(c.Handle()); }

// The real backend, with the creation sequence's boxes (an untouched test
// system has no pattern library) noted instead of waiting for a click.
class QuietUi : public Win32Ui {
 public:
  void ShowMessageBox(ui::Form*, ui::MessageKind, const std::wstring& text,
                      const std::wstring&) override {
    boxes.push_back(text);
  }
  std::vector<std::wstring> boxes;
};

struct Heard {
  std::wstring name;
  long role = 0;
  long state = 0;
  std::wstring value;
};

// Asks the window for its client object through the system, as a reader does.
IAccessible* ObjectOf(HWND hwnd) {
  IAccessible* object = nullptr;
  const HRESULT hr = ::AccessibleObjectFromWindow(
      hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&object));
  EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
  return SUCCEEDED(hr) ? object : nullptr;
}

std::wstring Take(BSTR s) {
  std::wstring out = s ? s : L"";
  ::SysFreeString(s);
  return out;
}

Heard Hear(IAccessible& object) {
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  Heard heard;
  BSTR text = nullptr;
  if (SUCCEEDED(object.get_accName(self, &text))) heard.name = Take(text);
  VARIANT v{};
  if (SUCCEEDED(object.get_accRole(self, &v)) && v.vt == VT_I4) heard.role = v.lVal;
  VariantInit(&v);
  if (SUCCEEDED(object.get_accState(self, &v)) && v.vt == VT_I4) heard.state = v.lVal;
  text = nullptr;
  if (object.get_accValue(self, &text) == S_OK) heard.value = Take(text);
  return heard;
}

Heard Hear(const ui::Control& control) {
  IAccessible* object = ObjectOf(H(control));
  if (!object) return {};
  Heard heard = Hear(*object);
  object->Release();
  return heard;
}

class Win32Accessible : public testing::Test {
 protected:
  Win32Accessible() { ui.SetVisualStyle(L"Light"); }
  Win32Os os;
  QuietUi ui;
  std::unique_ptr<app::TForm1> form = std::make_unique<app::TForm1>(os, ui);
};

TEST_F(Win32Accessible, ButtonsAndCheckBoxesSayTheirCaptionRoleAndLiveState) {
  const Heard apply = Hear(form->btnPreview);
  EXPECT_EQ(apply.name, L"Apply & Save");
  EXPECT_EQ(apply.role, ROLE_SYSTEM_PUSHBUTTON);
  EXPECT_EQ(apply.state & STATE_SYSTEM_UNAVAILABLE, 0);

  // The state is read when asked: one object, heard before and after a click.
  IAccessible* smooth = ObjectOf(H(form->chkSmooth));
  ASSERT_NE(smooth, nullptr);
  form->chkSmooth.SetChecked(false);
  const Heard unchecked = Hear(*smooth);
  EXPECT_EQ(unchecked.name, L"Smooth");
  EXPECT_EQ(unchecked.role, ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_EQ(unchecked.state & STATE_SYSTEM_CHECKED, 0);
  ::SendMessageW(H(form->chkSmooth), BM_CLICK, 0, 0);
  ASSERT_TRUE(form->chkSmooth.Checked());
  EXPECT_NE(Hear(*smooth).state & STATE_SYSTEM_CHECKED, 0);
  smooth->Release();
}

// Each check box's caption fits beside its box in the font the window draws
// it with, so no reader of the screen finds one cut off at the right. The
// box and the gap after it take 17 pixels at 96 dpi.
TEST_F(Win32Accessible, EveryCheckBoxShowsItsWholeCaption) {
  for (const ui::CheckBox* box : {&form->CheckBox1, &form->chkSmooth, &form->chkWholePicture}) {
    const HWND hwnd = H(*box);
    wchar_t text[64] = {};
    ::GetWindowTextW(hwnd, text, 64);
    const WindowDc dc(hwnd);
    const SelectedObject font(dc.Get(),
                              reinterpret_cast<HGDIOBJ>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    RECT caption{};
    ::DrawTextW(dc.Get(), text, -1, &caption, DT_CALCRECT | DT_SINGLELINE);
    const int glyph = ::MulDiv(17, ::GetDeviceCaps(dc.Get(), LOGPIXELSX), 96);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    EXPECT_GT(caption.right, 0) << text;
    EXPECT_LE(glyph + caption.right, client.right) << text;
  }
}

TEST_F(Win32Accessible, ThumbnailsArePatternsAndTheChosenOneIsSelected) {
  form->Image(7).UserClick();
  const Heard chosen = Hear(form->Image(7)), other = Hear(form->Image(3));
  EXPECT_EQ(chosen.name, L"Pattern 7");
  EXPECT_EQ(chosen.role, ROLE_SYSTEM_LISTITEM);
  EXPECT_NE(chosen.state & STATE_SYSTEM_SELECTED, 0);
  EXPECT_EQ(other.name, L"Pattern 3");
  EXPECT_EQ(other.state & STATE_SYSTEM_SELECTED, 0);
  EXPECT_NE(other.state & STATE_SYSTEM_SELECTABLE, 0);
}

TEST_F(Win32Accessible, TheViewIsAPictureWhoseValueIsTheCropInPicturePixels) {
  form->AcceptPicture(L"C:\\p.bmp", gfx::Bitmap32(1326, 962, gfx::Argb(255, 90, 120, 30)));
  const gfx::IntRect b = form->ImgView321.GetBitmapRect();
  form->Seleccionador()->SetLocation(
      {static_cast<float>(b.left + 10), static_cast<float>(b.top + 20),
       static_cast<float>(b.left + 310), static_cast<float>(b.top + 220)});
  const Heard view = Hear(form->ImgView321);
  EXPECT_EQ(view.name, L"Picture");
  EXPECT_EQ(view.role, ROLE_SYSTEM_GRAPHIC);
  EXPECT_EQ(view.value, L"Left 20, Top 40, Width 600, Height 400");
}

// The bars, the "?" and the link, reached with Tab, say what they are; a bar
// tells the position it holds when asked.
TEST_F(Win32Accessible, TheBarsTheAboutLabelAndTheLinkSayWhatTheyAre) {
  IAccessible* bar = ObjectOf(H(form->TrackBar1));
  ASSERT_NE(bar, nullptr);
  const Heard before = Hear(*bar);
  EXPECT_EQ(before.name, L"Start Screen Opacity");
  EXPECT_EQ(before.role, ROLE_SYSTEM_SLIDER);
  EXPECT_EQ(before.value, L"255");
  form->TrackBar1.UserKeyDown(VK_HOME);
  EXPECT_EQ(Hear(*bar).value, L"100");
  bar->Release();
  EXPECT_EQ(Hear(form->TrackBar2).name, L"Tiles Opacity");

  const Heard about = Hear(form->Label6), link = Hear(form->Label4);
  EXPECT_EQ(about.name, L"About Veltrane");
  EXPECT_EQ(about.role, ROLE_SYSTEM_PUSHBUTTON);
  EXPECT_EQ(link.role, ROLE_SYSTEM_LINK);
  EXPECT_NE(link.state & STATE_SYSTEM_LINKED, 0);
  EXPECT_NE(link.state & STATE_SYSTEM_FOCUSABLE, 0);
  EXPECT_EQ(link.name, form->Label4.Text());
}

// A control the system describes well by itself keeps the system's object.
TEST_F(Win32Accessible, ALabelKeepsTheSystemsOwnDescription) {
  IAccessible* standard = nullptr;
  ASSERT_EQ(::CreateStdAccessibleObject(H(form->Label5), OBJID_CLIENT, IID_IAccessible,
                                        reinterpret_cast<void**>(&standard)),
            S_OK);
  const Heard system = Hear(*standard), heard = Hear(form->Label5);
  standard->Release();
  EXPECT_EQ(heard.name, system.name);
  EXPECT_EQ(heard.role, system.role);
}

// A reader may hold an object after the window has gone: it hears that the
// object is no longer connected, and nothing reaches the destroyed control.
TEST_F(Win32Accessible, AnObjectKeptAfterTheWindowIsGoneSaysSo) {
  IAccessible* object = ObjectOf(H(form->btnPreview));
  ASSERT_NE(object, nullptr);
  form.reset();
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  EXPECT_EQ(object->get_accName(self, &name), CO_E_OBJNOTCONNECTED);
  VARIANT role{};
  EXPECT_EQ(object->get_accRole(self, &role), CO_E_OBJNOTCONNECTED);
  object->Release();
}

// Memory running out while a control describes itself is answered as such:
// the question comes through the system's code, which no exception may cross.
TEST_F(Win32Accessible, AQuestionAskedWhenMemoryRunsOutIsAnsweredAsSuch) {
  IAccessible* object = ObjectOf(H(form->btnPreview));
  ASSERT_NE(object, nullptr);
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  VARIANT role{};
  HRESULT named = S_OK, roled = S_OK;
  {
    ExhaustedHeap exhausted;
    named = object->get_accName(self, &name);
    roled = object->get_accRole(self, &role);
  }
  EXPECT_EQ(named, E_OUTOFMEMORY);
  EXPECT_EQ(roled, E_OUTOFMEMORY);
  // And the next question, with memory back, is answered in full.
  EXPECT_EQ(Hear(*object).name, L"Apply & Save");
  object->Release();
}

}  // namespace
}  // namespace veltrane::win32
