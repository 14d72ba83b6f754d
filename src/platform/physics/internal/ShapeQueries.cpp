/*
 * Ray and sphere tests against Bullet's spheres, boxes and capsules, and compounds of them, solved
 * by formula. RayTestShape and SphereTouchesShape take world-space input and carry it through the
 * inverse of a shape's pose, so the helpers work on a shape centred at the origin with its axes
 * aligned. Compounds are walked child by child, and the result names the child index, or -1 for a
 * plain shape. A shape kind without a formula counts as a miss in both tests, so HasClosedForm
 * tells beforehand whether a ray miss can be believed. Nothing is kept between calls.
 */
#include "platform/physics/internal/ShapeQueries.h"

#include <cmath>
#include <limits>

namespace nf {

namespace {

// Compared with a squared length in RaySphere and RayCapsule, but with a single component of d in
// RayBox.
constexpr btScalar kParallel = 1e-12f;

// The entry of p + t d into the sphere of radius r about c, for t in [0, maxT].
bool RaySphere(const btVector3& p, const btVector3& d, const btVector3& c, btScalar r,
               btScalar maxT, btScalar& t) {
  // Solves |m + t d|² = r², that is a t² + 2b t + k = 0, with the 2 cancelled out. From (-5,0,0)
  // along (10,0,0) at a unit sphere on the origin: a = 100, b = -50, k = 24, disc = 100, so t =
  // (50 - 10) / 100 = 0.4, at x = -1.
  const btVector3 m = p - c;
  const btScalar a = d.dot(d);
  const btScalar b = m.dot(d);
  const btScalar k = m.dot(m) - r * r;
  if (k < 0 || a < kParallel) return false;  // inside, or no direction
  const btScalar disc = b * b - a * k;
  if (disc < 0) return false;
  const btScalar hit = (-b - std::sqrt(disc)) / a;
  // A negative root means the sphere lies behind the start. On a miss t is left untouched.
  if (hit < 0 || hit > maxT) return false;
  t = hit;
  return true;
}

// Clips the ray against the pair of faces on each axis; the ray is in the box between the latest
// entry and the earliest exit. Both t and normal are written only on a hit.
bool RayBox(const btVector3& p, const btVector3& d, const btVector3& half, btScalar maxT,
            btScalar& t, btVector3& normal) {
  btScalar enter = -std::numeric_limits<btScalar>::infinity();
  btScalar leave = std::numeric_limits<btScalar>::infinity();
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // Dividing by a component this small would give huge or undefined bounds. Such an axis either
    // rules the box out or sets no limit.
    if (std::abs(d[i]) < kParallel) {
      if (p[i] < -half[i] || p[i] > half[i]) return false;
      continue;
    }
    btScalar t0 = (-half[i] - p[i]) / d[i];
    btScalar t1 = (half[i] - p[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    // The axis entered last holds the face that is hit; on a tie, as at an edge, the lower axis
    // keeps it.
    if (t0 > enter) {
      enter = t0;
      axis = i;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  if (axis < 0 || enter < 0 || enter > maxT) return false;  // starts inside, or too far
  t = enter;
  normal.setZero();
  // The normal faces against the ray: moving up an axis, it comes in through the low face.
  normal[axis] = d[axis] > 0 ? -1 : 1;
  return true;
}

// The capsule is centred on the origin along axis `up`; halfHeight reaches to the centres of the
// caps, not to their tips.
bool RayCapsule(const btVector3& p, const btVector3& d, int up, btScalar r, btScalar halfHeight,
                btScalar maxT, btScalar& t, btVector3& normal) {
  btVector3 e(0, 0, 0);
  e[up] = 1;
  const btVector3 top = e * halfHeight, bottom = -top;
  // Inside the straight part or either cap: no hit.
  const btScalar along = p[up];
  const btVector3 radial = p - e * along;
  if (std::abs(along) <= halfHeight && radial.length2() < r * r) return false;
  if ((p - top).length2() < r * r || (p - bottom).length2() < r * r) return false;

  // The first entry into the endless cylinder, when it falls on the straight part, is the first
  // entry into the capsule: the capsule lies wholly inside that cylinder.
  const btVector3 dr = d - e * d[up];
  const btScalar a = dr.dot(dr);
  if (a > kParallel) {
    const btScalar b = radial.dot(dr);
    const btScalar k = radial.dot(radial) - r * r;
    const btScalar disc = b * b - a * k;
    if (disc < 0) return false;  // the ray never comes within r of the axis
    const btScalar hit = (-b - std::sqrt(disc)) / a;
    // A negative root also arises when the start is within the endless cylinder but beyond a cap;
    // the cap tests below then decide.
    if (hit >= 0 && hit <= maxT) {
      const btVector3 at = p + d * hit;
      if (std::abs(at[up]) <= halfHeight) {
        t = hit;
        normal = (at - e * at[up]) / r;
        return true;
      }
    }
  } else if (radial.length2() > r * r) {
    return false;  // parallel to the axis and outside it
  }
  // Otherwise the way in is through a cap.
  btScalar best = maxT, hit;
  // Each hit lowers the limit for the next cap, so the nearer one wins. With halfHeight 1 and r
  // 0.5, a ray from 5 up the axis with d = -10 meets the top cap at 0.35; the bottom one, at 0.55,
  // is then out of range.
  bool found = false;
  for (const btVector3* c : {&top, &bottom}) {
    if (RaySphere(p, d, *c, r, best, hit)) {
      best = hit;
      found = true;
      normal = (p + d * hit - *c) / r;
    }
  }
  if (found) t = best;
  return found;
}

// The point of the segment from a to b closest to p.
btVector3 ClosestOnSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
  const btVector3 ab = b - a;
  const btScalar len2 = ab.length2();
  // A capsule with no straight part gives a zero-length segment; returning here avoids dividing by
  // zero.
  if (len2 <= 0) return a;
  return a + ab * btClamped((p - a).dot(ab) / len2, btScalar(0), btScalar(1));
}

// Whether a sphere about the point p (in the shape's own space) touches a shape that is not a
// compound.
bool SphereTouchesLeaf(const btCollisionShape& shape, const btVector3& p, btScalar radius) {
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
      // Two spheres touch when one centre lies within the sum of the radii of the other, so bare
      // contact counts.
      const btScalar r = static_cast<const btSphereShape&>(shape).getRadius() + radius;
      return p.length2() <= r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      btVector3 top(0, 0, 0);
      top[capsule.getUpAxis()] = capsule.getHalfHeight();
      const btScalar r = capsule.getRadius() + radius;
      return (p - ClosestOnSegment(p, -top, top)).length2() <= r * r;
    }
    case BOX_SHAPE_PROXYTYPE: {
      // Bullet stores a box's extents less its collision margin; this call gives the full size.
      const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      btVector3 nearest = p;
      for (int i = 0; i < 3; ++i)
        nearest[i] = btClamped(p[i], -half[i], half[i]);
      // A centre inside the box is its own nearest point, so the distance is zero and it touches
      // whatever the radius.
      return (p - nearest).length2() <= radius * radius;
    }
    default:
      return false;
  }
}

}  // namespace

// Touching children are appended to `children`, which is not cleared first; unlike the ray test,
// this gathers them all rather than the nearest.
bool SphereTouchesShape(const btCollisionShape& shape, const btTransform& pose,
                        const btVector3& center, btScalar radius, std::vector<int>& children) {
  if (shape.getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
    if (!SphereTouchesLeaf(shape, pose.invXform(center), radius)) return false;
    children.push_back(-1);
    return true;
  }
  const auto& compound = static_cast<const btCompoundShape&>(shape);
  bool any = false;
  for (int i = 0; i < compound.getNumChildShapes(); ++i) {
    const btTransform child = pose * compound.getChildTransform(i);
    if (SphereTouchesLeaf(*compound.getChildShape(i), child.invXform(center), radius)) {
      children.push_back(i);
      any = true;
    }
  }
  return any;
}

bool HasClosedForm(const btCollisionShape& shape) {
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
    case BOX_SHAPE_PROXYTYPE:
    case CAPSULE_SHAPE_PROXYTYPE:
    // An empty shape has nothing to hit, so the miss that RayTestShape's default case reports is
    // the right answer.
    case EMPTY_SHAPE_PROXYTYPE:
      return true;
    case COMPOUND_SHAPE_PROXYTYPE: {
      const auto& compound = static_cast<const btCompoundShape&>(shape);
      // One child without a formula rules out the whole compound, since a ray could pass through
      // that child unnoticed.
      for (int i = 0; i < compound.getNumChildShapes(); ++i)
        if (!HasClosedForm(*compound.getChildShape(i))) return false;
      return true;
    }
    default:
      return false;
  }
}

