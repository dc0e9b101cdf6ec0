// Every way a picture comes in meets one intake: what a finished read means
// for each source, and how requests of several sources wait for each other.
#include "app/command_line.h"
#include "app/picture_intake.h"
#include "app/program.h"
#include "app_fixture.h"
#include "background/crop_rect.h"

namespace veltrane::testing {
namespace {

using app::Source;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// --- what a finished read means -----------------------------------------------------

const std::wstring kTooSmall = L"This picture is too small, select another one.";

struct OutcomeCase {
  const char* what;
  Source source;
  bool usable = false;  // the read gave a picture
  std::vector<background::RefusedPicture> refused{};
  // What the outcome says: unnamed in a row, false.
  bool accept = false, fit = false, apply = false, showWhileTelling = false;
  std::wstring box{};
  std::vector<std::wstring> notes{};
};

// GoogleTest finds this by argument lookup and prints the row's name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.what; }

class OutcomeTable : public ::testing::TestWithParam<OutcomeCase> {};

// Builds the read result from the row and compares every field of the answer. An unusable read
// keeps its path and picture as default-constructed. The last argument is the slideshow folder,
// which comes back in the "Slideshow stopped" note.
TEST_P(OutcomeTable, SaysWhatTheReadMeansForItsSource) {
  const OutcomeCase& c = GetParam();
  background::PictureResult read;
  if (c.usable) {
    read.path = L"C:\\P\\good.bmp";
    read.picture = gfx::Bitmap32(200, 100, gfx::Argb(255, 1, 2, 3));
  }
  read.refused = c.refused;
  const app::Outcome o = app::DecideOutcome(c.source, read, L"C:\\P");
  EXPECT_EQ(o.accept, c.accept);
  EXPECT_EQ(o.fit, c.fit);
  EXPECT_EQ(o.applyAndSave, c.apply);
  EXPECT_EQ(o.showWhileTelling, c.showWhileTelling);
  EXPECT_EQ(o.box, c.box);
  EXPECT_EQ(o.notes, c.notes);
}

// The two kinds of refusal differ in where their words come from: a too-small picture carries only
// the flag and DecideOutcome supplies the text, while an unreadable one brings its own message,
// which goes into the box unchanged.
const background::RefusedPicture kSmall{L"C:\\P\\tiny.bmp", true, {}};
const background::RefusedPicture kBroken{L"C:\\P\\bad.png", false,
                                         L"The file is not a valid PNG picture"};

INSTANTIATE_TEST_SUITE_P(
    SourcesAndRefusals, OutcomeTable,
    ::testing::Values(
        // The user places the crop and applies; anything else fits and applies.
        OutcomeCase{.what = "user, usable", .source = Source::User, .usable = true, .accept = true},
        OutcomeCase{.what = "command, usable",
                    .source = Source::Command,
                    .usable = true,
                    .accept = true,
                    .fit = true,
                    .apply = true},
        OutcomeCase{.what = "slideshow, usable",
                    .source = Source::Slideshow,
                    .usable = true,
                    .accept = true,
                    .fit = true,
                    .apply = true},
        // Too small: the user sees the picture while told; a command names it.
        OutcomeCase{.what = "user, too small",
                    .source = Source::User,
                    .refused = {kSmall},
                    .showWhileTelling = true,
                    .box = kTooSmall},
        OutcomeCase{.what = "command, too small",
                    .source = Source::Command,
                    .refused = {kSmall},
                    .box = L"C:\\P\\tiny.bmp\n" + kTooSmall},
        OutcomeCase{.what = "user, unreadable",
                    .source = Source::User,
                    .refused = {kBroken},
                    .box = kBroken.message},
        OutcomeCase{.what = "command, unreadable",
                    .source = Source::Command,
                    .refused = {kBroken},
                    .box = kBroken.message},
        // The slideshow never gives a box: a note, and it stops when nothing is left.
        OutcomeCase{
            .what = "slideshow, skipped then usable",
            .source = Source::Slideshow,
            .usable = true,
            .refused = {kBroken, kSmall},
            .accept = true,
            .fit = true,
            .apply = true,
            .notes = {L"Skipped 2 files, first bad.png: The file is not a valid PNG picture"}},
        OutcomeCase{.what = "slideshow, nothing usable",
                    .source = Source::Slideshow,
                    .refused = {kSmall},
                    .notes = {L"Skipped tiny.bmp: smaller than 160 x 64 pixels",
                              L"Slideshow stopped: no usable picture in C:\\P"}}));

// The number counts the failures beyond the first, so 0 adds nothing and 1 takes the singular.
// Three bad pictures would be passed as 2.
TEST(GatheredFailures, OneBoxNamesTheFirstAndCountsTheRest) {
  EXPECT_EQ(app::GatheredFailureText(L"first", 0), L"first");
  EXPECT_EQ(app::GatheredFailureText(L"first", 1),
            L"first\n\n1 more picture could not be used either.");
  EXPECT_EQ(app::GatheredFailureText(L"first", 1499),
            L"first\n\n1499 more pictures could not be used either.");
}

// --- the program, with a Start Screen and a folder of pictures ------------------------

class IntakeTest : public StartScreenAppTest {
 protected:
  const std::wstring kFolder = L"C:\\Pictures";
  const std::wstring kMine = L"C:\\Mine\\own.bmp";
  IntakeTest() {
    LayerTheLauncher();
    for (const wchar_t* name : {L"a.bmp", L"b.bmp", L"c.bmp", L"d.bmp"})
      desktop.WriteFile(In(name), BmpFile(800, 450));
    desktop.WriteFile(In(L"tiny.bmp"), BmpFile(100, 50));
    desktop.WriteFile(In(L"broken.bmp"), std::string("BM not really a bitmap"));
    desktop.WriteFile(kMine, BmpFile(640, 480));
  }
  ~IntakeTest() override { form.reset(); }
  std::wstring In(const std::wstring& name) const { return kFolder + L"\\" + name; }
  std::string Ini() { return desktop.ReadFileText(kIni).value_or("<missing>"); }
  int PushCount() { return static_cast<int>(desktop.LogTexts("UpdateLayeredWindow").size()); }
  // A second copy's record reaches the running one.
  bool HandOver(app::Command command) {
    headless::HeadlessOs sender(desktop);
    return sender.SendCopyData(form->Handle(), app::kHandoverTag, app::EncodeHandover(command),
                               1000) == static_cast<std::intptr_t>(app::HandoverAnswer::Taken);
  }
  bool HandOverPicture(const std::wstring& path) {
    return HandOver({app::Command::Action::Picture, false, path});
  }
  bool HandOverNext() { return HandOver({app::Command::Action::NextPicture, false, {}}); }
  void Choose(const std::wstring& path) {
    ui.dialogAnswers.push_back(path);
    form->btnLoadPicture.UserClick();
  }
  void StartWithFolder() {
    desktop.WriteFile(
        kIni, "[Settings]\r\nSlideshowFolder=" + Narrow(kFolder) + "\r\nSlideshowMinutes=0\r\n");
    Start();
    Settle();
  }
};

// A picture that cannot be used changes nothing, whichever way it came: the
// shown picture, its path, the Start Screen and config.ini stay; only the
// words differ.
enum class Way { Dialog, Drop, HandOver, Slideshow };

class RefusedBySource : public IntakeTest, public ::testing::WithParamInterface<Way> {
 protected:
  // The slideshow's folder is chosen before: it holds only the refused file.
  void Prepare(const std::wstring& name) {
    if (GetParam() != Way::Slideshow) return;
    const std::wstring folder = L"C:\\Only " + name;
    desktop.WriteFile(folder + L"\\" + name, *desktop.ReadFileText(In(name)));
    ChooseSlideshowFolder(folder);
  }
  void Bring(const std::wstring& name) {
    switch (GetParam()) {
      case Way::Dialog:
        Choose(In(name));
        return;
      case Way::Drop:
        ASSERT_TRUE(ui.DropFiles(*form, {In(name)}));
        return;
      case Way::HandOver:
        ASSERT_TRUE(HandOverPicture(In(name)));
        return;
      case Way::Slideshow:
        form->Slideshow().NextPicture();
        return;
    }
  }
};

TEST_P(RefusedBySource, ChangesNothing) {
  for (const std::wstring name : {L"tiny.bmp", L"broken.bmp"}) {
    SCOPED_TRACE(Narrow(name));
    form.reset();
    ui.messageBoxes.clear();
    Start();
    LoadPicture(kMine, 640, 480);
    form->btnPreview.UserClick();
    Prepare(name);
    const std::string ini = Ini();
    const int pushes = PushCount();
    Bring(name);
    Settle();
    EXPECT_EQ(form->PicturePath(), kMine);
    EXPECT_EQ(Ini(), ini);
    EXPECT_EQ(PushCount(), pushes);
    const bool user = GetParam() == Way::Dialog || GetParam() == Way::Drop;
    if (GetParam() == Way::Slideshow) {
      EXPECT_TRUE(ui.messageBoxes.empty());
      EXPECT_THAT(Narrow(form->Label1.Text()), HasSubstr("Skipped " + Narrow(name)));
    } else {
      ASSERT_EQ(ui.messageBoxes.size(), 1u);
      EXPECT_EQ(ui.messageBoxes[0].kind, ui::MessageKind::Error);
      // A too-small picture the view does not show is named.
      if (!user && name == L"tiny.bmp") {
        EXPECT_THAT(Narrow(ui.messageBoxes[0].text), HasSubstr(Narrow(In(name))));
      }
    }
    // A too-small choice of the user's showed while the box was up, then went.
    if (user && name == L"tiny.bmp")
      EXPECT_TRUE(form->ImgView321.Bitmap().Empty());
    else
      EXPECT_EQ(form->ImgView321.Bitmap().Width(), 640);
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, RefusedBySource,
                         ::testing::Values(Way::Dialog, Way::Drop, Way::HandOver, Way::Slideshow));

// --- waiting ------------------------------------------------------------------------

TEST_F(IntakeTest, AHandOverDuringTheUsersReadWaitsForItThenRuns) {
  Start();
  Choose(kMine);
  ASSERT_TRUE(HandOverPicture(In(L"a.bmp")));
  ui.Pump();
  // The user's read goes on; the hand-over has not started one of its own.
  EXPECT_FALSE(form->Enabled());
  ASSERT_EQ(desktop.work.size(), 1u);
  ASSERT_TRUE(desktop.FinishWork());
  ui.Pump();
  EXPECT_EQ(form->PicturePath(), kMine);
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 640);
  EXPECT_TRUE(form->Enabled());
  Settle();
  EXPECT_EQ(form->PicturePath(), In(L"a.bmp"));
  EXPECT_THAT(Ini(), HasSubstr("Picture=C:\\Pictures\\a.bmp\r\n"));
}

TEST_F(IntakeTest, AHandOverUnderTheOpenDialogWaitsForItToClose) {
  Start();
  bool appliedUnderDialog = false;
  ui.whileDialogOpen = [&] {
    ASSERT_TRUE(HandOverPicture(In(L"broken.bmp")));
    ASSERT_TRUE(HandOverPicture(In(L"a.bmp")));
    Settle();
    appliedUnderDialog = !form->PicturePath().empty() || !ui.messageBoxes.empty();
  };
  Choose(kMine);
  ui.whileDialogOpen = nullptr;
  EXPECT_FALSE(appliedUnderDialog);
  ASSERT_TRUE(desktop.FinishWork());
  ui.Pump();
  EXPECT_EQ(form->PicturePath(), kMine);
  Settle();
  // Then both, in the order they came: the bad one's box once the queue is done.
  EXPECT_EQ(form->PicturePath(), In(L"a.bmp"));
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.messageBoxes[0].text.rfind(L"Bitmap image is not valid", 0), 0u);
}

TEST_F(IntakeTest, AStormOfBadHandOversNeverOpensASecondBox) {
  Start();
  int open = 0, deepest = 0, sent = 0;
  // Each box stays up while twenty more records come in, 15 ms apart.
  ui.onMessageBox = [&](const headless::MessageBoxRecord&) {
    deepest = std::max(deepest, ++open);
    for (int i = 0; i < 20 && sent < 1500; ++i, ++sent) {
      ASSERT_TRUE(HandOverPicture(In(L"broken.bmp")));
      desktop.Advance(15);
      Settle();
    }
    --open;
  };
  ASSERT_TRUE(HandOverPicture(In(L"broken.bmp")));
  ++sent;
  for (int round = 0; round < 200 && sent < 1500; ++round) Settle();
  Settle();
  EXPECT_EQ(sent, 1500);
  EXPECT_EQ(deepest, 1);
  // The first box alone, then one box per batch that waited behind a box,
  // each counting its own batch: twenty, the last one what was left.
  ASSERT_EQ(ui.messageBoxes.size(), 1u + 1499u / 20u + (1499 % 20 ? 1u : 0u));
  EXPECT_EQ(ui.messageBoxes[0].text.rfind(L"Bitmap image is not valid", 0), 0u);
  EXPECT_EQ(ui.messageBoxes[0].text.find(L"more picture"), std::wstring::npos);
  for (std::size_t i = 1; i < ui.messageBoxes.size(); ++i) {
    SCOPED_TRACE(i);
    const int batch = i + 1 < ui.messageBoxes.size() || 1499 % 20 == 0 ? 20 : 1499 % 20;
    EXPECT_EQ(ui.messageBoxes[i].text.rfind(L"Bitmap image is not valid", 0), 0u);
    EXPECT_THAT(Narrow(ui.messageBoxes[i].text),
                ::testing::EndsWith("\n\n" + std::to_string(batch - 1) +
                                    " more pictures could not be used either."));
  }
  EXPECT_TRUE(form->PicturePath().empty());
}

TEST_F(IntakeTest, EveryNextRecordMovesTheSlideshowOnce) {
  StartWithFolder();
  desktop.ClearLog();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(HandOverNext());
  Settle();
  EXPECT_EQ(desktop.LogTexts("FindFirstFileW").size(), 3u);
  EXPECT_EQ(form->PicturePath(), In(L"c.bmp"));
  EXPECT_EQ(PushCount(), 3);
}

TEST_F(IntakeTest, NextWithoutAFolderTellsAHiddenUserThroughTheTrayIcon) {
  desktop.arguments = {L"-hidden"};
  Start();
  Settle();
  ASSERT_FALSE(form->Visible());
  ASSERT_TRUE(HandOverNext());
  Settle();
  const os::TrayIcon& icon = desktop.trayIcons.at(100);
  EXPECT_EQ(icon.info, L"Next picture: no slideshow folder is chosen.");
  // The shell shows balloon text only when this flag is set, so the text alone would not prove
  // that the user was told.
  EXPECT_NE(icon.uFlags & os::win::kNifInfo, 0u);
  EXPECT_EQ(form->Label1.Text(), L"");
  EXPECT_TRUE(ui.messageBoxes.empty());
  // Shown, the window's status line says it.
  form->Show();
  ASSERT_TRUE(HandOverNext());
  Settle();
  EXPECT_EQ(form->Label1.Text(), L"Next picture: no slideshow folder is chosen.");
}

// --- what the user chose or handed over stays -----------------------------------------

constexpr std::uint64_t kMinute = 60 * 1000;

// A change falls due while a dialog or box of ours is open; the user's pick
// there, or a picture handed over meanwhile, is what stays shown. The change
// is dropped; the next one comes at its time.
struct UnderModalCase {
  const char* what;
  enum class Modal { OpenDialog, AboutBox } modal;
  bool dueBeforeHandOver = false;
  bool handOver = false;  // a second copy hands C:\Other\handed.bmp over
  bool pick = false;      // the user picks C:\Mine\own.bmp in the dialog
};

void PrintTo(const UnderModalCase& c, std::ostream* os) { *os << c.what; }

class UnderModal : public IntakeTest, public ::testing::WithParamInterface<UnderModalCase> {
 protected:
  const std::wstring kHanded = L"C:\\Other\\handed.bmp";
};

TEST_P(UnderModal, TheChoiceStaysAndTheNextChangeComesAtItsTime) {
  const UnderModalCase& c = GetParam();
  desktop.WriteFile(kHanded, BmpFile(800, 450));
  StartWithFolder();
  form->Slideshow().ChooseInterval(1);
  desktop.ClearLog();
  const auto underIt = [&] {
    const auto due = [&] {
      desktop.Advance(kMinute);
      ui.Pump();
    };
    if (c.dueBeforeHandOver) due();
    if (c.handOver) {
      ASSERT_TRUE(HandOverPicture(kHanded));
      ui.Pump();
    }
    if (!c.dueBeforeHandOver) due();
  };
  if (c.modal == UnderModalCase::Modal::OpenDialog) {
    ui.whileDialogOpen = underIt;
    ui.dialogAnswers.push_back(c.pick ? std::optional(kMine) : std::nullopt);
    form->btnLoadPicture.UserClick();
  } else {
    ui.onMessageBox = [&](const headless::MessageBoxRecord&) { underIt(); };
    form->Label6.UserClick();
  }
  ui.whileDialogOpen = nullptr;
  ui.onMessageBox = nullptr;
  Settle();
  const std::wstring shown = c.handOver ? kHanded : kMine;
  EXPECT_EQ(form->PicturePath(), shown);
  // The user's own pick waits for Apply && Save; a hand-over is saved.
  if (c.handOver) {
    EXPECT_THAT(Ini(), HasSubstr("Picture=" + Narrow(shown) + "\r\n"));
  }
  EXPECT_TRUE(desktop.LogTexts("FindFirstFileW").empty());
  // One minute after the change that was dropped.
  desktop.Advance(kMinute);
  Settle();
  EXPECT_EQ(form->PicturePath(), In(L"a.bmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnderModal,
    ::testing::Values(UnderModalCase{.what = "a pick after a change fell due under the open dialog",
                                     .modal = UnderModalCase::Modal::OpenDialog,
                                     .pick = true},
                      UnderModalCase{.what = "a hand-over, then a change due, under the about box",
                                     .modal = UnderModalCase::Modal::AboutBox,
                                     .handOver = true},
                      UnderModalCase{.what = "a change due, then a hand-over, under the about box",
                                     .modal = UnderModalCase::Modal::AboutBox,
                                     .dueBeforeHandOver = true,
                                     .handOver = true},
                      UnderModalCase{
                          .what = "a hand-over and a change due under the dialog, then a pick",
                          .modal = UnderModalCase::Modal::OpenDialog,
                          .handOver = true,
                          .pick = true}));

// Read before a box opened, held under it while a change falls due: the
// handed-over picture still comes in and stays.
TEST_F(IntakeTest, AHandOverHeldUnderABoxStaysOverAChangeDueThere) {
  StartWithFolder();
  form->Slideshow().ChooseInterval(1);
  ASSERT_TRUE(HandOverPicture(kMine));
  ui.Pump();  // its read is under way
  desktop.ClearLog();
  ui.onMessageBox = [&](const headless::MessageBoxRecord&) {
    Settle();  // read, and held
    desktop.Advance(kMinute);
    ui.Pump();
  };
  form->Label6.UserClick();
  ui.onMessageBox = nullptr;
  Settle();
  EXPECT_EQ(form->PicturePath(), kMine);
  EXPECT_TRUE(desktop.LogTexts("FindFirstFileW").empty());
}

// --- the order of what waits -----------------------------------------------------

TEST_F(IntakeTest, AHandOverSupersededByTheUsersChoiceComesAgainBeforeLaterOnes) {
  Start();
  ASSERT_TRUE(HandOverPicture(In(L"a.bmp")));
  ui.Pump();  // its read is under way
  ASSERT_EQ(desktop.work.size(), 1u);
  ASSERT_TRUE(HandOverPicture(In(L"b.bmp")));
  ui.Pump();
  desktop.ClearLog();
  Choose(kMine);
  Settle();
  // The pictures read, in order; the saves' own reads of config.ini aside.
  std::vector<std::string> pictureReads = desktop.LogTexts("ReadFile(");
  std::erase_if(pictureReads,
                [](const std::string& t) { return t.find("config.ini") != std::string::npos; });
  EXPECT_THAT(pictureReads, ElementsAre("ReadFile(\"" + Narrow(kMine) + "\")",
                                        "ReadFile(\"" + Narrow(In(L"a.bmp")) + "\")",
                                        "ReadFile(\"" + Narrow(In(L"b.bmp")) + "\")"));
  EXPECT_EQ(form->PicturePath(), In(L"b.bmp"));
}

// Whatever triggers a second change while one is read brings none.
class DuringAChange : public IntakeTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DuringAChange, BringsNoSecondChange) {
  StartWithFolder();
  form->Slideshow().ChooseInterval(1);
  desktop.ClearLog();
  form->Slideshow().NextPicture();
  ASSERT_EQ(desktop.work.size(), 1u);
  if (GetParam() == std::string("Next picture"))
    form->Slideshow().NextPicture();
  else
    desktop.Advance(kMinute);
  Settle();
  EXPECT_EQ(desktop.LogTexts("FindFirstFileW").size(), 1u);
  EXPECT_EQ(form->PicturePath(), In(L"a.bmp"));
  EXPECT_EQ(PushCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Triggers, DuringAChange, ::testing::Values("Next picture", "a tick"));

TEST_F(IntakeTest, AHandOverDuringADragRunsRightAfterTheChangeTheDragHeldBack) {
  StartWithFolder();
  form->Slideshow().NextPicture();
  Settle();
  form->Show();
  const gfx::FloatRect r = form->Seleccionador()->Location();
  const int x = static_cast<int>((r.left + r.right) / 2),
            y = static_cast<int>((r.top + r.bottom) / 2);
  form->Slideshow().NextPicture();
  form->ImgView321.MouseDown(ui::MouseButton::Left, x, y);
  Settle();  // b.bmp is read with the button held, and held
  ASSERT_TRUE(HandOverPicture(kMine));
  Settle();
  EXPECT_EQ(form->PicturePath(), In(L"a.bmp"));
  const int pushes = PushCount();
  form->ImgView321.MouseUp(ui::MouseButton::Left, x, y);
  Settle();
  EXPECT_EQ(PushCount(), pushes + 2);
  EXPECT_EQ(form->PicturePath(), kMine);
}

TEST_F(IntakeTest, APictureHandedOverAfterANextWithNothingToDoStillRuns) {
  Start();
  form->Show();
  ASSERT_TRUE(HandOverNext());
  ASSERT_TRUE(HandOverPicture(In(L"a.bmp")));
  Settle();
  EXPECT_EQ(form->Label1.Text(), L"Next picture: no slideshow folder is chosen.");
  EXPECT_EQ(form->PicturePath(), In(L"a.bmp"));
}

TEST_F(IntakeTest, EachFailureBoxCountsOnlyTheFailuresSinceThePreviousOne) {
  Start();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(HandOverPicture(In(L"broken.bmp")));
  Settle();
  ASSERT_TRUE(HandOverPicture(In(L"tiny.bmp")));
  Settle();
  ASSERT_EQ(ui.messageBoxes.size(), 2u);
  EXPECT_THAT(Narrow(ui.messageBoxes[0].text),
              HasSubstr("\n\n2 more pictures could not be used either."));
  EXPECT_EQ(ui.messageBoxes[1].text,
            In(L"tiny.bmp") + L"\nThis picture is too small, select another one.");
}

TEST_F(IntakeTest, AHandedOverPictureThatCannotBeSavedSaysSo) {
  Start();
  desktop.InjectFailure("WritePrivateProfileStringW", 5, 100);
  ASSERT_TRUE(HandOverPicture(In(L"a.bmp")));
  Settle();
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{
                                L"Unable to write to C:\\Program Files\\Veltrane\\config.ini."});
}

// A picture used but not saved is no picture that could not be used: its
// save's own words follow those of the one that was refused before it.
TEST_F(IntakeTest, ASaveThatFailsAfterARefusedPictureIsToldInItsOwnWords) {
  Start();
  desktop.WriteFile(In(L"tiny.bmp"), BmpFile(100, 50));
  ASSERT_TRUE(HandOverPicture(In(L"tiny.bmp")));
  Settle();
  ui.messageBoxes.clear();
  desktop.WriteFile(In(L"tiny2.bmp"), BmpFile(100, 50));
  ASSERT_TRUE(HandOverPicture(In(L"tiny2.bmp")));
  desktop.InjectFailure("WritePrivateProfileStringW", 5, 100);
  ASSERT_TRUE(HandOverPicture(In(L"a.bmp")));
  Settle();
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  const std::wstring& text = ui.messageBoxes[0].text;
  EXPECT_EQ(text.find(L"could not be used either"), std::wstring::npos) << Narrow(text);
  EXPECT_NE(text.find(L"too small"), std::wstring::npos) << Narrow(text);
  EXPECT_TRUE(text.ends_with(L"\n\nUnable to write to C:\\Program Files\\Veltrane\\config.ini."))
      << Narrow(text);
}

TEST_F(IntakeTest, HoweverManyRequestsWaitOneRunMessageIsPosted) {
  StartWithFolder();
  desktop.ClearLog();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(HandOverNext());
  const std::string run = "PostMessageW(" + std::to_string(form->Handle()) + ", " +
                          std::to_string(app::TForm1::kRunWaitingMessage) + ",";
  EXPECT_EQ(desktop.LogTexts(run).size(), 1u);
  Settle();
  EXPECT_EQ(desktop.LogTexts("FindFirstFileW").size(), 5u);
}

// --- copies started together -----------------------------------------------------
// The saved picture is read while the window is up. A hidden start pushes it
// as soon as it is in, quietly, with the crop and opacities it was saved with.
TEST_F(IntakeTest, TheSavedPictureComesInAfterTheWindowIsComplete) {
  desktop.arguments = {L"-hidden"};
  desktop.WriteFile(kIni, "[Settings]\r\nPicture=" + Narrow(In(L"a.bmp")) +
                              "\r\nOpacity=200\r\nTilesOpacity=150\r\n");
  Start();
  EXPECT_FALSE(form->ShowOnRun());
  EXPECT_TRUE(form->Enabled());
  EXPECT_TRUE(form->ImgView321.Bitmap().Empty());
  EXPECT_EQ(PushCount(), 0);
  ASSERT_EQ(desktop.work.size(), 1u);
  Settle();
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);
  EXPECT_TRUE(form->Seleccionador()->Visible());
  EXPECT_EQ(form->TrackBar1.Position(), 200);
  EXPECT_EQ(form->TrackBar2.Position(), 150);
  ASSERT_TRUE(Launcher().hasPushedContent);
  EXPECT_EQ(Launcher().pushedBlend.sourceConstantAlpha, 200);
  EXPECT_TRUE(ui.messageBoxes.empty());
}

// The user's own choice while the saved picture is read is the one that
// counts: the saved one is neither shown nor pushed.
TEST_F(IntakeTest, TheUsersChoiceDuringTheStartUpReadSupersedesIt) {
  desktop.WriteFile(kIni, "[Settings]\r\nPicture=" + Narrow(In(L"a.bmp")) + "\r\n");
  Start();
  Choose(kMine);
  Settle();
  EXPECT_EQ(form->PicturePath(), kMine);
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 640);
  EXPECT_EQ(PushCount(), 0);
  EXPECT_THAT(Ini(), HasSubstr("Picture=C:\\Pictures\\a.bmp\r\n"));
}

