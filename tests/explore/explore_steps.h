// Every step of the explorer as a command of a random sequence: what it may
// be drawn with, what it does to the program, and how it reads in a report.
#pragma once

#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <ostream>
#include <sstream>

#include "explore/explore_desktop.h"
#include "platform/headless/text.h"

namespace veltrane::explore {

// What the steps need to know to be drawn sensibly.
struct Model {
  // StepOf's preconditions compare this with what a step needs, and only ExitStep and StartStep
  // change it. It starts true, so a sequence can open with any step that needs the program and not
  // with StartStep.
  bool running = true;
  // Whether the Start Screen's windows are there. StartScreenStep flips it and ShellRestartStep
  // sets it whatever it was, so a drawn step takes the windows away only when present and brings
  // them back only when gone.
  bool launcher = true;
};

using Step = rc::state::Command<Model, Explorer>;

// Runs one step on the program and fails the sequence with the promises it
// broke.
// Steps run in this process, for the explorer's summary.
inline long& StepsRun() {
  // A static inside an inline function is one counter for the whole process, however many sources
  // include this header. It runs on across sequences, and the steps replayed while a failure is
  // being shrunk count too.
  static long steps = 0;
  return steps;
}

// Every run() ends here, once per step, because Check() judges the step just taken. The step is
// counted before the check, since RC_FAIL leaves by an exception and a failing step would
// otherwise go uncounted. All broken promises go into one text, so a step that breaks two reports
// both.
inline void Verify(Explorer& e) {
  ++StepsRun();
  const std::vector<std::string> broken = e.Check();
  if (broken.empty()) return;
  std::string text;
  for (const std::string& b : broken) text += "\n  broken: " + b;
  RC_FAIL(text);
}

// Whole minutes read as minutes, the rest as seconds: 600'000 gives "10 min", 61'000 gives "61 s".
// Zero would read "0 min", so callers whose time may be zero test for it first.
inline std::string Seconds(std::uint64_t ms) {
  std::ostringstream s;
  if (ms % 60'000 == 0)
    s << ms / 60'000 << " min";
  else
    s << ms / 1000.0 << " s";
  return s.str();
}

// A negative index stands for the -next hand-over. Any other index must lie within Pictures(), or
// at() throws.
inline std::string PictureName(int i) {
  return i < 0 ? std::string("-next")
               : std::string(Pictures().at(static_cast<std::size_t>(i)).what);
}

// A step of the given family (its name switches it off in
// VELTRANE_EXPLORE_SKIP) that needs the program running, or not running.
template <const char* Family, bool NeedsProgram = true>
struct StepOf : Step {
  // A failed RC_PRE rejects the command rather than failing the test. The conditions are also
  // tried again on shrunk sequences, where an earlier Exit or Start may have been taken out. The
  // second one is an equality, so StartStep is refused while the program runs just as the others
  // are refused while it does not.
  void checkPreconditions(const Model& m) const override {
    RC_PRE(!Skipped(Family));
    RC_PRE(m.running == NeedsProgram);
  }
};

// These are named arrays because a string literal cannot be a template argument for StepOf. The
// names share one skip list with the promises, so each must differ from every promise's name:
// "process" is used below where "restart" would switch off the promise of that name as well.
inline constexpr char kUser[] = "user";
inline constexpr char kDisplay[] = "display";
inline constexpr char kShell[] = "shell";
inline constexpr char kLauncher[] = "launcher";
inline constexpr char kTime[] = "time";
inline constexpr char kHandOver[] = "handover";
inline constexpr char kRestartFamily[] = "process";
inline constexpr char kEdit[] = "edit";
inline constexpr char kDisk[] = "disk";

// The upper bound of inRange is left out of the range, so the size of the list is the right limit.
// The star draws a value on the spot, which works only while rapidcheck is generating; the steps
// built on it are therefore constructed inside a generator.
inline int AnyPicture() { return *rc::gen::inRange(0, static_cast<int>(Pictures().size())); }

// Out of 16 draws, 12 put nothing under the dialog, 2 a hand-over, and 1 each a next picture and
// an exit.
inline int AnyUnder() {
  return *rc::gen::weightedElement<int>({{12, Explorer::kNothingUnder},
                                         {2, Explorer::kHandOverUnder},
                                         {1, Explorer::kNextUnder},
                                         {1, Explorer::kExitUnder}});
}
// The text brings its own leading space and is empty when nothing happens, so callers can append
// it without a test.
inline std::string UnderText(int under, const char* what) {
  switch (under) {
    case Explorer::kHandOverUnder:
      return std::string(" (a copy hands over a picture under the ") + what + ")";
    case Explorer::kNextUnder:
      return std::string(" (tray: Next picture under the ") + what + ")";
    case Explorer::kExitUnder:
      return std::string(" (tray: Exit under the ") + what + ")";
    default:
      return "";
  }
}

struct LoadStep : StepOf<kUser> {
  // The fields draw their values as the step is constructed, in the order they are declared. run()
  // and show() are const and only read them, so the printed step is the one that ran, and a replay
  // uses the same values.
  int picture = AnyPicture();
  // Zero is listed twice, so one load in three keeps the dialog open for 70 seconds. That outlasts
  // a one-minute slideshow interval, so a change can fall due under the dialog.
  std::uint64_t dialogMs = *rc::gen::element<std::uint64_t>(0, 0, 70'000);
  int under = AnyUnder();
  void run(const Model&, Explorer& e) const override {
    e.LoadPicture(picture, dialogMs, under);
    Verify(e);
  }
  void show(std::ostream& os) const override {
    os << "Load Picture: " << PictureName(picture);
    if (dialogMs) os << " (the dialog open " << Seconds(dialogMs) << ")";
    os << UnderText(under, "dialog");
  }
};

struct CancelStep : StepOf<kUser> {
  std::uint64_t dialogMs = *rc::gen::element<std::uint64_t>(0, 70'000);
  void run(const Model&, Explorer& e) const override {
    e.CancelLoad(dialogMs);
    Verify(e);
  }
  void show(std::ostream& os) const override {
    os << "Load Picture, cancelled";
    if (dialogMs) os << " after " << Seconds(dialogMs);
  }
};

struct DropStep : StepOf<kUser> {
  int picture = AnyPicture();
  void run(const Model&, Explorer& e) const override {
    e.Drop(picture);
    Verify(e);
  }
  void show(std::ostream& os) const override { os << "drop " << PictureName(picture); }
};

struct DragStep : StepOf<kUser> {
  // 0 to 4, the same numbers that Drag() takes and that index the names in show().
  int grip = *rc::gen::inRange(0, 5);
  int dx = *rc::gen::inRange(-300, 301);
  int dy = *rc::gen::inRange(-300, 301);
  // One drag in four holds the button for longer than a one-minute slideshow interval.
  std::uint64_t heldMs = *rc::gen::element<std::uint64_t>(0, 0, 0, 61'000);
  void run(const Model&, Explorer& e) const override {
    e.Drag(grip, dx, dy, heldMs);
    Verify(e);
  }
  void show(std::ostream& os) const override {
    static const char* grips[] = {"the middle", "top-left corner", "top-right corner",
                                  "bottom-left corner", "bottom-right corner"};
    os << "drag the crop by " << grips[grip] << " (" << dx << ", " << dy << ")";
    if (heldMs) os << ", the button held " << Seconds(heldMs);
  }
};

struct KeyStep : StepOf<kUser> {
  // Each element is cast to the same type because gen::element takes its value type from its
  // arguments.
  std::uint32_t vk = *rc::gen::element(std::uint32_t{ui::kVkLeft}, std::uint32_t{ui::kVkRight},
                                       std::uint32_t{ui::kVkUp}, std::uint32_t{ui::kVkDown});
  bool shift = *rc::gen::arbitrary<bool>();
  bool ctrl = *rc::gen::arbitrary<bool>();
  void run(const Model&, Explorer& e) const override {
    e.CropKey(vk, shift, ctrl);
    Verify(e);
  }
  void show(std::ostream& os) const override {
    // These follow the order of the Windows key codes, Left, Up, Right, Down, and not the order of
    // the draw above. The offset from Left is the index: Down is 3 past it and gives the last
    // name.
    const char* names[] = {"Left", "Up", "Right", "Down"};
    os << "key " << (ctrl ? "Ctrl+" : "") << (shift ? "Shift+" : "")
       << names[(vk - ui::kVkLeft) & 3] << " on the crop";
  }
};

struct DoubleClickStep : StepOf<kUser> {
  void run(const Model&, Explorer& e) const override {
    e.DoubleClick();
    Verify(e);
  }
  void show(std::ostream& os) const override { os << "double click the picture"; }
};

struct WholeStep : StepOf<kUser> {
  void run(const Model&, Explorer& e) const override {
    e.ToggleWholePicture();
    Verify(e);
  }
  void show(std::ostream& os) const override { os << "click Whole picture"; }
};

struct SmoothStep : StepOf<kUser> {
  void run(const Model&, Explorer& e) const override {
    e.ToggleSmooth();
    Verify(e);
  }
  void show(std::ostream& os) const override { os << "click Smooth"; }
};

struct ApplyStep : StepOf<kUser> {
  void run(const Model&, Explorer& e) const override {
    e.ApplyAndSave();
    Verify(e);
  }
  void show(std::ostream& os) const override { os << "Apply && Save"; }
};

struct PatternStep : StepOf<kUser> {
  // 1 to 20; the upper bound is not drawn.
  int n = *rc::gen::inRange(1, 21);
  void run(const Model&, Explorer& e) const override {
    e.Pattern(n);
    Verify(e);
  }
  void show(std::ostream& os) const override { os << "click pattern " << n; }
};

struct OpacityStep : StepOf<kUser> {
  bool tiles = *rc::gen::arbitrary<bool>();
  int position = *rc::gen::inRange(0, 256);
  void run(const Model&, Explorer& e) const override {
    if (tiles)
      e.TilesOpacity(position);
    else
      e.StartScreenOpacity(position);
    Verify(e);
  }
  void show(std::ostream& os) const override {
    os << (tiles ? "tiles" : "Start Screen") << " opacity bar to " << position;
  }
};

struct TileRowsStep : StepOf<kUser> {
  // 0 to 10, where 0 is the Default choice and not a count of rows.
  int rows = *rc::gen::inRange(0, 11);
  void run(const Model&, Explorer& e) const override {
    e.TileRows(rows);
    Verify(e);
  }
  void show(std::ostream& os) const override {
    if (rows == 0)
      os << "tile rows Default";
    else
      os << "tile rows " << rows << ", Apply";
  }
};

struct TrayStep : StepOf<kUser> {
  // Folder, interval and next picture come up 3 times in 11 each, the last two once each. The
  // number picks both the case in run() and the name in show(), so the two lists must stay in the
  // same order.
  int what = *rc::gen::weightedElement<int>({{3, 0}, {3, 1}, {3, 2}, {1, 3}, {1, 4}});
  // A slideshow every minute meets the other steps most often.
  int interval = *rc::gen::weightedElement<int>({{1, 0}, {4, 1}, {1, 2}, {1, 3}});
  void run(const Model&, Explorer& e) const override {
    switch (what) {
      case 0:
        e.ChooseSlideshowFolder();
        break;
      case 1:
        e.ChooseInterval(interval);
        break;
      case 2:
        e.NextPicture();
        break;
      case 3:
        e.ToggleVerb();
        break;
      default:
        e.ShowFromTray();
        break;
    }
    Verify(e);
  }
  void show(std::ostream& os) const override {
    const char* names[] = {"tray: Slideshow folder C:\\Wallpapers", "tray: Change picture every ",
                           "tray: Next picture", "tray: Add to Explorer's picture menu",
                           "tray: Show Veltrane"};
    os << names[what];
    // The interval is drawn for every tray step but used only by this one, whose name ends in a
    // space to take it.
    if (what == 1) os << headless::ToUtf8(Intervals().at(static_cast<std::size_t>(interval)).first);
  }
};

struct WindowStep : StepOf<kUser> {
  bool hide = *rc::gen::arbitrary<bool>();
  void run(const Model&, Explorer& e) const override {
    if (hide)
      e.Hide();
    else
      e.ToggleRunAtStartup();
    Verify(e);
  }
  void show(std::ostream& os) const override { os << (hide ? "Hide" : "click Run at startup"); }
};

struct AboutStep : StepOf<kUser> {
  // Two times in three there is no hand-over, marked by -2. show() has to test for it, since
  // PictureName() would print any negative number as "-next".
  int handOver = *rc::gen::weightedElement<int>({{2, -2}, {1, AnyPicture()}});
  bool due = *rc::gen::arbitrary<bool>();
  int under = AnyUnder();
  void run(const Model&, Explorer& e) const override {
    // The box has its own argument for a hand-over, so a drawn kHandOverUnder is turned into 0,
    // kNothingUnder. Otherwise a second hand-over would happen that show() does not print.
    e.AboutBox(handOver < 0 ? -1 : handOver, due, under == Explorer::kHandOverUnder ? 0 : under);
    Verify(e);
  }
  void show(std::ostream& os) const override {
    os << "the about box";
    if (due) os << ", a slideshow change falls due under it";
    if (handOver >= 0) os << ", a copy hands over " << PictureName(handOver) << " under it";
    if (under != Explorer::kHandOverUnder) os << UnderText(under, "box");
  }
};

inline int AnyTaskbar() {
  // Six starts in eight find the taskbar there; the late and the refusing one take one each.
  return *rc::gen::weightedElement<int>({{6, Explorer::kTaskbarThere},
                                         {1, Explorer::kTaskbarLate},
                                         {1, Explorer::kTaskbarRefusesOnce}});
}
inline const char* TaskbarText(int taskbar) {
  return taskbar == Explorer::kTaskbarLate          ? ", before the taskbar"
         : taskbar == Explorer::kTaskbarRefusesOnce ? ", the shell refusing its icon once"
                                                    : "";
}

struct ExitStep : StepOf<kRestartFamily> {
  // apply() changes the model alone and is also used while a sequence is being generated, with no
  // program at hand. After this step only StartStep, StartScreenStep and EditStep pass their
  // preconditions.
  void apply(Model& m) const override { m.running = false; }
  void run(const Model&, Explorer& e) const override {
    e.Exit();
    Verify(e);
  }
  void show(std::ostream& os) const override { os << "Exit"; }
};

struct StartStep : StepOf<kRestartFamily, false> {
  int dpi = *rc::gen::element(96, 96, 96, 120, 144, 192);
  int taskbar = AnyTaskbar();
  void apply(Model& m) const override { m.running = true; }
  void run(const Model&, Explorer& e) const override {
    e.Start(dpi, taskbar);
    Verify(e);
  }
  void show(std::ostream& os) const override {
    os << "start the program at " << dpi << " dpi" << TaskbarText(taskbar);
  }
};

// There is no apply() because the program runs both before and after, so the model stays as it
// was.
struct RestartStep : StepOf<kRestartFamily> {
  int dpi = *rc::gen::element(96, 96, 96, 120, 144, 192);
  int taskbar = AnyTaskbar();
  void run(const Model&, Explorer& e) const override {
    e.Restart(dpi, taskbar);
    Verify(e);
  }
  void show(std::ostream& os) const override {
    os << "restart the program at " << dpi << " dpi" << TaskbarText(taskbar);
  }
};

struct DisplayStep : StepOf<kDisplay> {
  // The screen already in use can be drawn too, which gives a display change that changes no size.
  int screen = *rc::gen::inRange(0, static_cast<int>(Screens().size()));
  void run(const Model&, Explorer& e) const override {
    e.DisplayChange(screen);
    Verify(e);
  }
  void show(std::ostream& os) const override {
    const ScreenShape s = Screens().at(static_cast<std::size_t>(screen));
    os << "display " << s.width << "×" << s.height;
  }
};

struct ShellRestartStep : StepOf<kShell> {
  // Set whatever it was before, because a restarted shell brings a new Start Screen even when the
  // old one had gone.
  void apply(Model& m) const override { m.launcher = true; }
  void run(const Model&, Explorer& e) const override {
    e.ShellRestarts();
    Verify(e);
  }
  void show(std::ostream& os) const override {
    os << "the shell restarts (new Start Screen, \"TaskbarCreated\")";
  }
};

struct StartScreenStep : StepOf<kLauncher> {
  // This replaces the check in StepOf, so the family must be tested again here. It leaves out the
  // running program: the Start Screen may go and come back while the program is stopped.
  void checkPreconditions(const Model& m) const override {
    RC_PRE(!Skipped(kLauncher));
    // The direction was fixed when the step was constructed, but shrinking can remove steps before
    // it. If "go" is dropped from "go, come back", the second step meets windows that never went
    // and is rejected here.
    RC_PRE(m.launcher == goes);
  }
  void apply(Model& m) const override { m.launcher = !goes; }
  bool goes = true;
  // AnyStep() hands the current model to the constructors that accept it, so the direction follows
  // from the state and is not drawn at random.
  explicit StartScreenStep(const Model& m) : goes(m.launcher) {}
  void run(const Model&, Explorer& e) const override {
    if (goes)
      e.StartScreenGoes();
    else
      e.StartScreenComesLate();
    Verify(e);
  }
  void show(std::ostream& os) const override {
    os << (goes ? "the Start Screen's windows go" : "the Start Screen's windows come back (10 s)");
  }
};

struct TimeStep : StepOf<kTime> {
  // With a one-minute slideshow, 61 seconds always reach a change, 30 may not, and ten minutes
  // span several intervals.
  std::uint64_t ms = *rc::gen::element<std::uint64_t>(1000, 30'000, 61'000, 600'000);
  void run(const Model&, Explorer& e) const override {
    e.TimePasses(ms);
    Verify(e);
  }
  void show(std::ostream& os) const override { os << Seconds(ms) << " pass"; }
};

struct SleepStep : StepOf<kTime> {
  std::uint64_t minutes = *rc::gen::element<std::uint64_t>(5, 90, 600);
  bool bySuspend = *rc::gen::arbitrary<bool>();
  void run(const Model&, Explorer& e) const override {
    e.Sleeps(minutes, bySuspend);
    Verify(e);
  }
  void show(std::ostream& os) const override {
    os << "the machine sleeps " << minutes << " min and wakes ("
       << (bySuspend ? "PBT_APMRESUMESUSPEND" : "PBT_APMRESUMEAUTOMATIC") << ")";
  }
};

struct WorkerStep : StepOf<kTime> {
  // Finishing a single read can leave others under way, so that later steps meet a picture still
  // being read.
  bool all = *rc::gen::arbitrary<bool>();
  void run(const Model&, Explorer& e) const override {
    if (all)
      e.Settle();
    else
      e.WorkerFinishesOne();
    Verify(e);
  }
  void show(std::ostream& os) const override {
    os << (all ? "the worker finishes every read" : "the worker finishes one read");
  }
};

struct HandOverStep : StepOf<kHandOver> {
  // The range starts at -1, so -next is as likely as any one picture.
  int picture = *rc::gen::inRange(-1, static_cast<int>(Pictures().size()));
  void run(const Model&, Explorer& e) const override {
    e.HandOver(picture);
    Verify(e);
  }
  void show(std::ostream& os) const override {
    os << "a second copy hands over " << PictureName(picture);
  }
};

struct EditStep : StepOf<kEdit> {
  // The running check is left out, so the file can be edited both under a running program and
  // between Exit and the next start.
  void checkPreconditions(const Model&) const override { RC_PRE(!Skipped(kEdit)); }
  int edit = *rc::gen::inRange(0, static_cast<int>(ConfigEdits().size()));
  void run(const Model&, Explorer& e) const override {
    e.EditConfig(edit);
    Verify(e);
  }
  void show(std::ostream& os) const override {
    os << "config.ini edited by hand: " << ConfigEdits().at(static_cast<std::size_t>(edit)).what;
  }
};

struct DiskStep : StepOf<kDisk> {
  bool partial = *rc::gen::arbitrary<bool>();
  void run(const Model&, Explorer& e) const override {
    // This only arranges the failure. The write that meets it belongs to a later step, so the
    // trouble shows in that step's check.
    e.NextSaveFails(partial);
    Verify(e);
  }
  void show(std::ostream& os) const override {
    os << (partial ? "the disk fills: the next file write stops after 100 bytes"
                   : "the next profile write fails (disk full)");
  }
};

// Every step, the user's more often than the rest.
inline auto AnyStep() {
  // A type listed more than once is drawn that much more often: LoadStep and ApplyStep hold 3 of
  // the 40 places each, ExitStep one. Preconditions then reject what does not fit the model. A new
  // step is never drawn until it is listed here.
  return rc::state::gen::execOneOfWithArgs<
      LoadStep, LoadStep, LoadStep, CancelStep, DropStep, DragStep, DragStep, KeyStep, KeyStep,
      DoubleClickStep, WholeStep, SmoothStep, ApplyStep, ApplyStep, ApplyStep, PatternStep,
      OpacityStep, TileRowsStep, TrayStep, TrayStep, WindowStep, AboutStep, ExitStep, StartStep,
      RestartStep, RestartStep, DisplayStep, DisplayStep, DisplayStep, ShellRestartStep,
      StartScreenStep, TimeStep, TimeStep, SleepStep, WorkerStep, WorkerStep, HandOverStep,
      HandOverStep, EditStep, DiskStep>();
}

}  // namespace veltrane::explore
