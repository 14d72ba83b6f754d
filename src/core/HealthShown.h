#pragma once
// A hurt figure's health as the player sees it: the zombies and the buildings tell how much
// health they have left, and whatever shows it (the HUD's bar over them) does so, so the
// actors need to know nothing of the HUD.

#include "platform/scene/Component.h"

namespace nf {

/// A component that shows one figure's health to the player.
class HealthShown {
 public:
  virtual ~HealthShown() = default;
  /// Shows `current` of `full` health.
  virtual void Show(float current, float full) = 0;
};

/// The health display over `figure`, kept in `bar`: a child named vocab::kHealthBarName,
/// `height` world units above the figure's origin, carrying the game's registered component of
/// that name. Made now when there is none yet and `make` holds; null when there is none (or
/// the game has no such component, as in a program without a HUD).
HealthShown* HealthShownOver(Behaviour& figure, Ref<GameObject>& bar, float height, bool make);

}  // namespace nf
