/*
 * Turns the text of .case files into lists of INI steps, and turns bytes or text back into the
 * same quoted notation. LoadIniCases reads the files of a folder in sorted order and hands each to
 * ParseIniCase, which walks it line by line with a LineReader. Any mistake throws a runtime_error
 * that gains the line number in the reader and the file name in the loader. Quote is the
 * counterpart of LineReader::Quoted, so its output can be pasted into a case file.
 */
#include "contract/ini_case_file.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace veltrane::contract {
namespace {

// Reads one line from left to right; each call takes up where the last one stopped, so the order
// of calls is the grammar of the line.
class LineReader {
 public:
  LineReader(const std::string& line, int number) : s_(line), number_(number) {}

  // Gives an empty string at the end of the line. Only a blank ends a word, so a quote written
  // directly after it becomes part of it.
  std::string Word() {
    SkipBlanks();
    std::size_t start = at_;
    while (at_ < s_.size() && s_[at_] != ' ' && s_[at_] != '\t') ++at_;
    return s_.substr(start, at_ - start);
  }

  // A quoted string as UTF-16 units; `bytes` refuses \u.
  std::wstring Quoted(bool bytes) {
    SkipBlanks();
    if (at_ >= s_.size() || s_[at_] != '"') Fail("a quoted string expected");
    ++at_;
    std::wstring out;
    for (;;) {
      if (at_ >= s_.size()) Fail("unterminated string");
      char c = s_[at_++];
      if (c == '"') return out;
      if (c != '\\') {
        // The cast matters where char is signed, as such a byte would then be negative and slip
        // past the test. Refusing raw bytes keeps UTF-8 text from being widened byte by byte into
        // wrong units.
        if (static_cast<unsigned char>(c) >= 0x80) Fail("write bytes above 0x7F as \\xHH");
        out += static_cast<wchar_t>(c);
        continue;
      }
      if (at_ >= s_.size()) Fail("unterminated escape");
      switch (char e = s_[at_++]) {
        case '\\':
          out += L'\\';
          break;
        case '"':
          out += L'"';
          break;
        case 'r':
          out += L'\r';
          break;
        case 'n':
          out += L'\n';
          break;
        case 't':
          out += L'\t';
          break;
        case 'v':
          out += L'\v';
          break;
        case 'f':
          out += L'\f';
          break;
        // Takes no further digits: \012 is a zero unit followed by the characters 1 and 2.
        case '0':
          out += L'\0';
          break;
        // Exactly two digits are read, so \x41B gives A and then B.
        case 'x':
          out += static_cast<wchar_t>(Hex(2));
          break;
        case 'u':
          // File contents are bytes, and a unit above 0xFF could not be narrowed to one.
          if (bytes) Fail("\\u in file contents");
          out += static_cast<wchar_t>(Hex(4));
          break;
        default:
          Fail(std::string("unknown escape \\") + e);
      }
    }
  }

  // Compares a whole word, so the arrow needs a blank between it and the quoted string that
  // follows.
  void Expect(const std::string& word) {
    if (Word() != word) Fail("\"" + word + "\" expected");
  }

  void End() {
    SkipBlanks();
    if (at_ != s_.size()) Fail("unexpected text at the end of the line");
  }

  // Never returns, which lets callers use it in the middle of a parse without a value to hand
  // back.
  [[noreturn]] void Fail(const std::string& why) const {
    throw std::runtime_error("line " + std::to_string(number_) + ": " + why);
  }

 private:
  void SkipBlanks() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t')) ++at_;
  }
  // Shifts the value by one hex digit each round: 4F gives 4, then 4 * 16 + 15 = 79. Callers ask
  // for at most four digits, so it cannot overflow.
  unsigned Hex(int digits) {
    unsigned v = 0;
    for (int i = 0; i < digits; ++i) {
      if (at_ >= s_.size()) Fail("short hex escape");
      const char c = s_[at_++];
      const int d = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
      if (d < 0) Fail("bad hex digit");
      v = v * 16 + static_cast<unsigned>(d);
    }
    return v;
  }

  // A reference, not a copy: the line must outlive the reader and stay unchanged while it is in
  // use.
  const std::string& s_;
  int number_;
  std::size_t at_ = 0;
};

std::string Narrow(const std::wstring& units) {
  return std::string(units.begin(), units.end());  // every unit is a byte here
}

}  // namespace

