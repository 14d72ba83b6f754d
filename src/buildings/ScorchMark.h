#pragma once
// A blast's scorch on the ground: a dark patch left where something exploded. It stays through
// the night, so the fight's marks build up, and fades away in the daylight: after `dayFadeTime`
// seconds of day it is gone. An explosion's template carries it as a child; it leaves its
// explosion at once and settles on the ground under it, so it outlives the blast.

#include "platform/math/Math.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <utility>
#include <vector>

namespace nf {

class GameLogic;
class MeshRenderer;

class ScorchMark : public Behaviour {
 public:
  /// Seconds of daylight the mark takes to fade out; it is removed then.
  float dayFadeTime = 30;
  /// How high over the ground the mark lies (clear of the ground's own surface).
  float height = 0.02f;
  /// How much of the mark is left: 1 fresh, 0 gone.
  float strength = 1;

  /// Leaves the explosion and lies down on the ground.
  void Awake() override;
  /// Finds the game state that tells day from night.
  void Start() override;
  /// Fades by day.
  void Update() override;
  static void Describe(TypeBuilder<ScorchMark>& b);

 private:
  Ref<GameLogic> gameLogic_;
  // The mark's renderers with their colours when fresh.
  std::vector<std::pair<Ref<MeshRenderer>, Color>> renderers_;
  void Show();
};

}  // namespace nf
