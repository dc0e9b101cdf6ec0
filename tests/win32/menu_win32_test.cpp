// Popup menus on real Win32 menus: what a user sees in the menu the model
// describes, and that a choice comes back under the entry's number.

// clang-format off
#include "platform/win32/ui_win32.h"  // first: <windows.h> without the clashing macros
// clang-format on
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrane::win32 {
namespace {

std::wstring TextAt(HMENU menu, int pos) {
  wchar_t text[128] = {};
  ::GetMenuStringW(menu, static_cast<UINT>(pos), text, 128, MF_BYPOSITION);
  return text;
}

TEST(Win32Menu, BuildsTheEntriesWithTheirStatesAndNumbers) {
  ui::MenuItem show;
  show.text = L"Show Veltrane";
  show.isDefault = true;
  ui::MenuItem next;
  next.text = L"Next picture";
  next.enabled = false;
  ui::MenuItem every;
  every.text = L"Change picture every";
  for (const wchar_t* text : {L"Off", L"1 minute", L"1 day"}) {
    ui::MenuItem choice;
    choice.text = text;
    choice.checked = std::wstring(text) == L"1 minute";
    every.submenu.push_back(choice);
  }
  ui::MenuItem exit;
  exit.text = L"Exit";
  ui::PopupMenu model("M");
  model.SetItems({show, next, every, ui::MenuItem::Separator(), exit});

  HMENU menu = Win32Ui::BuildMenu(model.Items());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(::GetMenuItemCount(menu), 5);
  EXPECT_EQ(TextAt(menu, 0), L"Show Veltrane");
  EXPECT_EQ(::GetMenuDefaultItem(menu, FALSE, 0), 1u);  // drawn in bold
  EXPECT_EQ(::GetMenuItemID(menu, 0), 1u);
  EXPECT_TRUE(::GetMenuState(menu, 1, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_FALSE(::GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_TRUE(::GetMenuState(menu, 3, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(TextAt(menu, 4), L"Exit");
  EXPECT_EQ(::GetMenuItemID(menu, 4), 6u);

  HMENU sub = ::GetSubMenu(menu, 2);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(TextAt(menu, 2), L"Change picture every");
  ASSERT_EQ(::GetMenuItemCount(sub), 3);
  std::vector<UINT> checked;
  for (int i = 0; i < 3; ++i)
    if (::GetMenuState(sub, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED)
      checked.push_back(::GetMenuItemID(sub, i));
  EXPECT_EQ(checked, std::vector<UINT>{4u});
  EXPECT_TRUE(::DestroyMenu(menu));
}

// A window of our own whose popup menu the test answers with the keyboard,
// as a user would: down to the second entry and Enter.
// Named CALLBACK functions: on x86 a lambda does not convert to the stdcall TIMERPROC.
void CALLBACK PressDownDownEnter(HWND hwnd, UINT, UINT_PTR, DWORD) {
  ::KillTimer(hwnd, 77);
  for (WORD vk : {WORD{VK_DOWN}, WORD{VK_DOWN}, WORD{VK_RETURN}}) {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, in, sizeof(INPUT));
  }
}

void CALLBACK CloseMenu(HWND hwnd, UINT, UINT_PTR, DWORD) {
  ::KillTimer(hwnd, 78);
  ::EndMenu();
}

TEST(Win32Menu, TrackingReturnsTheChosenEntrysNumber) {
  Win32Ui backend;
  ui::Form form("F", backend, L"VeltraneMenuTest");
  form.SetClientSize({200, 100});
  form.CreateWindow();
  form.Show();
  ui::PopupMenu menu("M");
  std::vector<ui::MenuItem> items(3);
  items[0].text = L"One";
  items[1].text = L"Two";
  items[2].text = L"Three";
  menu.SetItems(items);
  // Keys reach the menu's own modal loop once it is up.
  ::SetTimer(reinterpret_cast<HWND>(form.Handle()), 77, 200, PressDownDownEnter);
  // Should the keys not arrive, the menu closes without a choice and the
  // test fails instead of hanging.
  ::SetTimer(reinterpret_cast<HWND>(form.Handle()), 78, 5000, CloseMenu);
  EXPECT_EQ(menu.Popup(form, {20, 20}), 2);
  ::KillTimer(reinterpret_cast<HWND>(form.Handle()), 78);
  form.DestroyWindow();
}

}  // namespace
}  // namespace veltrane::win32
