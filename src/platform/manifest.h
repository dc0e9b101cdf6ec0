// What an application manifest tells the system loader about the process.
#pragma once

#include <string_view>

namespace veltrane {

// The manifest sets <dpiAware> (inside <application><windowsSettings>) to a
// value the system reads as aware: "true", "true/pm" or "per monitor",
// in any case, around blanks. Without it the system treats the process as
// unaware of the dpi and, from 144 dpi up, hands it metrics scaled down to
// 96 dpi while stretching its windows as bitmaps.
bool ManifestDeclaresDpiAware(std::string_view manifestXml);

// Metrics as an unaware process sees them at `dpi`: scaled to 96 dpi from 144
// dpi up, where the system virtualises; unchanged below, where it does not.
int VirtualisedMetric(int physical, int dpi);
// The dpi a process sees when the system runs at `dpi`: its own unless the
// system virtualises it, then 96.
int SeenDpi(int dpi, bool aware);

}  // namespace veltrane
