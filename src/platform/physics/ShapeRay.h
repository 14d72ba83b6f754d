#pragma once
// Rays against the shapes the engine builds (spheres, capsules, boxes and compounds of them), in
// closed form. Bullet's general ray test runs a convex cast per candidate, which a ray through a
// crowd meets hundreds of times; these take a few dozen instructions each. Not for game code.

#include <btBulletDynamicsCommon.h>

namespace nf {

struct ShapeRayHit {
  btScalar fraction = 1;  // along the segment, 0 at its start
  btVector3 normal{0, 0, 0};
  int child = -1;  // the compound child hit
};

/// Whether RayTestShape answers for this shape; others go through Bullet's own test.
bool HasClosedFormRay(const btCollisionShape& shape);

/// The first point where the world-space segment from-to enters the shape placed at `pose`, if
/// it does so no later than `maxFraction`. A segment that starts inside a shape does not hit it.
bool RayTestShape(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                  const btVector3& to, btScalar maxFraction, ShapeRayHit& hit);

}  // namespace nf
