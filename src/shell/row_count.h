// The largest number of tile rows, kept by the shell in the current user's
// registry, and the refresh that makes the Start Screen take it up.
#pragma once

#include <optional>

#include "platform/os.h"

namespace veltrane::shell {

// Rows the shell uses when the registry holds no usable value.
inline constexpr int kDefaultRowCount = 4;

struct RowCountRead {
  bool keyOpened = false;
  std::optional<std::uint32_t> rows;  // a 4-byte REG_DWORD only
};
RowCountRead ReadRowCountValue(os::Os& os);

// False when the key can be neither opened nor created. A refused write is
// swallowed: *written tells whether it went through.
bool WriteRowCountValue(os::Os& os, int rows, bool* written);
// False when the key can be neither opened nor created.
bool DeleteRowCountValue(os::Os& os);

// Association-changed notice, then Win+Q; when the search pane opened, the
// Start Screen is brought up again.
void RefreshStartScreen(os::Os& os, os::Hwnd mainWindow);

}  // namespace veltrane::shell
