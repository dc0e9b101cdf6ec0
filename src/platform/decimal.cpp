#include "platform/decimal.h"

#include <charconv>
#include <string>

namespace veltrane {

std::optional<int> ParseDecimal(std::wstring_view text) {
  std::string narrow;
  for (wchar_t c : text) {
    if (c > 127) return std::nullopt;
    narrow.push_back(static_cast<char>(c));
  }
  const char* first = narrow.data();
  const char* last = first + narrow.size();
  // from_chars takes a minus but not a plus; after the sign a digit must come.
  const bool plus = first != last && *first == '+';
  if (first != last && (*first == '+' || *first == '-') && last - first > 1 &&
      (first[1] < '0' || first[1] > '9'))
    return std::nullopt;
  if (plus) ++first;
  int value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (first == last || ec != std::errc() || end != last) return std::nullopt;
  return value;
}

}  // namespace veltrane
