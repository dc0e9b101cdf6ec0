// Reading a picture file the user chose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/os.h"
#include "platform/ui/ui.h"

namespace veltrane::background {

// The open dialog's filter entries, "All" first.
std::vector<ui::FilterEntry> PictureFilters();
// The extensions the dialog's "All" entry offers, with their dot: ".jpg", ...
std::vector<std::wstring> PictureExtensions();

// Files larger than this are refused rather than read into memory.
inline constexpr std::uint64_t kMaxReadFileBytes = std::uint64_t{512} << 20;

// Reads and decodes the file. Throws veltrane::Error naming the file and the
// system's reason when it cannot be read (or its size when it is larger than
// kMaxReadFileBytes, or that it is a folder), or the decoder's message.
gfx::Bitmap32 ReadPictureFile(os::Os& os, const std::wstring& path);

// Decodes the bytes of the file at `path` by the reader its name and first
// bytes choose. A size the header states is checked before any decoder runs,
// against our limit and against what the file's bytes can describe, and the
// decoder sees only the part of the file it needs (gfx::TrimmedForDecoder).
// A decoder's refusal (gfx::PictureError) and running out of memory come
// back as veltrane::Error with the file's path on the line above the reason;
// the bitmap reader's "Bitmap image is not valid" and an unknown extension
// keep their own words. Nothing of the caller's state is touched. The bytes
// are taken, so that a file whose trimmed copy is decoded is not held twice.
gfx::Bitmap32 DecodePicture(os::Os& os, const std::wstring& path, std::vector<std::uint8_t> bytes);

}  // namespace veltrane::background
