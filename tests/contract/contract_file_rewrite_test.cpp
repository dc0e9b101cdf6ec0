// A file written over another holds exactly the new bytes: nothing of a
// longer file it replaces is left after them.
#include <cstdint>
#include <string>
#include <vector>

#include "contract/contract_fixture.h"

namespace veltrane::contract {
namespace {

TEST_F(ContractTest, AShorterWriteOverALongerFileLeavesNoOldBytes) {
  const std::wstring path = Backend().TempDir() + L"config.ini.new";
  const std::vector<std::uint8_t> longer(600, 'x');
  const std::vector<std::uint8_t> shorter = {0xFF, 0xFE, 'a', 0};
  ASSERT_TRUE(Os().WriteFile(path, longer));
  ASSERT_TRUE(Os().WriteFile(path, shorter));
  EXPECT_EQ(Os().ReadFile(path, UINT64_MAX, nullptr, nullptr), shorter);
  // Down to nothing, too.
  ASSERT_TRUE(Os().WriteFile(path, {}));
  EXPECT_EQ(Os().ReadFile(path, UINT64_MAX, nullptr, nullptr), std::vector<std::uint8_t>{});
}

}  // namespace
}  // namespace veltrane::contract
