/*
 * Runs particle effects on the CPU and hands them to the renderer as instances. Play resets a
 * system's clock and emits the burst; after that, Update passes each frame's time to Simulate,
 * which ages and moves the live particles before it emits what the rate owes. Random choices come
 * from the system's own generator, seeded in Awake, so Awake must run before anything is emitted.
 * The service lists the enabled systems, and each system remembers the service and its place in
 * that list, so the two sides must change together.
 */
#include "platform/particles/Particles.h"

#include "platform/reflect/Reflect.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>

namespace nf {

namespace {

// The most particles one system keeps: a bad number in the data costs no more than this.
constexpr int32_t kMostParticles = 4096;

// The ends may come in either order. A range with a NaN or infinite end gives 0.
float Between(Random& random, const Vec2& range) {
  const float lo = std::min(range.x, range.y), hi = std::max(range.x, range.y);
  return std::isfinite(lo) && std::isfinite(hi) ? random.Range(lo, hi) : 0;
}

float Finite(float v, float fallback = 0) {
  return std::isfinite(v) ? v : fallback;
}

}  // namespace

void ParticleSystem::Awake() {
  Particles* service = app().system<Particles>();
  // The cast through 32 bits keeps a negative seed usable: -1 becomes 4294967295. Without the
  // service, each unseeded system starts from 1.
  own_.SetSeed(seed ? static_cast<uint64_t>(static_cast<uint32_t>(seed))
                    : (service ? service->NextSeed() : 1));
  particles_.reserve(static_cast<size_t>(std::clamp(maxParticles, 0, kMostParticles)));
}

void ParticleSystem::Start() {
  // A Play called before Start has already set emitting_, so the burst is not emitted twice.
  if (playOnAwake && !emitting_ && time_ == 0) Play();
}

void ParticleSystem::Play() {
  emitting_ = true;
  time_ = 0;
  owed_ = 0;
  Emit(burst);
}

// A way in the cone `spread` opens around `direction`: a random way, folded towards it.
Vec3 ParticleSystem::Direction() {
  Random& r = own_;
  // An even height along the axis with an even angle around it covers the sphere evenly; two even
  // angles would crowd the poles.
  const float z = r.Range(-1.0f, 1.0f), a = r.Range(0.0f, 2 * kPi);
  const float s = std::sqrt(std::max(0.0f, 1 - z * z));
  Vec3 any(s * std::cos(a), z, s * std::sin(a));
  const float length = glm::length(direction);
  const Vec3 axis = std::isfinite(length) && length > 1e-6f ? direction / length : Vec3(0, 1, 0);
  const float spreadUsed = std::clamp(Finite(spread), 0.0f, 2.0f);
  // Into the half-space first, then towards the axis by how narrow the cone is.
  if (spreadUsed <= 1 && glm::dot(any, axis) < 0) any = -any;
  // This is the weight of the axis in the blend: spread 0.25 gives 0.75 axis and 0.25 random way.
  // Above 1 there is neither fold nor pull, so the way is fully random.
  const float narrow = spreadUsed <= 1 ? 1 - spreadUsed : 0;
  const Vec3 d = glm::normalize(any * (1 - narrow) + axis * (narrow + 1e-4f));
  return d;
}

void ParticleSystem::Emit(int count) {
  // The limit is read at each call: lowering it removes no live particle, it only holds back new
  // ones.
  const size_t room = static_cast<size_t>(std::clamp(maxParticles, 0, kMostParticles));
  const Vec3 origin = transform().position();
  Random& r = own_;
  for (int i = 0; i < count && particles_.size() < room; ++i) {
    Particle p{};
    // The order of the draws below is part of how a seeded effect looks; moving one changes every
    // particle after it.
    const Vec3 way = Direction();
    // Volume grows with the cube of the distance, so the cube root keeps the middle from crowding:
    // a draw of 0.125 lands at half the radius.
    const float reach = std::max(0.0f, Finite(radius)) * std::cbrt(r.value());
    p.position = origin + Direction() * reach;
    p.velocity = way * Between(r, speed);
    // The lower limit keeps the division by life in AddInstances from dividing by zero.
    p.life = std::max(1e-3f, Between(r, lifetime));
    p.size = std::max(0.0f, Between(r, size));
    p.spinAxis = Direction();
    p.spinRate = Finite(spin) * r.Range(-1.0f, 1.0f);
    p.angle = r.Range(0.0f, 360.0f);
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  // Written as a negation so that NaN is turned away along with zero and negative steps.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  // The old ones first: a particle that ends leaves its place to the last one.
  const float pull = Finite(gravity), slow = std::clamp(Finite(drag), 0.0f, 1e3f);
  // Exponential decay does not depend on the frame rate: two half steps slow as much as one whole
  // step. A drag of 1 leaves about 37% of the speed after a second.
  const float keep = std::exp(-slow * dt);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.life) {
      // The index stays put, so the particle moved into this place still gets its own step.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity.y -= pull * dt;
    p.velocity *= keep;
    p.position += p.velocity * dt;
    p.angle += p.spinRate * dt;
    ++i;
  }
  if (!emitting_) return;
  time_ += dt;
  const float span = std::max(0.0f, Finite(duration));
  float emitTime = dt;
  if (time_ >= span) {
    // Only the part of the step before the end counts. With duration 1, time 0.95 and dt 0.1,
    // emitTime is 0.05; a loop takes back the full 0.1 and wraps the time to 0.05.
    emitTime -= time_ - span;
    if (loop && span > 0) {
      time_ = std::fmod(time_, span);
      emitTime = dt;
    } else {
      emitting_ = false;
    }
  }
  owed_ += std::max(0.0f, Finite(rate)) * std::max(0.0f, emitTime);
  // Fractions carry over: a rate of 30 at 60 frames a second owes half a particle a frame and
  // emits one every second frame. Particles refused for lack of room are not owed again.
  const int now = static_cast<int>(owed_);
  owed_ -= static_cast<float>(now);
  Emit(now);
  // Time is below dt only just after a wrap, since the first step after Play leaves it equal to
  // dt. A step spanning several laps gives one burst.
  if (loop && span > 0 && time_ < dt && burst > 0) Emit(burst);
}

void ParticleSystem::Update() {
  Simulate(time().deltaTime());
}

void ParticleSystem::AddInstances(Renderer& renderer) const {
  if (particles_.empty()) return;
  static const std::shared_ptr<Material> plain = std::make_shared<Material>();
  const Material& m = material ? *material : *plain;
  const std::shared_ptr<const Mesh>& shape = Mesh::Primitive(mesh);
  // Fading particles are see-through; solid debris keeps to the opaque batches.
  const bool blended = startColor.a < 1 || endColor.a < 1;
  const float grow = Finite(endSize, 1);
  for (const Particle& p : particles_) {
    // This stays below 1, because Simulate removes a particle once its age reaches its life. Size
    // 0.2 with endSize 3 is 0.4 at half life.
    const float t = p.age / p.life;
    const float side = p.size * Lerp(1, grow, t);
    Mat4 world = glm::translate(Mat4(1), p.position);
    if (p.spinRate != 0 || spin != 0) world *= glm::mat4_cast(AngleAxis(p.angle, p.spinAxis));
    world = glm::scale(world, Vec3(side));
    renderer.AddInstance(shape, m, world, Lerp(startColor, endColor, t), blended);
  }
}

void ParticleSystem::OnEnable() {
  if (Particles* p = app().system<Particles>()) p->Add(*this);
}

void ParticleSystem::OnDisable() {
  if (service_) service_->Remove(*this);
}

// After an ordinary disable service_ is already null and this does nothing.
ParticleSystem::~ParticleSystem() {
  if (service_) service_->Remove(*this);
}

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& b) {
  NF_FIELD(b, mesh);
  NF_FIELD(b, material);
  NF_FIELD(b, maxParticles);
  NF_FIELD(b, burst);
  NF_FIELD(b, rate);
  NF_FIELD(b, duration);
  NF_FIELD(b, loop);
  NF_FIELD(b, playOnAwake);
  NF_FIELD(b, lifetime);
  NF_FIELD(b, speed);
  NF_FIELD(b, size);
  NF_FIELD(b, endSize);
  NF_FIELD(b, startColor);
  NF_FIELD(b, endColor);
  NF_FIELD(b, radius);
  NF_FIELD(b, direction);
  NF_FIELD(b, spread);
  NF_FIELD(b, gravity);
  NF_FIELD(b, drag);
  NF_FIELD(b, spin);
  NF_FIELD(b, seed);
  b.Method("Play", &ParticleSystem::Play);
  b.Method("Stop", &ParticleSystem::Stop);
  b.Property("particleCount", &ParticleSystem::particleCount);
  NF_INTERNAL(b, particles_);
  NF_INTERNAL(b, own_);
  NF_INTERNAL(b, emitting_);
  NF_INTERNAL(b, time_);
  NF_INTERNAL(b, owed_);
  NF_INTERNAL(b, service_);
  NF_INTERNAL(b, index_);
}

