// The slideshow behind the Start Screen: the tray menu's choices, the timer
// and one change, which goes the way a user's load and apply would.
#include <vector>

#include "app/form1.h"
#include "background/picture_file.h"
#include "background/settings_file.h"
#include "background/slideshow.h"
#include "platform/error.h"
#include "platform/scope_exit.h"

namespace veltrane::app {

namespace {
// Posted to the main window when a change that had to wait may run.
constexpr std::uint32_t kSlideshowDueMessage = os::win::kWmUser + 3;
constexpr wchar_t kTrayTitle[] = L"Brindock";

std::wstring TwoDigits(int n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); }
}  // namespace

void TForm1::StartUpSlideshow() {
  SlideshowTimer.onTimer = [this](ui::Timer& s) { SlideshowTimerTimer(s); };
  ImgView321.onDragEnd = [this] { SlideshowMayRun(); };
  const background::SettingsFile file(Os());
  const background::SlideshowSettings saved = background::ReadSlideshowSettings(file);
  SlideshowFolder = saved.folder;
  SlideshowMinutes = saved.minutes;
  RestartSlideshowTimer();
  UpdateTrayTip();
}

void TForm1::RestartSlideshowTimer() {
  SlideshowTimer.SetEnabled(false);
  if (SlideshowFolder.empty() || SlideshowMinutes <= 0 || SlideshowStopped) return;
  SlideshowTimer.SetInterval(background::SlideshowIntervalMs(SlideshowMinutes));
  SlideshowTimer.SetEnabled(true);
}

