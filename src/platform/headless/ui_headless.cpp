#include "platform/headless/ui_headless.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/manifest.h"
#include "platform/ui/look.h"

namespace veltrane::headless {

namespace {

using os::win::kWmDestroy;
using os::win::kWmQuit;
// What DragAcceptFiles sets on a window.
constexpr std::int32_t kWsExAcceptFiles = 0x00000010;

// Standard controls get the class names Windows uses for them. A kind without a case of its own
// gets "Veltrane" followed by the control's name, so two such controls differ in class when their
// names differ.
std::wstring ClassOf(ui::Control& c, const std::wstring& formClass) {
  switch (c.GetKind()) {
    case ui::Kind::Form:
      return formClass;
    case ui::Kind::Label:
      return L"Static";
    case ui::Kind::Button:
    case ui::Kind::CheckBox:
      return L"Button";
    case ui::Kind::ComboBox:
      return L"ComboBox";
    case ui::Kind::SpinEdit:
      return L"Edit";
    case ui::Kind::TrackBar:
      return L"msctls_trackbar32";
    default:
      return L"Veltrane" + std::wstring(c.Name().begin(), c.Name().end());
  }
}

}  // namespace

// A window in the simulated desktop that mirrors the control's visibility and
// whether it takes dropped files.
class HeadlessPeer : public ui::Peer {
 public:
  HeadlessPeer(HeadlessUi& ui, Desktop& desktop, ui::Control& control, os::Hwnd hwnd,
               std::function<void()> onGone = {})
      : ui_(ui), desktop_(desktop), control_(control), hwnd_(hwnd), onGone_(std::move(onGone)) {
    // For a form that is already visible this goes on to ui_.Activate, so the form's activation
    // code runs before CreatePeer has returned the peer.
    Sync(ui::Aspect::Visible);
    if (control.GetKind() == ui::Kind::Form && static_cast<ui::Form&>(control).AcceptsFiles())
      Sync(ui::Aspect::Drop);
    if (control.GetKind() == ui::Kind::Form) {
      auto& form = static_cast<ui::Form&>(control);
      // The receiver keeps a reference to the form, so both DestroyNative and the destructor erase
      // it along with the window.
      desktop_.copyDataReceivers[hwnd] = [&form](std::uintptr_t tag,
                                                 std::span<const std::uint8_t> data) {
        return form.UserCopyData(tag, data);
      };
    }
  }
  // Also runs after DestroyNative, when the window has already been removed. The focus is cleared
  // directly and not through SetFocus, because the control may be in the middle of its own
  // destruction and must not be called. onGone_ comes last and takes a form out of forms_.
  ~HeadlessPeer() override {
    if (ui_.focus_ == &control_) ui_.focus_ = nullptr;
    desktop_.copyDataReceivers.erase(hwnd_);
    desktop_.RemoveWindow(hwnd_);
    if (onGone_) onGone_();
  }

  // As DestroyWindow on Windows: a form hears WM_DESTROY while its window
  // still exists, then the window and its children go.
  void DestroyNative() override {
    // Once the window is gone a further call does nothing, so a form does not hear of its
    // destruction again.
    if (!desktop_.Find(hwnd_)) return;
    if (control_.GetKind() == ui::Kind::Form) {
      auto& form = static_cast<ui::Form&>(control_);
      std::intptr_t result = 0;
      // onDestroy is the fallback: it runs only when OnMessage reports that it did not handle
      // WM_DESTROY.
      if (!form.OnMessage(kWmDestroy, 0, 0, &result) && form.onDestroy) form.onDestroy();
    }
    desktop_.copyDataReceivers.erase(hwnd_);
    desktop_.RemoveWindow(hwnd_);
  }

