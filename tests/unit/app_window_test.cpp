// The main window's layout and its minor commands.
#include "app/product_names.h"
#include "app_fixture.h"

namespace veltrane::testing {
namespace {

class WindowTest : public AppTest {};

// Checks the finished main window against tables of expected places, captions and tab orders, then
// works its controls as a user would. The layout tests collect the controls into a map by name,
// walking down from the form through its children, and compare each table row with the control
// found. The command tests click, let simulated time pass or send window messages, and read the
// outcome from the form, the message boxes and the desktop's log. That log keeps growing within a
// test, so a count that stays the same means nothing happened.
struct Placement {
  const char* name;
  ui::Rect bounds;
};

TEST_F(WindowTest, ControlsSitWhereTheLayoutPutsThem) {
  app::TForm1& f = Start();
  const Placement cases[] = {
      {"img320x240", {8, 8, 264, 198}},  {"Image502x52", {8, 441, 264, 26}},
      {"Panel1", {278, 8, 680, 531}},    {"pnlLog", {278, 545, 523, 31}},
      {"Panel2", {8, 473, 264, 85}},     {"SpinEdit1", {98, 3, 45, 22}},
      {"TrackBar2", {108, 58, 117, 22}}, {"ImgView321", {8, 6, 663, 481}},
      {"Shape2", {6, 4, 667, 485}},      {"btnExit", {576, 495, 97, 25}},
      {"cbDonate", {351, 6, 92, 21}},    {"imgBtnDonate", {449, 6, 64, 18}},
      {"Image1", {8, 225, 48, 48}},      {"Image10", {224, 279, 48, 48}},
      {"Image11", {8, 387, 48, 48}},     {"Image16", {8, 333, 48, 48}},
      {"Image20", {224, 333, 48, 48}},
  };
  std::map<std::string, const ui::Control*> all = ControlsByName(f);
  for (const Placement& p : cases) {
    ASSERT_TRUE(all.count(p.name)) << p.name;
    EXPECT_EQ(all[p.name]->Bounds(), p.bounds) << p.name;
  }
  // Every control is a window of its own that carries its text.
  EXPECT_NE(f.btnPreview.Handle(), 0u);
  EXPECT_EQ(f.btnPreview.Text(), L"Apply && Save");
  EXPECT_EQ(f.Image(7).Text(), L"Image7");
  EXPECT_FALSE(f.pnlLog.Visible());
  EXPECT_EQ(f.TrackBar1.Position(), 255);
  EXPECT_EQ(f.TrackBar2.Position(), 128);
  EXPECT_EQ(f.lblTilesOpacity.Text(), L"255");  // not yet tied to its bar
  EXPECT_EQ(f.SpinEdit1.Value(), 4);            // no row count stored: the shell's default
  EXPECT_EQ(f.cbDonate.Text(), L"$3.00 USD");
  EXPECT_EQ(f.Image21.Picture().Width(), 10);
  EXPECT_EQ(f.imgBtnDonate.Picture().Width(), 64);
  // The about label shows whole: on the window itself, it overlaps none of
  // the window's other controls (the picture panel and its image view, the
  // support panel, the link) and lies inside the client area.
  const ui::Rect q = f.Label6.Bounds();
  EXPECT_EQ(f.Label6.Parent(), &f);
  EXPECT_GE(q.left, 0);
  EXPECT_GE(q.top, 0);
  EXPECT_LE(q.left + q.width, f.ClientSize().width);
  EXPECT_LE(q.top + q.height, f.ClientSize().height);
  for (const ui::Control* other : f.Children()) {
    if (other == &f.Label6) continue;
    const ui::Rect o = other->Bounds();
    EXPECT_TRUE(q.left >= o.left + o.width || o.left >= q.left + q.width ||
                q.top >= o.top + o.height || o.top >= q.top + q.height)
        << other->Name();
  }
}

TEST_F(WindowTest, AboutBoxShowsTwelveLinesJoinedByCarriageReturns) {
  Start();
  form->Label6.UserClick();
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.messageBoxes[0].kind, ui::MessageKind::Information);
  const std::wstring& text = ui.messageBoxes[0].text;
  EXPECT_EQ(text.find(L'\n'), std::wstring::npos);
  std::vector<std::wstring> lines{L""};
  for (wchar_t c : text) c == L'\r' ? lines.push_back(L"") : lines.back().push_back(c);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), L""), 4);
  EXPECT_EQ(lines[0], L"Veltrane v1.2 beta");
  EXPECT_EQ(lines[1], L" \u25CF Compatible with Windows 8 32bit / 64bit.");
  EXPECT_NE(lines[9].find(app::kWebPageUrl), std::wstring::npos);
  EXPECT_EQ(lines[11], L"Windows 8 \u00AE is a registered trademark by Microsoft");
}

