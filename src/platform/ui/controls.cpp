#include "platform/ui/controls.h"

#include <algorithm>
#include <optional>

#include "platform/decimal.h"
#include "platform/gfx/polygon.h"
#include "platform/gfx/resample.h"
#include "platform/names.h"
#include "platform/ui/backend.h"
#include "platform/ui/form.h"

namespace veltrane::ui {

// --- Label -------------------------------------------------------------------

void Label::SetText(const std::wstring& text) {
  Control::SetText(text);
  Fit();
}

void Label::SetAutoSize(bool a) {
  autoSize_ = a;
  Fit();
}

void Label::Fit() {
  if (!autoSize_) return;
  Form* form = OwnerForm();
  if (!form) return;
  // Measured in physical pixels; the bounds must show all of them wherever
  // the label's edges round to.
  const Size s = form->GetBackend().MeasureText(Text(), GetFont());
  const Scale scale = form->GetBackend().DisplayScale();
  SetBounds({Bounds().left, Bounds().top, scale.CoverLength(s.width), scale.CoverLength(s.height)});
}

void Label::UserFocus(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  Sync(Aspect::State);
}

bool Label::UserKeyDown(std::uint32_t vk) {
  if (vk != kVkReturn || !onClick) return false;
  UserClick();
  return true;
}

// --- Button ------------------------------------------------------------------

bool Button::UserKey(wchar_t ch) {
  if (ch != L'\r') return false;
  UserClick();
  return true;
}

// --- CheckBox ----------------------------------------------------------------

void CheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Sync(Aspect::State);
  // Like a click: a change of state runs the click handler. Its errors reach
  // the caller, as any call's would.
  if (onClick) onClick(*this);
}

void CheckBox::UserClick() {
  if (InputEnabled()) Fire([this] { SetChecked(!checked_); });
}

// --- ComboBox ----------------------------------------------------------------

void ComboBox::SetItems(std::vector<std::wstring> items) {
  items_ = std::move(items);
  itemIndex_ = -1;
  Sync(Aspect::State);
}

void ComboBox::SetItemIndex(int index) {
  itemIndex_ = (index >= 0 && index < static_cast<int>(items_.size())) ? index : -1;
  Control::SetText(itemIndex_ >= 0 ? items_[itemIndex_] : std::wstring());
  Sync(Aspect::State);
}

void ComboBox::UserSelect(int index) { SetItemIndex(index); }

void ComboBox::UserEdit(const std::wstring& text) {
  Control::SetText(text);
  itemIndex_ = -1;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (EqualNoCase(items_[i], text)) {
      itemIndex_ = static_cast<int>(i);
      break;
    }
}

// --- SpinEdit ----------------------------------------------------------------

void SpinEdit::SetRange(int min, int max) {
  min_ = min;
  max_ = max;
  Sync(Aspect::State);
}

// The text as the platform's integer conversion takes it: a decimal with
// blanks around it allowed.
static std::optional<int> ParseInteger(const std::wstring& text) {
  const auto first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) return std::nullopt;
  const auto last = text.find_last_not_of(L' ');
  return ParseDecimal(std::wstring_view(text).substr(first, last - first + 1));
}

int SpinEdit::Value() const {
  const auto v = ParseInteger(Text());
  return v ? static_cast<int>(*v) : min_;
}

void SpinEdit::SetValue(int v) { Control::SetText(std::to_wstring(std::clamp(v, min_, max_))); }

bool SpinEdit::UserKey(wchar_t ch) {
  const bool control = ch < 32 && ch != L'\r';
  const bool accepted =
      (ch >= L'0' && ch <= L'9') || ch == L'+' || ch == L'-' || ch == L'.' || control;
  if (!accepted)
    if (Form* form = OwnerForm()) form->GetBackend().Beep();
  return accepted;
}

void SpinEdit::UserEdit(const std::wstring& text) { Control::SetText(text); }

void SpinEdit::UserExit() {
  const auto v = ParseInteger(Text());
  if (v && (*v < min_ || *v > max_)) SetValue(static_cast<int>(*v));
}

