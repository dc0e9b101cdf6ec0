// The widget backend over the simulated desktop. Controls get windows in the
// desktop's window table (so lookups by class find the program's window),
// message boxes and dialogs are captured and answered by the test, timers
// run on the virtual clock, and the message loop delivers what was posted.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/desktop.h"
#include "platform/ui/ui.h"

namespace veltrane::headless {

struct MessageBoxRecord {
  std::uint64_t atMs = 0;
  ui::MessageKind kind = ui::MessageKind::Plain;
  std::wstring text;
  std::wstring caption;
  bool ownerShowing = false;
  // Shown while a quit request was pending: the box's modal loop met the quit
  // message and closed it at once, as on Windows, so the user had no time to
  // read or answer it (onMessageBox is not called).
  bool closedByQuit = false;
};

struct DialogRecord {
  std::vector<ui::FilterEntry> filters;
  int openedOnFilter = 0;
  // Answers the dialog turned down because no such file exists; the user
  // then cancelled.
  std::vector<std::wstring> refused;
  // A quit request was pending when it opened, or came while it was open:
  // its modal loop met the quit message and cancelled it, as on Windows,
  // before the user could answer.
  bool closedByQuit = false;
};

class HeadlessUi : public ui::Backend {
 public:
  explicit HeadlessUi(Desktop& desktop);

  // What the user sees and answers.
  std::vector<MessageBoxRecord> messageBoxes;
  // Called while a message box is up (it is modal: the caller waits).
  std::function<void(const MessageBoxRecord&)> onMessageBox;
  // Called while an open-picture dialog or a folder picker is up, before the
  // user answers it (time may pass there: timers fire, as in its modal loop).
  std::function<void()> whileDialogOpen;
  // The answers to the next open-picture dialogs: a path, or nothing for Cancel.
  std::deque<std::optional<std::wstring>> dialogAnswers;
  // The filter (0-based) the user selects in the next dialogs before choosing
  // a file; without one the dialog's own selection stays.
  std::deque<int> dialogFilterChoices;
  std::vector<DialogRecord> dialogs;
  int beeps = 0;
  int popupMenus = 0;
  // Every popup menu as it was shown: where, and its entries with their flags.
  struct PopupMenuRecord {
    os::Point at;
    std::vector<ui::MenuItem> items;
  };
  std::vector<PopupMenuRecord> shownMenus;
  // The user's choices in the next popup menus, each as the texts leading to
  // the entry as the user reads them, without access-key marks
  // ({"Change picture every", "1 minute"}); an empty path, or none
  // queued, closes the menu without a choice. As on Windows, a disabled
  // entry, a separator or a submenu's own entry chooses nothing.
  std::deque<std::vector<std::wstring>> menuChoices;
  // The answers to the next folder pickers: a folder, or nothing for Cancel.
  std::deque<std::optional<std::wstring>> folderAnswers;
  struct FolderDialogRecord {
    std::wstring title;
    std::wstring initialFolder;
    bool closedByQuit = false;  // as for the open-picture dialog
  };
  std::vector<FolderDialogRecord> folderDialogs;

  // The message loop, when it has nothing to deliver, asks this what the user
  // does next; returning false ends the loop as the user walking away would
  // (the test then inspects the state). Without it, an idle loop ends.
  std::function<bool()> onIdle;
  bool quitRequested = false;

  // Delivers every message posted so far to the program's windows.
  void Pump();
  // The user switches to a window of another program: ours stop being active.
  void ActivateOtherWindow();

  // The control with the keyboard focus, as the system knows it (the form
  // itself when no control of it has the focus); nullptr when none of the
  // program's windows has it.
  ui::Control* Focus() const { return focus_; }
  // Moves the keyboard focus, as a click or Tab does; the paint box that
  // loses it hears first.
  void SetFocus(ui::Control* control);
  // A key goes down, as the system delivers it: to the focused paint box,
  // image, label or track bar. True when it used the key.
  bool PressKey(std::uint32_t vk, ui::KeyShift shift = {});
  // The mouse over a paint box, at a point of its window in physical pixels
  // as the system reports it; a disabled window hears nothing.
  void MouseDown(ui::PaintBox& box, ui::MouseButton button, os::Point at);
  void MouseMove(ui::PaintBox& box, os::Point at);
  void MouseUp(ui::PaintBox& box, ui::MouseButton button, os::Point at);
  // What the box's window shows: its back buffer, at its physical size.
  gfx::Bitmap32 Painted(ui::PaintBox& box);
  // The shell drops files on a form's window. A window that does not take
  // drops (DragAcceptFiles) refuses them: false, and nothing is delivered.
  bool DropFiles(ui::Form& form, const std::vector<std::wstring>& files);

  void PrepareApplication() override;
  std::unique_ptr<ui::Peer> CreatePeer(ui::Control& control) override;
  void SetVisualStyle(const std::wstring& name) override;
  std::wstring VisualStyle() const override { return style_; }
  void ShowMessageBox(ui::Form* owner, ui::MessageKind kind, const std::wstring& text,
                      const std::wstring& caption) override;
  std::optional<std::wstring> OpenPictureDialog(ui::Form* owner,
                                                const std::vector<ui::FilterEntry>& filters,
                                                int* filterIndex) override;
  ui::Size MeasureText(const std::wstring& text, const ui::Font& font) override;
  // The desktop's dpi as the program sees it: virtualised to 96 from 144 up
  // unless its manifest declares it dpi-aware.
  // The scale windows are drawn at: the system's (SystemScale), or smaller
  // where the program's window would not fit the work area at it.
  ui::Scale DisplayScale() const override;
  ui::Scale SystemScale() const;
  void StartTimer(ui::Timer& timer) override;
  void StopTimer(ui::Timer& timer) override;
  int ShowPopupMenu(ui::PopupMenu& menu, ui::Form& owner, os::Point screenPos) override;
  std::optional<std::wstring> BrowseForFolder(ui::Form* owner, const std::wstring& title,
                                              const std::wstring& initialFolder) override;
  void RunMessageLoop(ui::Form& main, bool show) override;
  void PostQuit() override;
  void Beep() override { ++beeps; }
  bool HighContrast() const override { return highContrast; }
  ui::Rgb SystemColor(int element) const override;
  int ScreenWidth() const override;

  // The user's display settings, as the tests set them: high contrast, and
  // the colours of the display elements (Windows 8's defaults to begin
  // with). An element the system does not know reads as black.
  bool highContrast = false;
  std::map<int, ui::Rgb> systemColors;

  // The frame and caption bar around a form's client area.
  static constexpr int kFrameWidth = 6;
  static constexpr int kFrameHeight = 29;
  // The taskbar along the screen's bottom edge, which the work area leaves
  // out while it exists (logical pixels).
  static constexpr int kTaskbarHeight = 40;

 private:
  std::optional<ui::Scale> fitted_;
  // Delivers one message; false for the quit message.
  bool Dispatch(const PostedMessage& m);
  // A quit message waits in the queue, or a loop already met it.
  bool QuitPending() const;
  // The form becomes the active window, or stops being it.
  void Activate(ui::Form& form);
  void Deactivate(ui::Form& form);
  friend class HeadlessPeer;

  Desktop& desktop_;
  std::wstring style_;
  std::vector<ui::Form*> forms_;
  ui::Control* focus_ = nullptr;
};

}  // namespace veltrane::headless
