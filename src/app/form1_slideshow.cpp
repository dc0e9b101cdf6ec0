// The slideshow behind the Start Screen: the tray menu's choices, the timer
// and one change, which goes the way a user's load and apply would.
#include <vector>

#include "app/form1.h"
#include "background/picture_file.h"
#include "background/settings_file.h"
#include "background/slideshow.h"
#include "platform/error.h"

namespace veltrane::app {

void TForm1::StartUpSlideshow() {
  SlideshowTimer.onTimer = [this](ui::Timer& s) { SlideshowTimerTimer(s); };
  const background::SettingsFile file(Os());
  const background::SlideshowSettings saved = background::ReadSlideshowSettings(file);
  SlideshowFolder = saved.folder;
  SlideshowMinutes = saved.minutes;
  RestartSlideshowTimer();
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

void TForm1::SlideshowFolderClick() {
  const auto chosen = GetBackend().BrowseForFolder(this, L"Slideshow folder", SlideshowFolder);
  if (!chosen) return;
  SlideshowFolder = *chosen;
  SlideshowStopped = false;
  RestartSlideshowTimer();
  SaveSlideshowSettings();
}

void TForm1::SlideshowIntervalClick(int minutes) {
  SlideshowMinutes = background::ClampSlideshowMinutes(minutes);
  SlideshowStopped = false;
  RestartSlideshowTimer();
  SaveSlideshowSettings();
}

void TForm1::NextPictureClick() { ShowNextSlideshowPicture(); }

void TForm1::SlideshowTimerTimer(ui::Timer&) { ShowNextSlideshowPicture(); }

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
  if (SlideshowFolder.empty()) return;
  // A change that falls due while the user's own choice is read comes once
  // that is in; one that falls due during a change waits for the next tick.
  if (reading_ == Reading::UserChoice) {
    slideshowDeferred_ = true;
    return;
  }
  if (reading_ == Reading::Slideshow) return;
  const auto names = Os().ListFiles(SlideshowFolder);
  if (!names) {
    EndSlideshowChange(false, {background::MissingFolderNote(SlideshowFolder)});
    return;
  }
  // The worker passes over files that cannot be used on its own, so the
  // window hears once, of the picture to show or of none.
  StartReading(background::SlideshowCandidates(SlideshowFolder, *names, PicturePath),
               background::PictureLoader::Mode::FirstUsable, Reading::Slideshow);
}

void TForm1::SlideshowPictureRead(background::PictureResult result) {
  std::vector<std::wstring> notes;
  for (const background::RefusedPicture& r : result.refused)
    notes.push_back(background::SkippedNote(background::FileNameOf(r.path),
                                            r.tooSmall ? background::TooSmallReason() : r.message));
  const bool applied = !result.picture.Empty();
  if (applied) {
    AcceptPicture(result.path, std::move(result.picture));
    FitSelectionToPicture();
    try {
      ApplyAndSave(OpenStartScreen::No);
    } catch (const Error& e) {
      notes.push_back(e.Message());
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
    ShowStatus(text);
  }
}

}  // namespace veltrane::app
