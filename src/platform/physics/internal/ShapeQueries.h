#pragma once
// Rays and spheres against the shapes the engine builds (spheres, capsules, boxes and compounds
// of them), in closed form. Bullet's general tests run a convex cast or a contact search per
// candidate, which a query into a crowd meets hundreds of times; these take a few dozen
// instructions each. Not for game code.

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace nf {

struct ShapeRayHit {
  btScalar fraction = 1;  // along the segment, 0 at its start
  btVector3 normal{0, 0, 0};
  int child = -1;  // the compound child hit
};

/// Whether RayTestShape and SphereTouchesShape answer for this shape; others go through
/// Bullet's own tests.
bool HasClosedForm(const btCollisionShape& shape);

/// The first point where the world-space segment from-to enters the shape placed at `pose`, if
/// it does so no later than `maxFraction`. A segment that starts inside a shape does not hit it.
bool RayTestShape(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                  const btVector3& to, btScalar maxFraction, ShapeRayHit& hit);

/// Whether the sphere touches the shape placed at `pose`; for a compound, adds the children it
/// touches to `children` (for any other shape, -1).
bool SphereTouchesShape(const btCollisionShape& shape, const btTransform& pose,
                        const btVector3& center, btScalar radius, std::vector<int>& children);

}  // namespace nf
