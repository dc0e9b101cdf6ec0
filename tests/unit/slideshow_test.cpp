// Which picture of the slideshow folder comes next, and which files count.
#include "background/slideshow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/headless/text.h"
#include "platform/names.h"

namespace veltrane::background {
namespace {

// One row of the two order tables below. Each row is compared as a whole vector, so the order, the
// spelling of the folder and the names left out all count; the case's description is printed when
// it fails.
struct OrderCase {
  const char* what;
  std::wstring folder;
  std::vector<std::wstring> names;  // as the system lists them
  // A full path, unlike the bare names above; empty when no picture is shown yet.
  std::wstring current;
  // Full paths, with the folder spelled as the case gives it and not as the current picture's path
  // does.
  std::vector<std::wstring> expected;
};

TEST(SlideshowCandidates, NextInNameOrderWrappingWithTheCurrentLast) {
  // Unsorted and of mixed case on purpose: by plain character codes B.JPEG would come before
  // a.png, so the expected order only appears when case is ignored.
  const std::vector<std::wstring> folder{L"c.jpg", L"a.png", L"B.JPEG"};
  // The sorted list is turned so that it starts after the current picture: a.png, B.JPEG, c.jpg
  // with B.JPEG current gives c.jpg, a.png, B.JPEG. A deleted B.bmp still has its place between
  // a.png and B.JPEG, so B.JPEG comes first, and the deleted file itself is not offered.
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
    EXPECT_EQ(SlideshowCandidates(c.folder, c.names, c.current, headless::CompareLogically),
              c.expected)
        << c.what;
}

// The order Explorer shows: numbers by value, case ignored in every script,
// and a folder written with the "\\?\" prefix is the same folder.
TEST(SlideshowCandidates, FollowTheSystemsLogicalOrder) {
  // Character codes would give another order here: img10 before img2, and the capital U+0411
  // before the small U+0430. In the prefix cases the prefix is ignored when folders are compared
  // but kept in the results, and the UNC form matches a share written with two backslashes.
  const OrderCase cases[] = {
      {"numbers by value",
       L"D:\\P",
       {L"img10.jpg", L"img2.jpg", L"img1.jpg"},
       L"",
       {L"D:\\P\\img1.jpg", L"D:\\P\\img2.jpg", L"D:\\P\\img10.jpg"}},
      {"Cyrillic and Greek without case",
       L"D:\\P",
       {L"\u0411\u0435\u0442\u0430.jpg", L"\u0430\u043B\u044C\u0444\u0430.jpg", L"\u03A9.png",
        L"\u03B2.png"},
       L"",
       {L"D:\\P\\\u03B2.png", L"D:\\P\\\u03A9.png", L"D:\\P\\\u0430\u043B\u044C\u0444\u0430.jpg",
        L"D:\\P\\\u0411\u0435\u0442\u0430.jpg"}},
      {"current picture's folder written with the prefix",
       L"D:\\P",
       {L"a.jpg", L"b.jpg", L"c.jpg"},
       L"\\\\?\\d:\\p\\b.jpg",
       {L"D:\\P\\c.jpg", L"D:\\P\\a.jpg", L"D:\\P\\b.jpg"}},
      {"slideshow folder written with the prefix",
       L"\\\\?\\D:\\P\\",
       {L"a.jpg", L"b.jpg"},
       L"D:\\P\\a.jpg",
       {L"\\\\?\\D:\\P\\b.jpg", L"\\\\?\\D:\\P\\a.jpg"}},
      {"a share written with the prefix",
       L"\\\\?\\UNC\\srv\\pics",
       {L"a.jpg", L"b.jpg"},
       L"\\\\SRV\\Pics\\a.jpg",
       {L"\\\\?\\UNC\\srv\\pics\\b.jpg", L"\\\\?\\UNC\\srv\\pics\\a.jpg"}},
  };
  for (const OrderCase& c : cases)
    EXPECT_EQ(SlideshowCandidates(c.folder, c.names, c.current, headless::CompareLogically),
              c.expected)
        << c.what;
}

TEST(SlideshowFolderPath, ARelativeFolderLiesInTheProgramsFolder) {
  // Ends in a backslash, and the expected paths show that no second one is added when a relative
  // folder is joined to it.
  const std::wstring app = L"C:\\Tools\\Veltrane\\";
  // An empty setting stays empty instead of becoming the program's folder. A single leading
  // backslash takes only the drive from the program's path, ".." is left unresolved, and a path
  // with a drive or a double backslash passes through unchanged, forward slashes included.
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"", L""},
      {L"Wallpapers", L"C:\\Tools\\Veltrane\\Wallpapers"},
      {L"..\\Pictures", L"C:\\Tools\\Veltrane\\..\\Pictures"},
      {L"\\Pictures", L"C:\\Pictures"},
      {L"D:\\Pictures", L"D:\\Pictures"},
      {L"d:/Pictures", L"d:/Pictures"},
      {L"\\\\server\\share", L"\\\\server\\share"},
      {L"\\\\?\\D:\\P", L"\\\\?\\D:\\P"},
  };
  // PrintToString puts the saved value in quotes, so a failure of the empty one can still be
  // recognised.
  for (const auto& [saved, expected] : cases)
    EXPECT_EQ(SlideshowFolderPath(saved, app), expected) << ::testing::PrintToString(saved);
}

