#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/desktop.h"
#include "platform/headless/os_headless.h"

namespace veltrane::headless {
namespace {

class HeadlessIniTest : public ::testing::Test {
 protected:
  const std::wstring ini = L"C:\\App\\config.ini";
  Desktop desktop;
  // Built on `desktop`, so it must stay declared after it: members are constructed in declaration
  // order.
  HeadlessOs os{desktop};
  std::wstring Read(const std::wstring& section, const std::wstring& key) {
    return os.GetPrivateProfileString(section, key, L"DEF", ini, 2048);
  }
};

TEST_F(HeadlessIniTest, ANewFileIsWrittenInTheAnsiCodePage) {
  desktop.MakeFolder(L"C:\\App");
  ASSERT_TRUE(
      os.WritePrivateProfileString(L"Settings", L"Picture", L"C:\\caf\u00e9 \u20ac.png", ini));
  EXPECT_EQ(*desktop.ReadFileText(ini), "[Settings]\r\nPicture=C:\\caf\xe9 \x80.png\r\n");
  EXPECT_EQ(Read(L"Settings", L"Picture"), L"C:\\caf\u00e9 \u20ac.png");
}

TEST_F(HeadlessIniTest, FilesWithAByteOrderMarkAreReadAndKeepTheirEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    // UTF-16 text is full of zero bytes, so it needs an explicit length: 34 is the 2-byte mark
    // plus 16 characters of 2 bytes.
    std::string afterWrite;
  } cases[] = {
      {"utf-16", std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0v\0\xE9\0\r\0\n\0", 22),
       std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0v\0\xE9\0\r\0\n\0n\0=\0"
                   "1\0\r\0\n\0",
                   34)},
      {"utf-8", "\xEF\xBB\xBF[S]\r\nk=v\xC3\xA9\r\n", "\xEF\xBB\xBF[S]\r\nk=v\xC3\xA9\r\nn=1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    desktop.WriteFile(ini, c.bytes);
    EXPECT_EQ(Read(L"S", L"k"), L"v\u00e9");
    ASSERT_TRUE(os.WritePrivateProfileString(L"S", L"n", L"1", ini));
    EXPECT_EQ(*desktop.ReadFileText(ini), c.afterWrite);
  }
}

TEST_F(HeadlessIniTest, AHandEditedFileIsRewrittenTheWayTheSystemDoes) {
  // Unix line ends, a comment, blank lines, blanks around names and values
  // and no final line end: the system keeps comments, drops blank lines and
  // the blanks, and writes every line with CRLF.
  desktop.WriteFile(ini, std::string_view("; comment\n[A]\nx = 1 \n\n [B] \ny=2"));
  // Names match without regard to case: `a` and `X` find `[A]` and `x`.
  EXPECT_EQ(Read(L"a", L"X"), L"1");
  EXPECT_EQ(Read(L"B", L"y"), L"2");
  ASSERT_TRUE(os.WritePrivateProfileString(L"A", L"z", L" 3 ", ini));
  ASSERT_TRUE(os.WritePrivateProfileString(L"C", L"w", L"4", ini));
  EXPECT_EQ(*desktop.ReadFileText(ini),
            "; comment\r\n[A]\r\nx=1\r\nz=3\r\n[B]\r\ny=2\r\n[C]\r\nw=4\r\n");
}

TEST_F(HeadlessIniTest, AnInjectedFailureLeavesTheFileAsItWas) {
  desktop.WriteFile(ini, std::string_view("[Settings]\r\nLeft=5\r\n"));
  // One call uses up the injected failure, so the same write succeeds when it is repeated below.
  desktop.InjectFailure("WritePrivateProfileStringW", 5);
  EXPECT_FALSE(os.WritePrivateProfileString(L"Settings", L"Left", L"0", ini));
  EXPECT_EQ(os.GetLastError(), 5u);
  EXPECT_EQ(Read(L"Settings", L"Left"), L"5");
  EXPECT_TRUE(os.WritePrivateProfileString(L"Settings", L"Left", L"0", ini));
  EXPECT_EQ(Read(L"Settings", L"Left"), L"0");
}

// Out of room, the system rewrites the file as far as the room goes and still
// answers TRUE; what the cut file held before the write is room it had.
TEST_F(HeadlessIniTest, AFullDriveCutsTheRewrittenFileWithoutAWord) {
  desktop.WriteFile(ini, std::string_view("[S]\r\nk=1\r\n"));
  desktop.FillDisk(3);
  EXPECT_TRUE(os.WritePrivateProfileString(L"S", L"n", L"2", ini));
  EXPECT_EQ(*desktop.ReadFileText(ini), "[S]\r\nk=1\r\nn=2");
  EXPECT_EQ(desktop.DiskFree(), 0u);
  EXPECT_EQ(os.GetDiskFreeSpace(L"C:\\App\\"), 0u);
  // A cut injected for one write does the same.
  desktop.FillDisk(1000);
  desktop.InjectPartialWrite(3);
  EXPECT_TRUE(os.WritePrivateProfileString(L"S", L"k", L"9", ini));
  EXPECT_EQ(*desktop.ReadFileText(ini), "[S]");
  EXPECT_EQ(desktop.DiskFree(), 1000u + 13u - 3u);
}

}  // namespace
}  // namespace veltrane::headless
