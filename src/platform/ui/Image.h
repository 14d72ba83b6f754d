#pragma once
// Images: pictures, or plain (optionally rounded) rectangles of colour, whole or filled in part.

#include "platform/reflect/EnumList.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

#include <memory>

namespace nf {

/// How an image covers its rectangle: stretched, nine-sliced, or filled in part.
#define NF_IMAGE_TYPES(X) X(Simple, 0) X(Sliced, 1) X(Filled, 2)
NF_NAMED_ENUM(ImageType, NF_IMAGE_TYPES)

/// Radial360 fills the ellipse within the rectangle, clockwise from the top.
#define NF_FILL_METHODS(X) X(Horizontal, 0) X(Vertical, 1) X(Radial360, 2)
NF_NAMED_ENUM(FillMethod, NF_FILL_METHODS)

/// A picture, or a plain (optionally rounded) rectangle of colour.
class Image : public Graphic {
 public:
  std::shared_ptr<const Texture> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  /// How much of the image shows, for bars and cool-downs: 0 to 1.
  float fillAmount = 1;
  /// Radius of rounded corners in canvas units (plain colour only).
  float cornerRadius = 0;
  /// For sliced pictures: the border in picture pixels that keeps its size.
  float border = 0;
  /// Degrees a simple picture is turned counter-clockwise about its rectangle's centre (an
  /// arrow pointing somewhere); the pointer still meets its upright rectangle.
  float rotation = 0;

  void Build(DrawList& frame, UiSystem& ui, const Rect& clip) override;
  static void Describe(TypeBuilder<Image>& b);
};

}  // namespace nf
