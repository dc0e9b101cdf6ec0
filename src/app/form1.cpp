#include "app/form1.h"

#include <utility>

#include "app/artwork.h"
#include "app/form1_accessible.h"
#include "app/product_names.h"
#include "background/settings_file.h"
#include "platform/error.h"
#include "platform/names.h"

namespace veltrane::app {

namespace {

using ui::Rect;

constexpr ui::Size kClientSize{967, 577};
// TokenElevationTypeFull: the elevated half of an administrator's split token,
// that is, started with "Run as administrator" while UAC is on. An
// administrator without UAC (TokenElevationTypeDefault) cannot start it any
// other way and is not warned.
constexpr std::int32_t kTokenElevationTypeFull = 2;
constexpr int kAutoSize = -1;

// One row per control: where it sits, what it says, where Tab takes it.
struct LayoutRow {
  ui::Control& control;
  ui::Control& parent;
  int left, top, width, height;
  const wchar_t* text;
  int tabOrder;  // -1: not in the tab order
};

// The thumbnail grid: the two lower rows show patterns 16-20 above 11-15.
constexpr int kGridColumns[] = {8, 62, 116, 170, 224};
constexpr int kGridRows[] = {225, 279, 387, 333};  // top of patterns 1-5, 6-10, 11-15, 16-20
// The grid is one stop of the window's tab order, read between the preview
// above it and the colour strip below it.
constexpr int kGridTabOrder = 3;

template <std::size_t... I>
std::array<ui::Image, 20> ImagesNamed(std::index_sequence<I...>) {
  return {ui::Image{"Image" + std::to_string(I + 1)}...};
}

}  // namespace

std::array<ui::Image, 20> TForm1::MakeImages() {
  return ImagesNamed(std::make_index_sequence<20>{});
}

TForm1::TForm1(os::Os& os, ui::Backend& ui)
    : ui::Form("Form1", ui, std::wstring(kMainWindowClass)), os_(os) {
  SetText(L"Form1");
  SetClientSize(kClientSize);
  CreateWindow();
  BuildLayout();
  ConnectHandlers();
  SetErrorSink([this](const std::wstring& message) { ShowError(message); });
  onDestroy = [this] { FormDestroy(); };
  Timer1.SetInterval(1000);
  Timer1.SetEnabled(true);
  // A box of the creation sequence lets sent and posted messages through;
  // commands wait until the window is complete. An error before the crop
  // rectangle exists ends the start-up early: nothing handed over could ever
  // run, so commands are refused before its box lets a second copy's record in.
  ReportingErrors([this] { FormCreate(); },
                  [this](const std::wstring& message) {
                    if (!seleccionador_) intake_.Refuse();
                    ShowError(message);
                  });
  if (seleccionador_) intake_.Open();
  shellWatch_.Start();
}

TForm1::~TForm1() {
  // The native windows go before the controls that own them; FormDestroy
  // runs from the window's WM_DESTROY unless the message loop's end already
  // destroyed it.
  DestroyWindow();
}

void TForm1::BuildLayout() {
  const LayoutRow layout[] = {
      {img320x240, *this, 8, 8, 264, 198, L"", 2},
      {Label1, *this, 8, 212, kAutoSize, kAutoSize, L"", -1},
      {Image502x52, *this, 8, 441, 264, 26, L"", 4},
      {Panel2, *this, 8, 473, 264, 85, L"", 5},
      {Label3, *this, 8, 564, kAutoSize, kAutoSize, kCreditLine.data(), -1},
      {Label2, *this, 288, 556, 34, 13, L"I like it", -1},
      {Image21, *this, 327, 556, 10, 10, L"", -1},
      // The about label sits at the window's bottom right, above the link,
      // clear of the image view's own window so nothing covers it: the
      // picture panel's button row has no room for it beside the check
      // boxes' whole texts. Tab reaches it there, just before the link, the
      // last stop.
      {Label6, *this, 943, 541, 15, 21, L"?", 6},
      {Label4, *this, 816, 564, 135, 13, kWebPageUrl.data(), 7},
      {Panel1, *this, 278, 8, 680, 531, L"", 0},
      {pnlLog, *this, 278, 545, 523, 31, L"", 1},

      {Label5, Panel2, 6, 5, kAutoSize, kAutoSize, L"Number of rows:", -1},
      {SpinEdit1, Panel2, 98, 3, 45, 22, L"1", 0},
      {Button2, Panel2, 149, 1, 44, 25, L"Apply", 1},
      {Button3, Panel2, 199, 1, 41, 25, L"Default", 2},
      {Label7, Panel2, 6, 35, kAutoSize, kAutoSize, L"Start Screen Opacity", -1},
      {TrackBar1, Panel2, 108, 32, 117, 22, L"", 3},
      {lblStartScreenOpacity, Panel2, 231, 35, kAutoSize, kAutoSize, L"255", -1},
      {Label8, Panel2, 6, 60, kAutoSize, kAutoSize, L"Tiles Opacity", -1},
      {TrackBar2, Panel2, 108, 58, 117, 22, L"", 4},
      {lblTilesOpacity, Panel2, 231, 60, kAutoSize, kAutoSize, L"255", -1},

      {Shape2, Panel1, 6, 4, 667, 485, L"", -1},
      {ImgView321, Panel1, 8, 6, 663, 481, L"", 2},
      {btnLoadPicture, Panel1, 10, 495, 113, 25, L"Load Picture", 3},
      {btnPreview, Panel1, 129, 495, 104, 25, L"Apply && Save", 1},
      {CheckBox1, Panel1, 239, 499, 97, 17, L"Run at startup", 4},
      {chkSmooth, Panel1, 342, 499, 56, 17, L"Smooth", 5},
      {chkWholePicture, Panel1, 400, 499, 95, 17, L"&Whole picture", 6},
      {Button1, Panel1, 495, 495, 75, 25, L"Hide", 7},
      {btnExit, Panel1, 576, 495, 97, 25, L"Exit", 0},

      {lblSupport, pnlLog, 10, 9, kAutoSize, kAutoSize,
       L"If you like my work, you can show your support ~>", -1},
      {cbDonate, pnlLog, 351, 6, 92, 21, L"", 0},
      {imgBtnDonate, pnlLog, 449, 6, 64, 18, L"", -1},
  };

  // Settings that must hold before a control's window exists.
  pnlLog.SetVisible(false);
  Panel2.SetBevel(ui::Bevel::None);
  Label6.SetAutoSize(false);
  Label6.SetAlignment(ui::Alignment::Center);
  Label6.SetFont({L"Segoe UI", 16, true});
  imgBtnDonate.SetStretch(false);

  for (const LayoutRow& row : layout) {
    ui::Control& c = row.control;
    c.SetBounds({row.left, row.top, row.width == kAutoSize ? 0 : row.width,
                 row.height == kAutoSize ? 0 : row.height});
    c.SetTabOrder(row.tabOrder);
    c.SetTabStop(c.TabStop() && row.tabOrder >= 0);
    // Made with its text, and then fitted to it where it fits its text.
    c.SetText(row.text);
    c.Attach(row.parent);
    c.SetText(row.text);
  }
  for (int n = 1; n <= 20; ++n) {
    const int row = (n - 1) / 5, column = (n - 1) % 5;
    ui::Image& image = Image(n);
    image.SetBounds({kGridColumns[column], kGridRows[row], 48, 48});
    image.SetTabOrder(kGridTabOrder);
    image.SetTabStop(n == 1);
    image.SetText(std::wstring(image.Name().begin(), image.Name().end()));
    image.Attach(*this);
  }
  // Images carry their name as text so automation can tell them apart.
  for (ui::Image* image : {&img320x240, &Image502x52, &Image21, &imgBtnDonate})
    image->SetText(std::wstring(image->Name().begin(), image->Name().end()));

  for (ui::Control* hand : std::initializer_list<ui::Control*>{
           &img320x240, &Image502x52, &Image21, &imgBtnDonate, &Label2, &Label4, &Label6})
    hand->SetCursor(ui::Cursor::Hand);
  for (ui::Image& image : Images) image.SetCursor(ui::Cursor::Hand);
  Label4.SetTextColor({0, 128, 255});

  Shape2.pen = {160, 160, 164};
  Shape2.brush = {255, 255, 255};

  SpinEdit1.SetRange(1, 10);
  SpinEdit1.SetValue(1);
  TrackBar1.SetRange(100, 255);
  TrackBar1.SetPosition(255);
  TrackBar2.SetRange(100, 255);
  TrackBar2.SetPosition(128);

  cbDonate.SetItems({L"$3.00 USD", L"$5.00 USD", L"$10.00 USD", L"More than $10"});
  cbDonate.SetItemIndex(0);

  Image21.SetPicture(ThumbsUpPicture());
  imgBtnDonate.SetPicture(DonateButtonPicture());
}

void TForm1::ConnectHandlers() {
  btnExit.onClick = [this](ui::Control& s) { btnExitClick(s); };
  Button1.onClick = [this](ui::Control& s) { Button1Click(s); };
  Label6.onClick = [this](ui::Control& s) { Label6Click(s); };
  Label4.onClick = [this](ui::Control& s) { Label4Click(s); };
  Label2.onClick = [this](ui::Control& s) { Label2Click(s); };
  Image21.onClick = [this](ui::Control& s) { Image21Click(s); };
  imgBtnDonate.onClick = [this](ui::Control& s) { imgBtnDonateClick(s); };
  Timer1.onTimer = [this](ui::Timer& s) { Timer1Timer(s); };
  CheckBox1.onClick = [this](ui::Control& s) { CheckBox1Click(s); };
  onCopyData = [this](std::uintptr_t tag, std::span<const std::uint8_t> data) {
    return static_cast<std::intptr_t>(CopyDataReceived(tag, data));
  };
  ConnectBackgroundHandlers();
  ConnectShellHandlers();
  ConnectDescriptions(*this);
}

void TForm1::FormCreate() {
  // The order of the steps is kept exactly: each may rely on the ones before
  // it, and an error ends the sequence at its step with the program running
  // on with what the earlier steps set up.
  // Below normal priority: stay out of the way of the user's foreground work.
  os_.SetPriorityClass(os::win::kBelowNormalPriorityClass);
  // Hear when the taskbar is made anew, to put the tray icon back.
  tray_.RegisterTaskbarCreated();
  // The window's caption, with the version.
  SetText(std::wstring(kCaption));
  // The support row's words.
  lblSupport.SetText(L"If you like this tool, maybe you would want to show your support :P ");
  // Only for Windows 8 and later. The rest of the sequence still runs; the
  // quit request ends the loop.
  const os::Version v = os_.GetVersion();
  if (!(v.major > 6 || (v.major == 6 && v.minor >= 2))) {
    ShowMessage(ui::MessageKind::Plain, L"This tool is only for Windows 8");
    GetBackend().PostQuit();
    closing_ = true;
  }
  // A warning when started as administrator, which it never needs.
  QueryElevation();
  if (elevationType_ == kTokenElevationTypeFull && elevated_ != 0)
    ShowMessage(ui::MessageKind::Warning, L"There is no need to start this application as admin.");
  // Centred on the screen when it shows.
  SetCenteredOnScreen(true);
  // The command line. "-hidden" keeps the window in the tray; a picture or "-next" is done
  // once the message loop runs, after the rest of the start-up. A command
  // line the program entry refused starts nothing here.
  if (const ParsedCommandLine parsed = ParseCommandLine(os_.GetArguments()); parsed.command) {
    if (parsed.command->hidden) showOnRun_ = false;
    Command command = *parsed.command;
    // A path as typed in a console: this process's current folder completes
    // it, as a second copy's does before it hands one over.
    if (command.action == Command::Action::Picture)
      command.picture = os_.GetFullPathName(command.picture);
    if (command.action != Command::Action::None) QueueCommand(std::move(command));
  }
  // The system folder, where the shell's pattern library lies.
  systemDir_ = JoinPath(os_.GetWindowsDirectory(), L"system32\\");
  // The pattern thumbnails, the colour strip and the preview.
  StartUpPatterns();
  // An empty status line.
  Label1.SetText(L"");
  // The window can never be made smaller than its first size.
  SetMinimumSize({MinimumSize().width, OuterSize().height});
  SetMinimumSize({OuterSize().width, MinimumSize().height});
  // The crop rectangle on the picture view.
  seleccionador_ =
      &background::SetUpSelection(ImgView321, [this] { return ImgView321.GetBitmapRect(); });
  // The view shows the picture at its own size, shrunk only when too large.
  ImgView321.SetScaleMode(background::ScaleMode::OptimalScaled);
  // The tile row count the shell has now.
  ReadRowCount();
  // The tray icon.
  StartUpTray();
  // A config.ini an editor saved as UTF-8 is read as such by every step
  // after this one; a file that cannot be rewritten says so and is read as
  // before.
  ReportingErrors([this] { background::SettingsFile(os_).AdoptUtf8(); },
                  [this](const std::wstring& message) { ShowError(message); });
  // What the intake held back while the crop rectangle was dragged runs
  // once the drag ends.
  ImgView321.onDragEnd = [this] { intake_.MayRun(); };
  // The menu's slideshow and the Explorer verb's state run from here on,
  // whatever later start-up steps do.
  slideshow_.StartUp();
  explorerVerb_.StartUp();
  // "Run at startup" ticked when the log-on entry is there.
  ReadRunAtStartup();
  // The user's settings from config.ini: the scaling, the picture and its
  // crop, the opacities; a picture found goes back onto the Start Screen.
  LoadSettings();
}

void TForm1::QueryElevation() {
  os::UniqueHandle token;
  if (!os_.OpenProcessToken(os::win::kTokenQuery, token.Put(os_))) {
    const std::uint32_t code = os_.GetLastError();
    ShowMessage(ui::MessageKind::Plain, TrimSystemText(os_.FormatSystemMessage(code)));
    return;
  }
  std::uint32_t value = static_cast<std::uint32_t>(elevationType_);
  os_.GetTokenInformation(token.Get(), os::win::kTokenElevationTypeClass, &value);
  elevationType_ = static_cast<std::int32_t>(value);
  value = static_cast<std::uint32_t>(elevated_);
  os_.GetTokenInformation(token.Get(), os::win::kTokenElevationClass, &value);
  elevated_ = static_cast<std::int32_t>(value);
}

void TForm1::btnExitClick(ui::Control&) { EndProgram(); }

void TForm1::EndProgram() {
  closing_ = true;
  // A quit request under a dialog or box of ours would close it at once and
  // let the code that opened it run on with the program ending: the window
  // must only end from the message loop, once every handler has returned.
  if (modalDepth_ == 0)
    Close();
  else
    quitWaits_ = true;
}

void TForm1::Button1Click(ui::Control&) { Hide(); }

void TForm1::Label6Click(ui::Control&) { ShowMessage(ui::MessageKind::Information, AboutText()); }

std::wstring TForm1::AboutText() {
  const std::wstring lines[] = {
      L"Veltrane v1.2 beta",
      L" \u25CF Compatible with Windows 8 32bit / 64bit.",
      L"",
      L"This tool will help you to customize your Windows 8 Start Screen background picture.",
      L"Just load a picture, crop it and click on Patch button. ",
      L"You can also set the amount of rows for the tiles shown, but limited to your screen "
      L"resolution",
      L"",
      L"Make sure to start this application without admin privileges, each button that requires "
      L"admin privileges will ask your permission if needed.",
      L"",
      std::wstring(kCreditLine) + L" - " + std::wstring(kWebPageUrl),
      L"",
      L"Windows 8 \u00AE is a registered trademark by Microsoft",
  };
  // A lone carriage return between lines, as the box has always shown them.
  std::wstring text = lines[0];
  for (std::size_t i = 1; i < std::size(lines); ++i) text += L'\r' + lines[i];
  return text;
}

void TForm1::Label4Click(ui::Control&) {
  os_.ShellExecuteW(Handle(), L"OPEN", std::wstring(kWebPageUrl), os::win::kSwShowNormal);
}

void TForm1::Label2Click(ui::Control&) {
  Label2.SetVisible(false);
  Image21.SetVisible(false);
  pnlLog.SetVisible(true);
}

void TForm1::Image21Click(ui::Control& sender) { Label2Click(sender); }

std::string TForm1::DonationAddress(int itemIndex) {
  // Anything but the first three amounts, a typed one included, takes the last.
  const std::size_t pick =
      (itemIndex >= 0 && itemIndex < 3) ? static_cast<std::size_t>(itemIndex) : 3;
  return "https://" + std::string(kDonationHost) + "/cgi-bin/webscr" +
         "?cmd=_s-xclick&hosted_button_id=" + std::string(kDonationButtonIds[pick]);
}

void TForm1::imgBtnDonateClick(ui::Control&) {
  os_.ShellExecuteA(Handle(), "open", DonationAddress(cbDonate.ItemIndex()), os::win::kSwShow);
}

void TForm1::ShowStatus(const std::wstring& text) {
  Label1.SetText(text);
  Timer1.SetEnabled(true);
}

void TForm1::ShowNote(const std::wstring& text) {
  Label1.SetText(text);
  // A note outlasts the status timer: it stays until the next status text.
  Timer1.SetEnabled(false);
}

void TForm1::Timer1Timer(ui::Timer&) {
  Label1.SetText(L"");
  Timer1.SetEnabled(false);
}

bool TForm1::OnMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                       std::intptr_t* result) {
  tray_.OnMessage(msg);
  if (shellWatch_.OnMessage(msg, wParam, tray_.TaskbarCreatedMessage())) {
    *result = 0;
    return true;
  }
  switch (msg) {
    case kPictureReadMessage:
      WMPictureRead(wParam);
      break;
    case kRunWaitingMessage:
      intake_.RunWaiting();
      break;
    case kTrayCallbackMessage:
      TrayCallback(lParam);
      break;
    case os::win::kWmClose:
      EndProgram();
      break;
    case os::win::kWmDisplayChange:
      *result = DisplayChanged(msg, wParam, lParam);
      return true;
    default:
      return false;
  }
  *result = 0;
  return true;
}

