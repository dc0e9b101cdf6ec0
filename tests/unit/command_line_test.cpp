// The command line's grammar and the record a second copy hands over.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrane::app {
namespace {

using Action = Command::Action;

// A command line and its expected outcome; nullopt in `command` means the whole line must be
// refused, and only then is `wrong` compared, so accepted rows leave it blank.
struct LineCase {
  std::vector<std::wstring> args;  // as CommandLineToArgvW splits them
  std::optional<Command> command;
  std::wstring wrong;  // the argument the usage box names
};

class CommandLineTable : public ::testing::TestWithParam<LineCase> {};

// The command is compared as a whole, so an accepted row pins the action, the hidden flag and the
// path together. A refused row must also report which argument stopped it, since the usage box
// shows that text.
TEST_P(CommandLineTable, ParsesOrNamesTheWrongArgument) {
  const LineCase& c = GetParam();
  const ParsedCommandLine parsed = ParseCommandLine(c.args);
  EXPECT_EQ(parsed.command, c.command);
  if (!c.command) {
    EXPECT_EQ(parsed.error.argument, c.wrong);
  }
}

// -hidden combines with a picture or -next in either order, but may appear once only. A picture
// and -next exclude each other, and the later of the two is the one named. Further files are
// ignored, yet the arguments after them are still checked: a.jpg b.jpg -x is refused for -x.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTable,
    ::testing::Values(
        LineCase{{}, Command{}, L""}, LineCase{{L"-hidden"}, Command{Action::None, true, L""}, L""},
        // A quoted path with spaces arrives as one argument, quotes removed.
        LineCase{{L"C:\\My Pictures\\a b.jpg"},
                 Command{Action::Picture, false, L"C:\\My Pictures\\a b.jpg"},
                 L""},
        LineCase{{L"-hidden", L"a.jpg"}, Command{Action::Picture, true, L"a.jpg"}, L""},
        LineCase{{L"a.jpg", L"-hidden"}, Command{Action::Picture, true, L"a.jpg"}, L""},
        LineCase{{L"-next"}, Command{Action::NextPicture, false, L""}, L""},
        LineCase{{L"-hidden", L"-next"}, Command{Action::NextPicture, true, L""}, L""},
        // Switches are exact and case-sensitive.
        LineCase{{L"-HIDDEN"}, std::nullopt, L"-HIDDEN"},
        LineCase{{L"-hidden "}, std::nullopt, L"-hidden "},
        LineCase{{L"/hidden"}, std::nullopt, L"/hidden"},
        LineCase{{L"-x", L"a.jpg"}, std::nullopt, L"-x"},
        // Several files dropped on the program's icon: the first is taken.
        LineCase{{L"a.jpg", L"b.jpg", L"c.png"}, Command{Action::Picture, false, L"a.jpg"}, L""},
        LineCase{{L"a.jpg", L"-hidden", L"b.jpg"}, Command{Action::Picture, true, L"a.jpg"}, L""},
        LineCase{{L"a.jpg", L"b.jpg", L"-x"}, std::nullopt, L"-x"},
        LineCase{{L"a.jpg", L""}, std::nullopt, L""},
        LineCase{{L"-next", L"a.jpg"}, std::nullopt, L"a.jpg"},
        LineCase{{L"a.jpg", L"-next"}, std::nullopt, L"-next"},
        LineCase{{L"-hidden", L"-hidden"}, std::nullopt, L"-hidden"},
        LineCase{{L""}, std::nullopt, L""}));

// Only these fragments are pinned, so the wording around them can change freely.
TEST(CommandLine, UsageNamesTheArgumentAndBothForms) {
  const std::wstring text = UsageText({L"-x"});
  EXPECT_NE(text.find(L"\"-x\""), std::wstring::npos);
  EXPECT_NE(text.find(L"veltrane.exe [-hidden] [picture]"), std::wstring::npos);
  EXPECT_NE(text.find(L"veltrane.exe -next"), std::wstring::npos);
}

