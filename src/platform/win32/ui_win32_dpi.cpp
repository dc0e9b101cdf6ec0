// The display scale on Windows: the system dpi, read once at start-up. The
// manifest declares the program aware of the system dpi (not per monitor), so
// the system neither stretches its windows nor virtualises its metrics, and
// this dpi holds for the whole run.
// clang-format off
#include "platform/win32/ui_win32_peers.h"  // first: <windows.h> comes with it
// clang-format on

#include "platform/win32/gdi_scope.h"

namespace veltrane::win32 {

ui::Scale SystemScale() {
  const WindowDc screen;
  if (!screen.Get()) return ui::Scale();
  return ui::Scale(::GetDeviceCaps(screen.Get(), LOGPIXELSX));
}

void Win32Ui::FitScale(const ui::Size& logicalClient, const ui::Size& frame) {
  RECT work{};
  if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return;
  FitScale(logicalClient, frame, {work.right - work.left, work.bottom - work.top});
}

void Win32Ui::FitScale(const ui::Size& logicalClient, const ui::Size& frame, const ui::Size& work) {
  scale_ = ui::FittingScale(systemScale_, logicalClient, frame, work);
}

namespace detail {

ui::Rect WindowPeer::Physical(const ui::Rect& r) const { return ui_.DisplayScale().ToPhysical(r); }

int WindowPeer::Px(int logical) const { return ui_.DisplayScale().Length(logical); }

}  // namespace detail

}  // namespace veltrane::win32