// Read while the open dialog was up, the saved picture waits for it; the
// picture chosen there then counts, and no slideshow change follows it.
TEST_F(IntakeTest, TheSavedPictureHeldUnderTheDialogGivesWayToTheChoice) {
  desktop.WriteFile(kIni, "[Settings]\r\nPicture=" + Narrow(In(L"c.bmp")) + "\r\nSlideshowFolder=" +
                              Narrow(kFolder) + "\r\nSlideshowMinutes=0\r\n");
  Start();
  ui.whileDialogOpen = [&] { Settle(); };
  Choose(kMine);
  ui.whileDialogOpen = nullptr;
  Settle();
  EXPECT_EQ(form->PicturePath(), kMine);
  EXPECT_EQ(PushCount(), 0);
}

// A picture on the command line comes after the saved one, as when the saved
// one was read before the window.
TEST_F(IntakeTest, ACommandLinePictureComesAfterTheSavedOne) {
  desktop.arguments = {In(L"b.bmp")};
  desktop.WriteFile(kIni, "[Settings]\r\nPicture=" + Narrow(In(L"a.bmp")) + "\r\n");
  Start();
  ASSERT_TRUE(desktop.FinishWork());
  ui.Pump();
  EXPECT_EQ(form->PicturePath(), In(L"a.bmp"));
  const int restored = PushCount();
  EXPECT_GT(restored, 0);
  Settle();
  EXPECT_EQ(form->PicturePath(), In(L"b.bmp"));
  EXPECT_GT(PushCount(), restored);
  EXPECT_THAT(Ini(), HasSubstr("Picture=C:\\Pictures\\b.bmp\r\n"));
}

