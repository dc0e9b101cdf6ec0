/*
 * Makes bitmaps in memory from text masks and arithmetic, with no image file to load.
 * ThumbsUpPicture turns a character mask into pixels through FromMask; DonateButtonPicture fills a
 * bordered gradient and then stamps letters from kGlyphs over it. Both start from a clear bitmap,
 * so pixels left unset stay transparent.
 */
#include "app/artwork.h"

#include <string_view>

namespace veltrane::app {

namespace {

// Paints `rows` ('#' opaque, '+' half, anything else clear) in `color`.
template <std::size_t H>
gfx::Bitmap32 FromMask(const std::string_view (&rows)[H], gfx::Color32 color) {
  // The first row sets the width, so the other rows must be at least as long or the indexing below
  // runs past them.
  const int w = static_cast<int>(rows[0].size());
  gfx::Bitmap32 out(w, static_cast<int>(H), 0);
  for (int y = 0; y < static_cast<int>(H); ++y)
    for (int x = 0; x < w; ++x) {
      const char c = rows[y][x];
      if (c == '#') out.Set(x, y, color);
      // Keeps the colour and replaces its alpha: opaque black 0xFF000000 becomes 0x80000000.
      if (c == '+') out.Set(x, y, (color & 0x00FFFFFFu) | 0x80000000u);
    }
  return out;
}

// A 3 x 5 pixel font, enough for the button's one word.
constexpr std::string_view kGlyphs[][5] = {
    {"##.", "#.#", "#.#", "#.#", "##."},  // D
    {".#.", "#.#", "#.#", "#.#", ".#."},  // o
    {"#.#", "###", "###", "###", "#.#"},  // n
    {".#.", "#.#", "###", "#.#", "#.#"},  // a
    {"###", ".#.", ".#.", ".#.", ".#."},  // t
    {"###", "#..", "##.", "#..", "###"},  // e
};

}  // namespace

gfx::Bitmap32 ThumbsUpPicture() {
  static constexpr std::string_view kMask[] = {
      "....#.....",  //
      "...##.....",  //
      "...##.....",  //
      "..###.....",  //
      "##.######.",  //
      "##.######+",  //
      "##.#######",  //
      "##.######+",  //
      "##.######.",  //
      "##..####..",  //
  };
  return FromMask(kMask, gfx::Argb(255, 0, 0, 0));
}

gfx::Bitmap32 DonateButtonPicture() {
  constexpr int kW = 64, kH = 18;
  const gfx::Color32 top = gfx::Argb(255, 255, 214, 102), bottom = gfx::Argb(255, 245, 171, 44);
  const gfx::Color32 border = gfx::Argb(255, 190, 120, 20), ink = gfx::Argb(255, 40, 50, 90);
  gfx::Bitmap32 out(kW, kH, 0);
  for (int y = 0; y < kH; ++y) {
    // Runs from 0 on the top row to 255 on the bottom one, so both end colours are exact. At y = 8
    // it is 120, and green is 214 + (171 - 214) * 120 / 255 = 194.
    const int t = y * 255 / (kH - 1);
    auto mix = [t](int a, int b) { return static_cast<std::uint8_t>(a + (b - a) * t / 255); };
    const gfx::Color32 fill = gfx::Argb(255, mix(gfx::RedOf(top), gfx::RedOf(bottom)),
                                        mix(gfx::GreenOf(top), gfx::GreenOf(bottom)),
                                        mix(gfx::BlueOf(top), gfx::BlueOf(bottom)));
    for (int x = 0; x < kW; ++x) {
      const bool corner = (x == 0 || x == kW - 1) && (y == 0 || y == kH - 1);
      const bool edge = x == 0 || y == 0 || x == kW - 1 || y == kH - 1;
      if (!corner) out.Set(x, y, edge ? border : fill);
    }
  }
  // "Donate", centred.
  constexpr int kGlyphW = 3, kGap = 2, kLetters = 6;
  const int textW = kLetters * kGlyphW + (kLetters - 1) * kGap;
  // The text is 6 * 3 + 5 * 2 = 28 pixels wide, so x0 is 18; y0 is 13 / 2 = 6, one row less above
  // than below.
  const int x0 = (kW - textW) / 2, y0 = (kH - 5) / 2;
  for (int g = 0; g < kLetters; ++g)
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < kGlyphW; ++x)
        if (kGlyphs[g][y][x] == '#') out.Set(x0 + g * (kGlyphW + kGap) + x, y0 + y, ink);
  return out;
}

}  // namespace veltrane::app
