// The program on a simulated desktop, driven the way a user, the desktop and
// other programs drive it, one step at a time, with the promises the README
// makes checked after every step. The random explorer and the fixed replays
// of what it found share this code.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/form1.h"
#include "platform/headless/desktop.h"
#include "platform/headless/os_headless.h"
#include "platform/headless/ui_headless.h"

namespace veltrane::explore {

// --- what the steps choose from ---------------------------------------------------

struct PictureFile {
  const wchar_t* path;
  int width, height;  // 0: not a picture the program can use
  enum Kind { Good, TooSmall, Broken, Missing } kind;
  const char* what;  // for the printed steps
};
// Pictures the user can load, drop or hand over.
const std::vector<PictureFile>& Pictures();
// The slideshow's folder and its files.
inline constexpr const wchar_t* kSlideshowFolder = L"C:\\Wallpapers";
const std::vector<PictureFile>& SlideshowFiles();

struct ScreenShape {
  int width, height;
};
const std::vector<ScreenShape>& Screens();

// Hand edits of config.ini: its bytes, with {PICTURE} standing for a
// usable picture's path.
struct ConfigEdit {
  const char* what;
  std::vector<std::uint8_t> bytes;
};
const std::vector<ConfigEdit>& ConfigEdits();

// Interval texts of the tray's "Change picture every".
const std::vector<std::pair<const wchar_t*, int>>& Intervals();

// --- the promises ------------------------------------------------------------------

// Each promise has a short name, by which it can be switched off
// (VELTRANE_EXPLORE_SKIP=crop,tip) to look past a fault already known.
namespace promise {
inline constexpr const char* kCrop = "crop";  // the crop is the picture's, in the screen's shape
inline constexpr const char* kStartScreen =
    "startscreen";  // what is pushed is the picture, at the screen's size
inline constexpr const char* kShellBack = "shellback";  // the picture returns to a new Start Screen
inline constexpr const char* kSaved = "saved";          // a save that said nothing reads back whole
inline constexpr const char* kBoxes = "boxes";          // one box at a time, only when asked
inline constexpr const char* kChoice = "choice";  // the latest choice stands; hand-overs are taken
inline constexpr const char* kTip = "tip";        // the tray tip names the picture shown
inline constexpr const char* kTipTime = "tiptime";    // the tray tip's next change is still to come
inline constexpr const char* kRestart = "restart";    // a start shows what config.ini says
inline constexpr const char* kWindow = "window";      // the window fits the screen
inline constexpr const char* kLeftover = "leftover";  // no half-made config.ini.new, no second mark
inline constexpr const char* kTurnBack = "turnback";  // turning back gives back that shape's crop
inline constexpr const char* kTrayIcon = "trayicon";  // an icon the shell refused comes back
}  // namespace promise

// Whether a promise or a family of steps is switched off by
// VELTRANE_EXPLORE_SKIP (a comma-separated list of names).
bool Skipped(const std::string& name);

// --- the desktop with the program on it -----------------------------------------

class Explorer {
 public:
  Explorer();
  ~Explorer();
  Explorer(const Explorer&) = delete;
  Explorer& operator=(const Explorer&) = delete;

  bool Running() const { return form_ != nullptr; }
  app::TForm1& Form() { return *form_; }
  headless::Desktop& Desktop() { return desktop_; }
  headless::HeadlessUi& Ui() { return *ui_; }

  // The user.
  // What happens while a dialog or box of ours is up.
  enum Under { kNothingUnder, kHandOverUnder, kNextUnder, kExitUnder };
  void LoadPicture(int picture, std::uint64_t dialogOpenMs, int underDialog);
  void CancelLoad(std::uint64_t dialogOpenMs);
  void Drop(int picture);
  // A drag that grabs the crop at `grip` (0: its middle, 1-4: a corner) and
  // moves by (dx, dy) view pixels; time may pass while the button is held.
  void Drag(int grip, int dx, int dy, std::uint64_t heldMs);
  void CropKey(std::uint32_t vk, bool shift, bool ctrl);
  void DoubleClick();
  void ToggleWholePicture();
  void ToggleSmooth();
  void ApplyAndSave();
  void Pattern(int n);
  void StartScreenOpacity(int position);
  void TilesOpacity(int position);
  void TileRows(int rows);  // 0: Default
  void ChooseSlideshowFolder();
  void ChooseInterval(int index);
  void NextPicture();
  void ToggleVerb();
  void ToggleRunAtStartup();
  void Hide();
  void ShowFromTray();
  // The about box, with a hand-over and a due slideshow change under it.
  void AboutBox(int handOverPicture, bool changeFallsDue, int alsoUnder = kNothingUnder);
  void Exit();