  void Sync(ui::Aspect aspect) override {
    Window* w = desktop_.Find(hwnd_);
    if (!w) return;
    if (aspect == ui::Aspect::Visible) w->visible = control_.Visible();
    if (aspect == ui::Aspect::Drop) {
      const bool accepts = static_cast<ui::Form&>(control_).AcceptsFiles();
      w->exStyle = accepts ? (w->exStyle | kWsExAcceptFiles) : (w->exStyle & ~kWsExAcceptFiles);
    }
    if (control_.GetKind() != ui::Kind::Form) return;
    // A form that shows or comes to the front becomes the active window; one
    // that hides stops being it, keeping its focus for the next time.
    auto& form = static_cast<ui::Form&>(control_);
    if (aspect == ui::Aspect::Front)
      desktop_.LogCall("SetForegroundWindow(" + std::to_string(hwnd_) + ")");
    // Windows have no place on the simulated screen; the request is logged.
    if (aspect == ui::Aspect::Place)
      desktop_.LogCall("KeepOnWorkArea(" + std::to_string(hwnd_) + ")");
    if (aspect != ui::Aspect::Visible && aspect != ui::Aspect::Front) return;
    if (form.Visible() && !form.Active())
      ui_.Activate(form);
    else if (!form.Visible() && form.Active())
      ui_.Deactivate(form);
  }
  void TakeFocus() override { ui_.SetFocus(&control_); }
  void Invalidate() override { ++invalidations; }
  void SetCapture(bool on) override { captured = on; }
  // No handle once the window is destroyed, as on Windows.
  os::Hwnd Handle() const override { return desktop_.Find(hwnd_) ? hwnd_ : 0; }
  ui::Size OuterSize() const override {
    const ui::Scale scale = ui_.DisplayScale();
    const ui::Size client =
        scale.ToPhysical(ui::Size{control_.Bounds().width, control_.Bounds().height});
    const int frame = scale.Length(HeadlessUi::kFrameWidth);
    return {client.width + 2 * frame,
            client.height + scale.Length(HeadlessUi::kFrameHeight) + frame};
  }

  // Invalidate and SetCapture are only noted here. Neither leads to painting or changes where
  // mouse input goes; HeadlessUi::Painted paints when it is asked to.
  int invalidations = 0;
  bool captured = false;

