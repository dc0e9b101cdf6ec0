// What a screen reader is told about the window's controls that the system
// cannot tell by itself: the owner-drawn buttons and check boxes, the pattern
// thumbnails, the picture view, the opacity bars (named by the labels beside
// them), the about label and the web link. Roles and states are the accessibility
// API's own numbers, so the backend passes them on unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/ui.h"

namespace veltrane::app {

class TForm1;

namespace role {
inline constexpr int kLink = 0x1E;
inline constexpr int kListItem = 0x22;
inline constexpr int kGraphic = 0x28;
inline constexpr int kPushButton = 0x2B;
inline constexpr int kCheckButton = 0x2C;
inline constexpr int kSlider = 0x33;
}  // namespace role

namespace state {
inline constexpr std::uint32_t kUnavailable = 0x1;
inline constexpr std::uint32_t kSelected = 0x2;
inline constexpr std::uint32_t kFocused = 0x4;
inline constexpr std::uint32_t kChecked = 0x10;
inline constexpr std::uint32_t kFocusable = 0x100000;
inline constexpr std::uint32_t kSelectable = 0x200000;
inline constexpr std::uint32_t kLinked = 0x400000;
}  // namespace state

using ui::Accessible;

// The caption as it reads: "&&" is one ampersand, a single "&" only marks
// the access key.
std::wstring CaptionWithoutMnemonics(std::wstring_view text);

// The description of one of the form's controls; nothing for those the
// system describes well by itself (labels, the spin box, the combo box...).
std::optional<Accessible> Describe(TForm1& form, ui::Control& control);

// Gives every control of the form its live description.
void ConnectDescriptions(TForm1& form);

}  // namespace veltrane::app
