#include "platform/ui/control.h"

#include "platform/error.h"
#include "platform/ui/backend.h"
#include "platform/ui/form.h"

namespace veltrane::ui {

// --- Control -----------------------------------------------------------------

Control::Control(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

Control::~Control() = default;

Form* Control::OwnerForm() {
  Control* c = this;
  while (c->parent_) c = c->parent_;
  return c->kind_ == Kind::Form ? static_cast<Form*>(c) : nullptr;
}

const Form* Control::OwnerForm() const { return const_cast<Control*>(this)->OwnerForm(); }

Scale Control::DisplayScale() const {
  const Form* form = OwnerForm();
  return form ? form->GetBackend().DisplayScale() : Scale();
}

void Control::Attach(Control& parent) {
  parent_ = &parent;
  parent.children_.push_back(this);
  if (parent.peer_) CreatePeers();
}

void Control::CreatePeers() {
  if (!peer_) {
    Form* form = OwnerForm();
    if (!form) return;
    peer_ = form->GetBackend().CreatePeer(*this);
  }
  for (Control* child : children_) child->CreatePeers();
}

void Control::ReleasePeers() {
  for (Control* child : children_) child->ReleasePeers();
  peer_.reset();
}

void Control::SetBounds(const Rect& r) {
  if (r == bounds_) return;
  bounds_ = r;
  Sync(Aspect::Bounds);
}

void Control::SetText(const std::wstring& text) {
  if (text == text_) return;
  text_ = text;
  Sync(Aspect::Text);
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Sync(Aspect::Visible);
}

bool Control::Showing() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

bool Control::InputEnabled() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->enabled_) return false;
  return true;
}

void Control::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Sync(Aspect::Enabled);
}

void Control::SetCursor(Cursor c) {
  cursor_ = c;
  Sync(Aspect::Cursor);
}

void Control::SetFont(const Font& f) {
  font_ = f;
  Sync(Aspect::Font);
}

void Control::SetTextColor(Rgb c) {
  textColor_ = c;
  Sync(Aspect::Font);
}

void Control::UserClick() {
  if (!InputEnabled() || !onClick) return;
  Fire([this] { onClick(*this); });
}

void Control::Fire(const std::function<void()>& handler) {
  ReportingErrors(handler, [this](const std::wstring& message) {
    if (Form* form = OwnerForm()) form->ReportError(message);
  });
}

}  // namespace veltrane::ui
