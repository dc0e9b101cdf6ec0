// The Explorer verb is all or nothing: a refusal anywhere takes back every
// key the tick wrote, the refused extension's own verb key included; and
// unticking does not mind keys someone else already removed.
#include "app/explorer_verb.h"
#include "app_fixture.h"
#include "background/picture_file.h"
#include "platform/error.h"

namespace veltrane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Both tests drive the verb's registry keys on a headless desktop and then look for leftovers. The
// first calls AddExplorerVerb directly with one key denied, so the error has to surface as an
// exception. The second goes through the tray menu of a started program, removes keys behind its
// back between tick and untick, and checks the tick, the form's label and the ini file as well.
const std::wstring kProgram = L"C:\\Program Files\\Veltrane\\veltrane.exe";

// The search text is in capitals, so it relies on the desktop holding its key paths upper-cased;
// otherwise this would return false whatever is left.
bool AnyVerbKey(const headless::Desktop& desktop) {
  for (const auto& [path, key] : desktop.regKeys)
    if (path.find(L"\\SHELL\\VELTRANE") != std::wstring::npos) return true;
  return false;
}

TEST(VerbRollback, ARefusalAnywhereLeavesNoKeyOfTheVerb) {
  const std::vector<std::wstring> ext = {L".bmp", L".jpg", L".png"};
  struct Case {
    const char* what;
    std::wstring deniedKey;
  } cases[] = {
      {"the first verb key", app::ExplorerVerbKey(ext[0])},
      {"the first command key", app::ExplorerVerbKey(ext[0]) + L"\\command"},
      {"a middle command key", app::ExplorerVerbKey(ext[1]) + L"\\command"},
      {"the last command key", app::ExplorerVerbKey(ext[2]) + L"\\command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh desktop for each case keeps one case's denial and keys out of the next.
    headless::Desktop desktop;
    headless::HeadlessOs os(desktop);
    desktop.DenyRegAccess(c.deniedKey, os::win::kKeySetValue);
    EXPECT_THROW(app::AddExplorerVerb(os, kProgram, ext), Error);
    EXPECT_FALSE(AnyVerbKey(desktop));
    // Handles opened before the refusal must be closed on the way out of the exception too.
    EXPECT_EQ(desktop.openRegKeys, 0);
  }
}

class VerbUntick : public AppTest {
 protected:
  bool Ticked() { return TrayEntryTicked(L"Add to Explorer's picture menu"); }
  void Toggle() { TrayMenu({L"Add to Explorer's picture menu"}); }
  // Erases just the one entry, not the keys below it, so a case that removes a verb names its
  // command key as well.
  void Drop(const std::wstring& key) { desktop.regKeys.erase(headless::Desktop::RegPathKey(key)); }
};

TEST_F(VerbUntick, KeysAlreadyGoneAreNoError) {
  const std::vector<std::wstring> ext = background::PictureExtensions();
  // The table below indexes ext[1], so a shorter list has to stop the test here.
  ASSERT_GE(ext.size(), 2u);
  struct Case {
    const char* what;
    std::vector<std::wstring> gone;
  } cases[] = {
      {"one extension's verb",
       {app::ExplorerVerbKey(ext[1]) + L"\\command", app::ExplorerVerbKey(ext[1])}},
      {"a command key alone", {app::ExplorerVerbKey(ext[0]) + L"\\command"}},
      {"every verb",
       [&] {
         std::vector<std::wstring> keys;
         for (const std::wstring& e : ext)
           keys.insert(keys.end(),
                       {app::ExplorerVerbKey(e) + L"\\command", app::ExplorerVerbKey(e)});
         return keys;
       }()},
  };
  // Started once: each case ends unticked, which is the state the next one's first Toggle needs.
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Toggle();
    ASSERT_TRUE(Ticked());
    for (const std::wstring& key : c.gone) Drop(key);
    Toggle();
    EXPECT_FALSE(Ticked());
    EXPECT_THAT(Narrow(form->Label1.Text()), Not(HasSubstr("was not changed")));
    EXPECT_FALSE(AnyVerbKey(desktop));
    EXPECT_THAT(desktop.ReadFileText(kIni).value_or(""), HasSubstr("ExplorerVerb=0"));
  }
}

}  // namespace
}  // namespace veltrane::testing
