// The shell's windows come and go under the running program: Explorer
// restarts after a crash or an update and makes them anew, and at log-on the
// program may start before the shell has made its launcher. Either way the
// launcher then shows the shell's own background. The watch puts back what
// the user last chose for the Start Screen, quietly: no box, the Start Screen
// not brought up, nothing written.
//
// Owns: the screen bitmap of the last apply, as pushed (or the mark that a
// pattern took the picture off), which opacity bars the user's choices have
// put on the shell's windows since the start, and the launcher and tile
// surface it last saw. A launcher that is not the last one seen gets all of
// it again; a tile surface that comes after its launcher gets the tiles'
// opacity. It learns of new windows from the system's creation hook and from
// the shell's "TaskbarCreated", never by asking while nothing happens, so an
// idle program stays idle.
//
// Asks of the window: its handle, the Start Screen opacity, each bar's
// opacity put back the way the bar's own change puts it (labels included),
// and word that the machine woke from sleep.
#pragma once

#include <cstdint>

#include "background/start_screen.h"
#include "platform/gfx/bitmap32.h"
#include "platform/os.h"

namespace veltrane::app {

class ShellWatch {
 public:
  class Host {
   public:
    virtual ~Host() = default;
    virtual os::Hwnd Window() = 0;
    // The Start Screen opacity bar's position, as the one byte pushed.
    virtual std::uint8_t LauncherOpacity() = 0;
    virtual void PutLauncherOpacityBack() = 0;
    virtual void PutTilesOpacityBack() = 0;
    // Once or twice for one wake (the system tells it in two ways).
    virtual void MachineResumed() = 0;
  };

  // New windows of other processes reach the window as `createdMessage`.
  ShellWatch(os::Os& os, Host& host, background::StartScreenClasses classes,
             std::uint32_t createdMessage);

  // Once the start-up has applied what it restored: from now on new windows
  // are heard of, and a launcher made since that apply gets it.
  void Start();
  bool HearsNewWindows() const { return hearsNewWindows_; }

  // The apply step's bitmap goes onto the Start Screen and is kept for a
  // launcher made later.
  void Push(gfx::Bitmap32 onScreen);
  // A pattern takes the custom picture off, now and on a later launcher.
  void Clear();
  // The bars moved (or were set from the settings): a new shell gets them.
  void LauncherOpacityChosen() { launcherChosen_ = true; }
  void TilesOpacityChosen();

  // Every window message passes here. True when it was the watch's own and
  // is done with; "TaskbarCreated" and the power broadcast go on their
  // ordinary way as well. `taskbarCreated`: that message's number, 0 when
  // it could not be registered.
  bool OnMessage(std::uint32_t msg, std::uintptr_t wParam, std::uint32_t taskbarCreated);

 private:
  enum class Content { None, Picture, Cleared };
  void Look();
  void PutBack();
  bool TilesWanted() const;

  os::Os& os_;
  Host& host_;
  const background::StartScreenClasses classes_;
  const std::uint32_t createdMessage_;
  bool hearsNewWindows_ = false;
  Content content_ = Content::None;
  gfx::Bitmap32 picture_;
  bool launcherChosen_ = false;
  bool tilesChosen_ = false;
  // A clear takes the tiles' layered style off; a tiles choice after it
  // puts it back.
  bool tilesSinceClear_ = false;
  background::StartScreenWindows seen_;
};

}  // namespace veltrane::app
