// Any text the spin box or a hand-edited config.ini can hand the decimal
// parser: it must answer within 32 bits or not at all.
#include "platform/decimal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::wstring text;
  for (std::size_t i = 0; i + 1 < size; i += 2)
    text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
  const auto value = veltrane::ParseDecimal(text);
  // Whatever parses must survive printing and parsing again unchanged.
  if (value && veltrane::ParseDecimal(std::to_wstring(*value)) != value) std::abort();
  return 0;
}