void TForm1::SaveSlideshowSettings() {
  background::SettingsFile file(Os());
  background::WriteSlideshowSettings(file, {SlideshowFolder, SlideshowMinutes});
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

void TForm1::SlideshowFolderClick() {
  const auto chosen = [&] {
    const ModalScope modal(*this);
    return GetBackend().BrowseForFolder(this, L"Slideshow folder", SlideshowFolder);
  }();
  if (!chosen) return;
  SlideshowFolder = *chosen;
  SlideshowStopped = false;
  RestartSlideshowTimer();
  SaveSlideshowSettings();
  UpdateTrayTip();
}

void TForm1::SlideshowIntervalClick(int minutes) {
  SlideshowMinutes = background::ClampSlideshowMinutes(minutes);
  SlideshowStopped = false;
  RestartSlideshowTimer();
  SaveSlideshowSettings();
  UpdateTrayTip();
}

void TForm1::NextPictureClick() { SlideshowChangeDue(); }

void TForm1::SlideshowTimerTimer(ui::Timer&) { SlideshowChangeDue(); }

bool TForm1::SlideshowMustWait() const {
  // A change during a drag would be undone by the drag's next step, and one
  // under a dialog or box of ours, or while the user's own choice is read,
  // would change what the user is answering.
  return ImgView321.CaptureLayer() != nullptr || modalDepth_ > 0 || reading_ == Reading::UserChoice;
}

void TForm1::SlideshowChangeDue() {
  if (SlideshowMustWait()) {
    slideshowWaiting_ = true;
    return;
  }
  ShowNextSlideshowPicture();
}

void TForm1::SlideshowMayRun() {
  // Runs from the message loop once the drag or box is done with, never in
  // the middle of the handler that showed the box.
  if (slideshowWaiting_ && !SlideshowMustWait())
    Os().PostMessage(Handle(), kSlideshowDueMessage, 0, 0);
}

bool TForm1::OnSlideshowMessage(std::uint32_t msg) {
  if (msg != kSlideshowDueMessage) return false;
  if (slideshowWaiting_ && !SlideshowMustWait()) {
    slideshowWaiting_ = false;
    ShowNextSlideshowPicture();
  }
  return true;
}

TForm1::ModalScope::ModalScope(TForm1& form) : form_(form) { ++form_.modalDepth_; }

TForm1::ModalScope::~ModalScope() {
  if (--form_.modalDepth_ == 0) form_.SlideshowMayRun();
}

void TForm1::UpdateTrayTip() {
  std::wstring tip = kTrayTitle;
  if (!SlideshowFolder.empty()) {
    background::SlideshowState state;
    state.picture = PicturePath;
    state.stopped = SlideshowStopped;
    state.skippedAtLastChange = slideshowSkipped_;
    if (SlideshowTimer.Enabled()) {
      const os::LocalTime now = Os().GetLocalTime();
      const int at = now.hour * 60 + now.minute + SlideshowMinutes;
      state.nextChange = TwoDigits(at / 60 % 24) + L":" + TwoDigits(at % 60) +
                         (at >= 24 * 60 ? L" tomorrow" : L"");
    }
    tip = background::SlideshowTip(kTrayTitle, state);
  }
  if (tip == IconData.tip || IconData.uID == 0) return;
  IconData.tip = tip;
  Os().ShellNotifyIcon(os::win::kNimModify, IconData);
}

void TForm1::ChangePicture(const std::wstring& path) {
  StartReading({path}, background::PictureLoader::Mode::OneFile, Reading::Command);
}

void TForm1::CommandPictureRead(background::PictureResult result) {
  if (result.picture.Empty()) {
    // The messages a picture chosen in the dialog gets; the view, PicturePath
    // and config.ini stay as they were.
    if (result.refused.front().tooSmall)
      ShowMessage(ui::MessageKind::Error, L"This picture is too small, select another one.");
    else
      ShowError(result.refused.front().message);
    return;
  }
  AcceptPicture(result.path, std::move(result.picture));
  FitSelectionToPicture();
  ApplyAndSave(OpenStartScreen::No);
}

void TForm1::ShowNextSlideshowPicture() {
  // One change at a time: a tick during a change waits for the next one.
  if (SlideshowFolder.empty() || reading_ == Reading::Slideshow) return;
  if (heldSlideshowRead_) {
    background::PictureResult held = std::move(*heldSlideshowRead_);
    heldSlideshowRead_.reset();
    SlideshowPictureRead(std::move(held));
    return;
  }
  const std::wstring folder =
      background::SlideshowFolderPath(SlideshowFolder, background::AppDir(Os()));
  const auto names = Os().ListFiles(folder);
  if (!names) {
    slideshowSkipped_ = 0;
    EndSlideshowChange(false, {background::MissingFolderNote(SlideshowFolder)});
    return;
  }
  const auto compare = [this](const std::wstring& a, const std::wstring& b) {
    return Os().StrCmpLogical(a, b);
  };
  // The worker passes over files that cannot be used on its own, so the
  // window hears once, of the picture to show or of none.
  StartReading(background::SlideshowCandidates(folder, *names, PicturePath, compare),
               background::PictureLoader::Mode::FirstUsable, Reading::Slideshow);
}

void TForm1::SlideshowPictureRead(background::PictureResult result) {
  std::vector<std::wstring> notes;
  slideshowSkipped_ = static_cast<int>(result.refused.size());
  if (!result.refused.empty()) {
    const background::RefusedPicture& first = result.refused.front();
    notes.push_back(background::SkippedNote(
        first.path, first.tooSmall ? background::TooSmallReason() : first.message,
        slideshowSkipped_));
  }
  const bool applied = !result.picture.Empty();
  if (applied) {
    AcceptPicture(result.path, std::move(result.picture));
    FitSelectionToPicture();
    try {
      ApplyAndSave(OpenStartScreen::No);
    } catch (const Error& e) {
      // Taken, but the Start Screen refused it.
      notes.push_back(background::OneLine(e.Message()));
    }
  } else {
    notes.push_back(background::NoPictureNote(SlideshowFolder));
  }
  EndSlideshowChange(applied, notes);
}

void TForm1::EndSlideshowChange(bool applied, const std::vector<std::wstring>& notes) {
  SlideshowStopped = !applied;
  RestartSlideshowTimer();
  if (!notes.empty()) {
    std::wstring text;
    for (const std::wstring& note : notes) text += (text.empty() ? L"" : L"; ") + note;
    ShowNote(text);
  }
  UpdateTrayTip();
}

}  // namespace veltrane::app