void SpinEdit::UserStep(int delta) {
  const long long next = static_cast<long long>(Value()) + delta;
  SetValue(static_cast<int>(std::clamp<long long>(next, min_, max_)));
}

Rect SpinEdit::NumberBounds() const {
  const Rect& r = Bounds();
  return {r.left, r.top, r.width - ArrowsBounds().width, r.height};
}

Rect SpinEdit::ArrowsBounds() const {
  const Rect& r = Bounds();
  const int arrows = std::clamp(kArrowsWidth, 0, std::max(r.width, 0));
  return {r.left + r.width - arrows, r.top, arrows, r.height};
}

// --- TrackBar ----------------------------------------------------------------

void TrackBar::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  Sync(Aspect::State);
  SetPosition(position_);
}

void TrackBar::SetPosition(int p) {
  p = std::clamp(p, min_, max_);
  if (p == position_) return;
  position_ = p;
  Sync(Aspect::State);
  if (onChange) onChange(*this);
}

void TrackBar::UserSetPosition(int p) {
  Fire([this, p] { SetPosition(p); });
}

int TrackBar::PageSize() const { return std::max((max_ - min_) / 5, 1); }

bool TrackBar::UserKeyDown(std::uint32_t vk) {
  // 64-bit: a page beyond the ends of the range must clamp, not wrap.
  long long to = position_;
  switch (vk) {
    case kVkLeft:
    case kVkUp:
      to -= 1;
      break;
    case kVkRight:
    case kVkDown:
      to += 1;
      break;
    case kVkPageUp:
      to -= PageSize();
      break;
    case kVkPageDown:
      to += PageSize();
      break;
    case kVkHome:
      to = min_;
      break;
    case kVkEnd:
      to = max_;
      break;
    default:
      return false;
  }
  if (InputEnabled()) UserSetPosition(static_cast<int>(std::clamp<long long>(to, min_, max_)));
  return true;
}

// --- Shape -------------------------------------------------------------------

static gfx::Color32 Opaque(Rgb c) { return gfx::Argb(255, c.r, c.g, c.b); }

gfx::Bitmap32 Shape::Render(const Scale& scale) const {
  const Rect r = scale.ToPhysical(Bounds());
  const int w = r.width, h = r.height;
  gfx::Bitmap32 out(w, h, Opaque(pen));
  const int line = scale.Length(1);
  for (int y = line; y < h - line; ++y)
    for (int x = line; x < w - line; ++x) out.Set(x, y, Opaque(brush));
  return out;
}

// --- Image -------------------------------------------------------------------

void Image::SetPicture(gfx::Bitmap32 picture) {
  picture_ = std::move(picture);
  Sync(Aspect::Picture);
}

gfx::Bitmap32 Image::Render(Rgb background, const Scale& scale, gfx::Color32 cueDark,
                            gfx::Color32 cueLight) const {
  const Rect r = scale.ToPhysical(Bounds());
  const int w = r.width, h = r.height;
  gfx::Bitmap32 out(w, h, Opaque(background));
  if (out.Empty()) return out;
  if (picture_.Empty()) {
    if (focused_) DrawFocusCue(out, scale, cueDark, cueLight);
    return out;
  }
  gfx::Bitmap32 placed(w, h, 0);
  const gfx::IntRect whole{0, 0, picture_.Width(), picture_.Height()};
  const gfx::IntRect target = stretch_ ? gfx::IntRect{0, 0, w, h} : scale.ToPhysical(whole);
  gfx::Stretch(scale.Identity() ? gfx::Sampling::Nearest : gfx::Sampling::Smooth, placed, target,
               picture_, whole);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const gfx::Color32 c = placed.At(x, y);
      out.Set(x, y, gfx::BlendOver(out.At(x, y), c, 255));
    }
  if (focused_) DrawFocusCue(out, scale, cueDark, cueLight);
  return out;
}

void Image::UserFocus(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  Sync(Aspect::State);
}

bool Image::UserKeyDown(std::uint32_t vk) {
  bool used = false;
  Fire([&] { used = onKeyDown && onKeyDown(vk); });
  if (used) return true;
  if (vk != kVkReturn && vk != kVkSpace) return false;
  UserClick();
  return true;
}

}  // namespace veltrane::ui
