#include "core/Feedback.h"

#include "core/GameOptions.h"
#include "core/ViewShake.h"
#include "core/Vocabulary.h"
#include "platform/app/Application.h"
#include "platform/audio/Audio.h"
#include "platform/haptics/Rumble.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

#include <cmath>

namespace nf {

namespace {

// A bite: a short, firm buzz and a small jolt of the view.
constexpr float kBiteRumble = 0.55f, kBiteRumbleSeconds = 0.18f;
constexpr float kBiteShake = 0.12f, kBiteShakeSeconds = 0.25f;
// An explosion at the survivor's feet; farther ones are weaker by their distance.
constexpr float kBlastRumble = 0.9f, kBlastRumbleSeconds = 0.35f;
constexpr float kBlastShake = 0.35f, kBlastShakeSeconds = 0.45f;

ViewShake* ViewOf(const Component& from) {
  GameObject* camera = from.FindWithTag(vocab::kTagMainCamera);
  return camera ? camera->GetComponent<ViewShake>() : nullptr;
}

void Feel(Component& from, float strength, float rumble, float rumbleSeconds, float shake,
          float shakeSeconds) {
  const GameOptions options = GameOptions::Read(from.settings());
  if (options.vibration)
    if (Rumble* r = from.app().system<Rumble>()) r->Play(rumble * strength, rumbleSeconds);
  if (options.screenShake)
    if (ViewShake* view = ViewOf(from)) view->Shake(shake * strength, shakeSeconds);
}

}  // namespace

void FeelBite(Component& from) {
  Feel(from, 1, kBiteRumble, kBiteRumbleSeconds, kBiteShake, kBiteShakeSeconds);
}

void FeelExplosion(Component& from, const Vec3& centre) {
  // The blast is heard wherever it is, so the music gives it room wherever it is.
  if (Audio* audio = from.app().system<Audio>())
    audio->Duck(AudioGroup::Music, kBlastDuck, kBlastDuckSeconds);
  const GameObject* survivor = from.FindWithTag(vocab::kTagCharacter);
  if (!survivor) return;
  const float distance = glm::distance(survivor->transform().position(), centre);
  if (!std::isfinite(distance) || distance >= kExplosionReach) return;
  const float nearness = 1 - distance / kExplosionReach;
  Feel(from, nearness, kBlastRumble, kBlastRumbleSeconds, kBlastShake, kBlastShakeSeconds);
}

}  // namespace nf
