#include "app/form1_accessible.h"

#include <utility>

#include "app/form1.h"
#include "app/product_names.h"
#include "background/crop.h"

namespace veltrane::app {

namespace {

std::uint32_t CommonState(const ui::Control& control) {
  return state::kFocusable | (control.Enabled() ? 0 : state::kUnavailable);
}

std::wstring RectText(int left, int top, int width, int height) {
  return L"Left " + std::to_wstring(left) + L", Top " + std::to_wstring(top) + L", Width " +
         std::to_wstring(width) + L", Height " + std::to_wstring(height);
}

// The crop rectangle in the picture's own pixels, as the apply step cuts it.
std::wstring CropValue(TForm1& form) {
  const gfx::Bitmap32& picture = form.ImgView321.Bitmap();
  if (picture.Empty() || !form.Seleccionador() || !form.Seleccionador()->Visible()) return L"";
  // The whole picture is what the apply step takes meanwhile.
  if (form.Seleccionador()->Whole()) return RectText(0, 0, picture.Width(), picture.Height());
  const gfx::IntRect bitmapRect = form.ImgView321.GetBitmapRect();
  const gfx::IntRect r = background::SourceRect(form.Seleccionador()->Location(), bitmapRect,
                                                background::ScaleFactorsFor(picture, bitmapRect));
  return RectText(r.left, r.top, r.Width(), r.Height());
}

}  // namespace

std::wstring CaptionWithoutMnemonics(std::wstring_view text) {
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size())
      ++i;
    else if (text[i] == L'&')
      continue;
    out += text[i];
  }
  return out;
}

std::optional<Accessible> Describe(TForm1& form, ui::Control& control) {
  if (&control == &form.ImgView321) {
    const std::uint32_t focused = form.ImgView321.Focused() ? state::kFocused : 0;
    return Accessible{L"Picture", role::kGraphic, CommonState(control) | focused, CropValue(form)};
  }
  // The bars' own windows carry no text: each takes the name of the label
  // that shows beside it, and says its position.
  for (auto [bar, label] :
       {std::pair{&form.TrackBar1, &form.Label7}, std::pair{&form.TrackBar2, &form.Label8}}) {
    if (&control != bar) continue;
    return Accessible{label->Text(), role::kSlider,
                      CommonState(control) | (bar->Focused() ? state::kFocused : 0),
                      std::to_wstring(bar->Position())};
  }
  if (&control == &form.Label6)
    return Accessible{L"About " + std::wstring(kApplicationTitle), role::kPushButton,
                      CommonState(control) | (form.Label6.Focused() ? state::kFocused : 0), L""};
  if (&control == &form.Label4)
    return Accessible{
        form.Label4.Text(), role::kLink,
        CommonState(control) | state::kLinked | (form.Label4.Focused() ? state::kFocused : 0),
        std::wstring(kWebPageUrl)};
  for (int n = 1; n <= 20; ++n) {
    ui::Image& thumbnail = form.Image(n);
    if (&control != &thumbnail) continue;
    std::uint32_t s = CommonState(control) | state::kSelectable;
    if (form.SelectedPattern() == n) s |= state::kSelected;
    if (thumbnail.Focused()) s |= state::kFocused;
    return Accessible{L"Pattern " + std::to_wstring(n), role::kListItem, s, L""};
  }
  switch (control.GetKind()) {
    case ui::Kind::Button:
      return Accessible{CaptionWithoutMnemonics(control.Text()), role::kPushButton,
                        CommonState(control), L""};
    case ui::Kind::CheckBox: {
      const bool checked = static_cast<ui::CheckBox&>(control).Checked();
      return Accessible{CaptionWithoutMnemonics(control.Text()), role::kCheckButton,
                        CommonState(control) | (checked ? state::kChecked : 0), L""};
    }
    default:
      return std::nullopt;
  }
}

namespace {
void ConnectTree(TForm1& form, ui::Control& control) {
  control.describe = [&form, &control] { return Describe(form, control); };
  for (ui::Control* child : control.Children()) ConnectTree(form, *child);
}
}  // namespace

void ConnectDescriptions(TForm1& form) { ConnectTree(form, form); }

}  // namespace veltrane::app
