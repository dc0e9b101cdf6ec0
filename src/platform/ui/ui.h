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
#include "platform/ui/backend.h"
#include "platform/ui/control.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/focus_cue.h"
#include "platform/ui/form.h"
#include "platform/ui/paint_box.h"
#include "platform/ui/scale.h"
#include "platform/ui/types.h"

namespace veltrane::ui {

class Control;
class Form;
class Timer;
class PopupMenu;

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
