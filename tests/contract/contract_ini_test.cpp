/*
 * Pins down how INI files behave through the Os interface, both in the text a read returns and in
 * the exact bytes a write leaves on disk. The first tests call the profile functions directly, and
 * a later one goes through SettingsFile, which is built over the same Os and path. The last test
 * runs steps loaded from case files, mixing both routes on one file per case. Files live in the
 * backend's temporary folder, and the backend is made anew for each test.
 */
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "background/settings_file.h"
#include "contract/contract_fixture.h"
#include "contract/ini_case_file.h"

namespace veltrane::contract {
namespace {

class ContractIniTest : public ContractTest {
 protected:
  // TempDir() ends in a backslash, so a bare name can be appended as it is.
  std::wstring Path(const wchar_t* name) { return Backend().TempDir() + name; }
  // The default "DEF" tells a missing entry from one that is present but empty, which reads as "".
  // The buffer size counts the terminating zero.
  std::wstring Read(const std::wstring& section, const std::wstring& key, const std::wstring& path,
                    std::uint32_t bufferChars = 2048) {
    return Os().GetPrivateProfileString(section, key, L"DEF", path, bufferChars);
  }
  std::string Bytes(const std::wstring& path) {
    std::wstring error;
    auto bytes = Os().ReadFile(path, UINT64_MAX, &error, nullptr);
    // A file that cannot be read gives "<missing>", while an empty one gives "", so a comparison
    // tells the two apart.
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
  }
};

TEST_F(ContractIniTest, MissingFileSectionOrKeyReadsAsTheDefault) {
  const std::wstring ini = Path(L"config.ini");
  EXPECT_EQ(Read(L"Settings", L"Picture", ini), L"DEF");
  // From here the file and its section exist, so the next two reads miss on the key alone and then
  // on the section.
  ASSERT_TRUE(Os().WritePrivateProfileString(L"Settings", L"Left", L"0", ini));
  EXPECT_EQ(Read(L"Settings", L"Picture", ini), L"DEF");
  EXPECT_EQ(Read(L"Other", L"Left", ini), L"DEF");
  EXPECT_EQ(Read(L"Settings", L"Left", ini), L"0");
}

TEST_F(ContractIniTest, AFirstWriteCreatesTheFileAsAnsiTextWithCrLf) {
  const std::wstring ini = Path(L"config.ini");
  ASSERT_FALSE(Os().FileExists(ini));
  ASSERT_TRUE(Os().WritePrivateProfileString(L"Settings", L"Picture", L"", ini));
  EXPECT_TRUE(Os().FileExists(ini));
  EXPECT_EQ(Bytes(ini), "[Settings]\r\nPicture=\r\n");
  // An empty value counts as present: the result is "", not the default.
  EXPECT_EQ(Read(L"Settings", L"Picture", ini), L"");
}

TEST_F(ContractIniTest, ReplacingKeepsTheKeysPlaceAndANewKeyEndsItsSection) {
  const std::wstring ini = Path(L"order.ini");
  // The fourth write, to "a" and "X", lands on the existing x=1 and turns it into x=9 in place.
  // The fifth adds w after y, at the end of [A], although [B] already follows in the file.
  for (auto [section, key, value] : {std::tuple{L"A", L"x", L"1"},
                                     {L"A", L"y", L"2"},
                                     {L"B", L"z", L"3"},
                                     {L"a", L"X", L"9"},
                                     {L"A", L"w", L"4"}})
    ASSERT_TRUE(Os().WritePrivateProfileString(section, key, value, ini));
  // The first spelling of a name stays.
  EXPECT_EQ(Bytes(ini), "[A]\r\nx=9\r\ny=2\r\nw=4\r\n[B]\r\nz=3\r\n");
}

TEST_F(ContractIniTest, NamesMatchWithoutRegardToCase) {
  const std::wstring ini = Path(L"case.ini");
  ASSERT_TRUE(Os().WritePrivateProfileString(L"Settings", L"TilesOpacity", L"128", ini));
  EXPECT_EQ(Read(L"SETTINGS", L"tilesopacity", ini), L"128");
}

TEST_F(ContractIniTest, ReadsTrimBlanksAndStripAMatchingPairOfQuotes) {
  const std::wstring ini = Path(L"quotes.ini");
  // Blanks outside the quotes go, but those inside stay, as in " in ". Only one outer pair is
  // taken off, so "a"b" reads as a"b, and a lone quote or two different ones are left alone. A
  // semicolon inside a value does not start a comment.
  struct Case {
    const wchar_t* written;
    const wchar_t* read;
  } cases[] = {
      {L"  spaced  ", L"spaced"}, {L"\"quoted\"", L"quoted"}, {L"'single'", L"single"},
      {L"\" in \"", L" in "},     {L"\"half", L"\"half"},     {L"half\"", L"half\""},
      {L"\"mixed'", L"\"mixed'"}, {L"\"a\"b\"", L"a\"b"},     {L"\"\"", L""},
      {L"v;c", L"v;c"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case has its own key, k0 to k9, so no read can be satisfied by the value of another
    // case.
    const std::wstring key = L"k" + std::to_wstring(n++);
    ASSERT_TRUE(Os().WritePrivateProfileString(L"S", key, c.written, ini));
    EXPECT_EQ(Read(L"S", key, ini), c.read)
        << "written: " << testing::PrintToString(std::wstring(c.written));
  }
}

TEST_F(ContractIniTest, AReadReturnsAtMostOneCharacterLessThanTheBuffer) {
  const std::wstring ini = Path(L"long.ini");
  ASSERT_TRUE(Os().WritePrivateProfileString(L"S", L"long", std::wstring(3000, L'x'), ini));
  // 2047 characters and the terminating zero fill the 2048 buffer exactly, so this value comes
  // back whole while the 3000 above are cut.
  ASSERT_TRUE(Os().WritePrivateProfileString(L"S", L"fits", std::wstring(2047, L'y'), ini));
  EXPECT_EQ(Read(L"S", L"long", ini), std::wstring(2047, L'x'));
  EXPECT_EQ(Read(L"S", L"fits", ini), std::wstring(2047, L'y'));
  // A buffer of 1 has room for the terminating zero alone. The default obeys the same limit: with
  // 3, "DEF" is cut to "DE".
  EXPECT_EQ(Read(L"S", L"long", ini, 1), L"");
  EXPECT_EQ(Read(L"S", L"missing", ini, 3), L"DE");
}

TEST_F(ContractIniTest, WritesFailWhereNoFileCanBe) {
  // The system makes the file but not a missing folder, and cannot write over a folder.
  EXPECT_FALSE(Os().WritePrivateProfileString(L"S", L"k", L"v", Path(L"missing\\x.ini")));
  // The failed write must not leave a file behind either.
  EXPECT_FALSE(Os().FileExists(Path(L"missing\\x.ini")));
  const std::wstring dir = Backend().TempDir();
  // Without its trailing backslash the path names the folder itself, where an INI file would be
  // expected.
  const std::wstring folder = dir.substr(0, dir.size() - 1);
  EXPECT_FALSE(Os().WritePrivateProfileString(L"S", L"k", L"v", folder));
  EXPECT_EQ(Read(L"S", L"k", folder), L"DEF");
}

TEST_F(ContractIniTest, TheSettingsFileReadsAtMost2047Characters) {
  const std::wstring ini = Path(L"settings-long.ini");
  ASSERT_TRUE(
      Os().WritePrivateProfileString(L"Settings", L"Picture", std::wstring(3000, L'p'), ini));
  ASSERT_TRUE(Os().WritePrivateProfileString(L"Settings", L"Fits", std::wstring(2047, L'f'), ini));
  const background::SettingsFile file(Os(), ini);
  EXPECT_EQ(file.ReadString(L"Picture", L""), std::wstring(2047, L'p'));
  EXPECT_EQ(file.ReadString(L"Fits", L""), std::wstring(2047, L'f'));
  // The limit applies to the caller's default as well, not just to text found in the file.
  EXPECT_EQ(file.ReadString(L"Missing", std::wstring(3000, L'd')), std::wstring(2047, L'd'));
}

// Every case of the folder, each in a file of its own. A failure prints what
// the backend gave in the case syntax, ready to compare with the case.
TEST_F(ContractIniTest, EveryCaseOfTheCaseFolderGivesItsExpectedResults) {
  const std::filesystem::path folder = IniCaseFolder(TestProgramPath());
  ASSERT_TRUE(std::filesystem::is_directory(folder))
      << "no INI case folder at " << folder.string() << " (set VELTRANE_INI_CASES)";
  const std::vector<IniCase> cases = LoadIniCases(folder);
  // Without this check an empty folder would pass, as the loop below would have nothing to run.
  ASSERT_FALSE(cases.empty()) << "no .case file in " << folder.string();
  for (const IniCase& c : cases) {
    const std::wstring ini = Path((std::wstring(c.name.begin(), c.name.end()) + L".ini").c_str());
    // A case without initial content starts with no file at all, which differs from starting with
    // an empty one.
    if (c.file) Backend().WriteFile(ini, *c.file);
    // Steps run in order on the same file, so each sees what the earlier ones wrote. The checks
    // inside do not stop the loop, so a failed step is reported and the rest still run.
    for (const IniStep& step : c.steps) {
      SCOPED_TRACE(c.name + ".case line " + std::to_string(step.line));
      switch (step.kind) {
        case IniStep::Kind::Read: {
          // For a read, step.value is the default handed to the call and step.result the text
          // expected back.
          const std::wstring got =
              Os().GetPrivateProfileString(step.section, step.key, step.value, ini, 2048);
          EXPECT_EQ(QuoteText(got), QuoteText(step.result));
          break;
        }
        case IniStep::Kind::Write:
          EXPECT_TRUE(Os().WritePrivateProfileString(step.section, step.key, step.value, ini));
          break;
        case IniStep::Kind::Expect:
          // Compares the raw file, so line ends, encoding and the order of entries all count, not
          // just the values.
          EXPECT_EQ(QuoteBytes(Bytes(ini)), QuoteBytes(step.bytes));
          break;
        case IniStep::Kind::Save: {
          // Save, Open and Load each build a new SettingsFile, so a later step depends on what is
          // on disk and not on an object kept from an earlier one.
          background::SettingsFile file(Os(), ini);
          EXPECT_NO_THROW(file.WriteString(step.key, step.value));
          break;
        }
        case IniStep::Kind::Open: {
          background::SettingsFile file(Os(), ini);
          // The adoption is a step of its own, so a case can check the bytes before and after it
          // with Expect steps.
          EXPECT_NO_THROW(file.AdoptUtf8());
          break;
        }
        case IniStep::Kind::Load: {
          const background::SettingsFile file(Os(), ini);
          EXPECT_EQ(QuoteText(file.ReadString(step.key, step.value)), QuoteText(step.result));
          break;
        }
      }
    }
  }
}

}  // namespace
}  // namespace veltrane::contract
