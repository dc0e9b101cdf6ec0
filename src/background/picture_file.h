// Reading a picture file the user chose, and where the crop rectangle goes on
// a new picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/os.h"
#include "platform/ui/ui.h"

namespace veltrane::background {

// Smallest picture worth cropping for a Start Screen.
inline constexpr int kMinPictureWidth = 160;
inline constexpr int kMinPictureHeight = 64;
// Width of the crop rectangle on a freshly loaded picture.
inline constexpr int kInitialSelectionWidth = 160;

// The open dialog's filter entries, "All" first.
std::vector<ui::FilterEntry> PictureFilters();
// The extensions the dialog's "All" entry offers, with their dot: ".jpg", ...
std::vector<std::wstring> PictureExtensions();

// Reads and decodes the file. Throws veltrane::Error naming the file and the
// system's reason when it cannot be read, or the decoder's message.
gfx::Bitmap32 ReadPictureFile(os::Os& os, const std::wstring& path);

// Decodes the bytes of the file at `path` by the reader its name and first
// bytes choose. A size the header states is checked before any decoder runs,
// against our limit and against what the file's bytes can describe, and the
// decoder sees only the part of the file it needs (gfx::TrimmedForDecoder).
// A decoder's refusal (gfx::PictureError) and running out of memory come
// back as veltrane::Error with the file's path on the line above the reason;
// the bitmap reader's "Bitmap image is not valid" and an unknown extension
// keep their own words. Nothing of the caller's state is touched.
gfx::Bitmap32 DecodePicture(os::Os& os, const std::wstring& path,
                            const std::vector<std::uint8_t>& bytes);

// The crop rectangle on a new picture: at its top-left corner, 160 wide, in
// the screen's proportions.
gfx::FloatRect InitialSelection(const gfx::IntRect& bitmapRect, int screenW, int screenH);

// The largest rectangle in the screen's proportions that fits the displayed
// picture, centred on it: the one-step "fit" for a double click and for a
// picture chosen without the user's hand on the crop (the slideshow).
gfx::FloatRect FitSelection(const gfx::IntRect& bitmapRect, int screenW, int screenH);

struct SizeLimits {
  float maxWidth = 0;
  float maxHeight = 0;
};
// The largest crop rectangle for the displayed picture, in the screen's
// proportions, led by the displayed picture's longer side.
SizeLimits SelectionLimits(const gfx::IntRect& bitmapRect, int screenW, int screenH);

}  // namespace veltrane::background
