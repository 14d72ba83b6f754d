#pragma once
// Particles: many short-lived bits (sparks, flame, smoke, debris) that a system emits, moves and
// fades, drawn together: every live particle of every system that shares a mesh and a
// material is one instance of one draw batch, so a hundred bursts cost what one does.
//
// A system is a component with the look of its particles and the ranges they are drawn from
// (a particle's lifetime, speed and size each lie between the two numbers given). It emits a
// burst when it plays and then `rate` a second for `duration` seconds (again and again when it
// loops). Each particle starts within `radius` of the object, flies out along `direction`
// (spread 0: exactly so, 1: anywhere in the half-space around it, 2: any way at all), falls by
// `gravity`, slows by `drag`, grows from its size to `endSize` times it and turns from
// `startColor` to `endColor`. A system with a seed draws the same particles every run; one
// without is given a seed of its own by the service, in the order systems wake, so a run
// repeats them as well. Particles never draw from the game's generator: how an effect looks
// changes nothing of the play.

#include "platform/app/Application.h"
#include "platform/app/Random.h"
#include "platform/math/Math.h"
#include "platform/render/DrawContributor.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace nf {

class Particles;
class Renderer;
class TypeRegistry;

/// Emits, moves and fades particles at its object.
class ParticleSystem : public Behaviour {
 public:
  /// The shape of each particle, and what it is drawn with.
  PrimitiveType mesh = PrimitiveType::Sphere;
  std::shared_ptr<Material> material;
  /// The most particles alive at once; further ones are not emitted.
  int32_t maxParticles = 64;
  /// Particles emitted at once when it plays.
  int32_t burst = 0;
  /// Particles a second while it emits, for `duration` seconds.
  float rate = 0;
  float duration = 1;
  bool loop = false;
  bool playOnAwake = true;
  /// Ranges a particle's lifetime (seconds), speed (units a second) and size (units) are drawn
  /// from.
  Vec2 lifetime{1, 1};
  Vec2 speed{1, 1};
  Vec2 size{0.2f, 0.2f};
  /// What the size is multiplied by at the end of a particle's life.
  float endSize = 1;
  Color startColor = Color::White();
  Color endColor = Color::White();
  /// Where particles start (within this distance of the object) and the way they fly.
  float radius = 0;
  Vec3 direction{0, 1, 0};
  float spread = 1;
  /// Downwards pull (units a second squared) and the share of speed lost each second.
  float gravity = 0;
  float drag = 0;
  /// Degrees a second a particle may turn, at most (each turns at its own rate).
  float spin = 0;
  /// The seed of this system's own sequence; 0: one the service hands out.
  int32_t seed = 0;

  /// Starts emitting afresh (a burst, then the rate); particles already out fly on.
  void Play();
  /// Stops emitting; those out live their lives.
  void Stop() { emitting_ = false; }
  /// Emits `count` particles now (as many as there is room for).
  void Emit(int count);
  /// Live particles.
  int particleCount() const { return static_cast<int>(particles_.size()); }
  /// Whether it emits or has particles alive.
  bool isAlive() const { return emitting_ || !particles_.empty(); }
  /// Moves the particles on by `dt` seconds and emits what the rate asks for (Update does it
  /// with the frame's time).
  void Simulate(float dt);
  /// Adds every live particle to the frame's batches.
  void AddInstances(Renderer& renderer) const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  ~ParticleSystem() override;
  static void Describe(TypeBuilder<ParticleSystem>& b);

 private:
  struct Particle {
    Vec3 position, velocity, spinAxis;
    float age, life, size, spinRate, angle;
  };
  std::vector<Particle> particles_;
  Random own_;
  bool emitting_ = false;
  float time_ = 0, owed_ = 0;
  Particles* service_ = nullptr;
  size_t index_ = 0;  // place in the service's list
  friend class Particles;
  Vec3 Direction();
};

/// Hands every enabled particle system's particles to the renderer each frame.
class Particles final : public EngineSystem, public SceneContributor {
 public:
  explicit Particles(Application& app);
  ~Particles() override;
  /// Systems enabled in the running scene.
  size_t systemCount() const { return systems_.size(); }
  /// A seed for a system that names none: the next of a sequence that starts with the run.
  uint64_t NextSeed() { return ++seeds_; }
  void AddInstances(Renderer& renderer) override;

  // For the components.
  void Add(ParticleSystem& s);
  void Remove(ParticleSystem& s);

 private:
  Application& app_;
  std::vector<ParticleSystem*> systems_;
  uint64_t seeds_ = 0;
};

/// Registers the particle component for data files.
void RegisterParticleTypes(TypeRegistry& types);

}  // namespace nf
