/*
 * Converts between world space and screen pixels for a perspective camera and keeps the camera
 * listed with the renderer while it is enabled. The matrices serve drawing, while the point
 * conversions redo the same projection by hand from the transform, the vertical field of view in
 * degrees and the screen's aspect, so the two must change together.
 */
#include "platform/render/Camera.h"

#include "platform/app/Application.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace nf {

namespace {

// A zero height gives 1 instead of a division by zero.
float Aspect(const Application& app) {
  const Vec2 size = app.screenSize();
  return size.y > 0 ? size.x / size.y : 1;
}

}  // namespace

// Prefers the first listed camera with the main tag, then the first listed; null without a
// renderer or cameras.
Camera* Camera::main(Application& app) {
  Renderer* r = app.system<Renderer>();
  if (!r) return nullptr;
  for (Camera* c : r->cameras())
    if (c->gameObject().CompareTag(Camera::kMainCameraTag)) return c;
  return r->cameras().empty() ? nullptr : r->cameras().front();
}

Mat4 Camera::viewMatrix() const {
  // The world is left-handed on screen and the camera looks along its +z; the drawing space
  // looks along -z, hence the mirrored z.
  const Transform& t = transform();
  // Built from position and rotation only, so the transform's scale does not affect the view.
  const Mat4 world = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 Camera::projectionMatrix() const {
  return glm::perspective(fieldOfView * kDegToRad, Aspect(app()), nearClipPlane, farClipPlane);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  const Vec2 size = app().screenSize();
  const float halfHeight = std::tan(fieldOfView * kDegToRad * 0.5f);
  const Vec2 ndc(2 * screen.x / size.x - 1, 2 * screen.y / size.y - 1);
  // screen.z is depth along the camera's forward axis, not distance. With 90 degrees on an 800x600
  // screen, (800, 300, 10) gives local (13.33, 0, 10).
  const Vec3 local(ndc.x * halfHeight * Aspect(app()) * screen.z, ndc.y * halfHeight * screen.z,
                   screen.z);
  return transform().position() + transform().rotation() * local;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec2 size = app().screenSize();
  const float halfHeight = std::tan(fieldOfView * kDegToRad * 0.5f);
  const Vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
  // A point in the camera's own plane has no projection and would divide by zero.
  if (std::abs(local.z) < 1e-12f) return {0, 0, 0};
  const Vec2 ndc(local.x / (local.z * halfHeight * Aspect(app())),
                 local.y / (local.z * halfHeight));
  // Behind the camera z is negative and x and y come out mirrored, so callers must check z.
  return {(ndc.x + 1) * 0.5f * size.x, (ndc.y + 1) * 0.5f * size.y, local.z};
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
  const Vec3 nearPoint = ScreenToWorldPoint({screen, nearClipPlane});
  const Vec3 farPoint = ScreenToWorldPoint({screen, nearClipPlane + 1});
  return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

void Camera::OnEnable() {
  // It takes part in drawing while active and enabled.
  if ((renderer_ = app().system<Renderer>())) renderer_->Add(*this);
}
void Camera::OnDisable() {
  if (renderer_) renderer_->Remove(*this);
}
Camera::~Camera() {
  // renderer_ stays set after OnDisable, so Remove can run twice for one camera.
  if (renderer_) renderer_->Remove(*this);
}

void Camera::Describe(TypeBuilder<Camera>& b) {
  NF_FIELD(b, fieldOfView);
  NF_FIELD(b, nearClipPlane);
  NF_FIELD(b, farClipPlane);
  NF_FIELD(b, backgroundColor);
  NF_INTERNAL(b, renderer_);
}

}  // namespace nf