class CopiesStartedTogetherTest : public AppTest {};

// A copy whose window appears only after `windowAfterMs` of its sleeps.
class LateWindowOs : public headless::HeadlessOs {
 public:
  // The second number is a total, not a countdown: it stays fixed and is compared with all the
  // time slept so far.
  LateWindowOs(headless::Desktop& d, std::uint64_t windowAfterMs)
      : HeadlessOs(d), desktop_(d), left_(windowAfterMs) {}
  void Sleep(std::uint32_t ms) override {
    HeadlessOs::Sleep(ms);
    slept += ms;
    // The test on the handle keeps later sleeps from adding a second window.
    if (slept >= left_ && !window) window = desktop_.AddWindow(L"Veltrane");
  }
  std::uint64_t slept = 0;
  os::Hwnd window = 0;

 private:
  headless::Desktop& desktop_;
  std::uint64_t left_;
};

TEST_F(CopiesStartedTogetherTest, ACopyThatLosesTheRaceWaitsForTheWinnersWindowThenHandsOver) {
  headless::HeadlessOs winner(desktop);
  ASSERT_TRUE(winner.CreateNamedMutex(L"Local\\Veltrane.OneCopy"));
  desktop.arguments = {L"C:\\p.bmp"};
  LateWindowOs loser(desktop, 3000);
  EXPECT_EQ(app::RunProgram(loser, ui), 0);
  EXPECT_GE(loser.slept, 3000u);
  EXPECT_LT(loser.slept, 3100u);
  // It found the window and sent its picture (no one answers: the copy says so).
  EXPECT_EQ(desktop.LogTexts("SendMessageTimeoutW").size(), 1u);
  EXPECT_TRUE(desktop.LogTexts("PrepareApplication").empty());
}

