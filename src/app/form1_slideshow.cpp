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

TForm1::PictureChange TForm1::ChangePicture(const std::wstring& path) {
  PictureChange change;
  const std::wstring shownPath = PicturePath;
  const bool hadPicture = !ImgView321.Bitmap().Empty();
  bool viewEmptied = false;
  try {
    change.applied = LoadPictureIntoView(path) == PictureLoad::Loaded;
    if (!change.applied) {
      viewEmptied = change.tooSmall = true;
      change.reason = background::TooSmallReason();
    }
  } catch (const Error& e) {
    change.reason = e.Message();
  }
  if (!change.applied) {
    // A too-small picture took the shown one out of the view; it comes back
    // from its file, with the crop rectangle where it was.
    if (viewEmptied && hadPicture) {
      try {
        ImgView321.SetBitmap(background::ReadPictureFile(Os(), shownPath));
        SetSelectionLimits();
      } catch (const Error&) {
        // Gone meanwhile: the view stays empty, the Start Screen keeps it.
      }
    }
    return change;
  }
  PicturePath = path;
  FitSelectionToPicture();
  btnPreviewClick(*this);  // the main window as sender: applied and saved quietly
  return change;
}

bool TForm1::ShowNextSlideshowPicture() {
  // A tick that arrives while a change still runs (a modal loop inside it)
  // waits for the next one.
  if (SlideshowFolder.empty() || slideshowChanging_) return false;
  slideshowChanging_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{slideshowChanging_};

  const auto names = Os().ListFiles(SlideshowFolder);
  std::vector<std::wstring> notes;
  bool applied = false;
  if (names) {
    for (const std::wstring& path :
         background::SlideshowCandidates(SlideshowFolder, *names, PicturePath)) {
      try {
        const PictureChange change = ChangePicture(path);
        if (!change.applied) {
          notes.push_back(background::SkippedNote(background::FileNameOf(path), change.reason));
          continue;
        }
      } catch (const Error& e) {
        notes.push_back(e.Message());  // taken, but the Start Screen refused it
      }
      applied = true;
      break;
    }
    if (!applied) notes.push_back(background::NoPictureNote(SlideshowFolder));
  } else {
    notes.push_back(background::MissingFolderNote(SlideshowFolder));
  }

  SlideshowStopped = !applied;
  RestartSlideshowTimer();
  if (!notes.empty()) {
    std::wstring text;
    for (const std::wstring& note : notes) text += (text.empty() ? L"" : L"; ") + note;
    ShowStatus(text);
  }
  return applied;
}

}  // namespace veltrane::app
