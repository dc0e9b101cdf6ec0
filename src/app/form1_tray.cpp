// Tray residency: the notification-area icon, its tip and its news, and the
// window messages that bring it back and answer its clicks.
#include <vector>

#include "app/form1.h"
#include "app/product_names.h"
#include "background/slideshow.h"

namespace veltrane::app {

void TForm1::StartUpTray() { tray_.Add(Handle(), kTrayCallbackMessage); }

void TForm1::FormDestroy() { tray_.Remove(); }

void TForm1::BuildSystrayMenu() {
  std::vector<ui::MenuItem> intervals;
  for (const background::SlideshowInterval& choice :
       background::SlideshowMenuIntervals(slideshow_.Minutes())) {
    ui::MenuItem item;
    item.text = choice.text;
    item.checked = choice.minutes == slideshow_.Minutes();
    item.onClick = [this, minutes = choice.minutes] { slideshow_.ChooseInterval(minutes); };
    intervals.push_back(std::move(item));
  }
  std::vector<ui::MenuItem> items(4);
  items[0].text = L"&Show Veltrane";
  items[0].isDefault = true;  // what a left click does
  items[0].onClick = [this] { ShowVeltraneClick(); };
  items[1].text = L"&Next picture";
  items[1].enabled = !slideshow_.Folder().empty();
  items[1].onClick = [this] { slideshow_.NextPicture(); };
  items[2].text = L"Slideshow &folder\u2026";
  items[2].onClick = [this] { slideshow_.ChooseFolder(); };
  items[3].text = L"&Change picture every";
  items[3].submenu = std::move(intervals);
  items.push_back(ui::MenuItem::Separator());
  ui::MenuItem verb;
  verb.text = L"Add to &Explorer's picture menu";
  verb.checked = explorerVerb_.Ticked();
  verb.onClick = [this] { explorerVerb_.Toggle(); };
  items.push_back(std::move(verb));
  items.push_back(ui::MenuItem::Separator());
  ui::MenuItem exit;
  exit.text = L"E&xit";
  exit.onClick = [this] { btnExitClick(btnExit); };
  items.push_back(std::move(exit));
  SystrayPopupMenu.SetItems(std::move(items));
}

void TForm1::ShowVeltraneClick() {
  Show();
  BringToFront();
  // Also brings a minimised window back.
  Os().SwitchToThisWindow(Handle(), true);
}

void TForm1::TrayCallback(std::intptr_t mouseMessage) {
  // The icon is part of the window: while the user's picture is read, it
  // takes no clicks either.
  if (intake_.UserReading()) return;
  // Version-0 callback: the mouse message comes in the second parameter.
  if (mouseMessage == os::win::kWmRButtonDown) {
    BuildSystrayMenu();
    const int command = SystrayPopupMenu.Popup(*this, Os().GetCursorPos());
    Os().PostMessage(Handle(), os::win::kWmNull, 0, 0);
    // The menu is closed and tidied up before its command runs: a folder
    // picker or a slow picture must not hold it open.
    SystrayPopupMenu.Execute(*this, command);
  } else if (mouseMessage == os::win::kWmLButtonUp && !Visible()) {
    Show();
    BringToFront();
    Os().SwitchToThisWindow(Handle(), true);
  }
}

std::optional<std::wstring> TForm1::PickFolder(const std::wstring& title,
                                               const std::wstring& current) {
  const ModalScope modal(*this);
  return GetBackend().BrowseForFolder(this, title, current);
}

void TForm1::Tell(const std::wstring& text) {
  // Nobody sees the window's status line: the tray icon says it once, and
  // the line when there is no icon to say it.
  if (Visible() || !tray_.ShowBalloon(std::wstring(kApplicationTitle), text)) ShowStatus(text);
}

}  // namespace veltrane::app
