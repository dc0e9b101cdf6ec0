// Listing a folder's files: what the slideshow sees of a folder on either
// backend. The order is the system's own, so it is not compared here.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "background/picture_file.h"
#include "contract/contract_fixture.h"
#include "platform/error.h"

namespace veltrane::contract {
namespace {

using ::testing::UnorderedElementsAre;

TEST_F(ContractTest, ListFilesGivesTheFilesDirectlyInAFolder) {
  const std::wstring dir = Backend().TempDir() + L"pictures";
  Backend().MakeFolder(dir);
  Backend().WriteFile(dir + L"\\b.jpg", "x");
  Backend().WriteFile(dir + L"\\A.PNG", "");
  Backend().WriteFile(dir + L"\\notes.txt", "text");
  Backend().MakeFolder(dir + L"\\sub.jpg");
  Backend().WriteFile(dir + L"\\sub.jpg\\inner.jpg", "x");
  Backend().MakeFolder(dir + L"\\empty");

  const auto names = Os().ListFiles(dir);
  ASSERT_TRUE(names.has_value());
  EXPECT_THAT(*names, UnorderedElementsAre(L"b.jpg", L"A.PNG", L"notes.txt"));
  // A trailing backslash names the same folder.
  const auto again = Os().ListFiles(dir + L"\\");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->size(), 3u);

  const auto empty = Os().ListFiles(dir + L"\\empty");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(Os().ListFiles(dir + L"\\missing").has_value());
  EXPECT_FALSE(Os().ListFiles(dir + L"\\b.jpg").has_value());  // a file is no folder
}

// A folder named where a picture belongs (a command line, a hand-over) is
// told apart from a file the system will not open.
TEST_F(ContractTest, AFolderGivenAsAPictureIsCalledAFolder) {
  const std::wstring dir = Backend().TempDir() + L"Фото";
  Backend().MakeFolder(dir);
  Backend().WriteFile(dir + L"\\a.jpg", "x");
  EXPECT_TRUE(Os().FolderExists(dir));
  EXPECT_TRUE(Os().FolderExists(dir + L"\\"));
  EXPECT_FALSE(Os().FolderExists(dir + L"\\a.jpg"));
  EXPECT_FALSE(Os().FolderExists(dir + L"\\missing"));
  const auto messageFor = [&](const std::wstring& path) {
    try {
      background::ReadPictureFile(Os(), path);
    } catch (const Error& e) {
      return e.Message();
    }
    return std::wstring(L"(read)");
  };
  EXPECT_EQ(messageFor(dir), L"\"" + dir + L"\" is a folder, not a picture.");
  // A missing file still gives the system's reason.
  EXPECT_EQ(messageFor(dir + L"\\missing.jpg").rfind(L"Cannot open file \"", 0), 0u);
}

TEST_F(ContractTest, FullPathNamesResolveDotsAndRelativeNames) {
  const std::wstring dir = Backend().TempDir();  // "X:\\...\\"
  EXPECT_EQ(Os().GetFullPathName(dir + L"a\\..\\b\\.\\c.jpg"), dir + L"b\\c.jpg");
  EXPECT_EQ(Os().GetFullPathName(dir + L"b/c.jpg"), dir + L"b\\c.jpg");
  EXPECT_EQ(Os().GetFullPathName(dir + L"b\\c.jpg"), dir + L"b\\c.jpg");
  const std::wstring relative = Os().GetFullPathName(L"c d.jpg");
  EXPECT_EQ(relative.substr(1, 2), L":\\");
  const std::wstring name = L"\\c d.jpg";
  ASSERT_GT(relative.size(), name.size());
  EXPECT_EQ(relative.substr(relative.size() - name.size()), name);
}

}  // namespace
}  // namespace veltrane::contract

namespace veltrane::contract {
namespace {

// The names the slideshow orders: numbers by value, case ignored in every
// script, a name before the longer ones it starts.
TEST_F(ContractTest, NamesCompareInTheSystemsLogicalOrder) {
  const struct {
    const wchar_t *a, *b;
    int sign;
  } cases[] = {
      {L"img2.jpg", L"img10.jpg", -1},
      {L"img010.jpg", L"img9.jpg", 1},
      {L"a.jpg", L"A.JPG", 0},
      {L"\u0430\u043B\u044C\u0444\u0430", L"\u0411\u0435\u0442\u0430", -1},
      {L"\u0444\u043E\u0442\u043E", L"\u0424\u041E\u0422\u041E", 0},
      {L"\u03C9", L"\u03A9", 0},
      {L"\u03B2", L"\u03A9", -1},
      {L"photo", L"photo 2", -1},
      {L"2 trees", L"apple", -1},
  };
  for (const auto& c : cases) {
    const int got = Os().StrCmpLogical(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << ::testing::PrintToString(std::wstring(c.a)) << " "
                                             << ::testing::PrintToString(std::wstring(c.b));
  }
}

// Whole files written and moved over others, as the settings file's
// conversion does it.
TEST_F(ContractTest, AFileWrittenWholeReplacesAnotherByMoving) {
  const std::wstring dir = Backend().TempDir();
  ASSERT_TRUE(Os().WriteFile(dir + L"new.bin", {0xFF, 0xFE, 'a', 0}));
  ASSERT_TRUE(Os().WriteFile(dir + L"old.bin", {'o', 'l', 'd'}));
  EXPECT_FALSE(Os().MoveFileEx(dir + L"new.bin", dir + L"old.bin", 0));
  ASSERT_TRUE(
      Os().MoveFileEx(dir + L"new.bin", dir + L"old.bin", os::win::kMoveFileReplaceExisting));
  EXPECT_FALSE(Os().FileExists(dir + L"new.bin"));
  std::wstring error;
  EXPECT_EQ(Os().ReadFile(dir + L"old.bin", UINT64_MAX, &error, nullptr),
            (std::vector<std::uint8_t>{0xFF, 0xFE, 'a', 0}));
  EXPECT_FALSE(Os().WriteFile(dir + L"missing\\x.bin", {1}));
}

// The ANSI code page both backends run with here (Windows-1252): what fits
// it comes back, what does not comes back changed.
TEST_F(ContractTest, TextRoundTripsThroughTheAnsiCodePageOnlyWhenItFits) {
  const struct {
    const wchar_t* text;
    bool fits;
  } cases[] = {
      {L"C:\\Caf\u00E9\\\u20AC.jpg", true},
      {L"\u03A9mega.jpg", false},
      {L"\u65E5\u672C.jpg", false},
      {L"\u0424\u043E\u0442\u043E", false},
      {L"\u0100", false},  // written as a best-fit "A"
  };
  for (const auto& c : cases) {
    const std::wstring text = c.text;
    const auto bytes = Os().WideCharToMultiByte(os::win::kCpAcp, text);
    EXPECT_EQ(Os().MultiByteToWideChar(os::win::kCpAcp, bytes) == text, c.fits)
        << ::testing::PrintToString(text);
  }
  const std::vector<std::uint8_t> utf8{'c', 'a', 'f', 0xC3, 0xA9};
  EXPECT_EQ(Os().MultiByteToWideChar(os::win::kCpUtf8, utf8), L"caf\u00E9");
}

}  // namespace
}  // namespace veltrane::contract
