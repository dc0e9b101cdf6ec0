/*
 * Drives the program's real main form on a simulated desktop, one scripted step at a time, and
 * reports which promises a step broke. A step method calls BeginStep to note where the log, the
 * boxes and config.ini stand, then acts through the form, the tray menu or desktop_, and usually
 * pumps the messages. Check then reads what was logged and shown since that mark and returns the
 * breaches. Expectations such as standingChoice_, written_, appliedPicture_ and seenCrop_ carry
 * over from step to step, so steps that make one uncertain must reset it. desktop_ outlives the
 * program: the form, os_ and ui_ come and go with Start, Exit and EndIfQuit.
 */
#include "explore/explore_desktop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/program.h"
#include "bmp_file.h"
#include "platform/headless/text.h"
#include "platform/names.h"
#include "shell/contract.h"

namespace veltrane::explore {

namespace {

constexpr const wchar_t* kIni = L"C:\\Program Files\\Veltrane\\config.ini";
constexpr std::uint32_t kWmPowerBroadcast = 0x0218;
// Serves two ends: it is sent with the tray callback message, and it is the key under which the
// checks look up the icon in desktop_.trayIcons.
constexpr std::uint32_t kTrayIconId = 100;
// Every picture's blue is this, and nothing the program adds to a picture
// (a smooth blend, the whole picture's darkened backdrop) takes it below
// kLeastBlue: a pushed pixel under it came from outside the picture.
constexpr std::uint8_t kPictureBlue = 200;
constexpr std::uint8_t kLeastBlue = 100;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The callback fills blue, green and red in that order. Green follows the row and red the column,
// wrapping at 256: row 100 gives 300, stored as 44. Blue stays constant, so CheckStartScreen can
// tell a picture's pixel by its blue alone.
std::vector<std::uint8_t> PictureBytes(int w, int h) {
  return testing::BmpFileOf(w, h, [](int x, int y, std::uint8_t* out) {
    out[0] = kPictureBlue;
    out[1] = static_cast<std::uint8_t>(y * 3);
    out[2] = static_cast<std::uint8_t>(x * 3);
  });
}

// A TooSmall picture is written as a proper bitmap, so its size is the one thing wrong with it. A
// Broken one has the two signature letters and then plain text. A Missing one writes nothing,
// which leaves its path absent from the disk.
void PutOnDisk(headless::Desktop& desktop, const PictureFile& p) {
  switch (p.kind) {
    case PictureFile::Good:
    case PictureFile::TooSmall:
      desktop.WriteFile(p.path, PictureBytes(p.width, p.height));
      break;
    case PictureFile::Broken:
      desktop.WriteFile(p.path, std::string("BM not really a bitmap"));
      break;
    case PictureFile::Missing:
      break;
  }
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Strips blanks and tabs but not a carriage return, which SettingsOf removes first. A string of
// blanks alone returns early, as there is no first character to count from.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool ValidUtf8(const std::vector<std::uint8_t>& b) {
  for (std::size_t i = 0; i < b.size();) {
    const std::uint8_t c = b[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    // n is the length of the whole sequence, lead byte included. low and high bound the second
    // byte, the one place where overlong forms, surrogates and values past the top can be told
    // apart. So E0 needs at least A0 next, ED at most 9F, F0 at least 90 and F4 at most 8F. C0 and
    // C1 fall into no branch and are refused at once.
    std::size_t n = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The length test has to come first, since the second byte is read right after it. A sequence
    // cut off by the end of the file is therefore refused without reading past the vector.
    if (i + n > b.size() || b[i + 1] < low || b[i + 1] > high) return false;
    for (std::size_t k = 2; k < n; ++k)
      if ((b[i + k] & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// The text of config.ini as the system's profile functions read it: UTF-16
// after its mark, UTF-8 when it is valid UTF-8 (after a mark, if any), else
// the code page (Latin-1 stands in for it). As UTF-8 here.
std::string ConfigText(const std::vector<std::uint8_t>& b) {
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    std::wstring w;
    // Pairs are read low byte first, so 24 04 becomes 0x0424. An odd byte at the end has no
    // partner and is dropped.
    for (std::size_t i = 2; i + 1 < b.size(); i += 2)
      w += static_cast<wchar_t>(b[i] | (b[i + 1] << 8));
    return headless::ToUtf8(w);
  }
  std::vector<std::uint8_t> rest = b;
  if (rest.size() >= 3 && rest[0] == 0xEF && rest[1] == 0xBB && rest[2] == 0xBF)
    rest.erase(rest.begin(), rest.begin() + 3);
  if (ValidUtf8(rest)) return std::string(rest.begin(), rest.end());
  // Widening byte by byte is what makes this Latin-1: C0 becomes U+00C0. One invalid sequence
  // anywhere sends the whole file down this path, not just the line that holds it.
  std::wstring w(rest.begin(), rest.end());
  return headless::ToUtf8(w);
}

// Keys come out in upper case and values keep their case, so lookups must use upper-case names. "
// Left = 10 " inside [Settings] gives LEFT with "10". Lines outside that section or without an
// equals sign are passed over, and several [Settings] sections are read as one.
std::map<std::string, std::string> SettingsOf(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream in(text);
  std::string line;
  bool inSettings = false;
  while (std::getline(in, line)) {
    // getline leaves the carriage return of a Windows line end in place. Left there, it would keep
    // "[Settings]" from matching and would end up inside the values.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string t = Trim(line);
    if (!t.empty() && t.front() == '[') {
      inSettings = Upper(t) == "[SETTINGS]";
      continue;
    }
    const auto eq = t.find('=');
    if (!inSettings || eq == std::string::npos) continue;
    const std::string key = Upper(Trim(t.substr(0, eq)));
    // The first of two equal keys wins: after Left=10, a later left=20 is ignored.
    if (!keys.count(key)) keys[key] = Trim(t.substr(eq + 1));
  }
  return keys;
}

// Gives nothing both for a key that is absent and for a value that does not start with a number,
// so "x" is no number while "12abc" is 12. Callers that treat absence as zero say so with
// value_or(0).
std::optional<int> Number(const std::map<std::string, std::string>& keys, const char* key) {
  const auto it = keys.find(key);
  if (it == keys.end()) return std::nullopt;
  char* end = nullptr;
  const long v = std::strtol(it->second.c_str(), &end, 10);
  if (end == it->second.c_str()) return std::nullopt;
  return static_cast<int>(v);
}

// Compares paths exactly, case included. The pointer leads into a function-local static table and
// so stays valid for the rest of the run.
const PictureFile* PictureAt(const std::wstring& path) {
  for (const auto* table : {&Pictures(), &SlideshowFiles()})
    for (const PictureFile& p : *table)
      if (path == p.path) return &p;
  return nullptr;
}

}  // namespace

// --- tables -------------------------------------------------------------------------

const std::vector<PictureFile>& Pictures() {
  // Steps name a picture by its position here, and UnderModal hands over entry 1, the panorama.
  // Reordering or inserting entries changes what existing step numbers mean.
  static const std::vector<PictureFile> pictures = {
      {L"C:\\Pictures\\wide.bmp", 1920, 1080, PictureFile::Good, "1920×1080"},
      {L"C:\\Pictures\\panorama.bmp", 2560, 640, PictureFile::Good, "2560×640 panorama"},
      {L"C:\\Pictures\\portrait.bmp", 640, 1280, PictureFile::Good, "640×1280 portrait"},
      {L"C:\\Pictures\\smallest.bmp", 160, 64, PictureFile::Good, "160×64 (the smallest accepted)"},
      {L"C:\\Pictures\\square.bmp", 800, 800, PictureFile::Good, "800×800"},
      {L"C:\\Фото\\日本.bmp", 1000, 750, PictureFile::Good, "1000×750 named C:\\Фото\\日本.bmp"},
      {L"C:\\Pictures\\long.bmp", 3000, 1000, PictureFile::Good, "3000×1000"},
      {L"C:\\Pictures\\tiny.bmp", 100, 50, PictureFile::TooSmall, "100×50 (too small)"},
      {L"C:\\Pictures\\broken.bmp", 0, 0, PictureFile::Broken, "broken"},
      {L"C:\\Pictures\\gone.bmp", 0, 0, PictureFile::Missing, "missing"},
  };
  return pictures;
}

const std::vector<PictureFile>& SlideshowFiles() {
  static const std::vector<PictureFile> files = {
      {L"C:\\Wallpapers\\a.bmp", 800, 450, PictureFile::Good, "a 800×450"},
      {L"C:\\Wallpapers\\b.bmp", 2560, 640, PictureFile::Good, "b 2560×640"},
      {L"C:\\Wallpapers\\c.bmp", 640, 1280, PictureFile::Good, "c 640×1280"},
      {L"C:\\Wallpapers\\d.bmp", 0, 0, PictureFile::Broken, "d broken"},
  };
  return files;
}

const std::vector<ScreenShape>& Screens() {
  // Two shapes are here both ways round, 1920 by 1080 and 1366 by 768. CheckTurnBack needs such
  // pairs, as it compares a crop just when the screen returns to exactly the same width and
  // height.
  static const std::vector<ScreenShape> screens = {
      {1920, 1080}, {1366, 768},  {768, 1366},  {1080, 1920},
      {1280, 1024}, {1920, 1200}, {2560, 1080}, {1024, 768},
  };
  return screens;
}

const std::vector<ConfigEdit>& ConfigEdits() {
  // The height fits the width on a 1920 by 1080 screen: 200 * 1080 / 1920 is 112.5, cut to 112.
  const std::string crop = "Left=10\r\nTop=10\r\nWidth=200\r\nHeight=112\r\nOpacity=200\r\n";
  const std::string picture = "[Settings]\r\nPicture=C:\\Pictures\\wide.bmp\r\n";
  // Writes the mark and then each character low byte first, the form that ConfigText reads back.
  auto utf16 = [](const std::wstring& w) {
    std::vector<std::uint8_t> b = {0xFF, 0xFE};
    for (wchar_t c : w) {
      b.push_back(static_cast<std::uint8_t>(c & 0xFF));
      b.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return b;
  };
  std::vector<std::uint8_t> marked = {0xEF, 0xBB, 0xBF};
  const std::string markedText = picture + crop + "Smooth=1\r\n";
  marked.insert(marked.end(), markedText.begin(), markedText.end());
  // The entries cover encodings, odd crops, an empty file and a picture that is not there. In the
  // last one the bytes C0 A9 fail ValidUtf8, so ConfigText takes that whole file as Latin-1 and
  // the folder name ends in two characters.
  static const std::vector<ConfigEdit> edits = {
      {"saved as UTF-8 with a mark by Notepad", marked},
      {"a crop of no size",
       Bytes(picture + "Left=0\r\nTop=0\r\nWidth=0\r\nHeight=0\r\nOpacity=255\r\n")},
      {"a crop 1 wide", Bytes(picture + "Left=5\r\nTop=5\r\nWidth=1\r\nHeight=1\r\n")},
      {"a crop of negative width", Bytes(picture + "Left=50\r\nTop=20\r\nWidth=-40\r\n")},
      {"Top=2147483647", Bytes(picture + "Left=0\r\nTop=2147483647\r\nWidth=200\r\n")},
      {"odd numbers", Bytes(picture + "Left=-50\r\nTop=x\r\nWidth=99999\r\nOpacity=300\r\n")},
      {"a missing picture", Bytes("[Settings]\r\nPicture=C:\\Pictures\\gone.bmp\r\n" + crop)},
      {"only a UTF-8 mark", {0xEF, 0xBB, 0xBF}},
      {"empty", {}},
      {"UTF-16 naming C:\\Фото\\日本.bmp",
       utf16(L"[Settings]\r\nPicture=C:\\Фото\\日本.bmp\r\nLeft=0\r\nTop=0\r\nWidth=300\r\n")},
      {"Whole picture on", Bytes(picture + crop + "WholePicture=1\r\n")},
      {"an ANSI folder name whose bytes look like overlong UTF-8",
       Bytes(picture + crop + "SlideshowFolder=C:\\Bilder\xC0\xA9\r\nSlideshowMinutes=0\r\n")},
  };
  return edits;
}

const std::vector<std::pair<const wchar_t*, int>>& Intervals() {
  // The text must match the menu item, since ChooseInterval picks the entry by it.
  static const std::vector<std::pair<const wchar_t*, int>> intervals = {
      {L"Off", 0}, {L"1 minute", 1}, {L"10 minutes", 10}, {L"1 hour", 60}};
  return intervals;
}

bool Skipped(const std::string& name) {
  const char* env = std::getenv("VELTRANE_EXPLORE_SKIP");
  if (!env) return false;
  // Commas around both the list and the name make this a whole-name match: with "ab,c" set, "c" is
  // skipped but "a" is not. A blank after a comma would become part of the name and stop the
  // match. With the variable unset nothing is skipped.
  std::string list = std::string(",") + env + ",";
  return list.find("," + name + ",") != std::string::npos;
}

// --- the desktop and the program ----------------------------------------------------------

Explorer::Explorer() {
  // Folders, registry keys, pictures and the Start Screen are put in place before Start, because
  // the form's start-up runs inside that call and looks at the desktop as it finds it.
  desktop_.MakeFolder(L"C:\\Program Files\\Veltrane");
  desktop_.CreateRegKey(std::wstring(shell::kGridKey));
  desktop_.CreateRegKey(std::wstring(shell::kAccentKey));
  desktop_.MakeFolder(L"C:\\Pictures");
  desktop_.MakeFolder(L"C:\\Фото");
  desktop_.MakeFolder(kSlideshowFolder);
  for (const PictureFile& p : Pictures()) PutOnDisk(desktop_, p);
  for (const PictureFile& p : SlideshowFiles()) PutOnDisk(desktop_, p);
  const auto screen = desktop_.AddStartScreen();
  // Windows lets UpdateLayeredWindow work on a window that has the layered style, and the checks
  // look for that very call in the log.
  desktop_.Find(screen.launcher)->exStyle |= static_cast<std::int32_t>(os::win::kWsExLayered);
  BeginStep(true);
  Start(96, kTaskbarThere);
}

Explorer::~Explorer() {
  // The form was built on references to os_ and ui_, so it goes while both still exist. Messages
  // left in the queue are dropped with it.
  form_.reset();
  desktop_.posted.clear();
}

void Explorer::Pump() {
  if (ui_) ui_->Pump();
}

// Sets the marks that Check compares against, and forgets breaches already noted. Calling it in
// the middle of a step would lose both, which is why code that runs under an open dialog uses
// HandOverNow and TrayChoice rather than the public steps.
void Explorer::BeginStep(bool userAsksForBoxes) {
  broken_.clear();
  boxesBefore_ = ui_ ? ui_->messageBoxes.size() : 0;
  // askPending_ is set by Check when a step the user asked for left work with the worker. A box
  // that comes out of that work one step later then still counts as asked for.
  boxesAsked_ = userAsksForBoxes || askPending_;
  logBefore_ = desktop_.Log().size();
  configBefore_ = ConfigBytes();
  justStarted_ = false;
  checkShellBack_ = false;
  checkTrayBack_ = false;
}

// For breaches seen while a step is still running, such as a box over a box. They wait in broken_
// until Check puts them at the head of its list.
void Explorer::Fail(const char* name, const std::string& text) {
  if (!Skipped(name)) broken_.push_back(std::string(name) + ": " + text);
}

// A file that cannot be opened gives an empty vector, the same as an empty file. Start tests for
// existence separately because the two mean different things there.
std::vector<std::uint8_t> Explorer::ConfigBytes() const {
  std::ifstream in(desktop_.HostPath(kIni), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::string> Explorer::ReadConfig() const {
  return SettingsOf(ConfigText(ConfigBytes()));
}

// Does nothing while the program runs, not even a BeginStep, so the marks of the step before stay
// as they were.
void Explorer::Start(int dpi, int taskbar) {
  if (Running()) return;
  BeginStep(true);
  appliedPicture_.clear();
  appliedUnknown_ = false;
  // What a new process has to put back is what its start-up applies.
  pictureApplied_ = false;
  desktop_.dpi = dpi;
  // A late taskbar is absent during the whole start-up and is there once the start has settled. No
  // shell message is sent here; ShellRestarts does that.
  desktop_.taskbarExists = taskbar != kTaskbarLate;
  iconRefusedAt_.reset();
  if (taskbar == kTaskbarRefusesOnce) {
    desktop_.InjectFailure("Shell_NotifyIconW", 1460);
    // CheckTrayIcon measures from this moment and allows the program a minute to get its icon in.
    iconRefusedAt_ = desktop_.Now();
  }
  seenCrop_[0].reset();
  seenCrop_[1].reset();
  // Read before the form exists, since the start-up may itself write to config.ini. Without a file
  // there is nothing to hold the start to, and CheckRestart then stays silent.
  startedFrom_ = ReadConfig();
  if (!std::filesystem::exists(desktop_.HostPath(kIni))) startedFrom_.reset();
  os_ = std::make_unique<headless::HeadlessOs>(desktop_);
  ui_ = std::make_unique<headless::HeadlessUi>(desktop_);
  // The new ui_ begins with its own list of boxes, so counting starts from zero and boxes of the
  // start-up are included.
  boxesBefore_ = 0;
  ui_->onMessageBox = [this](const headless::MessageBoxRecord& box) {
    if (++boxDepth_ > 1)
      Fail(promise::kBoxes, "a box opened over another: \"" + headless::ToUtf8(box.text) + "\"");
    std::vector<std::function<void()>> nested;
    // The list is emptied before its steps run. A second box opened by one of them would otherwise
    // run the same steps again.
    nested.swap(underNextBox_);
    for (auto& step : nested) step();
    --boxDepth_;
  };
  form_ = std::make_unique<app::TForm1>(*os_, *ui_);
  // As the message loop starts: the window shows unless started hidden.
  if (form_->ShowOnRun()) form_->Show();
  // The start-up's worker jobs finish while a late taskbar is still absent, so the icon's first
  // attempts meet the missing taskbar.
  SettleNow();
  // The taskbar comes when the shell restarts.
  desktop_.taskbarExists = true;
  justStarted_ = true;
  standingChoice_.reset();
}

void Explorer::Exit() {
  BeginStep(true);
  if (!Running()) return;
  // A visible window is left by its button, a hidden one by the tray menu. The menu answer is
  // queued before the message because the menu opens, and asks for it, inside OnMessage.
  if (form_->Visible()) {
    form_->btnExit.UserClick();
  } else {
    ui_->menuChoices.push_back({L"Exit"});
    std::intptr_t result = 0;
    form_->OnMessage(app::TForm1::kTrayCallbackMessage, kTrayIconId, os::win::kWmRButtonDown,
                     &result);
  }
  // The message loop ends at the quit request; the process goes with its
  // windows, its worker and its messages.
  form_.reset();
  desktop_.posted.clear();
  ui_.reset();
  os_.reset();
  standingChoice_.reset();
  // What the process had still to tell went with it.
  failureUntold_ = false;
}

// Runs until nothing is left for the worker. A finished job leads to another pump, so its result
// reaches the form, and a job that this result starts is finished too. Steps that skip this call
// leave their work open on purpose for later steps to meet.
void Explorer::SettleNow() {
  if (!ui_) return;
  do ui_->Pump();
  while (desktop_.FinishWork());
}

void Explorer::Settle() {
  BeginStep(false);
  SettleNow();
}

// Finishes a single job and lets the form see its result. Other jobs stay with the worker, so a
// run of steps can put events between two of them.
void Explorer::WorkerFinishesOne() {
  BeginStep(false);
  desktop_.FinishWork();
  Pump();
}

// --- the user -------------------------------------------------------------------------

namespace {
// Declared ahead because UnderModal needs it before its definition further down.
void TrayChoice(app::TForm1& form, headless::HeadlessUi& ui, std::vector<std::wstring> path);
// Stands for what a user could click. Steps that work through the window end here without acting
// when it is hidden, disabled or gone, though BeginStep has already run by then.
bool TakesInput(app::TForm1* form) { return form && form->Visible() && form->Enabled(); }
}  // namespace

void Explorer::LoadPicture(int picture, std::uint64_t dialogOpenMs, int underDialog) {
  BeginStep(true);
  if (!TakesInput(form_.get())) return;
  const PictureFile& p = Pictures().at(static_cast<std::size_t>(picture));
  // A hand-over read under way comes again after the user's own read.
  const bool readUnderWay = !desktop_.work.empty();
  ui_->dialogAnswers.push_back(std::wstring(p.path));
  // Runs while the click is still inside the open dialog, so timers can fire and other events
  // arrive before the pick is returned.
  ui_->whileDialogOpen = [this, dialogOpenMs, underDialog] {
    if (dialogOpenMs) desktop_.Advance(dialogOpenMs);
    UnderModal(underDialog);
  };
  form_->btnLoadPicture.UserClick();
  ui_->whileDialogOpen = nullptr;
  // An answer the program did not take must not reach a dialog of some later step.
  ui_->dialogAnswers.clear();
  Pump();
  // The pick must stand if it is a good picture and nothing else competed for the view. A picture
  // that cannot be loaded leaves the earlier expectation in force, since a failed load should not
  // replace what was chosen before.
  if (underDialog != kNothingUnder || readUnderWay)
    standingChoice_.reset();
  else if (p.kind == PictureFile::Good)
    standingChoice_ = p.path;
  SettleNow();
}

// Runs while a dialog or box is open, from within the step that opened it. An exit chosen here
// leaves the form alive, because its own click handler is still on the call stack; EndIfQuit takes
// it down once the step is over.
void Explorer::UnderModal(int what) {
  switch (what) {
    case kHandOverUnder:
      HandOverNow(1);
      break;
    case kNextUnder:
      TrayChoice(*form_, *ui_, {L"Next picture"});
      break;
    case kExitUnder:
      // The tray icon takes clicks while a dialog or box of ours is up.
      TrayChoice(*form_, *ui_, {L"Exit"});
      break;
    default:
      break;
  }
}

// The message loop met the quit request: the process ends with its window.
void Explorer::EndIfQuit() {
  if (!ui_ || !ui_->quitRequested || !form_) return;
  // The native window goes while the form, ui_ and os_ still exist, and the rest follows in the
  // order that Exit uses.
  if (form_->GetPeer()) form_->GetPeer()->DestroyNative();
  form_.reset();
  desktop_.posted.clear();
  ui_.reset();
  os_.reset();
  standingChoice_.reset();
  failureUntold_ = false;
}

void Explorer::CancelLoad(std::uint64_t dialogOpenMs) {
  BeginStep(true);
  if (!TakesInput(form_.get())) return;
  ui_->dialogAnswers.push_back(std::nullopt);
  ui_->whileDialogOpen = [this, dialogOpenMs] {
    if (dialogOpenMs) desktop_.Advance(dialogOpenMs);
  };
  form_->btnLoadPicture.UserClick();
  ui_->whileDialogOpen = nullptr;
  ui_->dialogAnswers.clear();
  Pump();
  // Time spent in the dialog can let a slideshow change fall due, so the earlier choice need not
  // hold any more. A cancel without delay changes nothing.
  if (dialogOpenMs) standingChoice_.reset();
}

// Unlike LoadPicture this does not finish the worker's jobs, so a read that the drop starts can
// still be open when the next step comes.
void Explorer::Drop(int picture) {
  BeginStep(true);
  if (!TakesInput(form_.get())) return;
  const PictureFile& p = Pictures().at(static_cast<std::size_t>(picture));
  const bool readUnderWay = !desktop_.work.empty();
  ui_->DropFiles(*form_, {p.path});
  Pump();
  if (readUnderWay)
    standingChoice_.reset();
  else if (p.kind == PictureFile::Good)
    standingChoice_ = p.path;
}

void Explorer::Drag(int grip, int dx, int dy, std::uint64_t heldMs) {
  BeginStep(false);
  if (!TakesInput(form_.get()) || !form_->Seleccionador()) return;
  const gfx::FloatRect r = form_->Seleccionador()->Location();
  // Grip 0 is the middle of the crop, then come top left, top right, bottom left and bottom right.
  // The right and bottom edges lie just outside the crop, so one is taken off: a crop from 0 to
  // 200 is gripped at 199. grip must be 0 to 4, as it indexes both arrays directly.
  const int xs[] = {static_cast<int>((r.left + r.right) / 2), static_cast<int>(r.left),
                    static_cast<int>(r.right) - 1, static_cast<int>(r.left),
                    static_cast<int>(r.right) - 1};
  const int ys[] = {static_cast<int>((r.top + r.bottom) / 2), static_cast<int>(r.top),
                    static_cast<int>(r.top), static_cast<int>(r.bottom) - 1,
                    static_cast<int>(r.bottom) - 1};
  const int x = xs[grip], y = ys[grip];
  background::ImageView& view = form_->ImgView321;
  view.MouseDown(ui::MouseButton::Left, x, y);
  // The button is down while this time passes, so a timer can bring in a new picture in the middle
  // of a drag.
  if (heldMs) {
    desktop_.Advance(heldMs);
    standingChoice_.reset();
  }
  // The way is split in two moves, as a real drag sends several: a dx of 7 goes through 3 and then
  // 7.
  view.MouseMove(x + dx / 2, y + dy / 2);
  view.MouseMove(x + dx, y + dy);
  view.MouseUp(ui::MouseButton::Left, x + dx, y + dy);
  Pump();
}

void Explorer::CropKey(std::uint32_t vk, bool shift, bool ctrl) {
  BeginStep(false);
  if (!TakesInput(form_.get())) return;
  // The key press carries no target, so the picture view has to have the focus first.
  ui_->SetFocus(&form_->ImgView321);
  ui_->PressKey(vk, {shift, ctrl});
  Pump();
}

void Explorer::DoubleClick() {
  BeginStep(false);
  if (!TakesInput(form_.get())) return;
  const gfx::IntRect b = form_->ImgView321.GetBitmapRect();
  const int x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
  // This is the order in which Windows reports a double click: press, release, then the double
  // click in place of a second press, then the last release.
  form_->ImgView321.MouseDown(ui::MouseButton::Left, x, y);
  form_->ImgView321.MouseUp(ui::MouseButton::Left, x, y);
  form_->ImgView321.DoubleClick(ui::MouseButton::Left, x, y);
  form_->ImgView321.MouseUp(ui::MouseButton::Left, x, y);
  Pump();
}

void Explorer::ToggleWholePicture() {
  BeginStep(false);
  if (!TakesInput(form_.get())) return;
  form_->chkWholePicture.UserClick();
  Pump();
}

void Explorer::ToggleSmooth() {
  BeginStep(false);
  if (!TakesInput(form_.get())) return;
  form_->chkSmooth.UserClick();
  Pump();
}

void Explorer::ApplyAndSave() {
  BeginStep(true);
  if (!TakesInput(form_.get())) return;
  form_->btnPreview.UserClick();
  Pump();
}

void Explorer::Pattern(int n) {
  BeginStep(true);
  if (!TakesInput(form_.get())) return;
  form_->Image(n).UserClick();
  Pump();
  appliedPicture_.clear();  // the pattern took the picture off the Start Screen
  // With no applied picture on record CheckTip has nothing to demand of the tray tip until the
  // next save names one.
  appliedUnknown_ = false;
}

void Explorer::StartScreenOpacity(int position) {
  BeginStep(false);
  if (!TakesInput(form_.get())) return;
  form_->TrackBar1.UserSetPosition(position);
  Pump();
}

void Explorer::TilesOpacity(int position) {
  BeginStep(false);
  if (!TakesInput(form_.get())) return;
  form_->TrackBar2.UserSetPosition(position);
  Pump();
}

void Explorer::TileRows(int rows) {
  BeginStep(true);
  if (!TakesInput(form_.get())) return;
  // Zero stands for the separate button that needs no number. Otherwise the number is entered
  // first, since the other button acts on what the edit holds.
  if (rows == 0) {
    form_->Button3.UserClick();
  } else {
    form_->SpinEdit1.UserEdit(std::to_wstring(rows));
    form_->Button2.UserClick();
  }
  Pump();
}

namespace {
void TrayChoice(app::TForm1& form, headless::HeadlessUi& ui, std::vector<std::wstring> path) {
  // path has one entry per menu level, so a submenu item needs two. The click goes to the form as
  // a tray message and thus works while the window is hidden or disabled, which is why tray steps
  // ask just whether the program runs. Clearing the queue afterwards keeps an unused choice from
  // answering a later menu.
  ui.menuChoices.push_back(std::move(path));
  std::intptr_t result = 0;
  form.OnMessage(app::TForm1::kTrayCallbackMessage, kTrayIconId, os::win::kWmRButtonDown, &result);
  ui.menuChoices.clear();
}
}  // namespace

void Explorer::ChooseSlideshowFolder() {
  BeginStep(true);
  if (!Running()) return;
  // The folder dialog opens from within the menu choice, so its answer has to be waiting before
  // that choice is made.
  ui_->folderAnswers.push_back(std::wstring(kSlideshowFolder));
  TrayChoice(*form_, *ui_, {L"Slideshow folder\u2026"});
  ui_->folderAnswers.clear();
  Pump();
  // A slideshow may now bring in a picture of its own, so the user's last pick is not held against
  // it.
  standingChoice_.reset();
}

void Explorer::ChooseInterval(int index) {
  BeginStep(true);
  if (!Running()) return;
  TrayChoice(*form_, *ui_, {L"Change picture every", Intervals().at(index).first});
  Pump();
  standingChoice_.reset();
}

void Explorer::NextPicture() {
  BeginStep(true);
  if (!Running()) return;
  TrayChoice(*form_, *ui_, {L"Next picture"});
  Pump();
  standingChoice_.reset();
}

void Explorer::ToggleVerb() {
  BeginStep(true);
  if (!Running()) return;
  TrayChoice(*form_, *ui_, {L"Add to Explorer's picture menu"});
  Pump();
}

void Explorer::ToggleRunAtStartup() {
  BeginStep(true);
  if (!TakesInput(form_.get())) return;
  form_->CheckBox1.UserClick();
  Pump();
}

void Explorer::Hide() {
  BeginStep(false);
  if (!TakesInput(form_.get())) return;
  form_->Button1.UserClick();
  Pump();
}

void Explorer::ShowFromTray() {
  BeginStep(false);
  if (!Running()) return;
  TrayChoice(*form_, *ui_, {L"Show Veltrane"});
  Pump();
}

void Explorer::AboutBox(int handOverPicture, bool changeFallsDue, int alsoUnder) {
  BeginStep(true);
  if (!TakesInput(form_.get())) return;
  // The queued steps run in this order once the box is open: the extra event, the passing of time,
  // then the hand-over. The hand-over comes last so that its picture is the latest choice and must
  // stand even when a slideshow change fell due before it.
  if (alsoUnder != kNothingUnder)
    underNextBox_.push_back([this, alsoUnder] { UnderModal(alsoUnder); });
  if (changeFallsDue)
    underNextBox_.push_back([this] {
      const int minutes = form_->Slideshow().Minutes();
      // One second past the interval: 10 minutes give 601,000 ms. With the slideshow off a minute
      // and a second pass instead. The interval is read when the box is open, not when the step is
      // queued.
      desktop_.Advance(static_cast<std::uint64_t>(std::max(minutes, 1)) * 60'000 + 1000);
    });
  if (handOverPicture >= 0)
    underNextBox_.push_back([this, handOverPicture] { HandOverNow(handOverPicture); });
  form_->Label6.UserClick();
  // If no box opened, the queued steps are still here and would run under some unrelated box
  // later.
  underNextBox_.clear();
  Pump();
  if (alsoUnder != kNothingUnder)
    standingChoice_.reset();
  else if (handOverPicture >= 0 &&
           Pictures().at(static_cast<std::size_t>(handOverPicture)).kind == PictureFile::Good)
    standingChoice_ = Pictures()[static_cast<std::size_t>(handOverPicture)].path;
  else if (changeFallsDue)
    standingChoice_.reset();
}

// --- the desktop ----------------------------------------------------------------------

void Explorer::DisplayChange(int screen) {
  BeginStep(false);
  const ScreenShape s = Screens().at(static_cast<std::size_t>(screen));
  // Compares the new shape with the one still set on the desktop, so it must come before the two
  // assignments. From 1366 by 768 to 768 by 1366 counts as a turn; from 1920 by 1080 to 1366 by
  // 768 does not.
  turned_ = (s.height > s.width) != (desktop_.screenHeight > desktop_.screenWidth);
  desktop_.screenWidth = s.width;
  desktop_.screenHeight = s.height;
  if (!Running()) return;
  std::intptr_t result = 0;
  // The message packs the height into the upper 16 bits and the width into the lower: 1080 and
  // 1920 make 70,780,800.
  form_->OnMessage(os::win::kWmDisplayChange, 32,
                   static_cast<std::intptr_t>((s.height << 16) | s.width), &result);
  Pump();
}

namespace {
os::Hwnd Launcher(const headless::Desktop& d) {
  return d.FindTopLevel(std::wstring(shell::kLauncherClass));
}
// Looks again after each removal, so the loop ends when no launcher window is left, however many
// there were.
void RemoveStartScreen(headless::Desktop& d) {
  while (const os::Hwnd l = Launcher(d)) d.RemoveWindow(l);
}
void AddLayeredStartScreen(headless::Desktop& d) {
  const auto screen = d.AddStartScreen();
  d.Find(screen.launcher)->exStyle |= static_cast<std::int32_t>(os::win::kWsExLayered);
}
}  // namespace

void Explorer::ShellRestarts() {
  BeginStep(false);
  // The old Start Screen and the icons are gone and the new screen stands before the program hears
  // of it, because it may put its picture back while handling the message.
  RemoveStartScreen(desktop_);
  desktop_.trayIcons.clear();
  AddLayeredStartScreen(desktop_);
  if (Running()) {
    std::intptr_t result = 0;
    // Registered messages get their number at run time; asking for the same text gives the number
    // the program knows.
    const std::uint32_t created = os_->RegisterWindowMessage(L"TaskbarCreated");
    form_->OnMessage(created, 0, 0, &result);
    Pump();
  }
  // Set at the end because BeginStep cleared both flags. They make this step's Check demand the
  // picture and the icon back.
  checkShellBack_ = true;
  checkTrayBack_ = true;
}

void Explorer::StartScreenGoes() {
  BeginStep(false);
  RemoveStartScreen(desktop_);
}

// Does nothing if a Start Screen is already there. No message tells the program about the new one:
// it has to notice within the ten seconds that pass. The tray icon is not demanded here, since the
// taskbar did not restart.
void Explorer::StartScreenComesLate() {
  BeginStep(false);
  if (Launcher(desktop_)) return;
  AddLayeredStartScreen(desktop_);
  // The shell builds its windows a while after the program started; a few
  // seconds later the picture is to be there.
  desktop_.Advance(10'000);
  SettleNow();
  checkShellBack_ = true;
  standingChoice_.reset();
}

// Timers that fall due run and their messages arrive, but jobs they give to the worker stay open.
void Explorer::TimePasses(std::uint64_t ms) {
  BeginStep(false);
  desktop_.Advance(ms);
  Pump();
  standingChoice_.reset();
}

void Explorer::Sleeps(std::uint64_t minutes, bool resumeBySuspendMessage) {
  // desktop_.Now() does not move here while the minutes added to the clock's start do, so
  // CheckTipTime, which adds the two, sees a later time of day.
  BeginStep(false);
  // The wall clock moves on; the timers' clock stood still meanwhile.
  desktop_.clockStartMinutes += minutes;
  if (!Running()) return;
  std::intptr_t result = 0;
  form_->OnMessage(kWmPowerBroadcast, resumeBySuspendMessage ? 7 : 0x12, 0, &result);
  Pump();
  standingChoice_.reset();
}

// --- outside programs ------------------------------------------------------------------

void Explorer::HandOver(int picture) {
  BeginStep(true);
  // A read under way may come after the hand-over, as after a pick.
  const bool readUnderWay = !desktop_.work.empty();
  HandOverNow(picture);
  Pump();
  if (readUnderWay) standingChoice_.reset();
}

void Explorer::HandOverNow(int picture) {
  if (!Running()) return;
  std::vector<std::wstring> args;
  if (picture < 0)
    args = {L"-next"};
  else
    args = {Pictures().at(static_cast<std::size_t>(picture)).path};
  // The second copy runs on the same desktop and reads its arguments there. They are swapped for
  // its run and put back after it has gone, or a later start of the program would see them.
  const std::vector<std::wstring> saved = desktop_.arguments;
  desktop_.arguments = args;
  {
    headless::HeadlessOs secondOs(desktop_);
    headless::HeadlessUi secondUi(desktop_);
    app::RunProgram(secondOs, secondUi);
    // The second copy's boxes are in its own list and do not count as boxes of the running
    // program. This one text is taken as proof that the hand-over did not arrive.
    for (const auto& box : secondUi.messageBoxes)
      if (box.text == L"Application is already running in systray.")
        Fail(promise::kChoice, "the running copy did not take the hand-over of " +
                                   headless::ToUtf8(args[0]) +
                                   " and the second copy only said one runs");
  }
  desktop_.arguments = saved;
  // After "-next" the picture is the slideshow's choice and not known here, and after a bad
  // picture no claim is made either. HandOver may still withdraw a good one if a read was under
  // way.
  if (picture < 0 || Pictures()[static_cast<std::size_t>(picture)].kind != PictureFile::Good)
    standingChoice_.reset();
  else
    standingChoice_ = args[0];
}

void Explorer::EditConfig(int edit) {
  BeginStep(false);
  desktop_.WriteFile(kIni, ConfigEdits().at(static_cast<std::size_t>(edit)).bytes);
  // What earlier saves wrote no longer has to read back once the file is replaced. The mark for a
  // failed save is taken again as well, so the edit is not mistaken for something the program did.
  written_.clear();
  configBefore_ = ConfigBytes();
}

void Explorer::NextSaveFails(bool partial) {
  BeginStep(false);
  if (partial)
    desktop_.InjectPartialWrite(100);
  else
    desktop_.InjectFailure("WritePrivateProfileStringW", 112);
  // The failure is armed now but strikes a later write, perhaps many steps on. The flag stays up
  // until NoteWrites finds that write in the log.
  if (!partial) writeFailurePending_ = true;
  if (partial) partialWritePending_ = true;
}

// --- the promises ------------------------------------------------------------------------

int Explorer::NoteWrites() {
  // Collects this step's writes to config.ini from the log into written_ and returns how many keys
  // went through. refusedInNote_ tells CheckSaved that one of the step's writes failed. A pending
  // failure is used up here, so calling it twice for one step would give a different answer.
  refusedInNote_ = false;
  // The next file write is cut: a save through it fails whole, while what
  // it saved may already be on the Start Screen.
  if (partialWritePending_)
    for (std::size_t i = logBefore_; i < desktop_.Log().size(); ++i)
      if (desktop_.Log()[i].text.rfind("WriteFile(", 0) == 0) {
        partialWritePending_ = false;
        appliedUnknown_ = true;
        refusedInNote_ = true;
        break;
      }
  // To config.ini itself, or to a copy beside it that then replaces it.
  const std::string prefix = "WritePrivateProfileStringW(\"Settings\", \"";
  const std::string path = headless::ToUtf8(kIni);
  const auto& log = desktop_.Log();
  std::map<std::string, std::string> writes;
  for (std::size_t i = logBefore_; i < log.size(); ++i) {
    const std::string& t = log[i].text;
    if (t.rfind(prefix, 0) != 0) continue;
    // Matching just the start of the path lets "config.ini.new" count too. The search runs from
    // the end, because the path is the last argument and a value may hold anything.
    const auto at = t.rfind("\", \"" + path);
    if (at == std::string::npos || at < prefix.size()) continue;
    // For Left saved as 10 the body reads Left", "10. The separator is four characters long, so
    // the key is what stands before it and the value starts four further on. An entry without a
    // quoted value has no separator and is passed over.
    const std::string body = t.substr(prefix.size(), at - prefix.size());
    const auto sep = body.find("\", \"");
    if (sep == std::string::npos) continue;
    // The write the disk refused changes nothing.
    if (writeFailurePending_) {
      // The armed failure meets the first matching write, so that one is left out and the flag
      // goes down at once; later writes of the step count as usual.
      writeFailurePending_ = false;
      failureUntold_ = true;
      appliedUnknown_ = true;
      refusedInNote_ = true;
      continue;
    }
    writes[Upper(body.substr(0, sep))] = body.substr(sep + 4);
  }
  // Later values replace earlier ones, while keys this step did not touch keep the value from an
  // earlier save. That is how a key lost many steps later is still noticed.
  for (auto& [k, v] : writes) written_[k] = v;
  return static_cast<int>(writes.size());
}

std::string Explorer::CheckCrop() {
  // There is no crop to judge without a picture, with the whole picture shown, or while the crop
  // is hidden.
  if (!Running() || !form_->Seleccionador() || form_->ImgView321.Bitmap().Empty()) return "";
  if (form_->chkWholePicture.Checked() || !form_->Seleccionador()->Visible()) return "";
  const gfx::FloatRect r = form_->Seleccionador()->Location();
  const gfx::IntRect b = form_->ImgView321.GetBitmapRect();
  const double sw = desktop_.screenWidth, sh = desktop_.screenHeight;
  std::ostringstream what;
  what << "crop (" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom
       << ") on the picture at (" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom
       << ") for a " << sw << "×" << sh << " screen";
  // Allows for edges that were rounded to the nearest pixel, a shift of up to half a pixel.
  const double slack = 0.51;
  if (r.left < b.left - slack || r.top < b.top - slack || r.right > b.right + slack ||
      r.bottom > b.bottom + slack)
    return what.str() + " reaches past the picture";
  const double w = static_cast<double>(r.right) - r.left, h = static_cast<double>(r.bottom) - r.top;
  // On a 1920 by 1080 screen a crop 200 wide should be 112.5 high. One percent of that is 1.125,
  // so a height of 112 passes and 114 does not.
  const double wanted = w * sh / sw;
  if (std::abs(h - wanted) > std::max(1.0, wanted * 0.01))
    return what.str() + " is not in the screen's proportions";
  // The widest crop of the screen's shape that fits the picture as shown. For a picture area of
  // 300 by 50 on a 1920 by 1080 screen the height limits it: 50 * 1920 / 1080 is about 88.9, less
  // than the usual minimum of 160, so the minimum drops to that.
  const double fitW = std::min<double>(b.Width(), b.Height() * sw / sh);
  // A drag stops at whichever minimum it meets first (160 wide or 32 high,
  // each lowered to the largest fit), so a crop may pass one of them, never
  // both.
  const double fitH = fitW * sh / sw;
  if (w < std::min(160.0, fitW) - 1 && h < std::min(32.0, fitH) - 1)
    return what.str() + " is smaller than the smallest crop";
  return "";
}

std::string Explorer::CheckStartScreen() {
  const os::Hwnd l = Launcher(desktop_);
  const headless::Window* w = l ? desktop_.Find(l) : nullptr;
  // Content pushed in an earlier step was judged then, perhaps for another screen size. It is
  // looked at again just when this step's log shows a new push.
  bool pushed = false;
  for (std::size_t i = logBefore_; i < desktop_.Log().size(); ++i)
    pushed = pushed || desktop_.Log()[i].text.rfind("UpdateLayeredWindow", 0) == 0;
  if (!w || !w->hasPushedContent || !pushed) return "";
  const gfx::Bitmap32& c = w->pushedContent;
  bool blank = true;
  int outside = 0, firstX = -1, firstY = -1;
  // Samples every third pixel in both directions, which keeps the check quick on large screens.
  // The lowest byte of a pixel is its blue.
  for (int y = 0; y < c.Height(); y += 3)
    for (int x = 0; x < c.Width(); x += 3) {
      const gfx::Color32 p = c.At(x, y);
      if (p != 0) blank = false;
      if ((p & 0xFF) < kLeastBlue) {
        if (outside++ == 0) firstX = x, firstY = y;
      }
    }
  // A pattern takes the picture off: the shell's own background shows.
  if (blank) {
    pictureApplied_ = false;
    return "";
  }
  pictureApplied_ = true;
  std::ostringstream what;
  // The size is judged first, as a picture made for another screen is the plainer fault to report.
  if (w->pushedWidth != desktop_.screenWidth || w->pushedHeight != desktop_.screenHeight) {
    what << "the Start Screen got a " << w->pushedWidth << "×" << w->pushedHeight
         << " picture for a " << desktop_.screenWidth << "×" << desktop_.screenHeight << " screen";
    return what.str();
  }
  if (outside > 0) {
    // Adding 2 before dividing counts the samples as the loops do: 1366 columns give 456. A 1920
    // by 1080 push has 640 times 360, or 230,400.
    what << "the Start Screen shows what is not the picture: " << outside << " of "
         << ((c.Width() + 2) / 3) * ((c.Height() + 2) / 3) << " sampled pixels, the first at ("
         << firstX << ", " << firstY << ")";
    return what.str();
  }
  return "";
}

std::string Explorer::CheckShellBack() {
  // pictureApplied_ comes from CheckStartScreen, so that check has to run first. Without a picture
  // on the old screen the new one owes nothing.
  if (!checkShellBack_ || !Running() || !pictureApplied_) return "";
  const os::Hwnd l = Launcher(desktop_);
  const headless::Window* w = l ? desktop_.Find(l) : nullptr;
  if (!w) return "";
  if (!w->hasPushedContent) return "the new Start Screen did not get the picture back";
  if (w->pushedBlend.sourceConstantAlpha != form_->TrackBar1.Position())
    return "the new Start Screen's opacity is not the chosen one";
  return "";
}

std::string Explorer::CheckSaved() {
  bool failed = false;
  if (ui_)
    for (std::size_t i = boxesBefore_; i < ui_->messageBoxes.size(); ++i)
      failed = failed || ui_->messageBoxes[i].text.find(L"Unable to write") != std::wstring::npos;
  // CheckTip reads this flag later in the same Check.
  saveFailed_ = failed;
  if (failed) {
    appliedUnknown_ = true;
    // The writes that went through before the refusal count; with none, the
    // file is as it was.
    // Which of the step's saves went through is not known: what the file
    // holds now is what must read back from here on. A step that wrote
    // nothing else leaves the file as it was.
    const int through = NoteWrites();
    failureUntold_ = false;
    written_ = ReadConfig();
    // Settings are compared rather than bytes, so a rewrite that leaves the same keys and values
    // passes. When some writes did go through, the file may rightly differ.
    if (through == 0 && written_ != SettingsOf(ConfigText(configBefore_)))
      return "a save that failed changed config.ini";
    return "";
  }
  NoteWrites();
  // A write of Picture marks a save, and its path becomes the picture on the Start Screen. The
  // closing quote in the searched text keeps longer key names from matching.
  for (std::size_t i = logBefore_; i < desktop_.Log().size(); ++i)
    if (desktop_.Log()[i].text.rfind("WritePrivateProfileStringW(\"Settings\", \"Picture\"", 0) ==
        0) {
      // A save is whole or nothing: one with a refused write leaves the
      // picture on the Start Screen unknown to the file.
      if (refusedInNote_) break;
      const auto picture = written_.find("PICTURE");
      if (picture != written_.end()) appliedPicture_ = headless::FromUtf8(picture->second);
      appliedUnknown_ = false;
    }
  // Besides a box, which the branch above handles, the program may tell of the failure in its
  // window or in the tray icon's balloon. Either one settles it.
  if (failureUntold_ && Running()) {
    const auto icon = desktop_.trayIcons.find(kTrayIconId);
    if (form_->Label1.Text().find(L"Unable to write") != std::wstring::npos ||
        (icon != desktop_.trayIcons.end() &&
         icon->second.info.find(L"Unable to write") != std::wstring::npos))
      failureUntold_ = false;
  }
  // The program has until its worker and its queue are empty to speak up. While something is still
  // under way the question is left open for the next Check.
  if (failureUntold_ && desktop_.work.empty() && desktop_.posted.empty()) {
    failureUntold_ = false;
    return "a save the disk refused said nothing";
  }
  const auto fresh = ReadConfig();
  if (const std::string mismatch = SavedChoicesDiffer(fresh); !mismatch.empty()) return mismatch;
  for (const auto& [k, v] : written_) {
    const auto it = fresh.find(k);
    if (it == fresh.end()) return "config.ini lost " + k + " (saved as \"" + v + "\")";
    if (it->second != v)
      return "config.ini reads " + k + "=\"" + it->second + "\" after saving \"" + v + "\"";
  }
  return "";
}

std::string Explorer::CheckLeftover() {
  if (std::filesystem::exists(desktop_.HostPath(std::wstring(kIni) + L".new")))
    return "config.ini.new is left behind";
  const std::vector<std::uint8_t> bytes = ConfigBytes();
  if (bytes.size() >= 4 && bytes[0] == 0xFF && bytes[1] == 0xFE &&
      ((bytes[2] == 0xFF && bytes[3] == 0xFE) || (bytes[2] == 0xFE && bytes[3] == 0xFF)))
    return "config.ini starts with its mark twice";
  return "";
}

// After a save of the picture's settings, config.ini holds what the window
// shows: the picture, its crop, the opacity and both check boxes.
std::string Explorer::SavedChoicesDiffer(const std::map<std::string, std::string>& fresh) {
  // The last keys to look for are WholePicture and Smooth: a step that wrote neither did not save
  // the picture's settings and is not compared here.
  bool saved = false;
  for (std::size_t i = logBefore_; i < desktop_.Log().size(); ++i)
    saved =
        saved ||
        desktop_.Log()[i].text.rfind("WritePrivateProfileStringW(\"Settings\", \"WholePicture\"",
                                     0) == 0 ||
        desktop_.Log()[i].text.rfind("WritePrivateProfileStringW(\"Settings\", \"Smooth\"", 0) == 0;
  // A read still under way may already have changed the window or be about to, so the comparison
  // waits until nothing is pending.
  if (!saved || !Running() || !desktop_.work.empty() || !desktop_.posted.empty()) return "";
  const auto text = [&](const char* key) {
    const auto it = fresh.find(key);
    return it == fresh.end() ? std::string("<none>") : it->second;
  };
  if (headless::FromUtf8(text("PICTURE")) != form_->PicturePath())
    return "config.ini names the picture \"" + text("PICTURE") + "\" while the window shows \"" +
           headless::ToUtf8(form_->PicturePath()) + "\"";
  const auto flag = [&](const char* key) { return Number(fresh, key).value_or(0) != 0; };
  if (flag("SMOOTH") != form_->chkSmooth.Checked())
    return "config.ini's Smooth is not the window's";
  if (flag("WHOLEPICTURE") != form_->chkWholePicture.Checked())
    return "config.ini's WholePicture is not the window's";
  // A missing key gives an empty optional, which differs from any position, so an absent Opacity
  // is reported too.
  if (Number(fresh, "OPACITY") != form_->TrackBar1.Position())
    return "config.ini's Opacity " + text("OPACITY") + " is not the bar's " +
           std::to_string(form_->TrackBar1.Position());
  if (form_->Seleccionador() && !form_->ImgView321.Bitmap().Empty()) {
    const gfx::FloatRect r = form_->Seleccionador()->Location();
    const int left = static_cast<int>(r.left), top = static_cast<int>(r.top);
    // The width is cut from the difference, not taken between cut edges. From 10.7 to 210.5 it is
    // 199.8, so 199, where the cut edges would give 200.
    const int width = static_cast<int>(static_cast<double>(r.right) - r.left);
    // Once the screen has turned, an upright screen's crop has keys of its
    // own and the plain ones keep the landscape crop.
    const bool upright =
        desktop_.screenHeight > desktop_.screenWidth && fresh.count("PORTRAITLEFT") != 0;
    const std::string pre = upright ? "PORTRAIT" : "";
    const std::string keyLeft = pre + "LEFT", keyTop = pre + "TOP", keyWidth = pre + "WIDTH";
    if (Number(fresh, keyLeft.c_str()) != left || Number(fresh, keyTop.c_str()) != top ||
        Number(fresh, keyWidth.c_str()) != width)
      return "config.ini's crop " + text(keyLeft.c_str()) + ", " + text(keyTop.c_str()) + ", " +
             text(keyWidth.c_str()) + " is not the window's " + std::to_string(left) + ", " +
             std::to_string(top) + ", " + std::to_string(width);
  }
  return "";
}

std::string Explorer::CheckChoice() {
  // An empty standingChoice_ means that something since the pick could rightly have changed the
  // picture. Pending work delays the verdict as well.
  if (!standingChoice_ || !Running() || !desktop_.work.empty() || !desktop_.posted.empty())
    return "";
  if (form_->PicturePath() != *standingChoice_)
    return "the choice of " + headless::ToUtf8(*standingChoice_) + " was replaced by " +
           headless::ToUtf8(form_->PicturePath());
  return "";
}

std::string Explorer::CheckTip() {
  if (!Running()) return "";
  const auto icon = desktop_.trayIcons.find(kTrayIconId);
  // Stands before the slideshow test because the icon has to return whether or not a folder is
  // set.
  if (checkTrayBack_ && icon == desktop_.trayIcons.end())
    return "the tray icon did not come back with the taskbar";
  if (icon == desktop_.trayIcons.end() || form_->Slideshow().Folder().empty()) return "";
  if (!desktop_.work.empty() || !desktop_.posted.empty()) return "";
  const std::wstring& tip = icon->second.tip;
  // The picture in the view, or the one on the Start Screen (the last one
  // applied and saved): a picture loaded and not yet applied may be either.
  const std::wstring viewed =
      form_->ImgView321.Bitmap().Empty() ? std::wstring() : FileNameOf(form_->PicturePath());
  const std::wstring applied =
      appliedPicture_.empty() ? std::wstring() : FileNameOf(appliedPicture_);
  // Before anything was applied, or after a save that failed, the tip may
  // still say what it said.
  if (applied.empty() || saveFailed_ || appliedUnknown_) return "";
  // An empty name must count as not found, since searching for an empty string succeeds in any
  // text.
  const auto names = [&](const std::wstring& name) {
    return !name.empty() && tip.find(name) != std::wstring::npos;
  };
  if (!names(viewed) && !names(applied))
    return "the tray tip \"" + headless::ToUtf8(tip) + "\" does not name " +
           headless::ToUtf8(viewed.empty() ? applied : viewed) +
           (applied.empty() || applied == viewed ? "" : " nor " + headless::ToUtf8(applied));
  return "";
}

std::string Explorer::CheckTipTime() {
  if (!Running() || form_->Slideshow().Folder().empty()) return "";
  if (!desktop_.work.empty() || !desktop_.posted.empty()) return "";
  const auto icon = desktop_.trayIcons.find(kTrayIconId);
  if (icon == desktop_.trayIcons.end()) return "";
  const std::wstring& tip = icon->second.tip;
  const std::wstring at = L"Next picture at ";
  const auto p = tip.find(at);
  // Five characters are needed after the words: two digits, a separator and two digits. A time
  // marked as tomorrow is ahead by definition and is not compared.
  if (p != std::wstring::npos && tip.find(L"tomorrow") == std::wstring::npos &&
      tip.size() >= p + at.size() + 5) {
    const int hh = std::stoi(tip.substr(p + at.size(), 2));
    const int mm = std::stoi(tip.substr(p + at.size() + 3, 2));
    const int now = static_cast<int>((desktop_.clockStartMinutes + desktop_.Now() / 60'000) % 1440);
    // Counts around midnight: 23:58 on the tip at 00:03 gives 5 minutes late. A time still ahead
    // comes out large, as 14:10 at 14:00 gives 1430, so values from half a day up are taken as the
    // future.
    const int late = (now - (hh * 60 + mm) + 1440) % 1440;
    if (late > 0 && late < 720)
      return "the tray tip \"" + headless::ToUtf8(tip) + "\" names a time " + std::to_string(late) +
             " minutes past";
  }
  return "";
}

// A screen that turns and turns back shows the crop the user had for that
// shape, as long as the picture stayed.
std::string Explorer::CheckTurnBack() {
  // Only the turn itself: a picture that comes in later brings its own crop.
  const bool turned = turned_;
  // Used up here even if the method returns early, so a turn is judged in its own step or not at
  // all.
  turned_ = false;
  // Loading a picture, even the same one again, gives it a fresh crop, so the crops remembered for
  // both shapes are dropped.
  for (std::size_t i = logBefore_; i < desktop_.Log().size(); ++i) {
    const std::string& t = desktop_.Log()[i].text;
    if (t.rfind("ReadFile(", 0) == 0 && t.find(".bmp") != std::string::npos) {
      seenCrop_[0].reset();
      seenCrop_[1].reset();
    }
  }
  if (!Running() || form_->ImgView321.Bitmap().Empty() || form_->chkWholePicture.Checked() ||
      !form_->Seleccionador() || !desktop_.work.empty())
    return "";
  const int sw = desktop_.screenWidth, sh = desktop_.screenHeight;
  // Slot 1 is for upright screens and slot 0 for the others, so a crop survives while the other
  // shape is shown.
  const std::size_t shape = sh > sw ? 1 : 0;
  const gfx::FloatRect now = form_->Seleccionador()->Location();
  std::string broken;
  const auto& seen = seenCrop_[shape];
  // Compared before the present crop is stored in the same slot below, or it would be held against
  // itself. A screen of the same shape but another size is not compared.
  if (turned && seen && seen->screenW == sw && seen->screenH == sh &&
      seen->picture == form_->PicturePath()) {
    const gfx::FloatRect r = seen->crop;
    if (std::abs(r.left - now.left) > 0.5f || std::abs(r.top - now.top) > 0.5f ||
        std::abs(r.right - now.right) > 0.5f || std::abs(r.bottom - now.bottom) > 0.5f) {
      std::ostringstream what;
      what << "turned back to " << sw << "×" << sh << ", the crop is (" << now.left << ", "
           << now.top << ", " << now.right << ", " << now.bottom << ") instead of (" << r.left
           << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
      broken = what.str();
    }
  }
  for (auto& other : seenCrop_)
    if (other && other->picture != form_->PicturePath()) other.reset();
  // A crop of no size is a fault of its own, not one to give back.
  if (now.right - now.left >= 1 && now.bottom - now.top >= 1)
    seenCrop_[shape] = SeenCrop{sw, sh, form_->PicturePath(), now};
  else
    seenCrop_[shape].reset();
  return broken;
}

std::string Explorer::CheckTrayIcon() {
  // An icon that is there, or a program that has ended, settles the matter and stops the clock.
  // The deadline applies just to an icon refused at the start.
  if (!Running() || desktop_.trayIcons.count(kTrayIconId) != 0) {
    iconRefusedAt_.reset();
    return "";
  }
  if (iconRefusedAt_ && desktop_.taskbarExists && desktop_.Now() - *iconRefusedAt_ >= 60'000) {
    iconRefusedAt_.reset();
    return "the icon the shell refused at start is still missing a minute later";
  }
  return "";
}

std::string Explorer::CheckRestart() {
  // Judged in the step that started the program, before the user can have changed anything.
  if (!justStarted_ || !Running() || !startedFrom_) return "";
  const auto& keys = *startedFrom_;
  const auto picture = keys.find("PICTURE");
  if (picture != keys.end() && !picture->second.empty()) {
    const std::wstring path = headless::FromUtf8(picture->second);
    // A path outside the tables, or one that is broken, too small or missing, carries no
    // expectation about what the window shows.
    const PictureFile* known = PictureAt(path);
    if (known && known->kind == PictureFile::Good) {
      if (form_->PicturePath() != path || form_->ImgView321.Bitmap().Empty())
        return "config.ini names " + picture->second + " but the program shows \"" +
               headless::ToUtf8(form_->PicturePath()) + "\"";
      if (form_->chkSmooth.Checked() != (Number(keys, "SMOOTH").value_or(0) != 0))
        return "Smooth is not what config.ini says";
      if (form_->chkWholePicture.Checked() != (Number(keys, "WHOLEPICTURE").value_or(0) != 0))
        return "Whole picture is not what config.ini says";
    }
  }
  const auto folder = keys.find("SLIDESHOWFOLDER");
  if (folder != keys.end() && headless::FromUtf8(folder->second) != form_->Slideshow().Folder())
    return "config.ini names the slideshow folder " + folder->second + " but the program has \"" +
           headless::ToUtf8(form_->Slideshow().Folder()) + "\"";
  return "";
}

std::string Explorer::CheckWindow() {
  if (!justStarted_ || !Running()) return "";
  const ui::Size outer = form_->OuterSize();
  if (outer.width > desktop_.screenWidth || outer.height > desktop_.screenHeight)
    return "the " + std::to_string(outer.width) + "×" + std::to_string(outer.height) +
           " window runs off the " + std::to_string(desktop_.screenWidth) + "×" +
           std::to_string(desktop_.screenHeight) + " screen";
  return "";
}

std::vector<std::string> Explorer::Check() {
  // Comes first so that the checks see a program that was told to quit as gone. After it ui_ may
  // be null, which is why the boxes are guarded below.
  EndIfQuit();
  std::vector<std::string> found = broken_;
  auto add = [&](const char* name, const std::string& text) {
    if (!text.empty() && !Skipped(name)) found.push_back(std::string(name) + ": " + text);
  };
  if (ui_) {
    for (std::size_t i = boxesBefore_; i < ui_->messageBoxes.size(); ++i) {
      const std::wstring& text = ui_->messageBoxes[i].text;
      // A box about a failed write is welcome in any step; others need a step in which the user
      // asked for something.
      if (!boxesAsked_ && text.find(L"Unable to write") == std::wstring::npos)
        add(promise::kBoxes, "a box nobody asked for: \"" + headless::ToUtf8(text) + "\"");
    }
  }
  add(promise::kLeftover, CheckLeftover());
  // The order matters: CheckSaved sets the applied picture and the failure flags that CheckTip
  // reads, and CheckStartScreen sets the flag that CheckShellBack reads.
  add(promise::kSaved, CheckSaved());
  add(promise::kCrop, CheckCrop());
  add(promise::kStartScreen, CheckStartScreen());
  add(promise::kShellBack, CheckShellBack());
  add(promise::kChoice, CheckChoice());
  add(promise::kTip, CheckTip());
  add(promise::kTipTime, CheckTipTime());
  add(promise::kRestart, CheckRestart());
  add(promise::kWindow, CheckWindow());
  add(promise::kTurnBack, CheckTurnBack());
  add(promise::kTrayIcon, CheckTrayIcon());
  // Carries the user's request into the next step while the worker still has jobs. Once the work
  // is done, the permission for boxes ends.
  askPending_ = boxesAsked_ && !desktop_.work.empty();
  broken_.clear();
  return found;
}

}  // namespace veltrane::explore
