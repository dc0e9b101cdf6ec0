#include "app/picture_intake.h"

#include <utility>

#include "background/slideshow.h"
#include "platform/error.h"

namespace veltrane::app {

namespace {
constexpr wchar_t kTooSmallText[] = L"This picture is too small, select another one.";
}  // namespace

Outcome DecideOutcome(Source source, const background::PictureResult& read,
                      const std::wstring& folder) {
  Outcome outcome;
  const bool usable = !read.picture.Empty();
  if (source == Source::Slideshow) {
    // Never a box: files that cannot be used are news in one line.
    if (!read.refused.empty()) {
      const background::RefusedPicture& first = read.refused.front();
      outcome.notes.push_back(background::SkippedNote(
          first.path, first.tooSmall ? background::TooSmallReason() : first.message,
          static_cast<int>(read.refused.size())));
    }
    if (!usable) outcome.notes.push_back(background::NoPictureNote(folder));
  }
  if (usable) {
    outcome.accept = true;
    // The user places the crop; anything else fits it and applies at once.
    outcome.fit = outcome.applyAndSave = source != Source::User;
    return outcome;
  }
  if (source == Source::Slideshow || read.refused.empty()) return outcome;
  const background::RefusedPicture& refused = read.refused.front();
  if (!refused.tooSmall) {
    outcome.box = refused.message;
  } else if (source == Source::User) {
    // The user sees which picture it is: it shows while the box is up.
    outcome.showWhileTelling = true;
    outcome.box = kTooSmallText;
  } else {
    outcome.box = refused.path + L"\n" + kTooSmallText;
  }
  return outcome;
}

std::wstring GatheredFailureText(const std::wstring& first, int more) {
  if (more == 0) return first;
  return first + L"\n\n" + std::to_wstring(more) +
         (more == 1 ? L" more picture" : L" more pictures") + L" could not be used either.";
}

PictureIntake::PictureIntake(os::Os& os, Host& host, std::uint32_t readMessage,
                             std::uint32_t runMessage)
    : os_(os), host_(host), readMessage_(readMessage), runMessage_(runMessage), loader_(os) {}

void PictureIntake::Open() {
  open_ = true;
  Post();
}

void PictureIntake::Refuse() {
  refused_ = true;
  commands_.clear();
}

void PictureIntake::Post() {
  // Whatever waits runs from the message loop, never inside the handler that
  // let it go: one posted message at a time, however many requests wait.
  if (!open_ || posted_) return;
  if (commands_.empty() && !held_ && !slideshowDue_ && !failed_) return;
  posted_ = os_.PostMessage(host_.Window(), runMessage_, 0, 0);
}

void PictureIntake::MayRun() { Post(); }

void PictureIntake::RunWaiting() {
  posted_ = false;
  Advance();
}

void PictureIntake::UserChose(const std::wstring& path) {
  if (reading_) Requeue(*reading_);
  if (held_) {
    Requeue(held_->request);
    held_.reset();
  }
  // A change that was only due, or read and held, when the user chose would
  // replace their choice a moment later: it is dropped, and the next one
  // comes at its time.
  slideshowDue_ = false;
  // Nothing else may happen between the choice and its outcome: the window
  // takes no input meanwhile, though it keeps painting and answering.
  host_.UserReadBegins();
  Start({Source::User, std::nullopt}, {path}, background::PictureLoader::Mode::OneFile);
}

void PictureIntake::StartUpRead(const std::wstring& path) {
  Start({Source::StartUp, std::nullopt}, {path}, background::PictureLoader::Mode::OneFile);
}

void PictureIntake::Requeue(const Request& request) {
  if (request.source == Source::User) host_.UserReadEnded();
  // A slideshow change of its own is dropped; a command is not.
  if (request.command) commands_.push_front(*request.command);
}

void PictureIntake::SlideshowDue() {
  // A change already under way is this one.
  if (reading_ && reading_->source == Source::Slideshow && !reading_->command) return;
  // A picture the user chose or handed over, on its way in, is to stay once
  // shown: a change due before then is dropped, and the next comes at its
  // time.
  if ((reading_ && reading_->source != Source::Slideshow) ||
      (held_ && held_->request.source == Source::Command))
    return;
  slideshowDue_ = true;
  Advance();
}

void PictureIntake::CommandArrived(Command command) {
  if (refused_) return;
  commands_.push_back(std::move(command));
  // The sender of a hand-over must not wait for its outcome.
  Post();
}

void PictureIntake::Advance() {
  if (!open_ || reading_ || host_.MustWait()) return;
  if (held_) {
    Held held = std::move(*held_);
    held_.reset();
    Carry(held.request, std::move(held.read));
    Post();
    return;
  }
  while (!commands_.empty() && !reading_) {
    const Command command = std::move(commands_.front());
    commands_.pop_front();
    StartCommand(command);
  }
  if (reading_) return;
  if (failed_) {
    failed_ = false;
    // Pictures that could not be used, then what kept a used one off the
    // Start Screen or out of config.ini: the user needs that one's own words.
    std::wstring text =
        firstFailure_.empty() ? L"" : GatheredFailureText(firstFailure_, moreFailures_);
    if (!applyFailure_.empty()) text += (text.empty() ? L"" : L"\n\n") + applyFailure_;
    firstFailure_.clear();
    moreFailures_ = 0;
    applyFailure_.clear();
    host_.ShowBox(text);  // what arrives meanwhile waits for it to close
    return;
  }
  if (slideshowDue_) {
    slideshowDue_ = false;
    StartSlideshow(std::nullopt);
  }
}

void PictureIntake::StartCommand(const Command& command) {
  switch (command.action) {
    case Command::Action::None:
      return;
    case Command::Action::NextPicture:
      StartSlideshow(command);
      return;
    case Command::Action::Picture:
      // What was handed over stays shown: a change that waited beside it is
      // dropped, and the next one comes at its time.
      slideshowDue_ = false;
      Start({Source::Command, command}, {command.picture},
            background::PictureLoader::Mode::OneFile);
      return;
  }
}

void PictureIntake::StartSlideshow(std::optional<Command> command) {
  std::optional<std::vector<std::wstring>> files = host_.SlideshowFiles(command.has_value());
  if (!files) return;
  // The worker passes over files that cannot be used on its own, so the
  // window hears once, of the picture to show or of none.
  Start({Source::Slideshow, std::move(command)}, std::move(*files),
        background::PictureLoader::Mode::FirstUsable);
}

void PictureIntake::Start(Request request, std::vector<std::wstring> paths,
                          background::PictureLoader::Mode mode) {
  reading_ = std::move(request);
  loader_.Start(std::move(paths), mode, host_.Window(), readMessage_);
}

void PictureIntake::PictureRead(std::uintptr_t request) {
  std::optional<background::PictureResult> read = loader_.Take(request);
  if (!read || !reading_) return;
  const Request done = std::move(*reading_);
  reading_.reset();
  if (done.source == Source::User) {
    host_.UserReadEnded();
    Carry(done, std::move(*read));
  } else if (host_.MustWait()) {
    held_ = Held{done, std::move(*read)};
  } else {
    Carry(done, std::move(*read));
  }
  Post();
}

void PictureIntake::Carry(const Request& request, background::PictureResult read) {
  if (request.source == Source::StartUp) return CarryStartUp(std::move(read));
  Outcome outcome = DecideOutcome(request.source, read, host_.SlideshowFolderName());
  std::wstring applyFailure;
  try {
    if (outcome.accept) host_.Accept(read, outcome.fit);
    if (outcome.applyAndSave) host_.ApplyQuietly();
  } catch (const Error& e) {
    applyFailure = e.Message();
  }
  switch (request.source) {
    case Source::User:
      if (!applyFailure.empty())
        host_.ShowBox(applyFailure);
      else if (outcome.showWhileTelling)
        host_.ShowWhileTelling(std::move(read.tooSmallPicture), outcome.box);
      else if (!outcome.box.empty())
        host_.ShowBox(outcome.box);
      return;
    case Source::Slideshow:
      // Taken, but the Start Screen refused it.
      if (!applyFailure.empty()) outcome.notes.push_back(background::OneLine(applyFailure));
      host_.SlideshowChangeEnded(outcome.accept, static_cast<int>(read.refused.size()),
                                 outcome.notes);
      return;
    case Source::Command:
      if (!outcome.box.empty()) Gather(outcome.box);
      if (!applyFailure.empty()) {
        if (applyFailure_.empty()) applyFailure_ = applyFailure;
        failed_ = true;
      }
      return;
    case Source::StartUp:  // carried on its own
      return;
  }
}

void PictureIntake::CarryStartUp(background::PictureResult read) {
  // What was saved comes back as it was saved, however small.
  if (read.picture.Empty() && !read.tooSmallPicture.Empty()) {
    read.path = read.refused.front().path;
    read.picture = std::move(read.tooSmallPicture);
  }
  if (read.picture.Empty()) {
    if (!read.refused.empty()) host_.ShowBox(read.refused.front().message);
    return;
  }
  try {
    host_.RestoreSaved(read);
  } catch (const Error& e) {
    host_.ShowBox(e.Message());
  }
}

void PictureIntake::Gather(const std::wstring& failure) {
  if (failed_) {
    ++moreFailures_;
    return;
  }
  failed_ = true;
  firstFailure_ = failure;
}

}  // namespace veltrane::app
