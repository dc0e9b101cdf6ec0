// Popup menus: entries numbered across submenus, a choice runs its entry as
// an event handler, and the simulated user can only choose what Windows
// would let them choose.
#include <gtest/gtest.h>

#include <cwchar>

#include "platform/error.h"
#include "platform/headless/desktop.h"
#include "platform/headless/ui_headless.h"

namespace veltrane::ui {
namespace {

TEST(PopupMenu, ChoicesReachOnlyEnabledCommandsAcrossSubmenus) {
  headless::Desktop desktop;
  headless::HeadlessUi backend(desktop);
  Form form("F", backend, L"F");
  std::vector<std::wstring> errors;
  form.SetErrorSink([&](const std::wstring& m) { errors.push_back(m); });
  std::vector<std::string> ran;
  auto item = [&](const wchar_t* text, bool enabled = true) {
    MenuItem m;
    m.text = text;
    m.enabled = enabled;
    m.onClick = [&ran, text] {
      ran.push_back(std::string(text, text + std::wcslen(text)));
      if (std::wstring(text) == L"Broken") throw Error(L"it broke");
    };
    return m;
  };
  MenuItem sub;
  sub.text = L"More";
  sub.submenu = {item(L"Inner"), MenuItem::Separator(), item(L"Broken")};
  PopupMenu menu("M");
  menu.SetItems({item(L"First"), item(L"Grey", false), sub, MenuItem::Separator(), item(L"Last")});
  EXPECT_EQ(menu.Items()[0].command, 1);
  EXPECT_EQ(menu.Items()[2].command, 0);  // a submenu is no command
  EXPECT_EQ(menu.Items()[2].submenu[2].command, 4);
  EXPECT_EQ(menu.Items()[4].command, 5);

  const std::vector<std::vector<std::wstring>> choices = {
      {L"More", L"Inner"}, {L"Grey"}, {L"More"}, {}, {L"Nowhere"}, {L"Last"}, {L"More", L"Broken"}};
  std::vector<int> commands;
  for (const auto& path : choices) {
    backend.menuChoices.push_back(path);
    const int command = menu.Popup(form, {5, 6});
    commands.push_back(command);
    menu.Execute(form, command);
  }
  EXPECT_EQ(commands, (std::vector<int>{3, 0, 0, 0, 0, 5, 4}));
  EXPECT_EQ(ran, (std::vector<std::string>{"Inner", "Last", "Broken"}));
  EXPECT_EQ(errors, std::vector<std::wstring>{L"it broke"});
  // A disabled command does not run even when asked for by number.
  menu.Execute(form, 2);
  EXPECT_EQ(ran.size(), 3u);
  EXPECT_EQ(backend.popupMenus, 7);
}

}  // namespace
}  // namespace veltrane::ui
