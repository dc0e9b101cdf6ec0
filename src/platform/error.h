// The one error type that carries a message to the user. Handlers raise it;
// the application's default error display shows its text.
#pragma once

#include <new>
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

// What the user reads when memory runs out in the middle of an action.
inline constexpr wchar_t kOutOfMemoryText[] = L"There is not enough memory to finish this action.";

// Runs `action` as an event handler does: an Error it raises reaches `report`
// with its text, and so does running out of memory, which must neither end
// the program nor show a library's name for it.
template <class Action, class Report>
void ReportingErrors(Action&& action, Report&& report) {
  try {
    action();
  } catch (const Error& e) {
    report(e.Message());
  } catch (const std::bad_alloc&) {
    report(std::wstring(kOutOfMemoryText));
  }
}

// A system message as the user reads it: without the line break, blanks and
// full stops the system ends it with.
std::wstring TrimSystemText(std::wstring text);

// Replaces the first "%s" of `pattern` with `value`.
std::wstring Format(const std::wstring& pattern, const std::wstring& value);

}  // namespace veltrane
