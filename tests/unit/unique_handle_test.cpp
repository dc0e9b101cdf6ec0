// The owning holders close what they hold exactly once, whichever way it
// leaves them: going out of scope, a move, a refill through Put, a reset.
#include <gtest/gtest.h>

#include <utility>

#include "platform/headless/desktop.h"
#include "platform/headless/os_headless.h"
#include "platform/os.h"

namespace veltrane::headless {
namespace {

using namespace os::win;

// Runs the owning holders against a simulated desktop and checks the closes by two measures: the
// count of what is still open, and the log of close calls. The open count shows leaks, while the
// log length shows how many closes were made. Each test puts its holders in an inner block, so
// their destructors have run before the final counts are read.
class UniqueHandleTest : public ::testing::Test {
 protected:
  UniqueHandleTest() { desktop.CreateRegKey(L"Software\\A"); }
  os::UniqueKey Open() {
    os::UniqueKey key;
    EXPECT_EQ(os.RegOpenKeyEx(kHkeyCurrentUser, L"Software\\A", kKeyRead, key.Put(os)),
              kErrorSuccess);
    return key;
  }
  Desktop desktop;
  // Declared after desktop because it is built from it, and members are initialised in order of
  // declaration.
  HeadlessOs os{desktop};
};

TEST_F(UniqueHandleTest, AKeyIsClosedOnceWhereverItsHolderGoes) {
  {
    os::UniqueKey moved = Open();
    EXPECT_TRUE(moved);
    os::UniqueKey taker = std::move(moved);
    EXPECT_FALSE(moved);
    EXPECT_EQ(desktop.openRegKeys, 1);
    os::UniqueKey other = Open();
    EXPECT_EQ(desktop.openRegKeys, 2);
    other = std::move(taker);  // the key it held goes; the one it takes stays
    EXPECT_EQ(desktop.openRegKeys, 1);
    // Refilled: what it held goes first.
    ASSERT_EQ(os.RegOpenKeyEx(kHkeyCurrentUser, L"Software\\A", kKeyRead, other.Put(os)),
              kErrorSuccess);
    EXPECT_EQ(desktop.openRegKeys, 1);
  }
  EXPECT_EQ(desktop.openRegKeys, 0);
  // Three closes for three opens: the assignment closes the second key, Put the first, and the end
  // of the block the refilled one. The emptied holders add none.
  EXPECT_EQ(desktop.LogTexts("RegCloseKey").size(), 3u);

  os::UniqueKey reset = Open();
  reset.Reset();
  // The second reset finds the holder empty, so the log grows from 3 to 4, not 5.
  reset.Reset();
  EXPECT_EQ(desktop.openRegKeys, 0);
  EXPECT_EQ(desktop.LogTexts("RegCloseKey").size(), 4u);
}

TEST_F(UniqueHandleTest, AFailedCallLeavesNothingToClose) {
  {
    os::UniqueKey key;
    EXPECT_NE(os.RegOpenKeyEx(kHkeyCurrentUser, L"Software\\Missing", kKeyRead, key.Put(os)),
              kErrorSuccess);
    EXPECT_FALSE(key);
    const os::UniqueModule module(os, os.LoadLibrary(L"C:\\missing.dll"));
    EXPECT_FALSE(module);
  }
  // Checked after the block, so a destructor closing an empty holder would show here.
  EXPECT_TRUE(desktop.LogTexts("RegCloseKey").empty());
  EXPECT_TRUE(desktop.LogTexts("FreeLibrary").empty());
}

TEST_F(UniqueHandleTest, ATokenAndALibraryAreClosedWhenTheirHoldersGo) {
  desktop.AddLibrary(L"C:\\lib.dll", {});
  {
    os::UniqueHandle token;
    ASSERT_TRUE(os.OpenProcessToken(kTokenQuery, token.Put(os)));
    const os::UniqueModule module(os, os.LoadLibrary(L"C:\\lib.dll"));
    ASSERT_TRUE(module);
    EXPECT_EQ(desktop.loadedLibraries, 1);
  }
  EXPECT_EQ(desktop.loadedLibraries, 0);
  EXPECT_EQ(desktop.LogTexts("CloseHandle").size(), 1u);
}

}  // namespace
}  // namespace veltrane::headless
