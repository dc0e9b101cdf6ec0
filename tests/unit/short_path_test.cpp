// Paths shortened in the middle so a box of ours fits the screen and still
// names the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/headless/desktop.h"
#include "platform/headless/ui_headless.h"
#include "platform/names.h"

namespace veltrane::testing {
namespace {

// One pixel a character, two for the wide ones of East Asian scripts: the
// shortening must go by width, not by count.
int Width(const std::wstring& text) {
  int width = 0;
  for (wchar_t c : text) width += c >= 0x3000 ? 2 : 1;
  return width;
}

// Every run between blanks and line breaks, as a box wraps the text.
int WidestRun(const std::wstring& text) {
  int widest = 0;
  std::wstring run;
  for (wchar_t c : text + L" ") {
    if (c == L' ' || c == L'\n') {
      widest = std::max(widest, Width(run));
      run.clear();
    } else {
      run += c;
    }
  }
  return widest;
}

TEST(ShortenPathInMiddle, KeepsTheStartAndTheFileNameWithinTheWidth) {
  struct Case {
    std::wstring path;
    int maxWidth;
    std::wstring shortened;
  } cases[] = {
      {L"C:\\a\\b.jpg", 10, L"C:\\a\\b.jpg"},  // fits: as it is
      {L"C:\\Users\\Somebody\\Pictures\\Holiday\\img.jpg", 25,
       L"C:\\Users\\Somebod\u2026\\img.jpg"},
      {L"C:\\Photos\\\u65E5\u672C\\\u65E5\u672C.jpg", 16, L"C:\\Pho\u2026\\\u65E5\u672C.jpg"},
      // A file name too wide on its own keeps its start and its extension.
      {L"C:\\a\\verylongname.jpeg", 10, L"\u2026\\ver\u2026jpeg"},
      {L"abcdefghij", 5, L"ab\u2026ij"},  // no folder at all
  };
  for (const Case& c : cases) {
    const std::wstring got = ShortenPathInMiddle(c.path, c.maxWidth, Width);
    EXPECT_EQ(got, c.shortened);
    EXPECT_LE(Width(got), c.maxWidth);
  }
}

TEST(ShortenPathInMiddle, TheLongestPathWindowsTakesKeepsItsName) {
  const std::wstring name = L"\\\u0424\u043E\u0442\u043E \u03A9mega \u65E5\u672C.jpg";
  const std::wstring path = L"C:\\" + std::wstring(32767 - 3 - name.size(), L'd') + name;
  ASSERT_EQ(path.size(), 32767u);
  const std::wstring got = ShortenPathInMiddle(path, 130, Width);
  EXPECT_EQ(Width(got), 130);
  EXPECT_EQ(got.substr(0, 4), L"C:\\d");
  EXPECT_EQ(got.substr(got.size() - name.size() - 1), L"\u2026" + name);
}

TEST(ShortenPathsInText, OnlyWhatIsTooWideChangesAndEveryRunThenFits) {
  const std::wstring deep = L"C:\\" + std::wstring(60, L'x') + L"\\My photo.jpg";
  const std::wstring cut = L"C:\\" + std::wstring(23, L'x') + L"\u2026\\My photo.jpg";
  struct Case {
    std::wstring text;
    std::wstring shortened;
  } cases[] = {
      {L"Cannot open file \"C:\\a b\\c.jpg\". The file is missing.",
       L"Cannot open file \"C:\\a b\\c.jpg\". The file is missing."},
      // Up to the quote, the rest of the sentence untouched.
      {L"Cannot open file \"" + deep + L"\". Access is denied.",
       L"Cannot open file \"" + cut + L"\". Access is denied."},
      // The path on a line of its own, the reason below it.
      {deep + L"\nThe file is not a valid JPEG picture.",
       cut + L"\nThe file is not a valid JPEG picture."},
      // Up to the colon that no path holds after its drive.
      {L"Unable to write to " + deep + L": the file is too large to read",
       L"Unable to write to " + cut + L": the file is too large to read"},
      // Unquoted, a path runs to the end of its line, which stays whole.
      {L"\\\\server\\" + std::wstring(50, L's') + L"\\a.png is gone",
       L"\\\\server\\" + std::wstring(16, L's') + L"\u2026\\a.png is gone"},
      // Any other run too wide to wrap.
      {L"Unknown argument \"-" + std::wstring(60, L'z') + L"\".",
       L"Unknown argument \"-" + std::wstring(17, L'z') + L"\u2026" + std::wstring(18, L'z') +
           L"\"."},
  };
  for (const Case& c : cases) {
    const std::wstring got = ShortenPathsInText(c.text, 40, Width);
    EXPECT_EQ(got, c.shortened);
    EXPECT_LE(WidestRun(got), 40);
  }
}

// At the box itself, so every box of the program, whatever made its text.
TEST(MessageBoxText, APathOfAnyLengthFitsHalfTheScreenAndKeepsItsFileName) {
  headless::Desktop desktop;
  headless::HeadlessUi ui(desktop);
  desktop.screenWidth = 1280;
  const std::wstring name = L"\\\u0424\u043E\u0442\u043E \u65E5\u672C.jpg";
  const std::wstring path = L"C:\\" + std::wstring(32767 - 3 - name.size(), L'p') + name;
  ui.MessageBox(nullptr, ui::MessageKind::Error, L"Cannot open file \"" + path + L"\". Gone.",
                L"Veltrane");
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  const std::wstring& text = ui.messageBoxes[0].text;
  EXPECT_NE(text.find(L"\u2026" + name + L"\". Gone."), std::wstring::npos);
  EXPECT_EQ(text.rfind(L"Cannot open file \"C:\\ppp", 0), 0u);
  const std::size_t open = text.find(L'"') + 1;
  const int width =
      ui.MeasureText(text.substr(open, text.find(L'"', open) - open), {L"Segoe UI", 12, false})
          .width;
  EXPECT_LE(width, 640);
  EXPECT_GT(width, 600);  // and uses the room it has
}

}  // namespace
}  // namespace veltrane::testing