// The picture goes in with its hidden flag set and must come out with it cleared, while action and
// path return unchanged.
TEST(Handover, CommandsSurviveTheRecordButNotTheHiddenFlag) {
  const Command picture{Action::Picture, true, L"C:\\Bilder\\Gr\u00FC\u00DFe \U0001F600.jpg"};
  // The path is 22 UTF-16 units, the emoji counting as two, so with the NUL the record takes 8 + 2
  // * 23 = 54 bytes. Where wchar_t has 32 bits the emoji is one element of the string, hence the
  // extra 1 in the expected size.
  const std::vector<std::uint8_t> bytes = EncodeHandover(picture);
  // Header, then UTF-16 with its NUL: the emoji is a surrogate pair.
  EXPECT_EQ(bytes.size(), 8u + 2u * (picture.picture.size() + (sizeof(wchar_t) == 4 ? 1 : 0) + 1));
  EXPECT_EQ(DecodeHandover(kHandoverTag, bytes),
            (Command{Action::Picture, false, picture.picture}));
  const Command next{Action::NextPicture, false, L""};
  // Without a path the terminating NUL is still sent: 8 header bytes and 2 for the NUL.
  EXPECT_EQ(EncodeHandover(next).size(), 10u);
  EXPECT_EQ(DecodeHandover(kHandoverTag, EncodeHandover(next)), next);
}

// Builds a record by hand, independently of EncodeHandover, so that it can also hold values the
// encoder would not be asked for. Nothing is appended to `units`: the caller supplies the NUL or
// leaves it out on purpose.
std::vector<std::uint8_t> Record(std::uint32_t version, std::uint32_t action,
                                 const std::vector<std::uint16_t>& units) {
  std::vector<std::uint8_t> bytes;
  // Both header fields are 32 bits, lowest byte first: version 1 becomes 1, 0, 0, 0.
  for (std::uint32_t v : {version, action})
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<std::uint8_t>(v >> shift));
  for (std::uint16_t u : units) {
    bytes.push_back(static_cast<std::uint8_t>(u));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return bytes;
}

TEST(Handover, MalformedRecordsAreRefused) {
  const std::vector<std::uint16_t> path{'a', '.', 'j', 'p', 'g', 0};
  // The limit counts the NUL: `longest` fills it exactly and is accepted, `tooLong` is one unit
  // over. Both end in a NUL, so length alone separates them.
  std::vector<std::uint16_t> tooLong(kMaxHandoverPathChars + 1, 'a');
  tooLong.back() = 0;
  std::vector<std::uint16_t> longest(kMaxHandoverPathChars, 'a');
  longest.back() = 0;
  // These must decode first; otherwise the refusals below could come from a fault in Record rather
  // than from the defect each case introduces.
  ASSERT_TRUE(DecodeHandover(kHandoverTag, Record(1, 1, path)));  // the well-formed one
  ASSERT_TRUE(DecodeHandover(kHandoverTag, Record(1, 1, longest)));
  // 21 bytes: a complete record followed by half a UTF-16 unit.
  std::vector<std::uint8_t> odd = Record(1, 1, path);
  odd.push_back(0);
  struct Case {
    const char* what;
    std::uintptr_t tag;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"another tag", kHandoverTag + 1, Record(1, 1, path)},
      {"empty", kHandoverTag, {}},
      {"header only", kHandoverTag, Record(1, 1, {})},
      {"half a header", kHandoverTag, {1, 0, 0, 0, 1}},
      {"odd length", kHandoverTag, odd},
      {"another version", kHandoverTag, Record(2, 1, path)},
      {"unknown action", kHandoverTag, Record(1, 3, path)},
      {"no terminating NUL", kHandoverTag, Record(1, 1, {'a', '.', 'j', 'p', 'g'})},
      {"NUL inside", kHandoverTag, Record(1, 1, {'a', 0, 'b', 0})},
      {"empty path", kHandoverTag, Record(1, 1, {0})},
      {"next with a path", kHandoverTag, Record(1, 2, path)},
      {"path too long", kHandoverTag, Record(1, 1, tooLong)},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodeHandover(c.tag, c.bytes)) << c.what;
}

}  // namespace
}  // namespace veltrane::app
