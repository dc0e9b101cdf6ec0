// What the program is asked to do when it starts, and the small record a
// second copy hands that request over in, so the copy already running does it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltrane::app {

// The request of a command line or of a handed-over record.
struct Command {
  enum class Action { None, Picture, NextPicture };
  Action action = Action::None;
  bool hidden = false;   // "-hidden": the window stays in the tray
  std::wstring picture;  // Action::Picture only
  bool operator==(const Command&) const = default;
};

// What the user typed wrong: the argument the usage box names.
struct UsageError {
  std::wstring argument;
};

// `veltrane.exe [-hidden] [PICTURE...]` or `veltrane.exe -next`, the
// arguments already split the system's way. Switches are exact and
// case-sensitive; any other argument that starts with '-' is an unknown
// switch, as is a picture or switch after -next. Of several pictures the
// first is taken.
struct ParsedCommandLine {
  std::optional<Command> command;
  UsageError error;  // when there is no command
};
ParsedCommandLine ParseCommandLine(const std::vector<std::wstring>& arguments);

// The short usage box's text for a wrong argument.
std::wstring UsageText(const UsageError& error);

// The handed-over record, sent as WM_COPYDATA: the tag goes in dwData, the
// bytes are a little-endian header (version, action) followed by the
// picture's full path in UTF-16 with its terminating NUL (a lone NUL for
// -next). A copy of another version finds a tag or version it does not know
// and refuses the record, so the sender says that it was not taken.
inline constexpr std::uintptr_t kHandoverTag = 0x56544C43;  // "VTLC"
inline constexpr std::uint32_t kHandoverVersion = 1;
// The running copy's answer, the message's result. Refused is what any
// window answers for a record it does not know; a copy of an earlier
// version answers only Refused or Taken.
enum class HandoverAnswer : std::intptr_t {
  Refused = 0,
  Taken = 1,
  // Its start-up has not finished: asked again a little later, it may take it.
  NotReady = 2,
};
// Long enough for any path Windows accepts, NUL included.
inline constexpr std::size_t kMaxHandoverPathChars = 32768;

std::vector<std::uint8_t> EncodeHandover(const Command& command);
// The command a record carries, or nothing when anything about it is wrong:
// tag, size, version, action, a path that is missing, empty, too long, holds
// a NUL before its end or is not NUL-terminated. The -hidden flag never
// travels: the running copy stays as it is.
std::optional<Command> DecodeHandover(std::uintptr_t tag, std::span<const std::uint8_t> bytes);

}  // namespace veltrane::app
