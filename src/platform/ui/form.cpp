#include "platform/ui/form.h"

#include <algorithm>

namespace veltrane::ui {

// --- Form --------------------------------------------------------------------

Form::Form(std::string name, Backend& backend, std::wstring windowClassName)
    : Control(Kind::Form, std::move(name)),
      backend_(backend),
      windowClassName_(std::move(windowClassName)) {
  SetVisible(false);
}

void Form::CreateWindow() { CreatePeers(); }

Form::~Form() {
  if (GetPeer()) GetPeer()->DestroyNative();
}

void Form::DestroyWindow() {
  if (GetPeer()) GetPeer()->DestroyNative();
  ReleasePeers();
}

void Form::SetClientSize(Size s) { SetBounds({Bounds().left, Bounds().top, s.width, s.height}); }

Size Form::OuterSize() const { return GetPeer() ? GetPeer()->OuterSize() : ClientSize(); }

os::Point Form::CenteredPosition(Size outer, const Rect& workArea) {
  return {workArea.left + std::max((workArea.width - outer.width) / 2, 0),
          workArea.top + std::max((workArea.height - outer.height) / 2, 0)};
}

void Form::Show() {
  minimized_ = false;
  SetVisible(true);
}

void Form::Hide() { SetVisible(false); }

// Closing the one main window ends the program.
void Form::Close() { backend_.PostQuit(); }

void Form::BringToFront() { Sync(Aspect::Front); }

void Form::KeepOnWorkArea() { Sync(Aspect::Place); }

void Form::SetAcceptsFiles(bool accepts) {
  if (accepts == acceptsFiles_) return;
  acceptsFiles_ = accepts;
  Sync(Aspect::Drop);
}

void Form::UserDropFiles(const std::vector<std::wstring>& files) {
  if (!acceptsFiles_ || !Enabled() || !onDropFiles) return;
  Fire([&] { onDropFiles(files); });
}

std::intptr_t Form::UserCopyData(std::uintptr_t tag, std::span<const std::uint8_t> data) {
  std::intptr_t answer = 0;
  if (onCopyData) Fire([&] { answer = onCopyData(tag, data); });
  return answer;
}

namespace {

// A control the user can put the keyboard focus on; panels only hold such.
bool TakesFocus(const Control& c) {
  switch (c.GetKind()) {
    case Kind::Form:
    case Kind::Panel:
    case Kind::Shape:
      return false;
    default:
      return c.TabStop() && c.TabOrder() >= 0 && c.Showing() && c.Enabled();
  }
}

void CollectFocusable(const Control& parent, std::vector<Control*>* out) {
  std::vector<Control*> ordered;
  for (Control* c : parent.Children())
    if (c->TabOrder() >= 0) ordered.push_back(c);
  std::stable_sort(ordered.begin(), ordered.end(), [](const Control* a, const Control* b) {
    return a->TabOrder() < b->TabOrder();
  });
  for (Control* c : ordered) {
    if (c->GetKind() == Kind::Panel) {
      if (c->Showing() && c->Enabled()) CollectFocusable(*c, out);
    } else if (TakesFocus(*c)) {
      out->push_back(c);
    }
  }
}

}  // namespace

std::vector<Control*> Form::TabSequence() {
  std::vector<Control*> sequence;
  CollectFocusable(*this, &sequence);
  return sequence;
}

Control* Form::FirstInTabOrder() {
  const std::vector<Control*> sequence = TabSequence();
  return sequence.empty() ? nullptr : sequence.front();
}

Control* Form::Activated() {
  active_ = true;
  if (!focused_ || !TakesFocus(*focused_)) focused_ = FirstInTabOrder();
  return focused_;
}

void Form::Deactivated(Control* had) {
  active_ = false;
  // The window itself held the focus: the last control keeps its claim.
  if (had && had != this) focused_ = had;
}

void Form::ReportError(const std::wstring& message) {
  if (errorSink_) errorSink_(message);
}

bool Form::OnMessage(std::uint32_t, std::uintptr_t, std::intptr_t, std::intptr_t*) { return false; }

std::intptr_t Form::DefaultHandling(std::uint32_t msg, std::uintptr_t wParam,
                                    std::intptr_t lParam) {
  return defaultHandler ? defaultHandler(msg, wParam, lParam) : 0;
}

}  // namespace veltrane::ui
