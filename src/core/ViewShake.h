#pragma once
// The camera's part in the game's feedback (core/Feedback.h): a view that can be shaken by an
// explosion or a bite, whatever moves it otherwise.

namespace nf {

/// A component on the main camera that shakes its view.
class ViewShake {
 public:
  virtual ~ViewShake() = default;
  /// Shakes the view by up to `amplitude` world units, fading to nothing over `seconds`.
  virtual void Shake(float amplitude, float seconds) = 0;
};

}  // namespace nf
