/*
 * Runs a table of texts through ParseDecimal and compares each result with the expected int or
 * with nullopt for a refusal.
 */
#include "platform/decimal.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(Decimal, ParsesSignedDecimalsWithin32BitsAndNothingElse) {
  struct Case {
    const wchar_t* text;
    // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an
    // int before the minus applies.
    std::optional<int> value;
  } cases[] = {
      {L"5", 5},
      {L"+5", 5},
      {L"-5", -5},
      {L"007", 7},
      {L"-2147483648", -2147483647 - 1},
      {L"2147483647", 2147483647},
      {L"2147483648", std::nullopt},
      {L"", std::nullopt},
      {L"+", std::nullopt},
      {L"-", std::nullopt},
      {L"+-5", std::nullopt},
      {L"++5", std::nullopt},
      {L" 5", std::nullopt},
      {L"5 ", std::nullopt},
      {L"1.0", std::nullopt},
      {L"0x10", std::nullopt},
      {L"\u0663", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << "text: " << c.text;
}

}  // namespace
}  // namespace veltrane
