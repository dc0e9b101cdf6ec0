/*
 * These tests hold the registry calls of the backend behind Os() to fixed result codes and stored
 * bytes. Each one works beneath the fixture's Base() key under the current user, writing with
 * SetValue or RegCreateKeyEx and then reading back through a newly opened handle. The handle's
 * access mask decides what it may do, so tests open it with just the rights they need. Setup calls
 * use ASSERT, because a failed open would leave the later calls without a valid handle.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "contract/contract_fixture.h"

namespace veltrane::contract {
namespace {

using namespace os::win;
// The expected result for a key path that begins with a backslash, distinct from the one for a
// missing key.
constexpr std::int32_t kErrorBadPathname = 161;

TEST_F(ContractRegistryTest, OpeningAMissingKeyFailsWithFileNotFound) {
  os::Hkey key = 0;
  EXPECT_EQ(Os().RegOpenKeyEx(kHkeyCurrentUser, Base() + L"\\Missing", kKeyRead, &key),
            kErrorFileNotFound);
}

TEST_F(ContractRegistryTest, CreatingMakesEveryMissingKeyOnThePathAndReopensAnExistingOne) {
  os::Hkey key = 0;
  // One call has to make three keys. The loop then opens each level by itself, which fails if only
  // the deepest one became a real key.
  ASSERT_EQ(Os().RegCreateKeyEx(kHkeyCurrentUser, Base() + L"\\a\\b\\c", kKeyAllAccess, &key),
            kErrorSuccess);
  EXPECT_EQ(Os().RegCloseKey(key), kErrorSuccess);
  for (const wchar_t* sub : {L"\\a", L"\\a\\b", L"\\a\\b\\c"}) {
    SCOPED_TRACE(testing::Message() << sub);
    ASSERT_EQ(Os().RegOpenKeyEx(kHkeyCurrentUser, Base() + sub, kKeyRead, &key), kErrorSuccess);
    EXPECT_EQ(Os().RegCloseKey(key), kErrorSuccess);
  }
  // The same call on a path that now exists must succeed as an open does, not report a duplicate.
  ASSERT_EQ(Os().RegCreateKeyEx(kHkeyCurrentUser, Base() + L"\\a\\b\\c", kKeyAllAccess, &key),
            kErrorSuccess);
  EXPECT_EQ(Os().RegCloseKey(key), kErrorSuccess);
}

TEST_F(ContractRegistryTest, KeyPathsMatchWithoutRegardToCaseButRefuseALeadingBackslash) {
  os::Hkey key = 0;
  ASSERT_EQ(Os().RegCreateKeyEx(kHkeyCurrentUser, Base() + L"\\MixedCase", kKeyAllAccess, &key),
            kErrorSuccess);
  Os().RegCloseKey(key);
  // One trailing backslash is tolerated in the second case, while the third differs from the
  // created path only by its leading one.
  struct Case {
    std::wstring path;
    std::int32_t expected;
  } cases[] = {
      {Base() + L"\\mixedcase", kErrorSuccess},
      {Base() + L"\\MIXEDCASE\\", kErrorSuccess},
      {L"\\" + Base() + L"\\MixedCase", kErrorBadPathname},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.path.begin(), c.path.end()));
    const std::int32_t result = Os().RegOpenKeyEx(kHkeyCurrentUser, c.path, kKeyRead, &key);
    EXPECT_EQ(result, c.expected);
    // A refused open yields no handle, and key may still hold the number of one already closed, so
    // close only after success.
    if (result == kErrorSuccess) Os().RegCloseKey(key);
  }
}

TEST_F(ContractRegistryTest, ValuesKeepTheirTypeAndBytes) {
  // The blob mixes 0 and 255 so that any handling as text would show, and the empty string has no
  // bytes at all, not even a terminator.
  struct Case {
    const wchar_t* name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
  } cases[] = {
      {L"Text", kRegSz, Utf16z(L"\"C:\\Tools\\tool.exe\" -hidden")},
      {L"Expand", kRegExpandSz, Utf16z(L"%WINDIR%\\x")},
      {L"Number", kRegDword, {6, 0, 0, 0}},
      {L"Blob", kRegBinary, {0, 255, 1, 254, 2}},
      {L"Empty", kRegSz, {}},
  };
  // All values are written before any is read, so a write that disturbed another value would be
  // noticed.
  for (const Case& c : cases) SetValue(Base(), c.name, c.type, c.data);

  os::Hkey key = 0;
  ASSERT_EQ(Os().RegOpenKeyEx(kHkeyCurrentUser, Base(), kKeyRead, &key), kErrorSuccess);
  for (const Case& c : cases) {
    const std::wstring name = c.name;
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    os::RegValue value;
    // 1024 is only the room offered and exceeds every case, so the size of value.data must come
    // from what was stored.
    ASSERT_EQ(Os().RegQueryValueEx(key, c.name, 1024, &value), kErrorSuccess);
    EXPECT_EQ(value.type, c.type);
    EXPECT_EQ(value.data, c.data);
    // A value name matches without regard to case, and a buffer of exactly
    // the data's size is enough.
    os::RegValue again;
    // For the empty value this offers a buffer of 0 bytes, which must still succeed. Only the Text
    // row asks in another case.
    EXPECT_EQ(Os().RegQueryValueEx(key, name == L"Text" ? L"TEXT" : name,
                                   static_cast<std::uint32_t>(c.data.size()), &again),
              kErrorSuccess);
    EXPECT_EQ(again.data, c.data);
  }
  EXPECT_EQ(Os().RegCloseKey(key), kErrorSuccess);
}

TEST_F(ContractRegistryTest, MissingValuesAndShortBuffersAreReported) {
  SetValue(Base(), L"Layout_MaximumRowCount", kRegDword, {6, 0, 0, 0});
  SetValue(Base(), L"Long", kRegBinary, {1, 2, 3, 4, 5, 6, 7, 8});
  os::Hkey key = 0;
  ASSERT_EQ(Os().RegOpenKeyEx(kHkeyCurrentUser, Base(), kKeyAllAccess, &key), kErrorSuccess);
  os::RegValue value;
  EXPECT_EQ(Os().RegQueryValueEx(key, L"Absent", 4, &value), kErrorFileNotFound);
  // Eight bytes are stored and four are offered: the value exists, so the answer differs from that
  // for an absent one.
  EXPECT_EQ(Os().RegQueryValueEx(key, L"Long", 4, &value), kErrorMoreData);
  EXPECT_EQ(Os().RegDeleteValue(key, L"Absent"), kErrorFileNotFound);
  EXPECT_EQ(Os().RegDeleteValue(key, L"Layout_MaximumRowCount"), kErrorSuccess);
  // Four bytes would be enough for this value, so the result can come only from the deletion
  // above.
  EXPECT_EQ(Os().RegQueryValueEx(key, L"Layout_MaximumRowCount", 4, &value), kErrorFileNotFound);
  EXPECT_EQ(Os().RegCloseKey(key), kErrorSuccess);
}

TEST_F(ContractRegistryTest, AHandleAllowsOnlyTheAccessItWasOpenedWith) {
  SetValue(Base(), L"v", kRegDword, {1, 0, 0, 0});
  // Two handles on the same key with one right each show that access belongs to the handle, not to
  // the key.
  os::Hkey reader = 0, writer = 0;
  ASSERT_EQ(Os().RegOpenKeyEx(kHkeyCurrentUser, Base(), kKeyQueryValue, &reader), kErrorSuccess);
  ASSERT_EQ(Os().RegOpenKeyEx(kHkeyCurrentUser, Base(), kKeySetValue, &writer), kErrorSuccess);
  os::RegValue value;
  EXPECT_EQ(Os().RegSetValueEx(reader, L"v", kRegDword, {2, 0, 0, 0}), kErrorAccessDenied);
  EXPECT_EQ(Os().RegDeleteValue(reader, L"v"), kErrorAccessDenied);
  EXPECT_EQ(Os().RegQueryValueEx(writer, L"v", 4, &value), kErrorAccessDenied);
  EXPECT_EQ(Os().RegQueryValueEx(reader, L"v", 4, &value), kErrorSuccess);
  // Still 1, not 2: the refused write and the refused delete left the value as it was.
  EXPECT_EQ(value.data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(Os().RegCloseKey(reader), kErrorSuccess);
  EXPECT_EQ(Os().RegCloseKey(writer), kErrorSuccess);
}

TEST_F(ContractRegistryTest, DeletingAKeyTakesOnlyAKeyWithoutSubkeys) {
  // The empty name is the key's default value. The four bytes are one UTF-16 character, low byte
  // first, and its terminator.
  SetValue(Base() + L"\\verb\\command", L"", kRegSz, {'x', 0, 0, 0});
  SetValue(Base() + L"\\verb", L"Icon", kRegSz, {'i', 0, 0, 0});
  // The key still has the subkey command, so it must stay; a whole tree has to be deleted from the
  // deepest key upwards.
  EXPECT_EQ(Os().RegDeleteKey(kHkeyCurrentUser, Base() + L"\\verb"), kErrorAccessDenied);
  EXPECT_EQ(Os().RegDeleteKey(kHkeyCurrentUser, Base() + L"\\verb\\command"), kErrorSuccess);
  EXPECT_EQ(Os().RegDeleteKey(kHkeyCurrentUser, Base() + L"\\verb\\command"), kErrorFileNotFound);
  // A key with values and no subkeys goes with its values.
  EXPECT_EQ(Os().RegDeleteKey(kHkeyCurrentUser, Base() + L"\\VERB"), kErrorSuccess);
  os::Hkey key = 0;
  EXPECT_EQ(Os().RegOpenKeyEx(kHkeyCurrentUser, Base() + L"\\verb", kKeyRead, &key),
            kErrorFileNotFound);
  // Deleting the subkeys must leave their parent in place.
  ASSERT_EQ(Os().RegOpenKeyEx(kHkeyCurrentUser, Base(), kKeyRead, &key), kErrorSuccess);
  Os().RegCloseKey(key);
}

// What tells an empty key, one that can go without taking anything of
// anyone's, from one that holds something: only the direct subkeys count.
TEST_F(ContractRegistryTest, AKeysInfoCountsItsDirectSubkeysAndItsValues) {
  // This path also brings shell and edit into being, which gives type its first direct subkey;
  // empty, made below, is the second. The deeper keys must not raise that count.
  SetValue(Base() + L"\\type\\shell\\edit\\command", L"", kRegSz, {'x', 0, 0, 0});
  SetValue(Base() + L"\\type", L"PerceivedType", kRegSz, {'i', 0, 0, 0});
  SetValue(Base() + L"\\type", L"Other", kRegDword, {1, 0, 0, 0});
  os::Hkey key = 0;
  ASSERT_EQ(Os().RegCreateKeyEx(kHkeyCurrentUser, Base() + L"\\type\\empty", kKeyAllAccess, &key),
            kErrorSuccess);
  Os().RegCloseKey(key);
  struct Case {
    const wchar_t* sub;
    std::uint32_t subKeys, values;
  } cases[] = {
      {L"\\type", 2, 2},
      {L"\\type\\shell", 1, 0},
      {L"\\type\\shell\\edit\\command", 0, 1},
      {L"\\type\\empty", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    // The right to query values is enough for reading the counts, so nothing wider is asked for.
    ASSERT_EQ(Os().RegOpenKeyEx(kHkeyCurrentUser, Base() + c.sub, kKeyQueryValue, &key),
              kErrorSuccess);
    // Starting from 99 shows a call that succeeds without filling in its results, which zeros
    // would hide in the rows that expect 0.
    std::uint32_t subKeys = 99, values = 99;
    EXPECT_EQ(Os().RegQueryInfoKey(key, &subKeys, &values), kErrorSuccess);
    EXPECT_EQ(subKeys, c.subKeys);
    EXPECT_EQ(values, c.values);
    Os().RegCloseKey(key);
  }
}

}  // namespace
}  // namespace veltrane::contract
