// The slideshow behind the Start Screen, as the tray menu runs it: every
// few minutes the next picture of a folder, in name order, goes onto the
// Start Screen the way a user's load and apply would. Which files count and
// in what order they come is background/slideshow.h's; this is the running
// state around it.
//
// Owns: the folder and the minutes between pictures (kept in config.ini),
// the timer and when it falls due on the tick count (which runs on while the
// machine sleeps), whether it stopped because a change found nothing usable
// (it waits for a new choice then), how many files the last change skipped,
// and the tray tip's words about all of it.
//
// Asks of the window: the picture shown (the order goes on from it), a
// folder picker counted as a dialog of ours, news for a user who may not see
// the window, the status label's note, the tray tip brought up to date, and a
// change run through the picture intake when one falls due (the intake
// decides when it may run). The window forwards the menu's clicks, the
// intake's questions about the slideshow and the word that the machine woke.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/ui/timer.h"

namespace veltrane::app {

class Slideshow {
 public:
  class Host {
   public:
    virtual ~Host() = default;
    // The picture shown, empty for none: the next change follows it.
    virtual const std::wstring& ShownPicture() = 0;
    // The picture on the Start Screen, which the tip names; empty for none.
    virtual const std::wstring& AppliedPicture() = 0;
    // The folder picker, open as a dialog of ours; nothing when cancelled.
    virtual std::optional<std::wstring> PickFolder(const std::wstring& title,
                                                   const std::wstring& current) = 0;
    // News for a user who may not see the window: the status label, or the
    // tray icon's balloon while the window is hidden.
    virtual void Tell(const std::wstring& text) = 0;
    // The status label's news that stays until the next status text.
    virtual void ShowNote(const std::wstring& text) = 0;
    // What Tip() says has changed.
    virtual void UpdateTrayTip() = 0;
    // A change fell due: the worker reads the folder's pictures in turn
    // until one is usable; that one then goes into the view and onto the
    // Start Screen and is saved. Files that cannot be used are skipped and
    // named in the status label; with none left the slideshow stops. It
    // waits while the window must (see PictureIntake).
    virtual void SlideshowChangeDue() = 0;
  };

  // The timer ticks on `owner`'s thread, as the window's own timers do.
  Slideshow(os::Os& os, ui::Form& owner, Host& host);

  // From the start-up sequence: the saved folder and interval, and the timer
  // running when there is something to show.
  void StartUp();
  // Its folder (empty: none) and minutes between pictures (0: off).
  const std::wstring& Folder() const { return folder_; }
  int Minutes() const { return minutes_; }
  const ui::Timer& Timer() const { return timer_; }

  // The tray menu's "Next picture", "Slideshow folder…" and "Change picture
  // every": a choice starts a stopped slideshow again, counting anew.
  void NextPicture();
  void ChooseFolder();
  void ChooseInterval(int minutes);
  // After a sleep: a change that fell due meanwhile comes now, once.
  void Resumed();

  // The picture intake's questions: the files one change tries, in turn
  // (nothing when there is no change to make; `asked`: the user or a
  // command asked for it, and hears why not), and how a change ended.
  std::optional<std::vector<std::wstring>> Files(bool asked);
  void ChangeEnded(bool applied, int skipped, const std::vector<std::wstring>& notes);

  // The tray tip: the program's name, and the slideshow's state once it has
  // a folder (what the hidden window cannot show).
  std::wstring Tip() const;

 private:
  void TimerTicked();
  // Runs the timer when there is something to show, counting anew.
  void Restart();
  void Save();
  void End(bool applied, const std::vector<std::wstring>& notes);

  os::Os& os_;
  Host& host_;
  ui::Timer timer_;
  std::wstring folder_;
  int minutes_ = 0;
  bool stopped_ = false;
  int skipped_ = 0;  // at the last change
  std::uint64_t dueAt_ = 0;
};

}  // namespace veltrane::app
