#include "platform/ui/dialogs.h"

#include "platform/names.h"
#include "platform/ui/backend.h"
#include "platform/ui/form.h"

namespace veltrane::ui {

// --- OpenDialog --------------------------------------------------------------

std::optional<std::wstring> OpenDialog::Execute(Form& owner,
                                                const std::vector<FilterEntry>& filters) {
  int index = filterIndex_ < static_cast<int>(filters.size()) ? filterIndex_ : 0;
  auto chosen = owner.GetBackend().OpenPictureDialog(&owner, filters, &index);
  if (chosen && index >= 0 && index < static_cast<int>(filters.size())) filterIndex_ = index;
  return chosen;
}

void Backend::MessageBox(Form* owner, MessageKind kind, const std::wstring& text,
                         const std::wstring& caption) {
  ShowMessageBox(owner, kind, BoxText(text), caption);
}

std::wstring Backend::BoxText(const std::wstring& text) {
  // The message font of Windows 8 at 96 dpi; a box grows to some share of
  // the screen's width before it wraps, so half the screen leaves room for
  // its icon and frame.
  const Font messageFont{L"Segoe UI", 12, false};
  return ShortenPathsInText(text, ScreenWidth() / 2, [&](const std::wstring& part) {
    return MeasureText(part, messageFont).width;
  });
}

}  // namespace veltrane::ui
