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
  const std::uint32_t interval = background::SlideshowIntervalMs(slideshowMinutes_);
  SlideshowTimer.SetInterval(interval);
  SlideshowTimer.SetEnabled(true);
  slideshowDueAt_ = Os().TickCount() + interval;
}

void TForm1::SlideshowResumed() {
  if (!SlideshowTimer.Enabled()) return;
  const std::uint64_t now = Os().TickCount();
  if (now >= slideshowDueAt_) {
    // The timer counts anew first: the wake's second word, or the timer's
    // own late tick, then finds nothing due.
    RestartSlideshowTimer();
    SlideshowChangeDue();
  } else {
    // The timer does not count the sleep: what is left of the interval, then
    // the whole of it again from its first tick.
    SlideshowTimer.SetInterval(static_cast<std::uint32_t>(slideshowDueAt_ - now));
  }
  UpdateTrayTip();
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

void TForm1::SlideshowTimerTimer(ui::Timer&) {
  const std::uint32_t interval = background::SlideshowIntervalMs(slideshowMinutes_);
  if (SlideshowTimer.Interval() != interval) SlideshowTimer.SetInterval(interval);
  slideshowDueAt_ = Os().TickCount() + interval;
  SlideshowChangeDue();
}

void TForm1::SlideshowChangeDue() { intake_.SlideshowDue(); }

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
  // Set before the restart, which checks it: a failed change keeps the timer off until a later one
  // succeeds or the user picks a folder or interval.
  SlideshowStopped = !applied;
  RestartSlideshowTimer();
  if (!notes.empty()) {
    std::wstring text;
    // Two notes become one line, as in "first; second".
    for (const std::wstring& note : notes) text += (text.empty() ? L"" : L"; ") + note;
    ShowNote(text);
  }
  UpdateTrayTip();
}

}  // namespace veltrane::app
