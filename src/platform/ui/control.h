// A control, the state and behaviour every kind shares, and its peer in the backend.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/ui/scale.h"
#include "platform/ui/types.h"

namespace veltrane::ui {

class Form;

// The backend's side of one control.
class Peer {
 public:
  virtual ~Peer() = default;
  virtual void Sync(Aspect aspect) = 0;
  // PaintBox only.
  virtual void Invalidate() {}
  virtual void SetCapture(bool) {}
  // PaintBox and Image only: moves the keyboard focus to the control.
  virtual void TakeFocus() {}
  virtual os::Hwnd Handle() const { return 0; }
  // Form only: destroys the native window (and its children's) now; the form
  // hears WM_DESTROY while its handle is still valid.
  virtual void DestroyNative() {}
  // Form only: client size plus frame and caption bar, in the screen's pixels.
  virtual Size OuterSize() const { return {}; }
};

class Control {
 public:
  Control(Kind kind, std::string name);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Kind GetKind() const { return kind_; }
  const std::string& Name() const { return name_; }
  Control* Parent() const { return parent_; }
  const std::vector<Control*>& Children() const { return children_; }
  Form* OwnerForm();
  const Form* OwnerForm() const;
  // The scale of the form's backend; 96 dpi for a control outside a form.
  Scale DisplayScale() const;

  // Places the control in `parent`; its peer is created once the form's
  // window exists.
  void Attach(Control& parent);

  const Rect& Bounds() const { return bounds_; }
  void SetBounds(const Rect& r);
  const std::wstring& Text() const { return text_; }
  virtual void SetText(const std::wstring& text);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // Visible itself and every parent visible.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled itself and every parent enabled: a disabled window passes no
  // input on to the controls in it.
  bool InputEnabled() const;
  Cursor GetCursor() const { return cursor_; }
  void SetCursor(Cursor c);
  const Font& GetFont() const { return font_; }
  void SetFont(const Font& f);
  Rgb TextColor() const { return textColor_; }
  void SetTextColor(Rgb c);
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order) { tabOrder_ = order; }
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool stop) {
    tabStop_ = stop;
    Sync(Aspect::State);
  }

  std::function<void(Control& sender)> onClick;
  // Asked each time a screen reader looks at the control, so it hears the
  // state of that moment; nothing (or no function) leaves the control to
  // the system's own description.
  std::function<std::optional<Accessible>()> describe;
  // The user clicked the control (win32: the native notification; tests:
  // directly). Runs `onClick` through the error sink.
  virtual void UserClick();

  Peer* GetPeer() const { return peer_.get(); }
  os::Hwnd Handle() const { return peer_ ? peer_->Handle() : 0; }

 protected:
  void Sync(Aspect a) {
    if (peer_) peer_->Sync(a);
  }
  // Creates the peers of this control and of its children that have none.
  void CreatePeers();
  // Releases the peers of the children, then this control's own.
  void ReleasePeers();
  // Runs a handler; an uncaught Error goes to the owner form's error sink.
  void Fire(const std::function<void()>& handler);

 private:
  Kind kind_;
  std::string name_;
  Control* parent_ = nullptr;
  std::vector<Control*> children_;
  Rect bounds_;
  std::wstring text_;
  bool visible_ = true;
  bool enabled_ = true;
  Cursor cursor_ = Cursor::Default;
  Font font_;
  Rgb textColor_{0, 0, 0};
  int tabOrder_ = -1;
  bool tabStop_ = true;
  std::unique_ptr<Peer> peer_;
};

}  // namespace veltrane::ui
