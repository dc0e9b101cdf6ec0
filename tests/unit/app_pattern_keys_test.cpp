// Choosing a pattern from the keyboard: the thumbnail grid is one tab stop,
// the arrows walk it as it shows on the screen, Enter and Space click.
#include "app_fixture.h"

namespace veltrane::testing {
namespace {

class PatternKeysTest : public StartScreenAppTest {
 protected:
  std::vector<int> TabStops() {
    std::vector<int> stops;
    for (int n = 1; n <= 20; ++n)
      if (form->Image(n).TabStop()) stops.push_back(n);
    return stops;
  }
  std::optional<std::uint32_t> Accent() {
    auto v = desktop.GetRegValue(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent",
                                 L"AccentId_v8.00");
    if (!v || v->data.size() != 4) return std::nullopt;
    return v->data[0] | v->data[1] << 8;
  }
};

// The lower two rows show patterns 16-20 above 11-15.
TEST_F(PatternKeysTest, ArrowsMoveTheFocusAcrossTheGridAsItShowsAndStopAtItsEdges) {
  struct Case {
    int from;
    std::uint32_t key;
    int to;
  } cases[] = {
      {1, ui::kVkRight, 2},   {2, ui::kVkLeft, 1},   {1, ui::kVkLeft, 1},   {1, ui::kVkUp, 1},
      {5, ui::kVkRight, 5},   {1, ui::kVkDown, 6},   {7, ui::kVkDown, 17},  {17, ui::kVkDown, 12},
      {12, ui::kVkDown, 12},  {12, ui::kVkUp, 17},   {16, ui::kVkUp, 6},    {15, ui::kVkRight, 15},
      {20, ui::kVkRight, 20}, {11, ui::kVkLeft, 11}, {19, ui::kVkLeft, 18},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.from) + " key " + std::to_string(c.key));
    ui.SetFocus(&form->Image(c.from));
    EXPECT_TRUE(ui.PressKey(c.key));
    EXPECT_EQ(ui.Focus(), &form->Image(c.to));
    EXPECT_TRUE(form->Image(c.to).Focused());
    EXPECT_EQ(TabStops(), std::vector<int>{c.to});
  }
  EXPECT_FALSE(Accent().has_value());  // walking the grid chooses nothing
}

TEST_F(PatternKeysTest, EnterOrSpaceOnAThumbnailDoesWhatAClickDoes) {
  for (std::uint32_t key : {ui::kVkReturn, ui::kVkSpace}) {
    Start();
    ui.SetFocus(&form->Image(1));
    ui.PressKey(ui::kVkDown);
    ui.PressKey(ui::kVkRight);
    desktop.ClearLog();
    EXPECT_TRUE(ui.PressKey(key));
    EXPECT_EQ(Accent(), 106u) << key;  // pattern 7
    EXPECT_EQ(form->SelectedPattern(), 7);
    EXPECT_FALSE(desktop.LogTexts("UpdateLayeredWindow").empty());  // the overlay goes
    EXPECT_FALSE(ui.PressKey('A'));
  }
}

TEST_F(PatternKeysTest, ThePreviewAndTheColourStripAreClickedByEnterOrSpace) {
  Start();
  ui.SetFocus(&form->img320x240);
  EXPECT_TRUE(ui.PressKey(ui::kVkSpace));
  ui.Pump();
  EXPECT_EQ(desktop.startScreenShownCount, 1);
  ui.SetFocus(&form->Image502x52);
  desktop.keyEvents.clear();
  EXPECT_TRUE(ui.PressKey(ui::kVkReturn));
  EXPECT_FALSE(desktop.keyEvents.empty());  // Win+I, End, Enter to the shell
  EXPECT_FALSE(ui.PressKey(ui::kVkDown));
}

// The stops sit where they show, and the controls that were stops before
// keep their order among themselves: the grid between the preview and the
// colour strip, the opacity bars after the row count, then the about label
// and the link at the window's bottom right, the link last ("Default" is off
// while the shell chooses the rows).
TEST_F(PatternKeysTest, EveryStopTakesItsPlaceInTheTabOrder) {
  Start();
  form->Show();
  EXPECT_EQ(form->TabSequence(),
            (std::vector<ui::Control*>{
                &form->btnExit, &form->btnPreview, &form->ImgView321, &form->btnLoadPicture,
                &form->CheckBox1, &form->chkSmooth, &form->chkWholePicture, &form->Button1,
                &form->img320x240, &form->Image(1), &form->Image502x52, &form->SpinEdit1,
                &form->Button2, &form->TrackBar1, &form->TrackBar2, &form->Label6, &form->Label4}));
  form->Image(14).UserClick();
  EXPECT_EQ(form->TabSequence()[9], &form->Image(14));
}

}  // namespace
}  // namespace veltrane::testing
