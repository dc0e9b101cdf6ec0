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

// What a save needs of the system: a new file flushed and moved over the old
// one whole, a file deleted, and the room left on the drive.
TEST_F(ContractTest, ANewFileTakesTheOldOnesPlaceAndAFileGoes) {
  const std::wstring folder = Backend().TempDir();
  const std::wstring path = folder + L"config.ini", fresh = path + L".new";
  const std::vector<std::uint8_t> old(300, 'o'), replacement = {'n', '\r', '\n'};
  ASSERT_TRUE(Os().WriteFile(path, old));
  ASSERT_TRUE(Os().WriteFile(fresh, replacement));
  EXPECT_TRUE(Os().FlushFile(fresh));
  ASSERT_TRUE(Os().MoveFileEx(fresh, path,
                              os::win::kMoveFileReplaceExisting | os::win::kMoveFileWriteThrough));
  EXPECT_EQ(Os().ReadFile(path, UINT64_MAX, nullptr, nullptr), replacement);
  EXPECT_FALSE(Os().FileExists(fresh));

  EXPECT_FALSE(Os().FlushFile(fresh));
  EXPECT_FALSE(Os().DeleteFile(fresh));
  EXPECT_EQ(Os().GetLastError(), static_cast<std::uint32_t>(os::win::kErrorFileNotFound));
  EXPECT_TRUE(Os().DeleteFile(path));
  EXPECT_FALSE(Os().FileExists(path));

  const auto room = Os().GetDiskFreeSpace(folder);
  ASSERT_TRUE(room);
  EXPECT_GT(*room, 0u);
  EXPECT_FALSE(Os().GetDiskFreeSpace(folder + L"missing\\"));
}

}  // namespace
}  // namespace veltrane::contract
