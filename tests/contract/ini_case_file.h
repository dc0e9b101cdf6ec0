// INI cases: a settings file's bytes, the reads and writes to perform on it
// and what each must give, kept as text files so that the simulation and the
// system's private-profile functions answer the very same questions.
//
// One step a line; "#" starts a comment line; strings are double-quoted with
// the escapes \\ \" \r \n \t \v \f \0 \xHH (a byte in file contents, the
// character U+00HH elsewhere) and \uHHHH (a UTF-16 unit, not in file contents):
//   file   "<bytes>"                        the file before the first step (else none)
//   read   "<section>" "<key>" "<default>" -> "<value>"
//   write  "<section>" "<key>" "<value>"
//   expect "<bytes>"                        the file's bytes at this point
//   expect-utf16le "<text>"                 the file is the UTF-16LE mark and this text
// and through the program's own settings-file code, section "Settings":
//   save   "<key>" "<value>"                written as the program writes a setting
//   load   "<key>" "<default>" -> "<value>" read as the program reads a setting
//   open                                    the program's look at the file at start-up
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::contract {

struct IniStep {
  enum class Kind { Read, Write, Expect, Save, Load, Open } kind;
  int line = 0;
  std::wstring section, key, value;  // value: the default of a read, the text written
  std::wstring result;               // a read's expected value
  std::string bytes;                 // an expect's file contents
};

struct IniCase {
  std::string name;
  std::optional<std::string> file;
  std::vector<IniStep> steps;
};

// Throws std::runtime_error naming the line when the text is not a case.
IniCase ParseIniCase(const std::string& name, const std::string& text);
std::vector<IniCase> LoadIniCases(const std::filesystem::path& folder);
// VELTRANE_INI_CASES when set, else tests/contract/ini_cases of the tree the
// test program was built in (build/<tree>/<program>).
std::filesystem::path IniCaseFolder(const std::filesystem::path& programPath);

// Both in the case syntax, for messages that can be pasted into a case.
std::string QuoteBytes(const std::string& bytes);
std::string QuoteText(const std::wstring& text);

}  // namespace veltrane::contract
