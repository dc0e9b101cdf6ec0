// The program's one window: its controls, built from the layout table, and
// the handlers that carry the program's logic.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/explorer_verb.h"
#include "app/picture_intake.h"
#include "app/shell_watch.h"
#include "app/slideshow.h"
#include "app/tray_icon.h"
#include "background/image_view.h"
#include "background/picture_loader.h"
#include "background/selection.h"
#include "background/start_screen.h"
#include "platform/os.h"
#include "platform/ui/ui.h"
#include "shell/contract.h"

namespace veltrane::app {

// The Start Screen's windows, by the names the shell gives them.
inline constexpr background::StartScreenClasses kStartScreenWindows{shell::kLauncherClass,
                                                                    shell::kTileSurfaceClass};

// The default error display's text: a full stop is added after a last
// character that sorts above it.
std::wstring ErrorDisplayText(const std::wstring& message);

class TForm1 : public ui::Form,
               private PictureIntake::Host,
               private ExplorerVerb::Host,
               private ShellWatch::Host,
               private Slideshow::Host {
 public:
  // Creates the window and its controls and runs the creation sequence.
  TForm1(os::Os& os, ui::Backend& ui);
  ~TForm1() override;

  bool ShowOnRun() const { return showOnRun_; }

  // --- controls on the window -------------------------------------------------
  // The designer's names stay; beside each, what the user sees.
  ui::Image img320x240{"img320x240"};  // the chosen pattern's preview (opens the Start Screen)
  ui::Label Label1{"Label1"};          // the status line
  std::array<ui::Image, 20> Images{MakeImages()};  // Image1 .. Image20: the pattern thumbnails
  ui::Image Image502x52{"Image502x52"};            // the colour strip (opens the Settings charm)
  ui::Panel Panel2{"Panel2"};                      // the tiles panel: rows and opacities
  ui::Label Label3{"Label3"};                      // the credit line
  ui::Label Label2{"Label2"};                      // "I like it"
  ui::Image Image21{"Image21"};                    // the thumbs-up beside "I like it"
  ui::Label Label4{"Label4"};                      // the web page link
  ui::Panel Panel1{"Panel1"};                      // the picture panel
  ui::Panel pnlLog{"pnlLog"};                      // the support row, shown after "I like it"
  // in Panel2
  ui::Label Label5{"Label5"};                                // "Number of rows:"
  ui::SpinEdit SpinEdit1{"SpinEdit1"};                       // the number of tile rows
  ui::Button Button2{"Button2"};                             // "Apply" (the rows)
  ui::Button Button3{"Button3"};                             // "Default" (the rows)
  ui::Label Label7{"Label7"};                                // "Start Screen Opacity"
  ui::TrackBar TrackBar1{"TrackBar1"};                       // the Start Screen opacity slider
  ui::Label lblStartScreenOpacity{"lblStartScreenOpacity"};  // its value
  ui::Label Label8{"Label8"};                                // "Tiles Opacity"
  ui::TrackBar TrackBar2{"TrackBar2"};                       // the tiles opacity slider
  ui::Label lblTilesOpacity{"lblTilesOpacity"};              // its value
  // in Panel1
  ui::Shape Shape2{"Shape2"};                       // the frame around the picture
  background::ImageView ImgView321{"ImgView321"};   // the picture and its crop rectangle
  ui::Button btnLoadPicture{"btnLoadPicture"};      // "Load Picture"
  ui::Button btnPreview{"btnPreview"};              // "Apply & Save"
  ui::CheckBox CheckBox1{"CheckBox1"};              // "Run at startup"
  ui::CheckBox chkSmooth{"chkSmooth"};              // "Smooth"
  ui::CheckBox chkWholePicture{"chkWholePicture"};  // "Whole picture"
  ui::Button Button1{"Button1"};                    // "Hide"
  ui::Button btnExit{"btnExit"};                    // "Exit"
  ui::Label Label6{"Label6"};                       // "?": the about box
  // in pnlLog
  ui::Label lblSupport{"lblSupport"};      // the support row's words
  ui::ComboBox cbDonate{"cbDonate"};       // the donation amount
  ui::Image imgBtnDonate{"imgBtnDonate"};  // the "Donate" button
  // without a place on the screen
  ui::Timer Timer1{"Timer1", *this};                        // clears the status line
  ui::OpenDialog OpenPictureDialog1{"OpenPictureDialog1"};  // "Load Picture"'s dialog
  ui::PopupMenu SystrayPopupMenu{"SystrayPopupMenu"};       // the tray icon's menu

  ui::Image& Image(int n) { return Images.at(static_cast<std::size_t>(n - 1)); }

  // The crop rectangle's layer; null when the start-up ended before making it.
  background::TSeleccionador* Seleccionador() const { return seleccionador_; }

  // --- process-wide values set at start-up -----------------------------------
  const std::wstring& SystemDir() const { return systemDir_; }
  std::int32_t ElevationType() const { return elevationType_; }
  std::int32_t Elevated() const { return elevated_; }
  const std::wstring& PicturePath() const { return picturePath_; }
  // The pattern last chosen in this run, 1-20; 0 before any.
  int SelectedPattern() const { return selectedPattern_; }
  // The tray menu's slideshow, which its entries run.
  app::Slideshow& Slideshow() { return slideshow_; }
  const app::Slideshow& Slideshow() const { return slideshow_; }

  // --- handlers ----------------------------------------------------------------
  void FormCreate();
  void FormDestroy();
  void QueryElevation();
  void btnExitClick(ui::Control& sender);
  void Button1Click(ui::Control& sender);
  void Label6Click(ui::Control& sender);
  void Label4Click(ui::Control& sender);
  void Label2Click(ui::Control& sender);
  void Image21Click(ui::Control& sender);
  void imgBtnDonateClick(ui::Control& sender);
  void Timer1Timer(ui::Timer& sender);
  void btnLoadPictureClick(ui::Control& sender);
  // The program's own window messages.
  enum AppMessage : std::uint32_t {
    // The tray icon's callback (version 0: the mouse message in lParam).
    kTrayCallbackMessage = os::win::kWmUser + 1,
    // Requests that waited may run now.
    kRunWaitingMessage = os::win::kWmUser + 2,
    // The worker has read a picture file (wParam: the request).
    kPictureReadMessage = os::win::kWmApp + 1,
    // Another program made a window (wParam: its handle).
    kWindowCreatedMessage = os::win::kWmApp + 2,
  };
  // The worker's answer reaches the GUI thread, where the intake decides
  // what it does.
  void WMPictureRead(std::uintptr_t request);
  // A picture read and accepted: it becomes the shown one, in the view with
  // the crop rectangle at its top-left corner, and its path PicturePath.
  void AcceptPicture(const std::wstring& path, gfx::Bitmap32 picture);
  // Files dropped on the window: the first loads as if chosen in the dialog.
  void WMDropFiles(const std::vector<std::wstring>& files);
  // A double click on the picture fits the crop rectangle to it.
  void ImgView321DblClick(int x, int y);
  // The crop rectangle becomes the largest in the screen's proportions that
  // fits the picture, centred, through one drag step and so within its limits.
  void FitSelectionToPicture();
  void btnPreviewClick(ui::Control& sender);
  // Whether the apply step brings the Start Screen up: only the user's own
  // "Apply && Save" does; a restore, a display change or the slideshow
  // apply quietly.
  enum class OpenStartScreen : bool { No, Yes };
  // The apply step, the one way a crop reaches the Start Screen: stretched
  // to the screen, pushed at the Start Screen opacity, then saved. Without a
  // picture it only asks for one.
  void ApplyAndSave(OpenStartScreen openStartScreen);
  // The Start Screen opacity bar's position, as the one byte the system takes.
  std::uint8_t StartScreenOpacity() const;
  void TrackBar1Change(ui::Control& sender);
  void TrackBar2Change(ui::Control& sender);
  void SetSelectionLimits();
  void SaveSettings();
  void WMDisplayChange();
  void CheckBox1Click(ui::Control& sender);
  // Smooth or nearest scaling in the view at once, and on the Start Screen
  // from the next apply.
  void chkSmoothClick(ui::Control& sender);
  // The whole picture instead of the crop: the view frames all of it and
  // takes no crop gestures, and the next apply puts it on the Start Screen
  // on a backdrop of itself. The crop is kept for when it is unticked.
  void chkWholePictureClick(ui::Control& sender);
  void ReadRunAtStartup();
  void LoadSystemPicture(int resourceId, ui::Image& image, const std::wstring& type);
  void SetAccentBackground(int accentId);
  // Image1Click .. Image20Click.
  void PatternClick(int n);
  // An arrow key on thumbnail n moves the focus over the grid as it shows.
  bool PatternKeyDown(int n, std::uint32_t vk);
  // The one thumbnail that Tab stops at: the grid is a single tab stop.
  void SetPatternTabStop(int n);
  void img320x240Click(ui::Control& sender);
  void Image502x52Click(ui::Control& sender);
  void ReadRowCount();
  void WriteRowCount();
  void ResetRowCount();
  void Button2Click(ui::Control& sender);
  void Button3Click(ui::Control& sender);
  // The tray menu's entries, built from the current state before it opens.
  void BuildSystrayMenu();
  void ShowVeltraneClick();

  // A command from the command line or handed over by a second copy: run
  // once the message loop runs, in the order they came, without showing the
  // window; only a failure shows a message.
  void QueueCommand(Command command);
  // A record a second copy sent (WM_COPYDATA): queued when well formed and
  // the window can run it; the answer tells the sender which.
  HandoverAnswer CopyDataReceived(std::uintptr_t tag, std::span<const std::uint8_t> data);

  // The text of the about box.
  static std::wstring AboutText();
  // The donation address for an item index of the amount box.
  static std::string DonationAddress(int itemIndex);

  bool OnMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                 std::intptr_t* result) override;

