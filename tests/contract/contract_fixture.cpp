/*
 * Keeps registry tests apart and cleans up after them: set-up derives a key path from the running
 * test, SetValue writes a value and records it, and tear-down deletes what was recorded.
 */
#include "contract/contract_fixture.h"

namespace veltrane::contract {

using namespace os::win;

void ContractRegistryTest::SetUp() {
  // The base set-up must come first, since Os() below goes through the backend it makes.
  ContractTest::SetUp();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // The tick count keeps reruns in one Wine prefix apart.
  base_ = L"Software\\VeltraneContractTest\\" + std::wstring(name.begin(), name.end()) + L"-" +
          std::to_wstring(Os().TickCount());
}

void ContractRegistryTest::TearDown() {
  for (const auto& [subKey, name] : created_) {
    os::Hkey key = 0;
    // A key that no longer opens, such as one the test deleted itself, is passed over without
    // failing the test.
    if (Os().RegOpenKeyEx(kHkeyCurrentUser, subKey, kKeySetValue, &key) == kErrorSuccess) {
      Os().RegDeleteValue(key, name);
      Os().RegCloseKey(key);
    }
  }
}

void ContractRegistryTest::SetValue(const std::wstring& subKey, const std::wstring& name,
                                    std::uint32_t type, const std::vector<std::uint8_t>& data) {
  os::Hkey key = 0;
  ASSERT_EQ(Os().RegCreateKeyEx(kHkeyCurrentUser, subKey, kKeyAllAccess, &key), kErrorSuccess);
  // Recorded before the value is set, so tear-down tries to delete it even if the next check
  // fails.
  created_.insert({subKey, name});
  EXPECT_EQ(Os().RegSetValueEx(key, name, type, data), kErrorSuccess);
  EXPECT_EQ(Os().RegCloseKey(key), kErrorSuccess);
}

std::vector<std::uint8_t> Utf16z(const std::wstring& text) {
  std::vector<std::uint8_t> out;
  // The low byte goes first, so L"A" becomes 41 00 00 00.
  for (wchar_t c : text + L'\0') {
    out.push_back(static_cast<std::uint8_t>(c & 0xFF));
    out.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
  }
  return out;
}

}  // namespace veltrane::contract
