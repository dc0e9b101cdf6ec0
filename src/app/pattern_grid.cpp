/*
 * Finds the neighbour an arrow key leads to by comparing the top left corners of the cells, so the
 * walk follows the layout and not the order of the vector.
 */
#include "app/pattern_grid.h"

namespace veltrane::app {

std::optional<std::size_t> CellAfterArrow(const std::vector<ui::Rect>& cells, std::size_t from,
                                          std::uint32_t vk) {
  // Throws if from is not an index into cells.
  const ui::Rect& here = cells.at(from);
  // The signed distance along the key's direction to a cell in line with
  // this one; only cells ahead count.
  auto ahead = [&](const ui::Rect& c) -> std::optional<int> {
    switch (vk) {
      case ui::kVkLeft:
        return c.top == here.top ? std::optional(here.left - c.left) : std::nullopt;
      case ui::kVkRight:
        return c.top == here.top ? std::optional(c.left - here.left) : std::nullopt;
      case ui::kVkUp:
        return c.left == here.left ? std::optional(here.top - c.top) : std::nullopt;
      case ui::kVkDown:
        return c.left == here.left ? std::optional(c.top - here.top) : std::nullopt;
      default:
        return std::nullopt;
    }
  };
  if (vk != ui::kVkLeft && vk != ui::kVkRight && vk != ui::kVkUp && vk != ui::kVkDown)
    return std::nullopt;
  std::size_t best = from;
  int bestDistance = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::optional<int> d = ahead(cells[i]);
    // Zero is the starting cell itself, a negative distance lies behind it.
    if (!d || *d <= 0) continue;
    // While best is still from, nothing has been found and bestDistance means nothing. With cells
    // 100 and 200 ahead, 100 wins in either order.
    if (best == from || *d < bestDistance) {
      best = i;
      bestDistance = *d;
    }
  }
  return best;
}

}  // namespace veltrane::app
