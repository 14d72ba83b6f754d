#pragma once
// Vector, quaternion and colour types of the engine, with the few helpers that the game's
// behaviours use. The world is left-handed as seen on screen: +x right, +y up, +z forward.
// Rotations follow the usual quaternion maths, so turning +90 degrees about +y takes +z to +x
// (clockwise seen from above).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace nf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

/// An RGBA colour with components in [0, 1].
struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

/// A half-line from `origin` along the unit vector `direction`.
struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// Linear interpolation with the fraction clamped to [0, 1].
float Lerp(float a, float b, float t);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Color Lerp(const Color& a, const Color& b, float t);
float Clamp01(float v);

/// A 64-bit value brought into the 32-bit range: beyond either end it stays at that end.
inline int32_t SaturateToInt32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}
/// a + b, stopping at the ends of the 32-bit range instead of wrapping round.
inline int32_t SaturatingAdd(int32_t a, int32_t b) {
  return SaturateToInt32(static_cast<int64_t>(a) + b);
}

/// The identity rotation.
inline Quat IdentityQuat() {
  return Quat(1, 0, 0, 0);
}

/// The rotation from Euler angles in degrees: about z first, then x, then y.
Quat QuatFromEuler(const Vec3& degrees);
/// Euler angles in degrees, each in [0, 360), such that QuatFromEuler gives the rotation back.
Vec3 EulerFromQuat(const Quat& q);
/// The rotation whose forward (+z) looks along `forward` and whose up is as close to `up` as it
/// can be. A zero direction gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
/// Spherical interpolation by a fraction clamped to [0, 1].
Quat Slerp(const Quat& a, const Quat& b, float t);
/// The rotation of `degrees` about `axis`.
Quat AngleAxis(float degrees, const Vec3& axis);

}  // namespace nf
