// Pictures and "-next" from the command line or from a second copy, and the
// verb on Explorer's picture menu, on a simulated desktop with a Start Screen.
#include "app/command_line.h"
#include "app/explorer_verb.h"
#include "app/product_names.h"
#include "app/program.h"
#include "app_fixture.h"
#include "background/crop_rect.h"
#include "background/picture_file.h"

namespace veltrane::testing {
namespace {

using ::testing::HasSubstr;

class CommandTest : public StartScreenAppTest {
 protected:
  const std::wstring kPictures = L"C:\\Pictures";
  CommandTest() {
    LayerTheLauncher();
    desktop.WriteFile(In(L"first.bmp"), BmpFile(640, 480));
    desktop.WriteFile(In(L"wide photo.bmp"), BmpFile(1000, 400));
    desktop.WriteFile(In(L"tiny.bmp"), BmpFile(100, 50));
    desktop.WriteFile(In(L"broken.bmp"), std::string("BM not really a bitmap"));
  }
  std::wstring In(const std::wstring& name) const { return kPictures + L"\\" + name; }
  std::string Ini() { return desktop.ReadFileText(kIni).value_or("<missing>"); }
  // Started, with a picture from the command line read and taken.
  app::TForm1& Start() {
    AppTest::Start();
    Settle();
    return *form;
  }
  int PushCount() { return static_cast<int>(desktop.LogTexts("UpdateLayeredWindow").size()); }
  // The crop rectangle a double click would give the picture in the view.
  gfx::FloatRect Fitted() {
    return background::FitSelection(form->ImgView321.GetBitmapRect(), desktop.screenWidth,
                                    desktop.screenHeight);
  }
  // Running hidden in the tray with `first.bmp` applied and saved.
  void StartHiddenWithFirstPicture() {
    desktop.arguments = {L"-hidden", In(L"first.bmp")};
    Start();
    ASSERT_EQ(form->PicturePath(), In(L"first.bmp"));
    ASSERT_FALSE(form->Visible());
  }
  // A second copy started on the same desktop with `args`; its exit code.
  int SecondCopy(std::vector<std::wstring> args, headless::HeadlessUi& secondUi) {
    desktop.arguments = std::move(args);
    headless::HeadlessOs secondOs(desktop);
    return app::RunProgram(secondOs, secondUi);
  }
  static std::vector<std::wstring> MessageTextsOf(const headless::HeadlessUi& someUi) {
    std::vector<std::wstring> texts;
    for (const auto& m : someUi.messageBoxes) texts.push_back(m.text);
    return texts;
  }
};

// --- the command line -------------------------------------------------------------

TEST_F(CommandTest, APictureOnTheCommandLineIsAppliedFittedAndSavedWithoutTheStartScreen) {
  desktop.currentDirectory = kPictures;
  desktop.arguments = {L"-hidden", L"wide photo.bmp"};  // relative, as typed in a console
  Start();
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(form->PicturePath(), In(L"wide photo.bmp"));
  EXPECT_EQ(form->Seleccionador()->Location(), Fitted());
  EXPECT_THAT(Ini(), HasSubstr("Picture=C:\\Pictures\\wide photo.bmp"));
  EXPECT_EQ(PushCount(), 1);
  EXPECT_EQ(desktop.startScreenShownCount, 0);
}

TEST_F(CommandTest, NextGoesToTheSlideshowsNextPicture) {
  desktop.WriteFile(L"C:\\Program Files\\Veltrane\\config.ini",
                    "[Settings]\r\nSlideshowFolder=C:\\Pictures\r\nSlideshowMinutes=0\r\n");
  desktop.arguments = {L"-next"};
  Start();
  EXPECT_EQ(form->PicturePath(), In(L"first.bmp"));
  headless::HeadlessUi secondUi(desktop);
  EXPECT_EQ(SecondCopy({L"-next"}, secondUi), 0);
  Settle();
  EXPECT_EQ(form->PicturePath(), In(L"wide photo.bmp"));
  EXPECT_TRUE(ui.messageBoxes.empty());
}

TEST_F(CommandTest, AnUnknownSwitchGetsTheUsageBoxAndNothingElse) {
  desktop.arguments = {L"-hiden"};
  EXPECT_NE(app::RunProgram(os, ui), 0);
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_THAT(Narrow(ui.messageBoxes[0].text), HasSubstr("\"-hiden\""));
  EXPECT_EQ(desktop.LogTexts(),
            std::vector<std::string>({"CommandLineToArgvW()", "MessageBoxW(0)"}));
}

// --- a second copy ------------------------------------------------------------------

TEST_F(CommandTest, ASecondCopyHandsItsPictureOverAndEndsQuietly) {
  StartHiddenWithFirstPicture();
  headless::HeadlessUi secondUi(desktop);
  desktop.currentDirectory = kPictures;  // the second copy's own folder
  desktop.ClearLog();
  EXPECT_EQ(SecondCopy({L"wide photo.bmp"}, secondUi), 0);
  EXPECT_TRUE(secondUi.messageBoxes.empty());
  EXPECT_TRUE(desktop.LogTexts("PrepareApplication").empty());
  // Nothing is loaded while the sender waits for the answer.
  EXPECT_EQ(form->PicturePath(), In(L"first.bmp"));
  desktop.currentDirectory = L"C:\\Windows";  // the running copy's folder does not matter
  Settle();
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(form->PicturePath(), In(L"wide photo.bmp"));
  EXPECT_EQ(form->Seleccionador()->Location(), Fitted());
  EXPECT_THAT(Ini(), HasSubstr("Picture=C:\\Pictures\\wide photo.bmp"));
  EXPECT_EQ(desktop.startScreenShownCount, 0);
}

TEST_F(CommandTest, ASecondCopyWithNothingToHandOverSaysOneRuns) {
  StartHiddenWithFirstPicture();
  for (const std::vector<std::wstring>& args :
       {std::vector<std::wstring>{}, std::vector<std::wstring>{L"-hidden"}}) {
    headless::HeadlessUi secondUi(desktop);
    desktop.ClearLog();
    EXPECT_EQ(SecondCopy(args, secondUi), 0);
    EXPECT_THAT(MessageTextsOf(secondUi),
                ::testing::ElementsAre(L"Application is already running in systray."));
    EXPECT_TRUE(desktop.LogTexts("SendMessageTimeoutW").empty());
  }
}

TEST_F(CommandTest, TheRunningCopyIgnoresAMalformedRecord) {
  StartHiddenWithFirstPicture();
  std::vector<std::uint8_t> record =
      app::EncodeHandover({app::Command::Action::Picture, false, In(L"wide photo.bmp")});
  record.pop_back();  // the terminating NUL cut in half
  headless::HeadlessOs sender(desktop);
  EXPECT_EQ(sender.SendCopyData(form->Handle(), app::kHandoverTag, record, 1000),
            static_cast<std::intptr_t>(app::HandoverAnswer::Refused));
  Settle();
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(form->PicturePath(), In(L"first.bmp"));
}

// A window whose start-up ended before it was complete never runs a
// command: the one it was started with is dropped, and a second copy hears
// that its hand-over was refused and says so, instead of being told its
// picture was taken when it never would be.
TEST_F(CommandTest, AWindowWhoseStartUpEndedEarlyRefusesEveryCommand) {
  desktop.AddLibrary(L"C:\\Windows\\system32\\imageres.dll", {});  // the patterns are missing
  desktop.arguments = {In(L"first.bmp")};
  Start();
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_THAT(ui.messageBoxes[0].text, HasSubstr(L"not found"));
  headless::HeadlessUi secondUi(desktop);
  EXPECT_EQ(SecondCopy({In(L"wide photo.bmp")}, secondUi), 0);
  EXPECT_THAT(MessageTextsOf(secondUi),
              ::testing::ElementsAre(L"Veltrane is already running but did not take the picture\n" +
                                     In(L"wide photo.bmp")));
  Settle();
  EXPECT_TRUE(desktop.LogTexts("ReadFile").empty());
  EXPECT_TRUE(form->PicturePath().empty());
  EXPECT_EQ(ui.messageBoxes.size(), 1u);
}

// The same while the start-up's own box says why it ended: a record that
// arrives under that box is refused too, not taken and then dropped.
TEST_F(CommandTest, AHandOverUnderTheBoxOfAStartUpThatEndedEarlyIsRefused) {
  desktop.AddLibrary(L"C:\\Windows\\system32\\imageres.dll", {});  // the patterns are missing
  std::optional<std::intptr_t> answer;
  ui.onMessageBox = [&](const headless::MessageBoxRecord&) {
    if (answer) return;
    headless::HeadlessOs sender(desktop);
    answer = sender.SendCopyData(
        sender.FindWindow(std::wstring(app::kMainWindowClass)), app::kHandoverTag,
        app::EncodeHandover({app::Command::Action::Picture, false, In(L"wide photo.bmp")}), 1000);
  };
  Start();
  EXPECT_EQ(answer, static_cast<std::intptr_t>(app::HandoverAnswer::Refused));
  EXPECT_TRUE(desktop.LogTexts("ReadFile").empty());
  EXPECT_TRUE(form->PicturePath().empty());
}

// Under a box of a start-up that goes on, the window is not complete yet: it
// answers that it is not ready rather than take a record it might never run.
TEST_F(CommandTest, AHandOverDuringTheStartUpIsNotReadyUntilTheWindowIsComplete) {
  desktop.elevationType = 2;
  desktop.elevated = 1;  // the start-up shows its warning
  const std::vector<std::uint8_t> record =
      app::EncodeHandover({app::Command::Action::Picture, false, In(L"wide photo.bmp")});
  headless::HeadlessOs sender(desktop);
  std::optional<std::intptr_t> underTheBox;
  ui.onMessageBox = [&](const headless::MessageBoxRecord&) {
    underTheBox = sender.SendCopyData(sender.FindWindow(std::wstring(app::kMainWindowClass)),
                                      app::kHandoverTag, record, 1000);
  };
  Start();
  EXPECT_EQ(underTheBox, static_cast<std::intptr_t>(app::HandoverAnswer::NotReady));
  EXPECT_TRUE(form->PicturePath().empty());
  EXPECT_EQ(sender.SendCopyData(form->Handle(), app::kHandoverTag, record, 1000),
            static_cast<std::intptr_t>(app::HandoverAnswer::Taken));
  Settle();
  EXPECT_EQ(form->PicturePath(), In(L"wide photo.bmp"));
}

// The second copy against a running copy whose answers the test gives: it
// asks again while that copy is not ready, for at most half a minute, and
// says so when its picture was not taken.
struct SenderCase {
  const char* what;
  std::vector<app::HandoverAnswer> answers;  // the last one repeats
  int answerless = 0;                        // tries before these that get no answer in time
  bool next = false;                         // -next rather than C:\p.bmp
  std::wstring box{};                        // empty: none
  std::size_t sends = 0;
};

void PrintTo(const SenderCase& c, std::ostream* os) { *os << c.what; }

class SecondCopySender : public AppTest, public ::testing::WithParamInterface<SenderCase> {};

TEST_P(SecondCopySender, AsksAgainWhileNotReadyAndTellsWhatWasNotTaken) {
  const SenderCase& c = GetParam();
  headless::HeadlessOs winner(desktop);
  ASSERT_TRUE(winner.CreateNamedMutex(L"Local\\Veltrane.OneCopy"));
  const os::Hwnd running = desktop.AddWindow(L"Veltrane");
  std::size_t asked = 0;
  desktop.copyDataReceivers[running] = [&](std::uintptr_t, std::span<const std::uint8_t>) {
    const app::HandoverAnswer a = c.answers[std::min(asked++, c.answers.size() - 1)];
    return static_cast<std::intptr_t>(a);
  };
  if (c.answerless > 0) desktop.InjectFailure("SendMessageTimeoutW", 1460, c.answerless);
  desktop.arguments = {c.next ? L"-next" : L"C:\\p.bmp"};
  const std::uint64_t start = desktop.Now();
  headless::HeadlessOs second(desktop);
  EXPECT_EQ(app::RunProgram(second, ui), 0);
  EXPECT_EQ(desktop.LogTexts("SendMessageTimeoutW").size(), c.sends);
  EXPECT_EQ(MessageTexts(),
            c.box.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.box});
  // Never longer than half a minute, and no longer than it takes.
  EXPECT_LE(desktop.Now() - start, 30000u + 50u);
  if (c.box.find(L"in time") == std::wstring::npos) {
    EXPECT_LT(desktop.Now() - start, 1000u);
  }
  EXPECT_TRUE(desktop.LogTexts("PrepareApplication").empty());
}

const std::wstring kNoTime =
    L"Veltrane is already running but did not answer in time, so it did not take the picture\n"
    L"C:\\p.bmp";

INSTANTIATE_TEST_SUITE_P(
    Answers, SecondCopySender,
    ::testing::Values(
        SenderCase{.what = "taken", .answers = {app::HandoverAnswer::Taken}, .sends = 1},
        SenderCase{.what = "not ready, then taken",
                   .answers = {app::HandoverAnswer::NotReady, app::HandoverAnswer::NotReady,
                               app::HandoverAnswer::Taken},
                   .sends = 3},
        SenderCase{.what = "no answer in time, then taken",
                   .answers = {app::HandoverAnswer::Taken},
                   .answerless = 2,
                   .sends = 3},
        SenderCase{.what = "refused",
                   .answers = {app::HandoverAnswer::Refused},
                   .box = L"Veltrane is already running but did not take the picture\nC:\\p.bmp",
                   .sends = 1},
        SenderCase{.what = "refused -next",
                   .answers = {app::HandoverAnswer::Refused},
                   .next = true,
                   .box = L"Veltrane is already running but did not take -next",
                   .sends = 1},
        SenderCase{.what = "never ready",
                   .answers = {app::HandoverAnswer::NotReady},
                   .box = kNoTime,
                   .sends = 601}));

// --- the Explorer verb ---------------------------------------------------------------

class VerbTest : public CommandTest {
 protected:
  const std::wstring kProgram = L"C:\\Program Files\\Veltrane\\veltrane.exe";
  std::vector<std::wstring> ext = background::PictureExtensions();
  std::wstring Text(const std::wstring& key, const std::wstring& name) {
    const auto v = desktop.GetRegValue(key, name);
    if (!v || v->type != os::win::kRegSz) return L"<none>";
    std::wstring text;
    for (std::size_t i = 0; i + 1 < v->data.size(); i += 2)
      text += static_cast<wchar_t>(v->data[i] | (v->data[i + 1] << 8));
    return text.substr(0, text.find(L'\0'));
  }
  std::vector<std::wstring> ClassKeys() {
    std::vector<std::wstring> keys;
    for (const auto& [path, key] : desktop.regKeys)
      if (path.rfind(L"SOFTWARE\\CLASSES", 0) == 0) keys.push_back(path);
    return keys;
  }
  bool Ticked() { return TrayEntryTicked(L"Add to Explorer's picture menu"); }
  void Toggle() { TrayMenu({L"Add to Explorer's picture menu"}); }
};

TEST_F(VerbTest, TickingWritesOneVerbPerDialogExtensionAndUntickingRemovesExactlyIt) {
  // Someone else's verb and the key it lives under stay as they are.
  const std::wstring other = L"Software\\Classes\\SystemFileAssociations\\.jpg\\shell\\edit";
  desktop.SetRegValue(other, L"", os::win::kRegSz, {'E', 0, 0, 0});
  // So does a type's key that holds only a value of another program's.
  const std::wstring png = L"Software\\Classes\\SystemFileAssociations\\.png";
  desktop.SetRegValue(png, L"PerceivedType", os::win::kRegSz, {'i', 0, 0, 0});
  Start();
  const std::vector<std::wstring> keysBefore = ClassKeys();
  EXPECT_FALSE(Ticked());
  EXPECT_EQ(Ini().find("ExplorerVerb"), std::string::npos);

  Toggle();
  EXPECT_TRUE(Ticked());
  ASSERT_EQ(ext.size(), 10u);
  for (const std::wstring& e : ext) {
    const std::wstring key = L"Software\\Classes\\SystemFileAssociations\\" + e +
                             L"\\shell\\Veltrane.SetAsStartBackground";
    SCOPED_TRACE(Narrow(e));
    EXPECT_EQ(Text(key, L""), L"Set as Start background");
    EXPECT_EQ(Text(key, L"Icon"), kProgram + L",0");
    EXPECT_EQ(Text(key, L"MultiSelectModel"), L"Single");  // one copy, not one per file
    EXPECT_EQ(Text(key + L"\\command", L""), L"\"" + kProgram + L"\" \"%1\"");
  }
  EXPECT_THAT(Ini(), HasSubstr("ExplorerVerb=1"));

  Toggle();
  EXPECT_FALSE(Ticked());
  EXPECT_THAT(Ini(), HasSubstr("ExplorerVerb=0"));
  // Every key ticking made goes again, the types' "shell" keys included;
  // every key that was there before stays with what it holds.
  EXPECT_EQ(ClassKeys(), keysBefore);
  EXPECT_EQ(Text(other, L""), L"E");
  EXPECT_EQ(Text(png, L"PerceivedType"), L"i");
  EXPECT_EQ(desktop.openRegKeys, 0);
}

TEST_F(VerbTest, OnARegistryWithoutClassesUntickingLeavesNoKeyBehind) {
  Start();
  ASSERT_TRUE(ClassKeys().empty());
  Toggle();
  // "Classes", "SystemFileAssociations", and each type's key and "shell".
  EXPECT_EQ(ClassKeys().size(), 2u + 2 * ext.size() + 2 * ext.size());
  Toggle();
  EXPECT_FALSE(Ticked());
  EXPECT_TRUE(ClassKeys().empty());
  EXPECT_TRUE(desktop.RegKeyExists(L"Software"));
}

TEST_F(VerbTest, ARefusalLeavesTheEntryUntickedWithNothingWrittenAndSaysWhy) {
  desktop.systemMessages[5] = L"Access is denied.\r\n";
  Start();
  // The fourth extension's key is refused: the three before it go again.
  desktop.DenyRegAccess(L"Software\\Classes\\SystemFileAssociations\\" + ext[3] +
                            L"\\shell\\Veltrane.SetAsStartBackground",
                        os::win::kKeySetValue);
  Toggle();
  EXPECT_FALSE(Ticked());
  // Nothing of this try stays, not even the keys made to hold the verbs.
  EXPECT_TRUE(ClassKeys().empty());
  EXPECT_THAT(Narrow(form->Label1.Text()), HasSubstr("Access is denied"));
  EXPECT_EQ(Ini().find("ExplorerVerb"), std::string::npos);
}

// A verb the version before wrote, offered for any number of pictures, is
// written again at start with the single selection.
TEST_F(VerbTest, AtStartAVerbWrittenWithoutTheSingleSelectionIsWrittenAgain) {
  Start();
  Toggle();
  form.reset();
  const auto verbKey = [](const std::wstring& e) {
    return L"Software\\Classes\\SystemFileAssociations\\" + e +
           L"\\shell\\Veltrane.SetAsStartBackground";
  };
  for (const std::wstring& e : ext) desktop.DeleteRegValue(verbKey(e), L"MultiSelectModel");
  Start();
  EXPECT_TRUE(Ticked());
  for (const std::wstring& e : ext)
    EXPECT_EQ(Text(verbKey(e), L"MultiSelectModel"), L"Single") << Narrow(e);
}

TEST_F(VerbTest, AtStartTheVerbFollowsTheProgramWhenItMoved) {
  Start();
  Toggle();
  form.reset();
  const std::string ini = Ini();
  desktop.modulePath = L"D:\\Tools\\veltrane.exe";
  desktop.WriteFile(L"D:\\Tools\\config.ini", ini);
  desktop.ClearLog();
  Start();
  EXPECT_TRUE(Ticked());
  for (const std::wstring& e : ext)
    EXPECT_EQ(Text(L"Software\\Classes\\SystemFileAssociations\\" + e +
                       L"\\shell\\Veltrane.SetAsStartBackground\\command",
                   L""),
              L"\"D:\\Tools\\veltrane.exe\" \"%1\"")
        << Narrow(e);
  EXPECT_EQ(desktop.ReadFileText(L"D:\\Tools\\config.ini"), ini);  // the setting is not rewritten

  // Not moved: nothing is written at the next start.
  form.reset();
  desktop.ClearLog();
  Start();
  EXPECT_TRUE(desktop.LogTexts("RegSetValueExW").empty());
}

}  // namespace
}  // namespace veltrane::testing
