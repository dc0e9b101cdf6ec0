// What the os_headless_*.cpp files share: the call log's spelling of
// arguments, and a host file read whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/text.h"

namespace veltrane::headless {

// A text argument as the call log quotes it.
inline std::string Q(const std::wstring& text) { return "\"" + ToUtf8(text) + "\""; }
inline std::string Q(const std::string& text) { return "\"" + text + "\""; }
// A number argument as the call log writes it.
inline std::string N(std::int64_t v) { return std::to_string(v); }
inline std::string U(std::uint64_t v) { return std::to_string(v); }

// The bytes of the regular file at `path`, or nothing when there is none.
std::optional<std::vector<std::uint8_t>> ReadHostFile(const std::filesystem::path& path);
// The size of the regular file at `path`, 0 when there is none.
std::uint64_t HostFileSize(const std::filesystem::path& path);

}  // namespace veltrane::headless
