/*
 * Links the number a user's menu choice comes back as to the entry it belongs to. SetItems numbers
 * the whole tree before storing it, FindCommand searches that tree by number, and Execute runs the
 * handler of the entry found.
 */
#include "platform/ui/menu.h"

#include "platform/error.h"

namespace veltrane::ui {

std::wstring WithoutAccessKeys(const std::wstring& text) {
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skips the mark and copies whatever follows, so "&Open" gives "Open" and "A&&B" gives "A&B".
    // A single "&" at the very end stays.
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// --- PopupMenu ---------------------------------------------------------------

namespace {
void NumberCommands(std::vector<MenuItem>& items, int& next) {
  for (MenuItem& item : items) {
    item.command = 0;
    // A submenu's entry keeps 0 while its children draw from the shared counter: A, B holding C,
    // then D gives A 1, C 2, D 3.
    if (!item.submenu.empty())
      NumberCommands(item.submenu, next);
    else if (!item.separator)
      item.command = next++;
  }
}

const MenuItem* Find(const std::vector<MenuItem>& items, int command) {
  for (const MenuItem& item : items) {
    if (item.command == command) return &item;
    if (const MenuItem* inner = Find(item.submenu, command)) return inner;
  }
  return nullptr;
}
}  // namespace

void PopupMenu::SetItems(std::vector<MenuItem> items) {
  int next = 1;
  NumberCommands(items, next);
  items_ = std::move(items);
}

const MenuItem* PopupMenu::FindCommand(int command) const {
  // Separators and submenu entries carry 0, so searching for it would return one of them.
  return command > 0 ? Find(items_, command) : nullptr;
}

void PopupMenu::Execute(Form& owner, int command) const {
  const MenuItem* item = FindCommand(command);
  if (!item || !item->enabled || !item->onClick) return;
  // A copy: the handler may replace the menu's entries.
  const std::function<void()> handler = item->onClick;
  ReportingErrors(handler, [&owner](const std::wstring& message) { owner.ReportError(message); });
}

}  // namespace veltrane::ui
