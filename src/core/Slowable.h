#pragma once
// What the traps hold back (buildings/Blade, buildings/BearTrap): a walker that can be slowed
// or stopped, whichever actor moves it.

namespace nf {

/// A component that walks and can be held back by a trap (the zombies' movement).
class Slowable {
 public:
  virtual ~Slowable() = default;
  /// Lowers the walking speed by `slowSpeed`, as far as the walker allows.
  virtual void Slow(float slowSpeed) = 0;
  /// Stops the walker where it stands, for good.
  virtual void Halt() = 0;
};

}  // namespace nf