  os::Os& Os() { return os_; }
  const TrayIcon& Tray() const { return tray_; }
  // A modal box with a single OK button, captioned with the program's title.
  void ShowMessage(ui::MessageKind kind, const std::wstring& text);
  // The default error display.
  void ShowError(const std::wstring& message);

 private:
  static std::array<ui::Image, 20> MakeImages();
  void BuildLayout();
  void ConnectHandlers();
  // The start-up steps and handlers of the other subsystems, each in the
  // file of its subsystem's glue.
  void ConnectBackgroundHandlers();
  void ConnectShellHandlers();
  struct ScreenSize {
    int width, height;
  };
  // Read once in each step that needs it, never kept: the display mode may
  // have changed since the last step.
  ScreenSize Screen();
  void SetSelectionLimits(ScreenSize screen);
  // After a display change the crop follows the screen's new proportions;
  // a screen turned between landscape and portrait gets back the crop it
  // had last, and the one it leaves is kept for when it turns back.
  void FollowScreen(ScreenSize screen);
  void StartUpPatterns();
  void StartUpTray();
  void LoadSettings();
  // The steps after the user chose a picture file, in the dialog or by a drop.
  void LoadChosenPicture(const std::wstring& path);
  // What the window does for the picture intake.
  os::Hwnd Window() override { return Handle(); }
  bool MustWait() override;
  void UserReadBegins() override;
  void UserReadEnded() override;
  std::optional<std::vector<std::wstring>> SlideshowFiles(bool asked) override {
    return slideshow_.Files(asked);
  }
  std::wstring SlideshowFolderName() override { return slideshow_.Folder(); }
  void Accept(background::PictureResult& read, bool fit) override;
  void ApplyQuietly() override { ApplyAndSave(OpenStartScreen::No); }
  void RestoreSaved(background::PictureResult& read) override;
  void ShowBox(const std::wstring& text) override { ShowError(text); }
  void ShowWhileTelling(gfx::Bitmap32 picture, const std::wstring& text) override;
  void SlideshowChangeEnded(bool applied, int skipped,
                            const std::vector<std::wstring>& notes) override {
    slideshow_.ChangeEnded(applied, skipped, notes);
  }
  // What the window does for the slideshow.
  const std::wstring& ShownPicture() override { return picturePath_; }
  // Not one only loaded.
  const std::wstring& AppliedPicture() override { return appliedPath_; }
  std::optional<std::wstring> PickFolder(const std::wstring& title,
                                         const std::wstring& current) override;
  void Tell(const std::wstring& text) override;
  void ShowNote(const std::wstring& text) override;
  void UpdateTrayTip() override { tray_.SetTip(slideshow_.Tip()); }
  void SlideshowChangeDue() override { intake_.SlideshowDue(); }
  // The status label's transient news.
  void ShowStatus(const std::wstring& text) override;
  // Exit, or the window's close box: the program ends once no dialog or box
  // of ours is open.
  void EndProgram();
  // Counts a dialog or message box of ours as open for its lifetime.
  class ModalScope {
   public:
    explicit ModalScope(TForm1& form);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

