// The one error type that carries a message to the user. Handlers raise it;
// the application's default error display shows its text.
#pragma once

#include <stdexcept>
#include <string>

namespace veltrane {

class Error : public std::runtime_error {
 public:
  explicit Error(std::wstring message)
      : std::runtime_error("veltrane::Error"), message_(std::move(message)) {}
  const std::wstring& Message() const { return message_; }

 private:
  std::wstring message_;
};

// A system message as the user reads it: without the line break, blanks and
// full stops the system ends it with.
std::wstring TrimSystemText(std::wstring text);

// Replaces the first "%s" of `pattern` with `value`.
std::wstring Format(const std::wstring& pattern, const std::wstring& value);

}  // namespace veltrane
