// Sequences the explorer found, shrunk, kept as fixed replays of its steps:
// each names the promise it keeps.
#include <gtest/gtest.h>

#include "explore/explore_desktop.h"

namespace veltrane::explore {
namespace {

class ExploreFound : public ::testing::Test {
 protected:
  Explorer e;
  // The promises still hold after the step just taken.
  void Holds() {
    std::string text;
    for (const std::string& b : e.Check()) text += "\n  broken: " + b;
    if (!text.empty()) ADD_FAILURE() << text;
  }
  // A step whose own fault another test pins.
  void Past() { e.Check(); }
  static constexpr int kWide = 0, kPanorama = 1, kSmallest = 3, kOutsideCodePage = 5;
  static constexpr int kLandscape = 0, kPortrait = 3, kTabletUpright = 2;
  int Index(const wchar_t* interval) {
    for (std::size_t i = 0; i < Intervals().size(); ++i)
      if (std::wstring(Intervals()[i].first) == interval) return static_cast<int>(i);
    return -1;
  }
  int Edit(const std::string& what) {
    for (std::size_t i = 0; i < ConfigEdits().size(); ++i)
      if (ConfigEdits()[i].what == what) return static_cast<int>(i);
    return -1;
  }
  // A slideshow of C:\Wallpapers every minute that has shown its first picture.
  void SlideshowEveryMinute() {
    e.ChooseSlideshowFolder();
    Holds();
    e.WorkerFinishesOne();
    Holds();
    e.Settle();
    Holds();
    e.ChooseInterval(Index(L"1 minute"));
    Holds();
    e.TimePasses(61'000);
    Holds();
    e.Settle();
    Holds();
  }
};

// --- the crop is always the picture ------------------------------------------------------

TEST_F(ExploreFound, TheSmallestPictureKeepsItsCropInside) {
  e.LoadPicture(kSmallest, 0, Explorer::kNothingUnder);
  Holds();
}

TEST_F(ExploreFound, APanoramaOnAnUprightScreenFillsTheStartScreen) {
  e.DisplayChange(kPortrait);
  Past();
  e.HandOver(kPanorama);
  Holds();
  e.WorkerFinishesOne();
  Holds();
}

TEST_F(ExploreFound, ASavedCropOfNoSizeComesBackFitted) {
  e.EditConfig(Edit("a crop of no size"));
  Holds();
  e.Restart(192, Explorer::kTaskbarThere);
  Holds();
}

TEST_F(ExploreFound, TheCropTurnsWithTheScreen) {
  e.HandOver(kWide);
  Holds();
  e.WorkerFinishesOne();
  Holds();
  e.DisplayChange(kTabletUpright);
  Holds();
}

TEST_F(ExploreFound, TurningBackGivesBackThatShapesCrop) {
  e.Drop(kWide);
  Holds();
  e.WorkerFinishesOne();
  Holds();
  e.DisplayChange(kTabletUpright);
  Past();
  e.DoubleClick();
  Holds();
  e.DisplayChange(kLandscape);
  Holds();
}

TEST_F(ExploreFound, ADisplayChangeWithNoPictureAsksNothing) {
  e.DisplayChange(kLandscape);
  Holds();
}

TEST_F(ExploreFound, TheWindowFitsAnUprightScreen) {
  e.DisplayChange(kTabletUpright);
  Past();
  e.Restart(96, Explorer::kTaskbarThere);
  Holds();
}

// --- the shell comes and goes ----------------------------------------------------------------

TEST_F(ExploreFound, ThePictureIsBackAfterTheShellRestarts) {
  e.LoadPicture(kWide, 0, Explorer::kNothingUnder);
  Holds();
  e.ApplyAndSave();
  Holds();
  e.ShellRestarts();
  Holds();
}

TEST_F(ExploreFound, ThePictureReachesAStartScreenThatComesLate) {
  e.LoadPicture(kWide, 0, Explorer::kNothingUnder);
  Holds();
  e.ApplyAndSave();
  Holds();
  e.StartScreenGoes();
  Holds();
  e.StartScreenComesLate();
  Holds();
}

TEST_F(ExploreFound, TheTrayTipNamesAHandedOverPicture) {
  e.HandOver(kWide);
  Holds();
  e.ChooseSlideshowFolder();
  Holds();
  e.WorkerFinishesOne();
  Holds();
}

TEST_F(ExploreFound, AnIconTheShellRefusedComesBack) {
  e.Restart(144, Explorer::kTaskbarRefusesOnce);
  Holds();
  e.TimePasses(30'000);
  Holds();
  e.TimePasses(30'000);
  Holds();
}

TEST_F(ExploreFound, TheTrayTipNamesThePictureFromTheStart) {
  e.Exit();
  Holds();
  e.EditConfig(Edit("an ANSI folder name whose bytes look like overlong UTF-8"));
  Holds();
  e.Start(96, Explorer::kTaskbarThere);
  Holds();
}

TEST_F(ExploreFound, AChangeDueInSleepComesOnWaking) {
  SlideshowEveryMinute();
  e.Sleeps(90, false);
  Holds();
}

// --- nothing the user chose is lost ----------------------------------------------------------

TEST_F(ExploreFound, APickUnderADueChangeStands) {
  SlideshowEveryMinute();
  e.LoadPicture(kPanorama, 70'000, Explorer::kNothingUnder);
  Holds();
}

TEST_F(ExploreFound, AHandOverUnderABoxWinsOverADueChange) {
  SlideshowEveryMinute();
  e.AboutBox(kWide, true);
  Holds();
  e.Settle();
  Holds();
}

TEST_F(ExploreFound, ANotepadSavedConfigKeepsItsSettings) {
  e.Exit();
  Holds();
  e.EditConfig(Edit("saved as UTF-8 with a mark by Notepad"));
  Holds();
  e.Start(96, Explorer::kTaskbarThere);
  Holds();
}

// Holds today: an editor's ANSI file is not taken for UTF-8.
TEST_F(ExploreFound, AnAnsiConfigWhoseBytesLookLikeOverlongUtf8StaysAnsi) {
  e.Exit();
  Holds();
  e.EditConfig(Edit("an ANSI folder name whose bytes look like overlong UTF-8"));
  Holds();
  e.Start(96, Explorer::kTaskbarThere);
  Past();
  EXPECT_EQ(e.Form().Slideshow().Folder(), L"C:\\Bilder\u00C0\u00A9");
}

// Holds today: a slideshow change whose save the disk refuses says so.
TEST_F(ExploreFound, ASlideshowSaveTheDiskRefusesIsTold) {
  e.ChooseSlideshowFolder();
  Holds();
  e.HandOver(-1);
  Holds();
  e.NextSaveFails(false);
  Holds();
  e.WorkerFinishesOne();
  Holds();
  e.Settle();
  Holds();
}

TEST_F(ExploreFound, AHandedOverPictureWhoseSaveFailsSaysSo) {
  e.NextSaveFails(false);
  Holds();
  e.HandOver(7);  // too small
  Holds();
  e.HandOver(kWide);
  Holds();
  e.Settle();
  Holds();
}

TEST_F(ExploreFound, AFailedConversionLeavesNoNewFile) {
  e.NextSaveFails(true);
  Holds();
  e.HandOver(kOutsideCodePage);
  Holds();
  e.Settle();
  Holds();
}

// --- found once the first faults were mended ----------------------------------------

TEST_F(ExploreFound, TheTipsTimeMovesOnWhenAChangeIsDroppedForAPick) {
  e.ChooseInterval(Index(L"1 minute"));
  Holds();
  e.ChooseSlideshowFolder();
  Holds();
  e.TimePasses(10 * 60'000);
  Holds();
  e.LoadPicture(kWide, 0, Explorer::kNothingUnder);
  Holds();
}

TEST_F(ExploreFound, TheTipNamesThePictureOnTheStartScreenNotOneOnlyLoaded) {
  e.HandOver(kWide);
  Holds();
  e.LoadPicture(kWide, 0, Explorer::kNothingUnder);
  Holds();
  e.LoadPicture(kPanorama, 0, Explorer::kNothingUnder);
  Holds();
  e.LoadPicture(7, 0, Explorer::kNothingUnder);  // too small: the view is left empty
  Holds();
  e.ChooseSlideshowFolder();
  Holds();
}

TEST_F(ExploreFound, AShellRestartAfterTheScreenChangedSizeFillsTheNewScreen) {
  e.LoadPicture(kWide, 0, Explorer::kNothingUnder);
  Holds();
  e.DisplayChange(kLandscape);
  Holds();
  e.LoadPicture(7, 0, Explorer::kNothingUnder);  // too small: the view is left empty
  Holds();
  e.DisplayChange(1);  // 1366×768
  Holds();
  e.ShellRestarts();
  Holds();
}

// The slideshow's change reaches the Start Screen though its save is
// refused: the tip names what the Start Screen shows, not what config.ini
// still says.
TEST_F(ExploreFound, TheTipFollowsAChangeWhoseSaveWasRefused) {
  e.Exit();
  Holds();
  e.EditConfig(Edit("saved as UTF-8 with a mark by Notepad"));
  Holds();
  e.Start(96, Explorer::kTaskbarThere);
  Holds();
  e.ChooseSlideshowFolder();
  Holds();
  e.NextPicture();
  Holds();
  e.NextSaveFails(false);
  Holds();
  e.WorkerFinishesOne();
  Holds();
  e.LoadPicture(kWide, 0, Explorer::kNothingUnder);
  Holds();
}

// The same when the disk cuts the save short.
TEST_F(ExploreFound, TheTipFollowsAChangeWhoseSaveTheDiskCut) {
  e.LoadPicture(kWide, 70'000, Explorer::kNothingUnder);
  Holds();
  e.ApplyAndSave();
  Holds();
  e.ChooseSlideshowFolder();
  Holds();
  e.NextSaveFails(true);
  Holds();
  e.NextPicture();
  Holds();
  e.WorkerFinishesOne();
  Holds();
  e.LoadPicture(kWide, 70'000, Explorer::kNothingUnder);
  Holds();
}

// Still open: a landscape crop reshaped for a 5:4 screen while Whole picture
// was ticked, then kept across a turn, does not come back as the 16:9 crop
// the user had on the 16:9 screen (it comes back rebuilt from the 5:4 one).
TEST_F(ExploreFound, DISABLED_TurningBackToAnEarlierShapeGivesBackItsCrop) {
  e.LoadPicture(kWide, 0, Explorer::kNothingUnder);
  Holds();
  e.ToggleWholePicture();
  Holds();
  e.DisplayChange(4);  // 1280×1024
  Holds();
  e.DisplayChange(2);  // 768×1366
  Holds();
  e.ToggleWholePicture();
  Holds();
  e.DisplayChange(kLandscape);
  Holds();
}

}  // namespace
}  // namespace veltrane::explore
