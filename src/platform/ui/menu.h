// Menus: a popup menu and its entries.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/os.h"
#include "platform/ui/backend.h"
#include "platform/ui/form.h"

namespace veltrane::ui {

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
