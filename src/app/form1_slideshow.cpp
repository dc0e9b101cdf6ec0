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
std::wstring TwoDigits(int n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); }
}  // namespace

void TForm1::StartUpSlideshow() {
  SlideshowTimer.onTimer = [this](ui::Timer& s) { SlideshowTimerTimer(s); };
  ImgView321.onDragEnd = [this] { intake_.MayRun(); };
  const background::SettingsFile file(Os());
  const background::SlideshowSettings saved = background::ReadSlideshowSettings(file);
  slideshowFolder_ = saved.folder;
  slideshowMinutes_ = saved.minutes;
  RestartSlideshowTimer();
  UpdateTrayTip();
}

void TForm1::RestartSlideshowTimer() {
  SlideshowTimer.SetEnabled(false);
  if (slideshowFolder_.empty() || slideshowMinutes_ <= 0 || SlideshowStopped) return;
  SlideshowTimer.SetInterval(background::SlideshowIntervalMs(slideshowMinutes_));
  SlideshowTimer.SetEnabled(true);
}

void TForm1::SaveSlideshowSettings() {
  background::SettingsFile file(Os());
  background::WriteSlideshowSettings(file, {slideshowFolder_, slideshowMinutes_});
}

void TForm1::SlideshowFolderClick() {
  const auto chosen = [&] {
    const ModalScope modal(*this);
    return GetBackend().BrowseForFolder(this, L"Slideshow folder", slideshowFolder_);
  }();
  if (!chosen) return;
  slideshowFolder_ = *chosen;
  SlideshowStopped = false;
  RestartSlideshowTimer();
  SaveSlideshowSettings();
  UpdateTrayTip();
}

void TForm1::SlideshowIntervalClick(int minutes) {
  slideshowMinutes_ = background::ClampSlideshowMinutes(minutes);
  SlideshowStopped = false;
  RestartSlideshowTimer();
  SaveSlideshowSettings();
  UpdateTrayTip();
}

void TForm1::NextPictureClick() { SlideshowChangeDue(); }

void TForm1::SlideshowTimerTimer(ui::Timer&) { SlideshowChangeDue(); }

bool TForm1::MustWait() {
  // A change during a drag would be undone by the drag's next step, and one
  // under a dialog or box of ours would change what the user is answering.
  return ImgView321.CaptureLayer() != nullptr || modalDepth_ > 0;
}

void TForm1::SlideshowChangeDue() { intake_.SlideshowDue(); }

TForm1::ModalScope::ModalScope(TForm1& form) : form_(form) { ++form_.modalDepth_; }

TForm1::ModalScope::~ModalScope() {
  if (--form_.modalDepth_ == 0) form_.intake_.MayRun();
}

void TForm1::UpdateTrayTip() {
  std::wstring tip = TrayIcon::kTitle;
  if (!slideshowFolder_.empty()) {
    background::SlideshowState state;
    state.picture = picturePath_;
    state.stopped = SlideshowStopped;
    state.skippedAtLastChange = slideshowSkipped_;
    if (SlideshowTimer.Enabled()) {
      const os::LocalTime now = Os().GetLocalTime();
      const int at = now.hour * 60 + now.minute + slideshowMinutes_;
      state.nextChange = TwoDigits(at / 60 % 24) + L":" + TwoDigits(at % 60) +
                         (at >= 24 * 60 ? L" tomorrow" : L"");
    }
    tip = background::SlideshowTip(TrayIcon::kTitle, state);
  }
  tray_.SetTip(tip);
}

std::optional<std::vector<std::wstring>> TForm1::SlideshowFiles(bool asked) {
  if (slideshowFolder_.empty()) {
    if (asked) Tell(L"Next picture: no slideshow folder is chosen.");
    return std::nullopt;
  }
  const std::wstring folder =
      background::SlideshowFolderPath(slideshowFolder_, background::AppDir(Os()));
  const auto names = Os().ListFiles(folder);
  if (!names) {
    slideshowSkipped_ = 0;
    EndSlideshowChange(false, {background::MissingFolderNote(slideshowFolder_)});
    return std::nullopt;
  }
  const auto compare = [this](const std::wstring& a, const std::wstring& b) {
    return Os().StrCmpLogical(a, b);
  };
  return background::SlideshowCandidates(folder, *names, picturePath_, compare);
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
