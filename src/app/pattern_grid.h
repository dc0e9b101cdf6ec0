// The pattern thumbnails as the keyboard walks them: by where they show on
// the screen, not by their numbers (the two lower rows show patterns 16-20
// above 11-15).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui/ui.h"

namespace veltrane::app {

// The cell an arrow key moves to from cells[from], among cells laid out in
// rows and columns: the nearest one in the key's direction in the same column
// (Up, Down) or row (Left, Right), or `from` itself at an edge. Nothing for a
// key other than an arrow.
std::optional<std::size_t> CellAfterArrow(const std::vector<ui::Rect>& cells, std::size_t from,
                                          std::uint32_t vk);

}  // namespace veltrane::app
