// Every way a picture comes in meets here: the user's own choice (the open
// dialog, a drop), the slideshow (its timer, Next picture) and commands (the
// command line, a second copy's hand-over, the Explorer verb). This decides,
// for each, whether it starts, waits, supersedes or is dropped, holds a
// result while the window must not change, and what a finished read means.
//
// Threading: every member runs on the GUI thread. The loader's worker only
// reads and decodes files; what comes back is the posted read message with
// the request's number, and the result the loader keeps for that number.
// One read runs at a time. The user's choice starts at once and supersedes a
// read under way: a slideshow change's answer is then dropped, a command's
// is put back at the head of the queue. Anything else waits while a drag is
// under way, a dialog or box of ours is open, or the user's read runs, and
// then comes in the order it arrived: commands first, then a slideshow
// change that fell due (once, however often it fell due). A read that ends
// while the window must wait is held and taken once it may. The user's own
// choice and a handed-over picture each drop a slideshow change that waits
// when they start (due, or read and held), or that falls due before they
// are shown: what the user chose or handed over stays shown until the next
// change comes at its time. The
// loader goes with the intake: it waits for a file under way, and an answer
// after that reaches no one.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "background/picture_loader.h"
#include "platform/os.h"

namespace veltrane::app {

// Where a request came from.
enum class Source { User, Slideshow, Command, StartUp };

// What a finished read means.
struct Outcome {
  bool accept = false;        // the picture becomes the shown one
  bool fit = false;           // its crop is the largest that fits it
  bool applyAndSave = false;  // onto the Start Screen, quietly, and saved
  // A too-small choice shows in the view while the box says why, then goes.
  bool showWhileTelling = false;
  std::wstring box;                 // the error box's words; empty: none
  std::vector<std::wstring> notes;  // the slideshow's one-line news
};

// The one place where each source's refusals get their words and each
// source's accepted picture its steps. `folder` is the slideshow's.
Outcome DecideOutcome(Source source, const background::PictureResult& read,
                      const std::wstring& folder);

// The one box that gathers the failures of commands that ran one after
// another: the first one's words, and how many more failed.
std::wstring GatheredFailureText(const std::wstring& first, int more);

class PictureIntake {
 public:
  // What the window does for the intake.
  class Host {
   public:
    virtual ~Host() = default;
    virtual os::Hwnd Window() = 0;
    // A drag under way, or a dialog or box of ours open.
    virtual bool MustWait() = 0;
    // The window takes no input while the user's choice is read.
    virtual void UserReadBegins() = 0;
    virtual void UserReadEnded() = 0;
    // The files one slideshow change tries, in turn; nothing when there is
    // no change to make (the window has said why, where it says anything).
    virtual std::optional<std::vector<std::wstring>> SlideshowFiles(bool asked) = 0;
    virtual std::wstring SlideshowFolderName() = 0;
    // Takes a read picture as the shown one, fitted when asked.
    virtual void Accept(background::PictureResult& read, bool fit) = 0;
    // The apply step; throws Error with the words when it fails.
    virtual void ApplyQuietly() = 0;
    // The start-up's saved picture, read: back with its saved crop and
    // opacities, applied quietly. Throws Error with the words when it fails.
    virtual void RestoreSaved(background::PictureResult& read) = 0;
    // The one error box (modal).
    virtual void ShowBox(const std::wstring& text) = 0;
    // The too-small picture in the view while the box says why.
    virtual void ShowWhileTelling(gfx::Bitmap32 picture, const std::wstring& text) = 0;
    // `skipped`: how many files the change passed over.
    virtual void SlideshowChangeEnded(bool applied, int skipped,
                                      const std::vector<std::wstring>& notes) = 0;
  };

  PictureIntake(os::Os& os, Host& host, std::uint32_t readMessage, std::uint32_t runMessage);

  // Until the window is complete, commands only gather.
  void Open();
  // The window's start-up failed before it was complete, and said so: what
  // gathered is dropped, and no command is taken from now on, so a second
  // copy hears that its hand-over was refused instead of waiting forever.
  void Refuse();
  bool TakesCommands() const { return !refused_; }
  bool Opened() const { return open_; }
  void UserChose(const std::wstring& path);
  // The picture saved at the last session, read while the window shows. It
  // comes before the commands of the start-up, and as the user's choice
  // supersedes a slideshow change, it supersedes this one.
  void StartUpRead(const std::wstring& path);
  void SlideshowDue();
  void CommandArrived(Command command);
  // The posted messages.
  void PictureRead(std::uintptr_t request);
  void RunWaiting();
  // A drag ended or a box of ours closed: what waited runs, from the loop.
  void MayRun();
  bool UserReading() const { return reading_ && reading_->source == Source::User; }
  // A picture the window let go of, freed off its thread.
  void Discard(gfx::Bitmap32 picture) {
    loader_.Discard(std::move(picture), host_.Window(), readMessage_);
  }

 private:
  struct Request {
    Source source = Source::User;
    // Set for a command, -next included (whose read is the slideshow's).
    std::optional<Command> command;
  };
  void Post();
  void Advance();
  void StartCommand(const Command& command);
  void StartSlideshow(std::optional<Command> command);
  void Start(Request request, std::vector<std::wstring> paths,
             background::PictureLoader::Mode mode);
  // A command superseded before its outcome comes again, first in line.
  void Requeue(const Request& request);
  void Carry(const Request& request, background::PictureResult read);
  void Gather(const std::wstring& failure);
  void CarryStartUp(background::PictureResult read);

  os::Os& os_;
  Host& host_;
  const std::uint32_t readMessage_;
  const std::uint32_t runMessage_;
  bool open_ = false;
  bool refused_ = false;
  bool posted_ = false;
  std::optional<Request> reading_;
  std::deque<Command> commands_;
  bool slideshowDue_ = false;
  struct Held {
    Request request;
    background::PictureResult read;
  };
  std::optional<Held> held_;
  std::wstring firstFailure_;
  int moreFailures_ = 0;
  // The first apply or save that failed since the last box: not a picture
  // that could not be used, so told in its own words beside those.
  std::wstring applyFailure_;
  bool failed_ = false;
  // Last: it goes first, waiting for a file under way.
  background::PictureLoader loader_;
};

}  // namespace veltrane::app
