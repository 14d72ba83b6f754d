#pragma once
// The scene's lights: the sun, point lights and the ambient light.

#include "platform/math/Math.h"
#include "platform/reflect/EnumList.h"
#include "platform/scene/Component.h"

namespace nf {

class Renderer;

/// The kinds of light.
#define NF_LIGHT_TYPES(X) X(Directional, 0) X(Point, 1) X(Ambient, 2)
NF_NAMED_ENUM(LightType, NF_LIGHT_TYPES)

/// Sunlight along the object's forward (the strongest one shines and casts shadows), a point
/// light that fades out at `range`, or the soft light from all around that keeps shaded sides
/// from going black (the ambient lights' sum replaces the renderer's default while any is on).
class Light : public Behaviour {
 public:
  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1;
  float range = 10;

  void OnEnable() override;
  void OnDisable() override;
  ~Light() override;
  static void Describe(TypeBuilder<Light>& b);

 private:
  friend class Renderer;

  Renderer* renderer_ = nullptr;
};

}  // namespace nf
