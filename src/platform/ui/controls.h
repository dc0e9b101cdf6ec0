// Label, button, check box, combo box, spin edit, track bar, panel, shape and image.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/ui/control.h"
#include "platform/ui/focus_cue.h"
#include "platform/ui/scale.h"
#include "platform/ui/types.h"

namespace veltrane::ui {

enum class Alignment { Left, Center };

class Label : public Control {
 public:
  explicit Label(std::string name) : Control(Kind::Label, std::move(name)) {}
  void SetText(const std::wstring& text) override;
  void SetAutoSize(bool a);
  Alignment GetAlignment() const { return alignment_; }
  void SetAlignment(Alignment a) { alignment_ = a; }

  // A label in the tab order takes the keyboard focus, shows it, and Enter
  // clicks it, as Enter follows a link.
  bool Focused() const { return focused_; }
  void UserFocus(bool focused);
  // A key pressed while the label has the focus; true when it was used.
  bool UserKeyDown(std::uint32_t vk);

 private:
  void Fit();
  bool autoSize_ = true;
  Alignment alignment_ = Alignment::Left;
  bool focused_ = false;
};

class Button : public Control {
 public:
  explicit Button(std::string name) : Control(Kind::Button, std::move(name)) {}
  // A key typed while the button has the focus: Enter presses it, as Space
  // does. Returns whether the key was taken.
  bool UserKey(wchar_t ch);
};

class CheckBox : public Control {
 public:
  explicit CheckBox(std::string name) : Control(Kind::CheckBox, std::move(name)) {}
  bool Checked() const { return checked_; }
  // A change of state runs the click handler, as a user's click would; its
  // errors reach the caller.
  void SetChecked(bool checked);
  void UserClick() override;  // toggles

 private:
  bool checked_ = false;
};

class ComboBox : public Control {
 public:
  explicit ComboBox(std::string name) : Control(Kind::ComboBox, std::move(name)) {}
  void SetItems(std::vector<std::wstring> items);
  const std::vector<std::wstring>& Items() const { return items_; }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  // The user picked an item from the list.
  void UserSelect(int index);
  // The user typed into the edit part: the index becomes the item whose text
  // matches exactly (without regard to case), or -1.
  void UserEdit(const std::wstring& text);

 private:
  std::vector<std::wstring> items_;
  int itemIndex_ = -1;
};

class SpinEdit : public Control {
 public:
  explicit SpinEdit(std::string name) : Control(Kind::SpinEdit, std::move(name)) {}
  void SetRange(int min, int max);
  int Min() const { return min_; }
  int Max() const { return max_; }
  // The text parsed as a decimal integer; text that does not parse reads as
  // the minimum. Reading does not clamp.
  int Value() const;
  // Clamps into the range and shows the result.
  void SetValue(int v);
  // Whether a typed character is accepted: digits, '+', '-', the decimal
  // separator and control keys other than Enter. A refused key beeps.
  bool UserKey(wchar_t ch);
  void UserEdit(const std::wstring& text);
  // Focus leaves: a number outside the range is replaced by the clamped one.
  void UserExit();
  // The arrows: one step up (+1) or down (-1).
  void UserStep(int delta);

  // The box's bounds hold the number and, on its right, the arrows. The
  // arrows keep the width the layout was drawn with at every display
  // resolution: the system's scroll-bar width grows with the dpi setting and
  // would leave the number no room.
  static constexpr int kArrowsWidth = 17;
  Rect NumberBounds() const;
  Rect ArrowsBounds() const;

 private:
  int min_ = 0;
  int max_ = 100;
};

class TrackBar : public Control {
 public:
  explicit TrackBar(std::string name) : Control(Kind::TrackBar, std::move(name)) {}
  void SetRange(int min, int max);
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  // Clamps into the range; a different position runs `onChange`, whose
  // errors reach the caller.
  void SetPosition(int p);
  // The user moved the thumb: errors go to the error sink.
  void UserSetPosition(int p);
  std::function<void(Control& sender)> onChange;

  // How far Page Up and Page Down move the thumb: a fifth of the range (at
  // least 1), as the system's track bar moves it by default. The arrows move
  // it by one.
  int PageSize() const;
  // A key pressed while the bar has the focus, taken as the system's track
  // bar takes it: Left and Up one less, Right and Down one more, Page Up and
  // Page Down a page less or more, Home the minimum, End the maximum. True
  // when the key was the bar's; a change runs `onChange` as a drag does.
  bool UserKeyDown(std::uint32_t vk);
  bool Focused() const { return focused_; }
  void UserFocus(bool focused) { focused_ = focused; }

 private:
  int min_ = 0;
  int max_ = 10;
  int position_ = 0;
  bool focused_ = false;
};

enum class Bevel { None, Raised };

class Panel : public Control {
 public:
  explicit Panel(std::string name) : Control(Kind::Panel, std::move(name)) {}
  Bevel GetBevel() const { return bevel_; }
  void SetBevel(Bevel b) { bevel_ = b; }

 private:
  Bevel bevel_ = Bevel::Raised;
};

class Shape : public Control {
 public:
  explicit Shape(std::string name) : Control(Kind::Shape, std::move(name)) {}
  Rgb pen{0, 0, 0};
  Rgb brush{255, 255, 255};
  // The shape as it shows on screen, at the physical size of its bounds: an
  // outline one logical pixel thick in `pen`, `brush` inside.
  gfx::Bitmap32 Render(const Scale& scale = Scale()) const;
};

class Image : public Control {
 public:
  explicit Image(std::string name) : Control(Kind::Image, std::move(name)) {}
  const gfx::Bitmap32& Picture() const { return picture_; }
  void SetPicture(gfx::Bitmap32 picture);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool s) { stretch_ = s; }
  // What shows on screen, at the physical size of the bounds: the picture
  // scaled to them (or drawn at its own size at the top-left) and blended by
  // its alpha over `background`, with the focus cue (in `cueDark` and
  // `cueLight`) while the image has the keyboard focus. At 96 dpi pixels are
  // sampled, as the layout was drawn; at any other scale the picture is
  // resampled smoothly, as sampling would double some of its pixels and drop
  // none, and show stairs.
  gfx::Bitmap32 Render(Rgb background, const Scale& scale = Scale(),
                       gfx::Color32 cueDark = kFocusDark,
                       gfx::Color32 cueLight = kFocusLight) const;

  // An image in the tab order takes the keyboard focus as a button does, and
  // Enter or Space clicks it.
  bool Focused() const { return focused_; }
  // The backend reports that the image gained or lost the keyboard focus.
  void UserFocus(bool focused);
  void TakeFocus() {
    if (GetPeer()) GetPeer()->TakeFocus();
  }
  // Keys the image's owner takes first (the arrows of a grid of images):
  // true when used.
  std::function<bool(std::uint32_t vk)> onKeyDown;
  // A key pressed while the image has the focus; true when it was used.
  bool UserKeyDown(std::uint32_t vk);

 private:
  gfx::Bitmap32 picture_;
  bool stretch_ = true;
  bool focused_ = false;
};

}  // namespace veltrane::ui
