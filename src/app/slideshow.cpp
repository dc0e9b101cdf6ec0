#include "app/slideshow.h"

#include "app/product_names.h"
#include "background/settings_file.h"
#include "background/slideshow.h"

namespace veltrane::app {

namespace {
std::wstring TwoDigits(int n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); }
}  // namespace

Slideshow::Slideshow(os::Os& os, ui::Form& owner, Host& host)
    : os_(os), host_(host), timer_("SlideshowTimer", owner) {
  timer_.onTimer = [this](ui::Timer&) { TimerTicked(); };
}

void Slideshow::StartUp() {
  const background::SettingsFile file(os_);
  const background::SlideshowSettings saved = background::ReadSlideshowSettings(file);
  folder_ = saved.folder;
  minutes_ = saved.minutes;
  Restart();
  host_.UpdateTrayTip();
}

void Slideshow::Restart() {
  timer_.SetEnabled(false);
  if (folder_.empty() || minutes_ <= 0 || stopped_) return;
  const std::uint32_t interval = background::SlideshowIntervalMs(minutes_);
  timer_.SetInterval(interval);
  timer_.SetEnabled(true);
  dueAt_ = os_.TickCount() + interval;
}

void Slideshow::Resumed() {
  if (!timer_.Enabled()) return;
  const std::uint64_t now = os_.TickCount();
  if (now >= dueAt_) {
    // The timer counts anew first: the wake's second word, or the timer's
    // own late tick, then finds nothing due.
    Restart();
    host_.SlideshowChangeDue();
  } else {
    // The timer does not count the sleep: what is left of the interval, then
    // the whole of it again from its first tick.
    timer_.SetInterval(static_cast<std::uint32_t>(dueAt_ - now));
  }
  host_.UpdateTrayTip();
}

void Slideshow::Save() {
  background::SettingsFile file(os_);
  background::WriteSlideshowSettings(file, {folder_, minutes_});
}

void Slideshow::ChooseFolder() {
  const auto chosen = host_.PickFolder(L"Slideshow folder", folder_);
  if (!chosen) return;
  folder_ = *chosen;
  stopped_ = false;
  Restart();
  // The tip tells the choice made even when config.ini refuses it.
  host_.UpdateTrayTip();
  Save();
}

void Slideshow::ChooseInterval(int minutes) {
  minutes_ = background::ClampSlideshowMinutes(minutes);
  stopped_ = false;
  Restart();
  // The tip tells the choice made even when config.ini refuses it.
  host_.UpdateTrayTip();
  Save();
}

void Slideshow::NextPicture() { host_.SlideshowChangeDue(); }

void Slideshow::TimerTicked() {
  const std::uint32_t interval = background::SlideshowIntervalMs(minutes_);
  if (timer_.Interval() != interval) timer_.SetInterval(interval);
  dueAt_ = os_.TickCount() + interval;
  // The time the tip names has come: it names the next one, even when this
  // change is dropped for a picture the user chose meanwhile.
  host_.UpdateTrayTip();
  host_.SlideshowChangeDue();
}

std::optional<std::vector<std::wstring>> Slideshow::Files(bool asked) {
  if (folder_.empty()) {
    if (asked) host_.Tell(L"Next picture: no slideshow folder is chosen.");
    return std::nullopt;
  }
  const std::wstring folder = background::SlideshowFolderPath(folder_, background::AppDir(os_));
  const auto names = os_.ListFiles(folder);
  if (!names) {
    skipped_ = 0;
    End(false, {background::MissingFolderNote(folder_)});
    return std::nullopt;
  }
  const auto compare = [this](const std::wstring& a, const std::wstring& b) {
    return os_.StrCmpLogical(a, b);
  };
  return background::SlideshowCandidates(folder, *names, host_.ShownPicture(), compare);
}

void Slideshow::ChangeEnded(bool applied, int skipped, const std::vector<std::wstring>& notes) {
  skipped_ = skipped;
  End(applied, notes);
}

void Slideshow::End(bool applied, const std::vector<std::wstring>& notes) {
  stopped_ = !applied;
  Restart();
  if (!notes.empty()) {
    std::wstring text;
    for (const std::wstring& note : notes) text += (text.empty() ? L"" : L"; ") + note;
    host_.ShowNote(text);
  }
  host_.UpdateTrayTip();
}

std::wstring Slideshow::Tip() const {
  if (folder_.empty()) return kTrayTitle;
  background::SlideshowState state;
  state.picture = host_.AppliedPicture();
  state.stopped = stopped_;
  state.skippedAtLastChange = skipped_;
  if (timer_.Enabled()) {
    const os::LocalTime now = os_.GetLocalTime();
    const std::uint64_t tick = os_.TickCount();
    const std::uint64_t leftMs = dueAt_ > tick ? dueAt_ - tick : 0;
    // The clock's minute when it falls due, counted from the seconds: a
    // minute from 23:59:30 is 00:00:30, shown as 00:00 tomorrow.
    const int at =
        static_cast<int>((now.hour * 3600 + now.minute * 60 + now.second + leftMs / 1000) / 60);
    state.nextChange =
        TwoDigits(at / 60 % 24) + L":" + TwoDigits(at % 60) + (at >= 24 * 60 ? L" tomorrow" : L"");
  }
  return background::SlideshowTip(kTrayTitle, state);
}

}  // namespace veltrane::app