   private:
    TForm1& form_;
  };

  // What the window does for the shell watch.
  std::uint8_t LauncherOpacity() override { return StartScreenOpacity(); }
  void PutLauncherOpacityBack() override { TrackBar1Change(*this); }
  void PutTilesOpacityBack() override { TrackBar2Change(*this); }
  void MachineResumed() override { slideshow_.Resumed(); }

  // The tray callback: the menu, or the window back.
  void TrayCallback(std::intptr_t mouseMessage);
  // WM_DISPLAYCHANGE: the default handling runs only when re-applying worked.
  std::intptr_t DisplayChanged(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);

  os::Os& os_;
  TrayIcon tray_{os_};
  background::TSeleccionador* seleccionador_ = nullptr;
  std::wstring systemDir_;
  std::int32_t elevationType_ = 0;
  std::int32_t elevated_ = 0;
  std::wstring picturePath_;
  // The picture the last apply put on the Start Screen; empty before one,
  // and after a pattern took it off.
  std::wstring appliedPath_;
  // The screen the crop was last placed for, and the crop kept for screens
  // of the other orientation with the screen it was made on: none until
  // the screen first turns or config.ini keeps one, none again for a new
  // picture.
  ScreenSize cropScreen_{0, 0};
  struct KeptCrop {
    gfx::FloatRect rect;
    ScreenSize screen;
  };
  std::optional<KeptCrop> turnedCrop_;
  int selectedPattern_ = 0;
  int modalDepth_ = 0;
  // The program ends: no record is taken any more.
  bool closing_ = false;
  // Exit came under a dialog or box of ours: the quit request follows once
  // it closes.
  bool quitWaits_ = false;
  bool showOnRun_ = true;
  ExplorerVerb explorerVerb_{os_, *this};
  ShellWatch shellWatch_{os_, *this, kStartScreenWindows, kWindowCreatedMessage};
  app::Slideshow slideshow_{os_, *this, *this};
  // The first member to go, once the window is gone: its loader waits for a
  // decode under way, whose answer then reaches no one.
  PictureIntake intake_{os_, *this, kPictureReadMessage, kRunWaitingMessage};
};

}  // namespace veltrane::app
