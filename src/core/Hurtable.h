#pragma once
// What the weapons' hit rule (core/Damage.h) hurts: a figure that takes damage, whichever actor
// it belongs to. The zombies are; the hit rule needs to know nothing else of them.

namespace nf {

/// A component that takes the hits of bullets, grenades, turrets, traps and explosions.
class Hurtable {
 public:
  virtual ~Hurtable() = default;
  /// Takes `damage` from a hit (a negative one heals).
  virtual void TakeDamage(float damage) = 0;
  /// Sets the figure on fire: `damage` now and again for a while (a figure that cannot burn
  /// ignores it).
  virtual void Burn(float damage) { (void)damage; }
  /// Whether the figure has fallen.
  virtual bool fallen() const { return false; }
};

}  // namespace nf
