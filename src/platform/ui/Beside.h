#pragma once
// Keeping an element beside another, whatever size either grows to.

#include "platform/reflect/EnumList.h"
#include "platform/scene/Component.h"

namespace nf {

class RectTransform;

/// Places its element just above, below, left or right of another element, a gap apart, by the
/// rectangles both have now: when controls grow to their touch size, or the interface's size
/// changes, a column of them stays a column and a row a row. Above and below place only the
/// height, left and right only the side-to-side place, so an element may have one of each. An
/// element its anchors stretch along that way keeps its far edge and moves only the near one: a
/// list between two clusters takes the room they leave.
class Beside : public Behaviour {
 public:
  /// Which side of the target.
#define NF_BESIDE_SIDES(X) X(Above, 0) X(Below, 1) X(Left, 2) X(Right, 3)
  NF_ENUM(Side, NF_BESIDE_SIDES);
  /// The element it keeps beside.
  Ref<RectTransform> target;
  /// The side of the target it takes.
  Side side = Side::Above;
  /// Canvas units between the two.
  float gap = 8;
  /// On which screens it places the element: any, only wide ones or only upright ones (with a
  /// PortraitLayout, an element with a place of its own for each).
#define NF_BESIDE_SCREENS(X) X(Any, 0) X(Landscape, 1) X(Portrait, 2)
  NF_ENUM(Screens, NF_BESIDE_SCREENS);
  Screens screens = Screens::Any;

  /// Moves the element to its place (done by the interface before layout groups arrange).
  void Arrange();
  /// Left becomes right and right left (the element changes sides with its target).
  void MirrorX();
  static void Describe(TypeBuilder<Beside>& b);
};
NF_ENUM_NAMES(Beside::Side, NF_BESIDE_SIDES)
NF_ENUM_NAMES(Beside::Screens, NF_BESIDE_SCREENS)

}  // namespace nf