IniCase ParseIniCase(const std::string& name, const std::string& text) {
  IniCase c{name, std::nullopt, {}};
  std::istringstream in(text);
  std::string line;
  // Blank and comment lines are counted too, so the number matches what an editor shows.
  for (int number = 1; std::getline(in, line); ++number) {
    // Files are read in binary, so a CRLF line ending leaves its carriage return here, where End
    // would reject it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    LineReader r(line, number);
    const std::string word = r.Word();
    if (word.empty() || word[0] == '#') continue;
    // Read is the starting kind, which is why the read branch sets none.
    IniStep step{IniStep::Kind::Read, number, {}, {}, {}, {}, {}};
    if (word == "file") {
      // The optional tells a case with no file from one with an empty file, so even an empty one
      // counts as given and may not be repeated.
      if (c.file || !c.steps.empty()) r.Fail("\"file\" comes once, before the steps");
      c.file = Narrow(r.Quoted(true));
      r.End();
      continue;
    }
    if (word == "read") {
      step.section = r.Quoted(false);
      step.key = r.Quoted(false);
      step.value = r.Quoted(false);
      r.Expect("->");
      step.result = r.Quoted(false);
    } else if (word == "write") {
      step.kind = IniStep::Kind::Write;
      step.section = r.Quoted(false);
      step.key = r.Quoted(false);
      step.value = r.Quoted(false);
    } else if (word == "expect") {
      step.kind = IniStep::Kind::Expect;
      step.bytes = Narrow(r.Quoted(true));
    } else if (word == "expect-utf16le") {
      step.kind = IniStep::Kind::Expect;
      // The byte order mark comes first, then each unit with its low byte first: A becomes 41 00.
      step.bytes = "\xFF\xFE";
      for (const wchar_t unit : r.Quoted(false)) {
        step.bytes += static_cast<char>(unit & 0xFF);
        step.bytes += static_cast<char>((unit >> 8) & 0xFF);
      }
    } else if (word == "save") {
      step.kind = IniStep::Kind::Save;
      step.key = r.Quoted(false);
      step.value = r.Quoted(false);
    } else if (word == "load") {
      step.kind = IniStep::Kind::Load;
      step.key = r.Quoted(false);
      step.value = r.Quoted(false);
      r.Expect("->");
      step.result = r.Quoted(false);
    } else if (word == "open") {
      step.kind = IniStep::Kind::Open;
    } else {
      r.Fail("unknown step \"" + word + "\"");
    }
    // Checked for every step, so a surplus argument is an error rather than silently ignored.
    r.End();
    c.steps.push_back(std::move(step));
  }
  // A file with only comments or a file line would test nothing, so it is refused.
  if (c.steps.empty()) throw std::runtime_error("no steps");
  return c;
}

std::vector<IniCase> LoadIniCases(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ".case")
      files.push_back(entry.path());
  // Directory iteration has no fixed order; sorting makes the order of cases repeatable.
  std::sort(files.begin(), files.end());
  std::vector<IniCase> cases;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string name = path.stem().string();
    try {
      cases.push_back(ParseIniCase(name, text.str()));
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(path.filename().string() + ": " + e.what());
    }
  }
  return cases;
}

std::filesystem::path IniCaseFolder(const std::filesystem::path& programPath) {
  // An empty variable counts as unset.
  if (const char* set = std::getenv("VELTRANE_INI_CASES"); set && *set) return set;
  // Two levels up from the program's folder: /r/out/bin/t leads to /r/tests/contract/ini_cases.
  return programPath.parent_path() / ".." / ".." / "tests" / "contract" / "ini_cases";
}

namespace {
// Serves both byte strings and wide text; bytes says how a unit is widened.
template <typename Units>
std::string Quote(const Units& units, bool bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (auto unit : units) {
    const unsigned c = bytes ? static_cast<unsigned char>(unit) : static_cast<unsigned>(unit);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\v':
        out += "\\v";
        break;
      case '\f':
        out += "\\f";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else if (c <= 0xFF) {
          // Two digits, high half first: 0xE9 becomes \xE9.
          out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
        } else {
          out += "\\u";
          // Takes four bits at a time from the top: 0x20AC gives 2, 0, A, C.
          for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 15];
        }
    }
  }
  return out + "\"";
}
}  // namespace

std::string QuoteBytes(const std::string& bytes) { return Quote(bytes, true); }
std::string QuoteText(const std::wstring& text) { return Quote(text, false); }

}  // namespace veltrane::contract
