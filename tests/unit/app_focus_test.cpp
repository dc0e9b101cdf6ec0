// Keyboard focus and Enter, as a user of the window meets them: the first
// control in the tab order takes the focus, and the control that had it gets
// it back whenever the window is active again.
#include "app/product_names.h"
#include "app_fixture.h"

namespace veltrane::testing {
namespace {

class FocusTest : public AppTest {
 protected:
  void TrayClick() {
    std::intptr_t result = 0;
    form->OnMessage(app::TForm1::kTrayCallbackMessage, 100, os::win::kWmLButtonUp, &result);
  }
};

TEST_F(FocusTest, TheFirstControlInTheTabOrderHasTheFocusWhenTheWindowFirstShows) {
  Start();
  EXPECT_EQ(form->FocusedControl(), nullptr);  // created hidden, never active yet
  form->Show();
  // Panel1 comes first in the window's tab order, and "Exit" first in it.
  EXPECT_TRUE(form->Active());
  EXPECT_EQ(form->FocusedControl(), &form->btnExit);
}

// Each way of leaving the window and coming back hands the focus back.
TEST_F(FocusTest, TheControlThatHadTheFocusGetsItBack) {
  struct Case {
    const char* name;
    std::function<void()> leave, comeBack;
  } cases[] = {
      {"another window", [this] { ui.ActivateOtherWindow(); }, [this] { form->BringToFront(); }},
      {"Hide and a tray click", [this] { form->Button1.UserClick(); }, [this] { TrayClick(); }},
  };
  for (Case& c : cases) {
    Start();
    form->Show();
    ui.SetFocus(&form->CheckBox1);
    c.leave();
    EXPECT_FALSE(form->Active()) << c.name;
    c.comeBack();
    EXPECT_TRUE(form->Active()) << c.name;
    EXPECT_EQ(form->FocusedControl(), &form->CheckBox1) << c.name;
  }
}

TEST_F(FocusTest, AControlThatCanNoLongerTakeTheFocusHandsItToTheFirst) {
  Start();
  form->Show();
  form->Label2Click(form->Label2);  // the support panel with its amount box
  ui.SetFocus(&form->cbDonate);
  form->Button1.UserClick();
  form->cbDonate.SetEnabled(false);
  TrayClick();
  EXPECT_EQ(form->FocusedControl(), &form->btnExit);
}

TEST_F(FocusTest, EnterOnAFocusedButtonPressesIt) {
  Start();
  form->Show();
  ui.SetFocus(&form->Button1);
  EXPECT_FALSE(form->Button1.UserKey(L'a'));
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(form->Button1.UserKey(L'\r'));  // "Hide"
  EXPECT_FALSE(form->Visible());
}

// Both opacities from the keyboard alone: each bar takes the keys a track bar
// takes, and the Start Screen follows as it follows a drag of the thumb.
TEST_F(FocusTest, TheOpacityBarsTakeTheirKeysAndTheStartScreenFollows) {
  headless::Desktop::StartScreen shell = desktop.AddStartScreen();
  Start();
  form->Show();
  ui.SetFocus(&form->TrackBar1);
  EXPECT_TRUE(ui.PressKey(ui::kVkPageUp));
  EXPECT_TRUE(ui.PressKey(ui::kVkLeft));
  EXPECT_EQ(form->TrackBar1.Position(), 223);
  EXPECT_EQ(form->lblStartScreenOpacity.Text(), L"223");
  EXPECT_EQ(desktop.Find(shell.launcher)->alpha, 223);
  EXPECT_TRUE(ui.PressKey(ui::kVkHome));
  EXPECT_EQ(desktop.Find(shell.launcher)->alpha, 100);

  ui.SetFocus(&form->TrackBar2);
  EXPECT_TRUE(ui.PressKey(ui::kVkRight));
  EXPECT_EQ(form->lblTilesOpacity.Text(), L"129");
  EXPECT_EQ(desktop.Find(shell.tiles)->alpha, 129);
  EXPECT_TRUE(ui.PressKey(ui::kVkEnd));
  EXPECT_EQ(form->lblTilesOpacity.Text(), L"OFF");
  EXPECT_EQ(form->TrackBar1.Position(), 100);  // the other bar stays
}

TEST_F(FocusTest, EnterOnTheAboutLabelOrTheLinkClicksIt) {
  Start();
  form->Show();
  ui.SetFocus(&form->Label6);
  EXPECT_TRUE(form->Label6.Focused());
  EXPECT_FALSE(ui.PressKey(ui::kVkSpace));
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_TRUE(ui.PressKey(ui::kVkReturn));
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.messageBoxes[0].text, form->AboutText());

  ui.SetFocus(&form->Label4);
  EXPECT_FALSE(form->Label6.Focused());
  EXPECT_TRUE(ui.PressKey(ui::kVkReturn));
  EXPECT_EQ(desktop.shellExecuted,
            std::vector<std::wstring>{L"OPEN|" + std::wstring(app::kWebPageUrl)});
}

}  // namespace
}  // namespace veltrane::testing
