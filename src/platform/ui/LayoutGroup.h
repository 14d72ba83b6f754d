#pragma once
// Rows, columns and grids of an element's children laid out each frame.

#include "platform/math/Math.h"
#include "platform/reflect/EnumList.h"
#include "platform/scene/Component.h"
#include "platform/ui/Text.h"

#include <array>
#include <cstdint>
#include <utility>

namespace nf {

/// Lays its active children out in a row, a column or a grid, each frame before drawing.
class LayoutGroup : public Behaviour {
 public:
  /// A row, a column or a grid.
#define NF_LAYOUT_KINDS(X) X(Horizontal, 0) X(Vertical, 1) X(Grid, 2)
  NF_ENUM(Kind, NF_LAYOUT_KINDS);
  Kind kind = Kind::Vertical;
  /// Left, right, top, bottom.
  std::array<float, 4> padding{0, 0, 0, 0};
  Vec2 spacing{8, 8};
  /// Grid cells; in rows and columns the children keep their own sizes.
  Vec2 cellSize{100, 100};
  /// Grid columns (0: as many as fit).
  int32_t columns = 0;
  /// A grid whose cells do not all fit its area shrinks them alike (keeping their shape, never
  /// below the children's least sizes) and picks the columns that keep them largest; one that
  /// takes its content's height (fitContent) weighs each row against the cells' size.
  bool shrinkToFit = false;
  /// Whether shrinking keeps the cells' shape; otherwise their width and height shrink apart
  /// (rows of a list narrow before they lose height).
  bool keepCellShape = true;
  /// The group takes the size of its children (and its padding), about its pivot, along each
  /// way its anchors do not stretch it.
  bool fitContent = false;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  void Arrange();
  static void Describe(TypeBuilder<LayoutGroup>& b);

 private:
  // The cell and the column count that fit `count` cells of the grid into `area`.
  std::pair<Vec2, int> FitCells(size_t count, const Vec2& area, const Vec2& least) const;
};
NF_ENUM_NAMES(LayoutGroup::Kind, NF_LAYOUT_KINDS)

}  // namespace nf
