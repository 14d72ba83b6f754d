#pragma once
// The camera the scene is drawn from, and the conversions between screen points and the world.

#include "platform/math/Math.h"
#include "platform/render/RenderNames.h"
#include "platform/scene/Component.h"

#include <string_view>

namespace nf {

class Renderer;

/// A perspective camera. The main camera is the first active one tagged kMainCameraTag, or else
/// the first active one. Screen points are in pixels from the bottom-left corner.
class Camera : public Behaviour {
 public:
  /// The tag that makes a camera the main one.
  static constexpr std::string_view kMainCameraTag = render::kMainCameraTag;

  /// Vertical field of view in degrees.
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

  /// The camera drawing the scene, or null.
  static Camera* main(Application& app);

  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;
  /// The ray from the near plane through the screen point.
  Ray ScreenPointToRay(const Vec2& screen) const;
  /// The world point at screen (x, y) and `screen.z` units in front of the camera.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  /// Screen pixels (x, y) and the distance in front of the camera (z).
  Vec3 WorldToScreenPoint(const Vec3& world) const;

  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;
  static void Describe(TypeBuilder<Camera>& b);

 private:
  friend class Renderer;

  Renderer* renderer_ = nullptr;
};

}  // namespace nf
