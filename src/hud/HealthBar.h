#pragma once
// A small red bar over a hurt zombie or building: a flat strip that turns to face the camera,
// filled by the share of health left, and hidden while the health is whole. It sits on a child
// object of its figure, so it moves and goes with it; the figure makes it by its registered
// name and speaks to it only through core's HealthShown (core/HealthShown.h).

#include "core/HealthShown.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class MeshRenderer;

class HealthBar : public Behaviour, public HealthShown {
 public:
  /// The strip's width in world units.
  float width = 0.8f;
  /// The strip's height in world units.
  float thickness = 0.1f;
  /// The share of health shown, from 0 to 1.
  float fraction = 1;

  /// Makes the strip and its fill, hidden until a wound shows.
  void Awake() override;
  /// Shows `current` of `full` health: hidden when whole (or more, or no full health to measure
  /// against), otherwise shown with its fill at the share left.
  void Show(float current, float full) override;
  /// Whether the bar is shown.
  bool shown() const;
  /// Turns the strip to face the main camera.
  void LateUpdate() override;

  static void Describe(TypeBuilder<HealthBar>& b);

 private:
  void Build();

  Ref<MeshRenderer> back_;
  Ref<MeshRenderer> fill_;
};

}  // namespace nf