std::intptr_t TForm1::DisplayChanged(std::uint32_t msg, std::uintptr_t wParam,
                                     std::intptr_t lParam) {
  try {
    WMDisplayChange();
  } catch (const Error& e) {
    ShowError(e.Message());
    return 0;
  }
  return DefaultHandling(msg, wParam, lParam);
}

TForm1::ModalScope::ModalScope(TForm1& form) : form_(form) { ++form_.modalDepth_; }

TForm1::ModalScope::~ModalScope() {
  if (--form_.modalDepth_ != 0) return;
  if (!form_.quitWaits_) {
    form_.intake_.MayRun();
    return;
  }
  form_.quitWaits_ = false;
  form_.Close();
}

bool TForm1::MustWait() {
  // A change during a drag would be undone by the drag's next step, and one
  // under a dialog or box of ours would change what the user is answering.
  return ImgView321.CaptureLayer() != nullptr || modalDepth_ > 0;
}

void TForm1::ShowMessage(ui::MessageKind kind, const std::wstring& text) {
  const ModalScope modal(*this);
  GetBackend().MessageBox(this, kind, text, std::wstring(kApplicationTitle));
}

std::wstring ErrorDisplayText(const std::wstring& message) {
  return !message.empty() && message.back() > L'.' ? message + L'.' : message;
}

void TForm1::ShowError(const std::wstring& message) {
  const ModalScope modal(*this);
  GetBackend().MessageBox(this, ui::MessageKind::Error, ErrorDisplayText(message),
                          std::wstring(kApplicationTitle));
}

}  // namespace veltrane::app
