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
    EXPECT_EQ(text, "");
  }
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
    e.Settle();
    e.ChooseInterval(Index(L"1 minute"));
    Holds();
  }
};

TEST_F(ExploreFound, DISABLED_APickUnderADueChangeStands) {
  SlideshowEveryMinute();
  e.LoadPicture(kPanorama, 70'000, false);
  Holds();
  e.TimePasses(1000);
  e.Settle();
  EXPECT_EQ(e.Form().PicturePath(), Pictures()[kPanorama].path);
}

}  // namespace
}  // namespace veltrane::explore