TEST_F(WindowTest, WebLinkOpensTheProjectPage) {
  Start();
  form->Label4.UserClick();
  EXPECT_EQ(desktop.shellExecuted,
            std::vector<std::wstring>{L"OPEN|" + std::wstring(app::kWebPageUrl)});
  EXPECT_EQ(desktop.LogTexts("ShellExecuteW").back(),
            "ShellExecuteW(" + std::to_string(form->Handle()) + ", \"OPEN\", \"" +
                Narrow(std::wstring(app::kWebPageUrl)) + "\", 1)");
}

TEST_F(WindowTest, ThumbsUpAndLabelBothOpenTheSupportPanel) {
  for (bool viaPicture : {false, true}) {
    Start();
    (viaPicture ? static_cast<ui::Control&>(form->Image21) : form->Label2).UserClick();
    EXPECT_TRUE(form->pnlLog.Visible());
    EXPECT_FALSE(form->Label2.Visible());
    EXPECT_FALSE(form->Image21.Visible());
    form.reset();
  }
}

struct DonationCase {
  int index;  // -2: the user typed an amount
  std::string id;
};

class Donation : public AppTest, public ::testing::WithParamInterface<DonationCase> {};

TEST_P(Donation, OpensThePageOfTheChosenAmount) {
  Start();
  // Typed text that is not in the list leads to the same page as the last item, VLTMORE, and not
  // to one of the fixed amounts.
  if (GetParam().index == -2)
    form->cbDonate.UserEdit(L"$7");
  else
    form->cbDonate.UserSelect(GetParam().index);
  form->imgBtnDonate.UserClick();
  ASSERT_EQ(desktop.shellExecuted.size(), 1u);
  const std::string expected = "https://" + std::string(app::kDonationHost) +
                               "/cgi-bin/webscr?cmd=_s-xclick&hosted_button_id=" + GetParam().id;
  EXPECT_EQ(desktop.shellExecuted[0], L"open|" + std::wstring(expected.begin(), expected.end()));
  EXPECT_EQ(
      desktop.LogTexts("ShellExecuteA").back(),
      "ShellExecuteA(" + std::to_string(form->Handle()) + ", \"open\", \"" + expected + "\", 5)");
}

INSTANTIATE_TEST_SUITE_P(Cases, Donation,
                         ::testing::Values(DonationCase{0, "VLT3USD"}, DonationCase{1, "VLT5USD"},
                                           DonationCase{2, "VLT10USD"}, DonationCase{3, "VLTMORE"},
                                           DonationCase{-2, "VLTMORE"}));

TEST_F(WindowTest, StatusLabelClearsAtTheRunningTimersTick) {
  Start();
  desktop.Advance(1000);  // the first tick clears an empty label and stops
  form->Label1.SetText(L"Saved");
  form->Timer1.SetEnabled(true);
  desktop.Advance(600);
  form->Label1.SetText(L"Saved again");
  form->Timer1.SetEnabled(true);  // already running: keeps its interval
  desktop.Advance(399);
  EXPECT_EQ(form->Label1.Text(), L"Saved again");
  desktop.Advance(1);
  EXPECT_EQ(form->Label1.Text(), L"");
  EXPECT_FALSE(form->Timer1.Enabled());
}

TEST_F(WindowTest, HideAndExit) {
  Start();
  form->Show();
  form->Button1.UserClick();
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(desktop.Find(form->Handle())->visible);
  EXPECT_FALSE(ui.quitRequested);
  form->btnExit.UserClick();
  ui.Pump();
  EXPECT_TRUE(ui.quitRequested);
}