TEST(SkippedNote, OneLineNamingTheFirstFileWithTheFirstSentenceOfWhyAndTheCount) {
  struct Case {
    // The reason may begin with the path on a line of its own; that line is dropped, since the
    // note names the file already.
    std::wstring path, reason;
    int count;
    std::wstring expected;
  } cases[] = {
      {L"C:\\W\\a.bmp", L"C:\\W\\a.bmp\nBitmap image is not valid.", 1,
       L"Skipped a.bmp: Bitmap image is not valid."},
      {L"C:\\W\\a.bmp", L"smaller than 160 x 64 pixels", 20000,
       L"Skipped 20000 files, first a.bmp: smaller than 160 x 64 pixels"},
      {L"C:\\W\\a.png", L"C:\\W\\a.png\nPNG error. Second sentence.\r\nThird line", 2,
       L"Skipped 2 files, first a.png: PNG error."},
      {L"C:\\My. Pics\\a.jpg", L"Cannot open file \"C:\\My. Pics\\a.jpg\". Access is denied.", 1,
       L"Skipped a.jpg: Cannot open file \"C:\\My. Pics\\a.jpg\"."},
      {L"C:\\W\\b.gif", L"Two\r\n  lines without a full stop", 1,
       L"Skipped b.gif: Two lines without a full stop"},
  };
  // A sentence ends at its full stop, but not at the one inside the quoted "C:\My. Pics": there
  // the note runs on to the stop after the closing quote. A line break with the blanks after it
  // becomes one space.
  for (const Case& c : cases) {
    const std::wstring note = SkippedNote(c.path, c.reason, c.count);
    EXPECT_EQ(note, c.expected);
    // Checked apart from the equality, so a row whose expected text held a line break would fail
    // too.
    EXPECT_EQ(note.find_first_of(L"\r\n"), std::wstring::npos);
  }
}

TEST(SlideshowTip, TellsTheStateWithinTheTipsRoom) {
  SlideshowState state{L"C:\\W\\beach.jpg", L"14:05", 3, false};
  EXPECT_EQ(SlideshowTip(L"Brindock", state),
            L"Brindock\nbeach.jpg\nNext picture at 14:05\nSkipped 3 files at the last change");
  // One file takes the singular, and the line about the next picture gives way to the stopped one.
  state = {L"C:\\W\\beach.jpg", L"", 1, true};
  EXPECT_EQ(SlideshowTip(L"Brindock", state),
            L"Brindock\nbeach.jpg\nSlideshow stopped\nSkipped 1 file at the last change");
  // A long name gives way, the state stays whole.
  state = {L"C:\\W\\" + std::wstring(300, L'x') + L".jpg", L"09:10 tomorrow", 20000, false};
  const std::wstring tip = SlideshowTip(L"Brindock", state);
  EXPECT_LE(tip.size(), 127u);
  EXPECT_THAT(tip, ::testing::StartsWith(L"Brindock\nxxx"));
  EXPECT_THAT(
      tip, ::testing::EndsWith(
               L"\u2026\nNext picture at 09:10 tomorrow\nSkipped 20000 files at the last change"));
}

TEST(FoldCase, EveryScriptTheNamesUse) {
  // Tested through EqualNoCase. In the Greek pair the last letter is the same on both sides, so
  // only the first two are folded.
  const std::pair<std::wstring, std::wstring> same[] = {
      {L"photo.JPG", L"PHOTO.jpg"},
      {L"\u00E9t\u00E9", L"\u00C9T\u00C9"},                                    // Latin-1
      {L"\u0142\u00F3d\u017A", L"\u0141\u00D3D\u0179"},                        // Latin Extended-A
      {L"\u03C9\u03BC\u03AD", L"\u03A9\u039C\u03AD"},                          // Greek
      {L"\u0444\u043E\u0442\u043E\u0451", L"\u0424\u041E\u0422\u041E\u0401"},  // Cyrillic
      {L"\uFF41", L"\uFF21"},                                                  // full-width
  };
  for (const auto& [a, b] : same) EXPECT_TRUE(EqualNoCase(a, b)) << ::testing::PrintToString(a);
  // These two lie 0x20 apart, just as the small and capital Latin-1 letters do, so a rule that
  // shifted the whole range would wrongly make them equal.
  EXPECT_FALSE(EqualNoCase(L"\u00F7", L"\u00D7"));  // division and multiplication signs
  EXPECT_FALSE(EqualNoCase(L"a", L"b"));
}

TEST(SlideshowCandidates, TheExtensionIsWhatFollowsTheLastDot) {
  // Dots further left do not matter, a name without a dot has no extension, and a dot at the very
  // end leaves an empty one.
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
  // A minute is 60000 ms, so 7 gives 420000 although the menu lacks it. The limit of 1440 also
  // keeps the result in 32 bits: 100000 minutes would be 6000000000 ms.
  for (const auto& [minutes, expected] : ms) EXPECT_EQ(SlideshowIntervalMs(minutes), expected);
}

TEST(SlideshowInterval, AHandEditedIntervalIsOneMoreChoiceInItsPlace) {
  const auto texts = [](int minutes) {
    std::vector<std::wstring> out;
    for (const SlideshowInterval& i : SlideshowMenuIntervals(minutes)) out.push_back(i.text);
    return out;
  };
  using ::testing::ElementsAre;
  // 10 is a standard choice already, so nothing is added.
  EXPECT_THAT(texts(10),
              ElementsAre(L"Off", L"1 minute", L"10 minutes", L"30 minutes", L"1 hour", L"1 day"));
  // 5 falls between 1 and 10, and the added entry is worded "Every" to differ from the standard
  // ones.
  EXPECT_THAT(texts(5), ElementsAre(L"Off", L"1 minute", L"Every 5 minutes", L"10 minutes",
                                    L"30 minutes", L"1 hour", L"1 day"));
  // Placed by value between 60 and 1440, and still told in minutes.
  EXPECT_THAT(texts(90), ElementsAre(L"Off", L"1 minute", L"10 minutes", L"30 minutes", L"1 hour",
                                     L"Every 90 minutes", L"1 day"));
}

}  // namespace
}  // namespace veltrane::background
