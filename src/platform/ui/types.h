// The small value types the controls, peers and backends pass around.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os.h"

namespace veltrane::ui {

enum class Kind {
  Form,
  Label,
  Button,
  CheckBox,
  ComboBox,
  SpinEdit,
  TrackBar,
  Panel,
  Shape,
  Image,
  PaintBox,  // owner-drawn control with a back buffer and mouse input
};

// Wait: set on a form, it shows over the whole window while the form is busy.
enum class Cursor { Default, Hand, SizeNWSE, SizeNESW, Wait };

enum class MouseButton { Left, Right, Middle };

// What changed on a control, so a peer mirrors only that.
// Front: a form comes to the foreground. Drop: a form starts or stops taking
// files dropped on it. Place: a shown form must come back inside the work
// area, which a display change may have moved or shrunk.
enum class Aspect {
  Text,
  Bounds,
  Visible,
  Enabled,
  State,
  Picture,
  Cursor,
  Font,
  Front,
  Drop,
  Place
};

// Modifier keys held while a key goes down.
struct KeyShift {
  bool shift = false;
  bool ctrl = false;
};

// Keys a paint box or a track bar may take.
using os::win::kVkDown;
using os::win::kVkEnd;
using os::win::kVkHome;
using os::win::kVkLeft;
using os::win::kVkPageDown;
using os::win::kVkPageUp;
using os::win::kVkReturn;
using os::win::kVkRight;
using os::win::kVkSpace;
using os::win::kVkUp;

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

struct Font {
  std::wstring face = L"Segoe UI";
  int heightPx = 11;  // 8 pt at 96 dpi
  bool bold = false;
  bool operator==(const Font&) const = default;
};

// COLORREF-style 0x00BBGGRR is avoided on purpose: plain channels.
struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// What a screen reader is told about a control the system cannot describe by
// itself. Roles and states are the accessibility API's own numbers, so the
// backend passes them on unchanged.
struct Accessible {
  std::wstring name;
  int role = 0;
  std::uint32_t state = 0;
  std::wstring value;
  bool operator==(const Accessible&) const = default;
};

}  // namespace veltrane::ui