// With nothing to hand over it says one runs after ten seconds; with a
// picture it keeps looking for half a minute, then says it was not taken.
TEST_F(CopiesStartedTogetherTest, ACopyThatLosesAndSeesNoWindowSaysSo) {
  struct Case {
    std::vector<std::wstring> arguments;
    std::uint64_t waited;
    std::wstring box;
  } cases[] = {
      {.arguments = {}, .waited = 10000, .box = L"Application is already running in systray."},
      {.arguments = {L"C:\\p.bmp"},
       .waited = 30000,
       .box = L"Veltrane is already running but did not answer in time, so it did not take the "
              L"picture\nC:\\p.bmp"},
  };
  headless::HeadlessOs winner(desktop);
  ASSERT_TRUE(winner.CreateNamedMutex(L"Local\\Veltrane.OneCopy"));
  for (const Case& c : cases) {
    ui.messageBoxes.clear();
    desktop.arguments = c.arguments;
    LateWindowOs loser(desktop, 60000);
    EXPECT_EQ(app::RunProgram(loser, ui), 0);
    EXPECT_GE(loser.slept, c.waited);
    EXPECT_LT(loser.slept, c.waited + 100);
    EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{c.box});
    EXPECT_TRUE(desktop.LogTexts("PrepareApplication").empty());
    EXPECT_EQ(ui.VisualStyle(), L"");
  }
}

TEST_F(CopiesStartedTogetherTest, TheFirstCopyHoldsTheMutexUntilItEnds) {
  ui.onIdle = [&] {
    EXPECT_EQ(desktop.namedMutexes.count(L"Local\\Veltrane.OneCopy"), 1u);
    ui.PostQuit();
    return true;
  };
  {
    headless::HeadlessOs first(desktop);
    EXPECT_EQ(app::RunProgram(first, ui), 0);
  }
  EXPECT_TRUE(desktop.namedMutexes.empty());
}

}  // namespace
}  // namespace veltrane::testing
