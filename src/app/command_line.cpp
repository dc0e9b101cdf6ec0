/*
 * Turns the program's arguments into one command, and packs a command into the byte record a
 * second copy sends to the running one. Parsing stops at the first argument that does not fit and
 * hands it back for the usage text. Encoding and decoding share one layout: version, action code,
 * UTF-16LE path, closing NUL. The decoder accepts a record only if encoding its command again
 * would give the same bytes.
 */
#include "app/command_line.h"

#include <utility>

#include "app/product_names.h"
#include "platform/utf16le.h"

namespace veltrane::app {

namespace {

constexpr std::wstring_view kNext = L"-next";
constexpr std::size_t kHeaderBytes = 8;
constexpr std::uint32_t kPictureCode = 1;
constexpr std::uint32_t kNextCode = 2;

// A switch by its first character; paths Explorer passes never start so.
bool LooksLikeSwitch(const std::wstring& argument) {
  return !argument.empty() && (argument.front() == L'-' || argument.front() == L'/');
}

// Low byte first whatever the machine's byte order: 2 goes out as 02 00 00 00.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[at + static_cast<std::size_t>(i)];
  return v;
}

}  // namespace

// With no arguments the result is a command whose action is None, not an error.
ParsedCommandLine ParseCommandLine(const std::vector<std::wstring>& arguments) {
  Command command;
  for (const std::wstring& argument : arguments) {
    const auto wrong = [&] { return ParsedCommandLine{std::nullopt, {argument}}; };
    if (argument == kHiddenArgument) {
      if (command.hidden) return wrong();
      command.hidden = true;
    } else if (argument == kNext) {
      // Refuses a second -next as well as one that follows a picture.
      if (command.action != Command::Action::None) return wrong();
      command.action = Command::Action::NextPicture;
    } else if (argument.empty() || LooksLikeSwitch(argument) ||
               command.action == Command::Action::NextPicture) {
      return wrong();
    } else if (command.action == Command::Action::None) {
      command.action = Command::Action::Picture;
      command.picture = argument;
    }
    // Several files dropped on the program's icon arrive as several
    // pictures: the first is taken, as a drop on the window takes it.
  }
  return {command, {}};
}

std::wstring UsageText(const UsageError& error) {
  return L"Unknown argument \"" + error.argument +
         L"\".\n\nUsage:\n  veltrane.exe [-hidden] [picture]\n  veltrane.exe -next";
}

// The hidden flag is not sent. An action of None goes out as a picture with an empty path, which
// DecodeHandover refuses.
std::vector<std::uint8_t> EncodeHandover(const Command& command) {
  std::vector<std::uint8_t> bytes;
  PutU32(bytes, kHandoverVersion);
  PutU32(bytes, command.action == Command::Action::NextPicture ? kNextCode : kPictureCode);
  const std::vector<std::uint8_t> text =
      PackUtf16Le(command.action == Command::Action::Picture ? command.picture : std::wstring());
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

std::optional<Command> DecodeHandover(std::uintptr_t tag, std::span<const std::uint8_t> bytes) {
  // The size is tested before the subtraction, which would wrap on a shorter record. The least is
  // 10 bytes: the header and the NUL.
  if (tag != kHandoverTag || bytes.size() < kHeaderBytes + 2 ||
      (bytes.size() - kHeaderBytes) % 2 != 0)
    return std::nullopt;
  const std::size_t chars = (bytes.size() - kHeaderBytes) / 2;
  // The count includes the NUL, so the longest path is one unit shorter than the limit.
  if (chars > kMaxHandoverPathChars || GetU32(bytes, 0) != kHandoverVersion) return std::nullopt;
  std::wstring text = UnpackUtf16Le(bytes.subspan(kHeaderBytes));
  // Exactly one NUL, at the end.
  if (text.find(L'\0') + 1 != text.size()) return std::nullopt;
  text.pop_back();

  Command command;
  switch (GetU32(bytes, 4)) {
    case kPictureCode:
      if (text.empty()) return std::nullopt;
      command.action = Command::Action::Picture;
      command.picture = std::move(text);
      return command;
    case kNextCode:
      if (!text.empty()) return std::nullopt;
      command.action = Command::Action::NextPicture;
      return command;
    default:
      return std::nullopt;
  }
}

}  // namespace veltrane::app
