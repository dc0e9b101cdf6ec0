// Windows and the keyboard: top-level and child windows found by class, their
// styles and layering, posted and sent messages, and injected keys.
#include <algorithm>
#include <span>
#include <utility>

#include "platform/headless/os_headless.h"
#include "platform/headless/os_headless_shared.h"
#include "platform/headless/text.h"

namespace veltrane::headless {

namespace {

using namespace os::win;

}  // namespace

// Acts on the desktop's table of windows, which callers reach by handles from the two find calls.
// Most window operations log the call, take a planned failure if there is one, look the handle up
// and only then change the Window. The layering calls share state: the layered style bit must be
// set first, and attributes set by SetLayeredWindowAttributes rule out UpdateLayeredWindow until
// that bit has been cleared and set again. Messages to the program's own windows are queued in
// desktop_.posted, while copied data goes straight to a receiver.
os::Hwnd HeadlessOs::FindWindow(const std::wstring& className) {
  Log("FindWindowW(" + Q(className) + ")");
  if (auto e = desktop_.TakeFailure("FindWindowW")) return Fail(*e), 0;
  return desktop_.FindTopLevel(className);
}

os::Hwnd HeadlessOs::FindChildWindow(os::Hwnd parent, const std::wstring& className) {
  Log("FindWindowExW(" + U(parent) + ", 0, " + Q(className) + ")");
  if (auto e = desktop_.TakeFailure("FindWindowExW")) return Fail(*e), 0;
  // Parent 0 is let through without a lookup and passed on to FindChild as it is.
  if (parent != 0 && !desktop_.Find(parent)) return Fail(kErrorInvalidWindowHandle), 0;
  return desktop_.FindChild(parent, className);
}

std::int32_t HeadlessOs::GetWindowLong(os::Hwnd hwnd, int index) {
  Log("GetWindowLongW(" + U(hwnd) + ", " + N(index) + ")");
  Window* w = desktop_.Find(hwnd);
  // The 0 returned on failure can also be a real style value, so the result alone does not tell a
  // caller which it got.
  if (!w) return Fail(kErrorInvalidWindowHandle), 0;
  if (index == kGwlExStyle) return w->exStyle;
  if (index == sim::kGwlStyle) return w->style;
  return Fail(sim::kErrorInvalidIndex), 0;
}

std::int32_t HeadlessOs::SetWindowLong(os::Hwnd hwnd, int index, std::int32_t value) {
  Log("SetWindowLongW(" + U(hwnd) + ", " + N(index) + ", " + N(value) + ")");
  if (auto e = desktop_.TakeFailure("SetWindowLongW")) return Fail(*e), 0;
  Window* w = desktop_.Find(hwnd);
  if (!w) return Fail(kErrorInvalidWindowHandle), 0;
  // Picks the field once, so that reading the old value and storing the new one use the same slot;
  // a null slot marks an index that is not supported.
  std::int32_t* slot = index == kGwlExStyle      ? &w->exStyle
                       : index == sim::kGwlStyle ? &w->style
                                                 : nullptr;
  if (!slot) return Fail(sim::kErrorInvalidIndex), 0;
  // Taken before the store below, since it is both the return value and one side of the test for
  // leaving the layered state.
  const std::int32_t previous = *slot;
  *slot = value;
  const auto layered = static_cast<std::int32_t>(kWsExLayered);
  // Leaving the layered state drops what the system kept for it: the
  // attributes and the pushed content.
  if (index == kGwlExStyle && (previous & layered) && !(value & layered)) {
    // Clearing this flag is what allows UpdateLayeredWindow again after
    // SetLayeredWindowAttributes. A write that keeps the layered bit does not come here, so
    // changing other style bits preserves the content.
    w->hasLayeredAttributes = false;
    w->colorKey = 0;
    w->alpha = 0;
    w->layeredFlags = 0;
    w->hasPushedContent = false;
    w->pushedWidth = w->pushedHeight = 0;
    w->pushedSourceWidth = w->pushedSourceHeight = 0;
    w->pushedBlend = {};
    w->pushedFlags = 0;
    w->pushedContent.Clear();
  }
  return previous;
}

bool HeadlessOs::UpdateLayeredWindow(os::Hwnd hwnd, int width, int height,
                                     const gfx::Bitmap32& source, const os::Blend& blend,
                                     std::uint32_t flags) {
  Log("UpdateLayeredWindow(" + U(hwnd) + ", " + N(width) + ", " + N(height) + ", " +
      N(blend.blendOp) + ", " + N(blend.blendFlags) + ", " + N(blend.sourceConstantAlpha) + ", " +
      N(blend.alphaFormat) + ", " + U(flags) + ")");
  if (auto e = desktop_.TakeFailure("UpdateLayeredWindow")) return Fail(*e);
  Window* w = desktop_.Find(hwnd);
  if (!w) return Fail(kErrorInvalidWindowHandle);
  // Windows refuses a window that is not layered, or whose layering was set
  // up by SetLayeredWindowAttributes, and a size the source cannot cover.
  if (!(w->exStyle & static_cast<std::int32_t>(kWsExLayered)) || w->hasLayeredAttributes)
    return Fail(sim::kErrorInvalidParameter);
  // A size smaller than the source is accepted and crops it: from a 100 by 50 source, 60 by 50
  // takes the left part, while 101 by 50 is refused.
  if (width <= 0 || height <= 0 || width > source.Width() || height > source.Height())
    return Fail(sim::kErrorInvalidParameter);
  // The window keeps its own pixels, so the caller may change or drop the source afterwards.
  // Copying goes row by row because a source row can be longer than the pushed width.
  gfx::Bitmap32 copy(width, height);
  for (int y = 0; y < height; ++y) std::copy(source.Row(y), source.Row(y) + width, copy.Row(y));
  w->hasPushedContent = true;
  w->pushedWidth = width;
  w->pushedHeight = height;
  // The full source size is kept beside the pushed size, so a cropped push can be told from a
  // whole one.
  w->pushedSourceWidth = source.Width();
  w->pushedSourceHeight = source.Height();
  w->pushedBlend = blend;
  w->pushedFlags = flags;
  w->pushedContent = std::move(copy);
  return true;
}

bool HeadlessOs::SetLayeredWindowAttributes(os::Hwnd hwnd, std::uint32_t colorKey,
                                            std::uint8_t alpha, std::uint32_t flags) {
  Log("SetLayeredWindowAttributes(" + U(hwnd) + ", " + U(colorKey) + ", " + N(alpha) + ", " +
      U(flags) + ")");
  if (auto e = desktop_.TakeFailure("SetLayeredWindowAttributes")) return Fail(*e);
  Window* w = desktop_.Find(hwnd);
  if (!w) return Fail(kErrorInvalidWindowHandle);
  if (!(w->exStyle & static_cast<std::int32_t>(kWsExLayered)))
    return Fail(sim::kErrorInvalidParameter);
  // From here on UpdateLayeredWindow refuses this window. Content pushed earlier is not cleared by
  // this call.
  w->hasLayeredAttributes = true;
  w->colorKey = colorKey;
  w->alpha = alpha;
  w->layeredFlags = flags;
  return true;
}

bool HeadlessOs::RedrawWindow(os::Hwnd hwnd, std::uint32_t flags) {
  Log("RedrawWindow(" + U(hwnd) + ", " + U(flags) + ")");
  if (auto e = desktop_.TakeFailure("RedrawWindow")) return Fail(*e);
  Window* w = desktop_.Find(hwnd);
  if (!w) return Fail(kErrorInvalidWindowHandle);
  // The count grows with each successful call, but only the latest flags are kept.
  ++w->redrawCount;
  w->lastRedrawFlags = flags;
  return true;
}

bool HeadlessOs::PostMessage(os::Hwnd hwnd, std::uint32_t msg, std::uintptr_t wParam,
                             std::intptr_t lParam) {
  Log("PostMessageW(" + U(hwnd) + ", " + U(msg) + ", " + U(wParam) + ", " + N(lParam) + ")");
  if (auto e = desktop_.TakeFailure("PostMessageW")) return Fail(*e);
  // Handle 0 names no window, so the lookup is skipped and the message is queued with that handle.
  if (hwnd != 0) {
    const Window* w = desktop_.Find(hwnd);
    if (!w) return Fail(kErrorInvalidWindowHandle);
    // Other processes' windows take the message; nothing here acts on it.
    if (!w->ownedByProgram) return true;
  }
  desktop_.posted.push_back(PostedMessage{hwnd, msg, wParam, lParam});
  return true;
}

std::uint32_t HeadlessOs::RegisterWindowMessage(const std::wstring& name) {
  Log("RegisterWindowMessageW(" + Q(name) + ")");
  if (auto e = desktop_.TakeFailure("RegisterWindowMessageW")) return Fail(*e), 0;
  return desktop_.RegisterMessage(name);
}

std::optional<std::intptr_t> HeadlessOs::SendCopyData(os::Hwnd hwnd, std::uintptr_t tag,
                                                      const std::vector<std::uint8_t>& data,
                                                      std::uint32_t timeoutMs) {
  Log("SendMessageTimeoutW(" + U(hwnd) + ", " + U(kWmCopyData) + ", " + U(tag) + ", " +
      U(data.size()) + ", " + U(timeoutMs) + ")");
  if (auto e = desktop_.TakeFailure("SendMessageTimeoutW")) {
    Fail(*e);
    return std::nullopt;
  }
  if (!desktop_.Find(hwnd)) {
    Fail(kErrorInvalidWindowHandle);
    return std::nullopt;
  }
  // A window that does not handle the record answers as DefWindowProc does.
  auto receiver = desktop_.copyDataReceivers.find(hwnd);
  if (receiver == desktop_.copyDataReceivers.end()) return 0;
  // A copy: the receiver's handling must not see the sender's buffer change.
  const Desktop::CopyDataReceiver answer = receiver->second;
  return answer(tag, std::span<const std::uint8_t>(data));
}

os::Point HeadlessOs::GetCursorPos() {
  Log("GetCursorPos()");
  return desktop_.cursorPos;
}

bool HeadlessOs::WatchWindowsCreated(os::Hwnd notify, std::uint32_t message) {
  Log("SetWinEventHook(" + U(notify) + ", " + U(message) + ")");
  if (auto e = desktop_.TakeFailure("SetWinEventHook")) return Fail(*e), false;
  desktop_.creationWatches.push_back({notify, message});
  return true;
}

void HeadlessOs::SwitchToThisWindow(os::Hwnd hwnd, bool altTab) {
  // The request is only logged: the handle is not checked and no window state changes.
  Log("SwitchToThisWindow(" + U(hwnd) + ", " + N(altTab ? 1 : 0) + ")");
}

// --- keyboard ------------------------------------------------------------------

void HeadlessOs::KeybdEvent(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags,
                            std::uintptr_t extraInfo) {
  Log("keybd_event(" + N(vk) + ", " + N(scan) + ", " + U(flags) + ", " + U(extraInfo) + ")");
  // extraInfo goes no further than the log; the desktop receives the key, scan code and flags.
  desktop_.InjectKey(vk, scan, flags);
}

std::uint32_t HeadlessOs::MapVirtualKey(std::uint32_t code, std::uint32_t mapType) {
  Log("MapVirtualKeyW(" + U(code) + ", " + U(mapType) + ")");
  // Only the key to scan code direction is answered; another map type gives 0 without an error.
  return mapType == kMapVkToVsc ? Desktop::ScanCodeOf(code) : 0;
}

}  // namespace veltrane::headless
