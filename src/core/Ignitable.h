#pragma once
// What a bullet sets alight (character/BulletStats): a barrel of fuel, or anything else that
// catches fire from a shot, without the bullet knowing the buildings.

namespace nf {

/// A component that a shot sets on fire (the fuel barrel).
class Ignitable {
 public:
  virtual ~Ignitable() = default;
  /// A shot hit it: it catches fire.
  virtual void Ignite() = 0;
};

}  // namespace nf