Particles::Particles(Application& app) : app_(app) {
  if (Renderer* r = app_.system<Renderer>()) r->AddSceneContributor(*this);
}

Particles::~Particles() {
  // Systems may outlive the service; clearing their pointers keeps a later OnDisable or destructor
  // from calling into it.
  for (ParticleSystem* s : systems_)
    s->service_ = nullptr;
  if (Renderer* r = app_.system<Renderer>()) r->RemoveSceneContributor(*this);
}

void Particles::Add(ParticleSystem& s) {
  // A second Add would list the system twice, draw it twice and spoil its index.
  if (s.service_) return;
  s.service_ = this;
  s.index_ = systems_.size();
  systems_.push_back(&s);
}

void Particles::Remove(ParticleSystem& s) {
  if (s.service_ != this) return;
  // The last one takes its place: order does not matter to blended sparks.
  ParticleSystem* last = systems_.back();
  // Removing A from A, B, C leaves C, B with C at index 0. When the system is itself the last, it
  // is written over itself and then popped.
  systems_[s.index_] = last;
  last->index_ = s.index_;
  systems_.pop_back();
  s.service_ = nullptr;
}

void Particles::AddInstances(Renderer& renderer) {
  for (const ParticleSystem* s : systems_)
    s->AddInstances(renderer);
}

void RegisterParticleTypes(TypeRegistry& types) {
  types.Register<ParticleSystem>();
}

}  // namespace nf
