// Listing a folder's files: what the slideshow sees of a folder on either
// backend. The order is the system's own, so it is not compared here.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "contract/contract_fixture.h"

namespace veltrane::contract {
namespace {

using ::testing::UnorderedElementsAre;

TEST_F(ContractTest, ListFilesGivesTheFilesDirectlyInAFolder) {
  const std::wstring dir = Backend().TempDir() + L"pictures";
  Backend().MakeFolder(dir);
  Backend().WriteFile(dir + L"\\b.jpg", "x");
  Backend().WriteFile(dir + L"\\A.PNG", "");
  Backend().WriteFile(dir + L"\\notes.txt", "text");
  Backend().MakeFolder(dir + L"\\sub.jpg");
  Backend().WriteFile(dir + L"\\sub.jpg\\inner.jpg", "x");
  Backend().MakeFolder(dir + L"\\empty");

  const auto names = Os().ListFiles(dir);
  ASSERT_TRUE(names.has_value());
  EXPECT_THAT(*names, UnorderedElementsAre(L"b.jpg", L"A.PNG", L"notes.txt"));
  // A trailing backslash names the same folder.
  const auto again = Os().ListFiles(dir + L"\\");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->size(), 3u);

  const auto empty = Os().ListFiles(dir + L"\\empty");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(Os().ListFiles(dir + L"\\missing").has_value());
  EXPECT_FALSE(Os().ListFiles(dir + L"\\b.jpg").has_value());  // a file is no folder
}

TEST_F(ContractTest, FullPathNamesResolveDotsAndRelativeNames) {
  const std::wstring dir = Backend().TempDir();  // "X:\\...\\"
  EXPECT_EQ(Os().GetFullPathName(dir + L"a\\..\\b\\.\\c.jpg"), dir + L"b\\c.jpg");
  EXPECT_EQ(Os().GetFullPathName(dir + L"b/c.jpg"), dir + L"b\\c.jpg");
  EXPECT_EQ(Os().GetFullPathName(dir + L"b\\c.jpg"), dir + L"b\\c.jpg");
  const std::wstring relative = Os().GetFullPathName(L"c d.jpg");
  EXPECT_EQ(relative.substr(1, 2), L":\\");
  const std::wstring name = L"\\c d.jpg";
  ASSERT_GT(relative.size(), name.size());
  EXPECT_EQ(relative.substr(relative.size() - name.size()), name);
}

}  // namespace
}  // namespace veltrane::contract
