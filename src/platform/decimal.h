// Decimal integers as the program reads them from text the user or a file
// gives: an optional sign, then digits only, within 32 bits.
#pragma once

#include <optional>
#include <string_view>

namespace veltrane {

std::optional<int> ParseDecimal(std::wstring_view text);

}  // namespace veltrane