// Distances are fractions of the way from `from` to `to`, and `hit` is written only when the test
// succeeds.
bool RayTestShape(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                  const btVector3& to, btScalar maxFraction, ShapeRayHit& hit) {
  if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    bool found = false;
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
      ShapeRayHit h;
      if (RayTestShape(*compound.getChildShape(i), pose * compound.getChildTransform(i), from, to,
                       maxFraction, h)) {
        // Later children must be at least as near to replace this hit, so the last one found is
        // the nearest.
        maxFraction = h.fraction;
        hit = h;
        // Overwrites the index set by the inner call, so the caller gets the child of the compound
        // it passed in.
        hit.child = i;
        found = true;
      }
    }
    return found;
  }
  // In the shape's own space.
  const btVector3 p = pose.invXform(from);
  // Left unnormalized on purpose: d spans the whole ray, so t is already the fraction, and a rigid
  // pose leaves it the same in both spaces.
  const btVector3 d = pose.invXform(to) - p;
  btScalar t = 0;
  btVector3 normal(0, 0, 0);
  bool found = false;
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
      const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
      found = RaySphere(p, d, btVector3(0, 0, 0), r, maxFraction, t);
      if (found) normal = (p + d * t) / r;
      break;
    }
    case BOX_SHAPE_PROXYTYPE:
      found = RayBox(p, d, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(),
                     maxFraction, t, normal);
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      found = RayCapsule(p, d, capsule.getUpAxis(), capsule.getRadius(), capsule.getHalfHeight(),
                         maxFraction, t, normal);
      break;
    }
    default:
      break;
  }
  if (!found) return false;
  hit.fraction = t;
  // Only the rotation applies, as a normal is a direction and must not be shifted by the pose's
  // origin.
  hit.normal = pose.getBasis() * normal;
  hit.child = -1;
  return true;
}

}  // namespace nf