TEST_F(WindowTest, TrayClicksShowTheHiddenWindowOnly) {
  Start();
  auto tray = [&](std::intptr_t mouse) {
    std::intptr_t result = 0;
    form->OnMessage(app::TForm1::kTrayCallbackMessage, 100, mouse, &result);
  };
  tray(os::win::kWmLButtonUp);  // hidden: shows it, in front
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(desktop.LogTexts("SwitchToThisWindow").size(), 1u);
  const std::vector<std::string> inFront{"SetForegroundWindow(" + std::to_string(form->Handle()) +
                                         ")"};
  EXPECT_EQ(desktop.LogTexts("SetForegroundWindow"), inFront);
  tray(os::win::kWmLButtonUp);  // showing: nothing
  EXPECT_EQ(desktop.LogTexts("SwitchToThisWindow").size(), 1u);
  EXPECT_EQ(desktop.LogTexts("SetForegroundWindow"), inFront);
  form->SetMinimized(true);  // minimised is still showing: nothing
  tray(os::win::kWmLButtonUp);
  EXPECT_TRUE(form->Minimized());
  EXPECT_EQ(desktop.LogTexts("SwitchToThisWindow").size(), 1u);
  form->SetMinimized(false);
  tray(os::win::kWmRButtonDown);  // the menu, then WM_NULL to ourselves
  EXPECT_EQ(ui.popupMenus, 1);
  EXPECT_EQ(desktop.LogTexts("PostMessageW").back(),
            "PostMessageW(" + std::to_string(form->Handle()) + ", 0, 0, 0)");
  // The taskbar came back: the icon is added again.
  desktop.trayIcons.clear();
  std::intptr_t result = 0;
  form->OnMessage(form->Tray().TaskbarCreatedMessage(), 0, 0, &result);
  ASSERT_EQ(desktop.trayIcons.count(100), 1u);
  EXPECT_EQ(desktop.trayIcons[100].tip, L"Brindock");
  EXPECT_EQ(desktop.trayIcons[100].uCallbackMessage, app::TForm1::kTrayCallbackMessage);
}

// NOTIFYICONDATAW as the Windows headers lay it out, for this program's
// pointer size: the size the shell expects for each version of the record.
struct NotifyIconDataW {
  std::uint32_t cbSize;
  // Handles are declared as void* to get their size and alignment right for 32-bit and 64-bit
  // alike.
  void* hWnd;
  std::uint32_t uID, uFlags, uCallbackMessage;
  void* hIcon;
  // char16_t is two bytes everywhere, as the record needs; wchar_t is four on some platforms and
  // would shift all that follows.
  char16_t szTip[128];
  std::uint32_t dwState, dwStateMask;
  char16_t szInfo[256];
  std::uint32_t uTimeout;
  char16_t szInfoTitle[64];
  std::uint32_t dwInfoFlags;
  // The older record ends just before this member, so its offset is the older size.
  struct {
    std::uint32_t data1;
    std::uint16_t data2, data3;
    std::uint8_t data4[8];
  } guidItem;
  void* hBalloonIcon;
};

class TrayRecord : public AppTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(TrayRecord, SizeIsTheFullRecordFromVersion6AndTheOneBeforeItOtherwise) {
  desktop.version = {GetParam(), 0};
  Start();
  ASSERT_EQ(desktop.trayIcons.count(100), 1u);
  // In a 64-bit build the full record is 976 bytes and guidItem starts at 952; in a 32-bit build
  // these are 956 and 936. Version 5 therefore expects 952 or 936, versions 6 and 10 the full
  // size.
  EXPECT_EQ(desktop.trayIcons[100].cbSize,
            GetParam() >= 6 ? sizeof(NotifyIconDataW) : offsetof(NotifyIconDataW, guidItem));
}

INSTANTIATE_TEST_SUITE_P(Versions, TrayRecord, ::testing::Values(5u, 6u, 10u));

}  // namespace
}  // namespace veltrane::testing