 private:
  HeadlessUi& ui_;
  Desktop& desktop_;
  ui::Control& control_;
  os::Hwnd hwnd_;
  // Empty for controls other than forms.
  std::function<void()> onGone_;
};

HeadlessUi::HeadlessUi(Desktop& desktop)
    : systemColors{{ui::syscolor::kWindow, {255, 255, 255}},
                   {ui::syscolor::kWindowText, {0, 0, 0}},
                   {ui::syscolor::kHighlight, {51, 153, 255}},
                   {ui::syscolor::kHighlightText, {255, 255, 255}},
                   {ui::syscolor::kBtnFace, {240, 240, 240}},
                   {ui::syscolor::kBtnShadow, {160, 160, 160}},
                   {ui::syscolor::kGrayText, {109, 109, 109}},
                   {ui::syscolor::kBtnText, {0, 0, 0}},
                   {ui::syscolor::kBtnHighlight, {255, 255, 255}}},
      desktop_(desktop) {}

ui::Rgb HeadlessUi::SystemColor(int element) const {
  const auto it = systemColors.find(element);
  // An element missing from the table gives a default Rgb, not an error.
  return it == systemColors.end() ? ui::Rgb{} : it->second;
}

std::unique_ptr<ui::Peer> HeadlessUi::CreatePeer(ui::Control& control) {
  os::Hwnd parent = control.Parent() ? control.Parent()->Handle() : 0;
  std::wstring formClass;
  if (control.GetKind() == ui::Kind::Form) {
    auto& form = static_cast<ui::Form&>(control);
    formClass = form.WindowClassName();
    forms_.push_back(&form);
    // As the system's backend does when it makes a window: drawn smaller
    // where it would not fit the work area at the system's scale.
    const ui::Scale system = SystemScale();
    const ui::Size frame{2 * system.Length(kFrameWidth),
                         system.Length(kFrameHeight) + system.Length(kFrameWidth)};
    const int taskbar = desktop_.taskbarExists ? system.Length(kTaskbarHeight) : 0;
    fitted_ = ui::FittingScale(system, form.ClientSize(), frame,
                               {desktop_.screenWidth, desktop_.screenHeight - taskbar});
  }
  const os::Hwnd hwnd = desktop_.AddWindow(ClassOf(control, formClass), parent, true);
  if (control.GetKind() == ui::Kind::Form) {
    auto& form = static_cast<ui::Form&>(control);
    form.defaultHandler = [this, hwnd](std::uint32_t msg, std::uintptr_t wp, std::intptr_t lp) {
      return desktop_.DefaultWindowProc(hwnd, msg, wp, lp);
    };
    // A program started again on the same desktop must not reach the
    // window of the one before it.
    return std::make_unique<HeadlessPeer>(*this, desktop_, control, hwnd,
                                          [this, &form] { std::erase(forms_, &form); });
  }
  return std::make_unique<HeadlessPeer>(*this, desktop_, control, hwnd);
}

namespace {

// Paint boxes, images, labels and track bars in the tab order hear of their
// focus.
void TellFocus(ui::Control* control, bool focused) {
  // Null stands for no focus, either before the first control had it or after it left the program.
  if (!control) return;
  if (control->GetKind() == ui::Kind::PaintBox)
    static_cast<ui::PaintBox*>(control)->UserFocus(focused);
  else if (control->GetKind() == ui::Kind::Image)
    static_cast<ui::Image*>(control)->UserFocus(focused);
  else if (control->GetKind() == ui::Kind::Label)
    static_cast<ui::Label*>(control)->UserFocus(focused);
  else if (control->GetKind() == ui::Kind::TrackBar)
    static_cast<ui::TrackBar*>(control)->UserFocus(focused);
}

}  // namespace

// focus_ changes before anyone is told, so handlers already see the new state. The control that
// loses the focus hears of it first, and setting the same control again tells nobody.
void HeadlessUi::SetFocus(ui::Control* control) {
  if (control == focus_) return;
  ui::Control* previous = focus_;
  focus_ = control;
  TellFocus(previous, false);
  TellFocus(control, true);
}

// Sends a key to the focused control and returns whether it was used. Without a focus, with input
// disabled, or with a focus on a kind not handled here, such as the form itself, the key is lost
// and the answer is false.
bool HeadlessUi::PressKey(std::uint32_t vk, ui::KeyShift shift) {
  if (!focus_ || !focus_->InputEnabled()) return false;
  if (focus_->GetKind() == ui::Kind::Image) return static_cast<ui::Image*>(focus_)->UserKeyDown(vk);
  if (focus_->GetKind() == ui::Kind::Label) return static_cast<ui::Label*>(focus_)->UserKeyDown(vk);
  if (focus_->GetKind() == ui::Kind::TrackBar)
    return static_cast<ui::TrackBar*>(focus_)->UserKeyDown(vk);
  if (focus_->GetKind() != ui::Kind::PaintBox) return false;
  auto& box = *static_cast<ui::PaintBox*>(focus_);
  bool used = false;
  // The result comes out through the captured variable, which stays false if the handler is not
  // run.
  box.FireEvent([&] { used = box.KeyDown(vk, shift); });
  return used;
}

void HeadlessUi::MouseDown(ui::PaintBox& box, ui::MouseButton button, os::Point at) {
  if (box.InputEnabled()) box.UserMouseDown(button, at.x, at.y);
}

void HeadlessUi::MouseMove(ui::PaintBox& box, os::Point at) {
  if (box.InputEnabled()) box.UserMouseMove(at.x, at.y);
}

// Input is checked anew for each mouse call, so a box disabled between press and release does not
// hear of the release.
void HeadlessUi::MouseUp(ui::PaintBox& box, ui::MouseButton button, os::Point at) {
  if (box.InputEnabled()) box.UserMouseUp(button, at.x, at.y);
}

// The buffer has the box's physical size, so the picture's dimensions follow the display scale and
// not the logical bounds alone.
gfx::Bitmap32 HeadlessUi::Painted(ui::PaintBox& box) {
  const ui::Rect r = DisplayScale().ToPhysical(box.Bounds());
  gfx::Bitmap32 buffer(r.width, r.height);
  box.UserPaint(buffer);
  return buffer;
}

ui::Scale HeadlessUi::SystemScale() const {
  return ui::Scale(SeenDpi(desktop_.dpi, ManifestDeclaresDpiAware(desktop_.programManifest)));
}

ui::Scale HeadlessUi::DisplayScale() const { return fitted_ ? *fitted_ : SystemScale(); }

// Goes by the style bit on the window, which the peer's Sync sets, and not by the form's own
// property. Returns false when the window is missing or does not take files.
bool HeadlessUi::DropFiles(ui::Form& form, const std::vector<std::wstring>& files) {
  const Window* w = desktop_.Find(form.Handle());
  if (!w || !(w->exStyle & kWsExAcceptFiles)) return false;
  form.UserDropFiles(files);
  return true;
}

void HeadlessUi::PrepareApplication() { desktop_.LogCall("PrepareApplication()"); }

void HeadlessUi::SetVisualStyle(const std::wstring& name) {
  style_ = name;
  desktop_.LogCall("SetVisualStyle(\"" + std::string(name.begin(), name.end()) + "\")");
}

int HeadlessUi::ScreenWidth() const { return desktop_.screenWidth; }

void HeadlessUi::ShowMessageBox(ui::Form* owner, ui::MessageKind kind, const std::wstring& text,
                                const std::wstring& caption) {
  const bool quitPending = QuitPending();
  messageBoxes.push_back(
      {desktop_.Now(), kind, text, caption, owner && owner->Showing(), quitPending});
  desktop_.LogCall("MessageBoxW(" + std::to_string(static_cast<int>(kind)) + ")");
  if (onMessageBox && !quitPending) onMessageBox(messageBoxes.back());
}

std::optional<std::wstring> HeadlessUi::OpenPictureDialog(
    ui::Form*, const std::vector<ui::FilterEntry>& filters, int* filterIndex) {
  dialogs.push_back({filters, *filterIndex, {}});
  if (!QuitPending() && whileDialogOpen) whileDialogOpen();
  if (dialogAnswers.empty()) return std::nullopt;
  auto answer = dialogAnswers.front();
  dialogAnswers.pop_front();
  if (QuitPending()) {
    dialogs.back().closedByQuit = true;
    return std::nullopt;
  }
  if (!answer) return std::nullopt;
  // Like the system's dialog asked for existing files only: it says the file
  // is not there and stays open, and the user gives up.
  std::error_code error;
  if (!std::filesystem::is_regular_file(desktop_.HostPath(*answer), error)) {
    dialogs.back().refused.push_back(*answer);
    return std::nullopt;
  }
  if (!dialogFilterChoices.empty()) {
    *filterIndex = dialogFilterChoices.front();
    dialogFilterChoices.pop_front();
  }
  return answer;
}

// Segoe UI at 11 px averages about 6 px a character; tests only rely on a
// label growing with its text.
ui::Size HeadlessUi::MeasureText(const std::wstring& text, const ui::Font& logical) {
  // Scaled first, so the size is physical. Five characters at 11 px take 5 * (11 / 2 + 1) = 30 by
  // 13; in bold 5 * (22 / 3) = 35 by 13.
  const ui::Font font = DisplayScale().ToPhysical(logical);
  const int perChar = font.bold ? font.heightPx * 2 / 3 : font.heightPx / 2 + 1;
  return {static_cast<int>(text.size()) * perChar, font.heightPx + 2};
}

// The timer's address is its key, by which StopTimer finds it again. The callback holds a
// reference, so a timer must be stopped before it is destroyed.
void HeadlessUi::StartTimer(ui::Timer& timer) {
  // As SetTimer: arming a timer that runs restarts its interval (the model
  // arms a running timer only when its interval is set).
  desktop_.AddTimer(reinterpret_cast<std::uintptr_t>(&timer), timer.Interval(),
                    [&timer] { timer.Tick(); });
}

void HeadlessUi::StopTimer(ui::Timer& timer) {
  desktop_.RemoveTimer(reinterpret_cast<std::uintptr_t>(&timer));
}

// Follows the next queued path of entry texts, one menu level per text, and returns the command at
// its end. With no queued path, or one that cannot be followed, the answer is 0, as when a menu is
// dismissed.
int HeadlessUi::ShowPopupMenu(ui::PopupMenu& menu, ui::Form&, os::Point screenPos) {
  ++popupMenus;
  desktop_.LogCall("TrackPopupMenu(" + std::to_string(screenPos.x) + ", " +
                   std::to_string(screenPos.y) + ")");
  shownMenus.push_back({screenPos, menu.Items()});
  if (menuChoices.empty()) return 0;
  const std::vector<std::wstring> path = menuChoices.front();
  menuChoices.pop_front();
  const std::vector<ui::MenuItem>* level = &menu.Items();
  const ui::MenuItem* item = nullptr;
  for (const std::wstring& text : path) {
    // The path goes on although the last entry had no submenu.
    if (!level) return 0;
    auto it = std::find_if(level->begin(), level->end(), [&](const ui::MenuItem& m) {
      return !m.separator && ui::WithoutAccessKeys(m.text) == text;
    });
    // A disabled entry cannot be opened or chosen.
    if (it == level->end() || !it->enabled) return 0;
    item = &*it;
    level = it->submenu.empty() ? nullptr : &it->submenu;
  }
  // An empty path, or one that stops at an entry with a submenu, chooses nothing.
  return item && item->submenu.empty() ? item->command : 0;
}

std::optional<std::wstring> HeadlessUi::BrowseForFolder(ui::Form*, const std::wstring& title,
                                                        const std::wstring& initialFolder) {
  folderDialogs.push_back({title, initialFolder});
  desktop_.LogCall("IFileOpenDialog::Show(FOS_PICKFOLDERS)");
  if (!QuitPending() && whileDialogOpen) whileDialogOpen();
  if (folderAnswers.empty()) return std::nullopt;
  auto answer = folderAnswers.front();
  folderAnswers.pop_front();
  if (QuitPending()) {
    folderDialogs.back().closedByQuit = true;
    return std::nullopt;
  }
  return answer;
}

// Acts as if another program's window came to the front: active forms are deactivated and none is
// activated in their place.
void HeadlessUi::ActivateOtherWindow() {
  for (ui::Form* form : forms_)
    if (form->Active()) Deactivate(*form);
}

void HeadlessUi::Activate(ui::Form& form) {
  // As the form's WM_ACTIVATE: the control it names takes the focus, else
  // the window itself.
  ui::Control* focus = form.Activated();
  SetFocus(focus ? focus : &form);
}

void HeadlessUi::Deactivate(ui::Form& form) {
  // As GetFocus() in WM_ACTIVATE: what the system's focus is on, when it is
  // on one of the form's controls; then the focus leaves the program.
  ui::Control* had = focus_ && focus_ != &form && focus_->OwnerForm() == &form ? focus_ : nullptr;
  // The form is told while focus_ is still set, and only then does the control hear that it lost
  // the focus. A focus on the form itself is passed as null.
  form.Deactivated(had);
  SetFocus(nullptr);
}

// The request goes to the back of the queue, so messages posted earlier are still handled. Handle
// 0 is what ShowMessageBox looks for.
void HeadlessUi::PostQuit() {
  desktop_.posted.push_back({0, kWmQuit, 0, 0});
  desktop_.LogCall("PostQuitMessage(0)");
}

bool HeadlessUi::QuitPending() const {
  return quitRequested ||
         std::any_of(desktop_.posted.begin(), desktop_.posted.end(),
                     [](const PostedMessage& m) { return m.hwnd == 0 && m.msg == kWmQuit; });
}

// Returns false only for the quit request, which is tested first because its handle belongs to no
// form. A message whose window is not a listed form's is dropped, and default handling follows
// only when OnMessage declines.
bool HeadlessUi::Dispatch(const PostedMessage& m) {
  if (m.msg == kWmQuit) {
    quitRequested = true;
    return false;
  }
  auto it = std::find_if(forms_.begin(), forms_.end(),
                         [&](ui::Form* f) { return f->Handle() == m.hwnd; });
  if (it == forms_.end()) return true;
  std::intptr_t result = 0;
  if (!(*it)->OnMessage(m.msg, m.wParam, m.lParam, &result))
    (*it)->DefaultHandling(m.msg, m.wParam, m.lParam);
  return true;
}

void HeadlessUi::Pump() {
  // Also handles messages that handlers post meanwhile. Each one is copied and removed before its
  // dispatch, so handlers may change the queue. After a quit request the rest stays queued.
  while (!desktop_.posted.empty() && !quitRequested) {
    const PostedMessage m = desktop_.posted.front();
    desktop_.posted.pop_front();
    Dispatch(m);
  }
}

void HeadlessUi::RunMessageLoop(ui::Form& main, bool show) {
  if (show) main.Show();
  for (;;) {
    if (!desktop_.posted.empty()) {
      const PostedMessage m = desktop_.posted.front();
      desktop_.posted.pop_front();
      if (!Dispatch(m)) {
        // The quit request ends the program: its window goes while the
        // handlers can still run.
        if (main.GetPeer()) main.GetPeer()->DestroyNative();
        return;
      }
      continue;
    }
    // Idle work runs only on an empty queue, and a true result keeps the loop going. Otherwise the
    // loop returns instead of waiting, and the main window is left as it is.
    if (!onIdle || !onIdle()) return;
  }
}

}  // namespace veltrane::headless
