/*
 * Carries the player's options between the stored settings, the running game and the code that
 * holds them. Values pass through the clamps both on reading and on writing, so a number out of
 * range in either place is corrected on its way. Load is the whole path as a scene starts: the old
 * key is moved first, then the options are read, then volumes and interface size are handed to the
 * audio and the UI.
 */
#include "core/GameOptions.h"

#include "core/Vocabulary.h"
#include "platform/app/Application.h"
#include "platform/audio/Audio.h"
#include "platform/settings/Settings.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <string_view>

namespace nf {

namespace {

// Asks for the key before reading it, so that a stored 0 counts as a choice and only an absent key
// takes the default.
int32_t StoredOr(const Settings& s, std::string_view key, int32_t fallback) {
  return s.HasKey(key) ? s.GetInt(key) : fallback;
}

}  // namespace

int GameOptions::ClampVolume(int64_t percent) {
  return static_cast<int>(std::clamp<int64_t>(percent, 0, kMaxVolume));
}

int GameOptions::ClampScale(int64_t percent) {
  const int64_t inRange = std::clamp<int64_t>(percent, kMinScale, kMaxScale);
  // Adding half a step before the whole-number division rounds to the nearest step, halves going
  // up: 114 gives (34 + 5) / 10 = 3 steps, so 110, while 115 gives 4 steps, so 120. Clamping first
  // keeps the difference from going negative.
  const int64_t steps = (inRange - kMinScale + kScaleStep / 2) / kScaleStep;
  return static_cast<int>(std::min<int64_t>(kMinScale + steps * kScaleStep, kMaxScale));
}

int GameOptions::ClampShadows(int64_t mode) {
  return mode == Renderer::kShadowsOn || mode == Renderer::kShadowsOff ? static_cast<int>(mode)
                                                                       : Renderer::kShadowsAuto;
}

GameOptions GameOptions::Read(const Settings& s) {
  const GameOptions d;
  GameOptions o;
  o.musicVolume = ClampVolume(StoredOr(s, vocab::kOptionMusicVolume, d.musicVolume));
  o.effectsVolume = ClampVolume(StoredOr(s, vocab::kOptionEffectsVolume, d.effectsVolume));
  // The switches are stored as numbers: any value but 0 reads as on.
  o.vibration = StoredOr(s, vocab::kOptionVibration, d.vibration) != 0;
  o.leftHanded = StoredOr(s, vocab::kOptionLeftHanded, d.leftHanded) != 0;
  o.interfaceScale = ClampScale(StoredOr(s, vocab::kOptionInterfaceScale, d.interfaceScale));
  o.screenShake = StoredOr(s, vocab::kOptionScreenShake, d.screenShake) != 0;
  o.shadows = ClampShadows(StoredOr(s, vocab::kOptionShadows, d.shadows));
  return o;
}

void GameOptions::Write(Settings& s) const {
  // One commit for the lot when called outside a frame.
  Settings::Frame frame(s);
  s.SetInt(vocab::kOptionMusicVolume, ClampVolume(musicVolume));
  s.SetInt(vocab::kOptionEffectsVolume, ClampVolume(effectsVolume));
  s.SetInt(vocab::kOptionVibration, vibration ? 1 : 0);
  s.SetInt(vocab::kOptionLeftHanded, leftHanded ? 1 : 0);
  s.SetInt(vocab::kOptionInterfaceScale, ClampScale(interfaceScale));
  s.SetInt(vocab::kOptionScreenShake, screenShake ? 1 : 0);
  s.SetInt(vocab::kOptionShadows, ClampShadows(shadows));
}

void GameOptions::Apply(Application& app) const {
  // A system the application lacks is passed over. The other options are not pushed anywhere from
  // here.
  if (Audio* audio = app.system<Audio>()) {
    audio->musicVolume = static_cast<float>(ClampVolume(musicVolume)) / kMaxVolume;
    audio->effectsVolume = static_cast<float>(ClampVolume(effectsVolume)) / kMaxVolume;
  }
  if (UiSystem* ui = app.system<UiSystem>())
    ui->SetInterfaceScale(static_cast<float>(ClampScale(interfaceScale)) / 100.0f);
}

void GameOptions::MoveLegacyKeys(Settings& s) {
  if (!s.HasKey(Renderer::kLegacyShadowsKey)) return;
  Settings::Frame frame(s);
  // An option already stored wins over the old value. The old key is deleted in both cases, so the
  // next call returns at once.
  if (!s.HasKey(vocab::kOptionShadows))
    s.SetInt(vocab::kOptionShadows, ClampShadows(s.GetInt(Renderer::kLegacyShadowsKey)));
  s.DeleteKey(Renderer::kLegacyShadowsKey);
}

GameOptions GameOptions::Load(Application& app) {
  MoveLegacyKeys(app.settings());
  const GameOptions options = Read(app.settings());
  options.Apply(app);
  return options;
}

}  // namespace nf
