// What a screen reader hears about the owner-drawn buttons and check boxes,
// the pattern thumbnails and the picture view.
#include "app/form1_accessible.h"
#include "app/product_names.h"
#include "app_fixture.h"

namespace veltrane::testing {
namespace {

using app::Accessible;
namespace role = app::role;
namespace state = app::state;

class AccessibleTest : public AppTest {
 protected:
  // Through the control's own hook, as the backend asks it.
  std::optional<Accessible> Of(ui::Control& c) { return c.describe ? c.describe() : std::nullopt; }
};

TEST(Caption, AmpersandsReadAsTheyShow) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"Apply && Save", L"Apply & Save"}, {L"&Hide", L"Hide"}, {L"a&", L"a"}, {L"", L""}};
  for (const auto& [text, read] : cases) EXPECT_EQ(app::CaptionWithoutMnemonics(text), read);
}

TEST_F(AccessibleTest, ButtonsAndCheckBoxesSayTheirCaptionRoleAndState) {
  Start();
  form->CheckBox1.SetChecked(true);
  form->chkWholePicture.SetChecked(true);
  const std::uint32_t f = state::kFocusable;
  const struct {
    ui::Control* control;
    Accessible expected;
  } cases[] = {
      {&form->btnPreview, {L"Apply & Save", role::kPushButton, f, L""}},
      {&form->Button1, {L"Hide", role::kPushButton, f, L""}},
      {&form->Button3, {L"Default", role::kPushButton, f | state::kUnavailable, L""}},
      {&form->CheckBox1, {L"Run at startup", role::kCheckButton, f | state::kChecked, L""}},
      {&form->chkSmooth, {L"Smooth", role::kCheckButton, f, L""}},
      {&form->chkWholePicture, {L"Whole picture", role::kCheckButton, f | state::kChecked, L""}},
  };
  for (const auto& c : cases) EXPECT_EQ(Of(*c.control), c.expected) << c.control->Name();
  EXPECT_EQ(Of(form->Label1), std::nullopt);  // the system reads a label's text itself
}

TEST_F(AccessibleTest, ThumbnailsArePatternsAndTheChosenOneIsSelected) {
  Start();
  form->Image(7).UserClick();
  ui.SetFocus(&form->Image(3));
  const std::uint32_t s = state::kFocusable | state::kSelectable;
  EXPECT_EQ(Of(form->Image(7)),
            (Accessible{L"Pattern 7", role::kListItem, s | state::kSelected, L""}));
  EXPECT_EQ(Of(form->Image(3)),
            (Accessible{L"Pattern 3", role::kListItem, s | state::kFocused, L""}));
  EXPECT_EQ(Of(form->Image(20)), (Accessible{L"Pattern 20", role::kListItem, s, L""}));
}

// The bars' windows have no text of their own, the about label shows only
// "?" and the link only its address: each says what it is.
TEST_F(AccessibleTest, TheBarsTheAboutLabelAndTheLinkSayWhatTheyAre) {
  Start();
  form->TrackBar1.UserSetPosition(200);
  ui.SetFocus(&form->TrackBar2);
  const std::uint32_t f = state::kFocusable;
  const std::wstring url(app::kWebPageUrl);
  const struct {
    ui::Control* control;
    Accessible expected;
  } cases[] = {
      {&form->TrackBar1, {L"Start Screen Opacity", role::kSlider, f, L"200"}},
      {&form->TrackBar2, {L"Tiles Opacity", role::kSlider, f | state::kFocused, L"128"}},
      {&form->Label6, {L"About Veltrane", role::kPushButton, f, L""}},
      {&form->Label4, {url, role::kLink, f | state::kLinked, url}},
  };
  for (const auto& c : cases) EXPECT_EQ(Of(*c.control), c.expected) << c.control->Name();
  ui.SetFocus(&form->Label4);
  EXPECT_EQ(Of(form->Label4)->state, f | state::kLinked | state::kFocused);
  EXPECT_EQ(Of(form->TrackBar2)->state, f);
}

// A picture that fits is shown at its own size, one twice the view's size at
// half: the value is in the picture's pixels either way.
TEST_F(AccessibleTest, TheViewIsAPictureWhoseValueIsTheCropInPicturePixels) {
  Start();
  const auto empty = Of(form->ImgView321);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->value, L"");
  const struct {
    int w, h;
    const wchar_t* value;
  } cases[] = {{400, 300, L"Left 10, Top 20, Width 300, Height 200"},
               {1326, 962, L"Left 20, Top 40, Width 600, Height 400"}};
  for (const auto& c : cases) {
    LoadPicture(L"C:\\Pictures\\p.bmp", c.w, c.h);
    const gfx::IntRect b = form->ImgView321.GetBitmapRect();
    form->Seleccionador()->SetLocation(
        {static_cast<float>(b.left + 10), static_cast<float>(b.top + 20),
         static_cast<float>(b.left + 310), static_cast<float>(b.top + 220)});
    const auto view = Of(form->ImgView321);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->name, L"Picture");
    EXPECT_EQ(view->role, role::kGraphic);
    EXPECT_EQ(view->value, c.value) << c.w;
  }
  // With "Whole picture" ticked the apply step takes all of it.
  form->chkWholePicture.UserClick();
  EXPECT_EQ(Of(form->ImgView321)->value, L"Left 0, Top 0, Width 1326, Height 962");
}

}  // namespace
}  // namespace veltrane::testing
