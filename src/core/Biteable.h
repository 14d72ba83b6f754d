#pragma once
// What a zombie's bite reaches (enemies/EnemyAttack): the survivor and the buildings take bites
// through this, so the zombies need know nothing else of them.

namespace nf {

/// A component that zombies bite: the survivor's health, a building's.
class Biteable {
 public:
  virtual ~Biteable() = default;
  /// Whether a bite is still felt (shaken screen, buzz): a fallen survivor feels none.
  virtual bool FeelsBites() const { return true; }
  /// Takes a bite of `damage`; `infectious` when the zombie's kind makes wounds bleed.
  virtual void TakeBite(float damage, bool infectious) = 0;
};

}  // namespace nf
