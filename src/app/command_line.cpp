/*
 * Turns start-up arguments into a Command and carries a Command between two copies as bytes.
 * ParseCommandLine stops at the first argument it cannot accept and returns it for UsageText to
 * quote. EncodeHandover writes a header and a UTF-16 path, and DecodeHandover checks that same
 * layout before it gives a Command, so the two must change together.
 */
#include "app/command_line.h"

#include "app/config.h"

namespace veltrane::app {

namespace {

constexpr std::wstring_view kNext = L"-next";
constexpr std::size_t kHeaderBytes = 8;
// These codes travel in the record, so changing one needs a new kHandoverVersion, or a copy with
// the old codes would misread the action.
constexpr std::uint32_t kPictureCode = 1;
constexpr std::uint32_t kNextCode = 2;

// A switch by its first character; paths Explorer passes never start so.
bool LooksLikeSwitch(const std::wstring& argument) {
  return !argument.empty() && (argument.front() == L'-' || argument.front() == L'/');
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Does no bounds check: the caller must make sure that four bytes follow `at`. Starts from the
// highest byte, since the record is little-endian.
std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[at + static_cast<std::size_t>(i)];
  return v;
}

// UTF-16 code units of a wide text (wchar_t is UTF-32 off Windows).
std::vector<std::uint16_t> ToUtf16(const std::wstring& text) {
  std::vector<std::uint16_t> units;
  for (wchar_t ch : text) {
    const auto c = static_cast<std::uint32_t>(ch);
    // Beyond 16 bits a character takes two surrogates: 0x1F600 leaves 0xF600, whose upper bits
    // give 0xD83D and whose low ten bits give 0xDE00.
    if (c > 0xFFFF) {
      units.push_back(static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<std::uint16_t>(c));
    }
  }
  return units;
}

std::wstring FromUtf16(const std::vector<std::uint16_t>& units) {
  std::wstring text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t c = units[i];
    // Pairs are joined only where wchar_t has 32 bits. An unpaired surrogate is kept as it is, so
    // encoding the text again gives the same units.
    if constexpr (sizeof(wchar_t) == 4) {
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
          units[i + 1] < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
        ++i;
      }
    }
    text.push_back(static_cast<wchar_t>(c));
  }
  return text;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::wstring>& arguments) {
  Command command;
  for (const std::wstring& argument : arguments) {
    const auto wrong = [&] { return ParsedCommandLine{std::nullopt, {argument}}; };
    if (argument == kHiddenArgument) {
      if (command.hidden) return wrong();
      command.hidden = true;
    } else if (argument == kNext) {
      if (command.action != Command::Action::None) return wrong();
      command.action = Command::Action::NextPicture;
    } else if (argument.empty() || LooksLikeSwitch(argument) ||
               command.action == Command::Action::NextPicture) {
      // Tested before the picture case so that arguments after the first picture pass through it
      // too: in "a.bmp -x" the -x makes the whole line wrong.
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

std::vector<std::uint8_t> EncodeHandover(const Command& command) {
  std::vector<std::uint8_t> bytes;
  PutU32(bytes, kHandoverVersion);
  // An action of None is written as a picture with an empty path, which DecodeHandover refuses.
  PutU32(bytes, command.action == Command::Action::NextPicture ? kNextCode : kPictureCode);
  std::vector<std::uint16_t> units =
      ToUtf16(command.action == Command::Action::Picture ? command.picture : std::wstring());
  units.push_back(0);
  for (std::uint16_t u : units) {
    bytes.push_back(static_cast<std::uint8_t>(u));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return bytes;
}

std::optional<Command> DecodeHandover(std::uintptr_t tag, std::span<const std::uint8_t> bytes) {
  // The size is tested first because the subtraction is unsigned and GetU32 relies on it. The
  // smallest record is 10 bytes; a path of four units takes 8 + 2 * 5 = 18.
  if (tag != kHandoverTag || bytes.size() < kHeaderBytes + 2 ||
      (bytes.size() - kHeaderBytes) % 2 != 0)
    return std::nullopt;
  const std::size_t chars = (bytes.size() - kHeaderBytes) / 2;
  if (chars > kMaxHandoverPathChars || GetU32(bytes, 0) != kHandoverVersion) return std::nullopt;
  std::vector<std::uint16_t> units(chars);
  for (std::size_t i = 0; i < chars; ++i)
    units[i] = static_cast<std::uint16_t>(bytes[kHeaderBytes + 2 * i] |
                                          (bytes[kHeaderBytes + 2 * i + 1] << 8));
  // Exactly one NUL, at the end.
  for (std::size_t i = 0; i < chars; ++i)
    if ((units[i] == 0) != (i + 1 == chars)) return std::nullopt;
  units.pop_back();

  Command command;
  switch (GetU32(bytes, 4)) {
    case kPictureCode:
      // A picture must have a path and -next must have none, so an accepted record encodes back to
      // the same bytes.
      if (units.empty()) return std::nullopt;
      command.action = Command::Action::Picture;
      command.picture = FromUtf16(units);
      return command;
    case kNextCode:
      if (!units.empty()) return std::nullopt;
      command.action = Command::Action::NextPicture;
      return command;
    default:
      return std::nullopt;
  }
}

}  // namespace veltrane::app