  // The desktop.
  void DisplayChange(int screen);
  void ShellRestarts();
  void StartScreenGoes();
  void StartScreenComesLate();
  void TimePasses(std::uint64_t ms);
  void Sleeps(std::uint64_t minutes, bool resumeBySuspendMessage);
  void WorkerFinishesOne();
  void Settle();  // the worker finishes every read

  // Outside programs.
  void HandOver(int picture);  // -1: -next
  // After an exit, or as a restart. The taskbar may not be there yet (it
  // comes when the shell restarts), or may refuse the icon once.
  enum Taskbar { kTaskbarThere, kTaskbarLate, kTaskbarRefusesOnce };
  void Start(int dpi, int taskbar);
  void Restart(int dpi, int taskbar) {
    if (Running()) Exit();
    Start(dpi, taskbar);
  }
  void EditConfig(int edit);
  void NextSaveFails(bool partial);

  // The promises broken after the last step, each named; empty when all hold.
  std::vector<std::string> Check();

 private:
  void HandOverNow(int picture);
  void UnderModal(int what);
  void EndIfQuit();
  void SettleNow();
  void BeginStep(bool userAsksForBoxes);
  void Pump();
  int NoteWrites();
  std::map<std::string, std::string> ReadConfig() const;
  std::vector<std::uint8_t> ConfigBytes() const;
  void Fail(const char* promise, const std::string& text);

  std::string CheckCrop();
  std::string CheckStartScreen();
  std::string CheckShellBack();
  std::string CheckSaved();
  std::string CheckLeftover();
  std::string SavedChoicesDiffer(const std::map<std::string, std::string>& fresh);
  std::string CheckChoice();
  std::string CheckTip();
  std::string CheckTipTime();
  std::string CheckWindow();
  std::string CheckRestart();
  std::string CheckTurnBack();
  std::string CheckTrayIcon();

  headless::Desktop desktop_;
  std::unique_ptr<headless::HeadlessOs> os_;
  std::unique_ptr<headless::HeadlessUi> ui_;
  std::unique_ptr<app::TForm1> form_;

  // Set by steps, read by the checks of the same step.
  std::vector<std::string> broken_;
  std::size_t boxesBefore_ = 0;
  bool boxesAsked_ = false;
  int boxDepth_ = 0;
  std::vector<std::function<void()>> underNextBox_;
  std::size_t logBefore_ = 0;
  std::vector<std::uint8_t> configBefore_;
  // The keys the program wrote to config.ini since it was last edited by
  // hand, with their values: what a fresh read must give back.
  std::map<std::string, std::string> written_;
  // A profile write was made to fail and has not been tried yet; one that
  // failed has not been told ("Unable to write ...") yet.
  bool writeFailurePending_ = false;
  bool failureUntold_ = false;
  // The latest picture the user chose, or that was handed over, that
  // nothing has had reason to replace since.
  std::optional<std::wstring> standingChoice_;
  // The program has put a picture on the Start Screen; a new Start Screen
  // gets it back.
  bool pictureApplied_ = false;
  // The picture this run last applied and saved.
  std::wstring appliedPicture_;
  // A save failed after its push: which picture the Start Screen shows is
  // known again at the next save that goes through.
  bool appliedUnknown_ = false;
  bool refusedInNote_ = false;  // the last NoteWrites met a refused write
  bool partialWritePending_ = false;
  bool saveFailed_ = false;  // in this step
  bool checkShellBack_ = false;
  // config.ini as a fresh read gives it right before a start.
  std::optional<std::map<std::string, std::string>> startedFrom_;
  bool justStarted_ = false;
  // A read the user or another program asked for is still under way: a
  // box it brings is asked for.
  bool askPending_ = false;
  // When the shell refused the icon at start.
  std::optional<std::uint64_t> iconRefusedAt_;
  // The crop last seen for landscape [0] and portrait [1] screens, with the
  // screen and picture it was seen on.
  struct SeenCrop {
    int screenW = 0, screenH = 0;
    std::wstring picture;
    gfx::FloatRect crop;
  };
  std::optional<SeenCrop> seenCrop_[2];
  bool turned_ = false;
  // The taskbar was made anew in this step: the icon is to be back.
  bool checkTrayBack_ = false;
};

}  // namespace veltrane::explore
