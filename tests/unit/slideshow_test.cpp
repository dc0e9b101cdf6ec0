// Which picture of the slideshow folder comes next, and which files count.
#include "background/slideshow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace veltrane::background {
namespace {

struct OrderCase {
  const char* what;
  std::wstring folder;
  std::vector<std::wstring> names;  // as the system lists them
  std::wstring current;
  std::vector<std::wstring> expected;
};

TEST(SlideshowCandidates, NextInNameOrderWrappingWithTheCurrentLast) {
  const std::vector<std::wstring> folder{L"c.jpg", L"a.png", L"B.JPEG"};
  const OrderCase cases[] = {
      {"no current picture: from the first, case not counting",
       L"D:\\P",
       folder,
       L"",
       {L"D:\\P\\a.png", L"D:\\P\\B.JPEG", L"D:\\P\\c.jpg"}},
      {"current in the middle",
       L"D:\\P",
       folder,
       L"D:\\P\\B.JPEG",
       {L"D:\\P\\c.jpg", L"D:\\P\\a.png", L"D:\\P\\B.JPEG"}},
      {"current last: wraps to the first",
       L"D:\\P",
       folder,
       L"D:\\P\\c.jpg",
       {L"D:\\P\\a.png", L"D:\\P\\B.JPEG", L"D:\\P\\c.jpg"}},
      {"current deleted meanwhile: the next name after it",
       L"D:\\P",
       folder,
       L"D:\\P\\B.bmp",
       {L"D:\\P\\B.JPEG", L"D:\\P\\c.jpg", L"D:\\P\\a.png"}},
      {"folder named with another case and a trailing backslash",
       L"d:\\p\\",
       folder,
       L"D:\\P\\a.png",
       {L"d:\\p\\B.JPEG", L"d:\\p\\c.jpg", L"d:\\p\\a.png"}},
      {"current from another folder with a name in this one: from the first",
       L"D:\\P",
       folder,
       L"D:\\Other\\B.JPEG",
       {L"D:\\P\\a.png", L"D:\\P\\B.JPEG", L"D:\\P\\c.jpg"}},
      {"only the open dialog's extensions count",
       L"D:\\P",
       {L"notes.txt", L"x.jpg.txt", L"README", L"z.TIFF", L"y.wmf", L"w.webp", L".jpg", L"a.ico",
        L"e.emf", L"g.gif", L"t.tif"},
       L"",
       {L"D:\\P\\.jpg", L"D:\\P\\a.ico", L"D:\\P\\e.emf", L"D:\\P\\g.gif", L"D:\\P\\t.tif",
        L"D:\\P\\y.wmf", L"D:\\P\\z.TIFF"}},
      {"names equal but for case keep a fixed order",
       L"D:\\P",
       {L"a.jpg", L"A.jpg"},
       L"",
       {L"D:\\P\\A.jpg", L"D:\\P\\a.jpg"}},
      {"no picture at all", L"D:\\P", {L"a.txt"}, L"D:\\P\\a.txt", {}},
  };
  for (const OrderCase& c : cases)
    EXPECT_EQ(SlideshowCandidates(c.folder, c.names, c.current), c.expected) << c.what;
}

TEST(SlideshowCandidates, TheExtensionIsWhatFollowsTheLastDot) {
  const std::pair<const wchar_t*, bool> names[] = {
      {L"beach.2020.jpg", true}, {L"scan.TIF.tiff", true}, {L"x.jpg.txt", false},
      {L"jpg", false},           {L"a.jpg.", false},
  };
  for (const auto& [name, picture] : names)
    EXPECT_EQ(IsSlideshowPicture(name), picture) << testing::PrintToString(std::wstring(name));
}

TEST(SlideshowInterval, MenuChoicesAndSavedValues) {
  std::vector<std::pair<int, std::wstring>> choices;
  for (const SlideshowInterval& i : SlideshowIntervals()) choices.emplace_back(i.minutes, i.text);
  EXPECT_THAT(choices, ::testing::ElementsAre(
                           std::pair<int, std::wstring>{0, L"Off"}, std::pair{1, L"1 minute"},
                           std::pair{10, L"10 minutes"}, std::pair{30, L"30 minutes"},
                           std::pair{60, L"1 hour"}, std::pair{1440, L"1 day"}));
  // Hand-edited values: off below zero, at most a day.
  const std::pair<int, std::uint32_t> ms[] = {{-5, 0},     {0, 0},           {1, 60000},
                                              {7, 420000}, {1440, 86400000}, {100000, 86400000}};
  for (const auto& [minutes, expected] : ms) EXPECT_EQ(SlideshowIntervalMs(minutes), expected);
}

}  // namespace
}  // namespace veltrane::background
