#include "platform/ui/backend.h"

namespace veltrane::ui {

std::wstring RefusalText(Refusal what, const std::wstring& name, std::uint64_t code) {
  const std::wstring error = L" (error " + std::to_wstring(code) + L").";
  switch (what) {
    case Refusal::OpenDialog:
      return L"The open dialog could not be shown" + error;
    case Refusal::FolderPicker:
      return L"The folder picker could not be shown" + error;
    case Refusal::FormWindow:
      return L"The window " + name + L" could not be created" + error;
    case Refusal::ControlWindow:
      return L"The window of the control " + name + L" could not be created" + error;
    case Refusal::SpinArrows:
      return L"The arrows of " + name + L" could not be created.";
    case Refusal::WindowClass:
      return L"The window class " + name + L" could not be registered" + error;
    case Refusal::NoParent:
      return L"The control " + name + L" has no parent window.";
    case Refusal::UnknownKind:
      return L"Unknown kind of control " + name + L".";
  }
  return {};
}

}  // namespace veltrane::ui
