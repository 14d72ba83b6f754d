/*
 * Edits the player's options from named button methods, working on the copy held in options_. Each
 * step or toggle changes one value in a duplicate and passes it to Change, which keeps, stores and
 * applies it and then refreshes the labels. ReplayGuide goes around that path, because the guide's
 * progress is a settings key of its own. Open reads the stored options again before it shows the
 * screen.
 */
#include "hud/SettingsPanel.h"

#include "core/Vocabulary.h"
#include "hud/FirstDayGuide.h"
#include "platform/app/Application.h"
#include "platform/haptics/Rumble.h"
#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"
#include "platform/settings/Settings.h"
#include "platform/ui/UI.h"

#include <string>
#include <string_view>

namespace nf {

namespace {

void Put(const Ref<Text>& label, const std::string& text) {
  if (Text* t = label.get()) t->text = text;
}

std::string OnOff(bool on) {
  return std::string(on ? vocab::kOptionOn : vocab::kOptionOff);
}

std::string Percent(int value) {
  return std::to_string(value) + std::string(vocab::kOptionPercent);
}

// A step count from a button; a huge one only needs to reach either end.
int64_t Steps(int steps, int step) {
  // Widened before multiplying, since the product may not fit an int: 2,000,000,000 steps of 5
  // make 10,000,000,000. The callers' sums are then 64-bit too, and are clamped only afterwards.
  return static_cast<int64_t>(steps) * step;
}

}  // namespace

void SettingsPanel::Describe(TypeBuilder<SettingsPanel>& b) {
  // None of these is marked Required, so each reference is tested for null before use.
  NF_FIELD(b, screen);
  NF_FIELD(b, musicValue);
  NF_FIELD(b, effectsValue);
  NF_FIELD(b, vibrationValue);
  NF_FIELD(b, vibrationRow);
  NF_FIELD(b, leftHandedValue);
  NF_FIELD(b, scaleValue);
  NF_FIELD(b, shakeValue);
  NF_FIELD(b, shadowsValue);
  NF_FIELD(b, guideValue);
  NF_INTERNAL(b, options_);
  b.Method("Open", &SettingsPanel::Open);
  b.Method("Close", &SettingsPanel::Close);
  b.Method("StepMusic", &SettingsPanel::StepMusic);
  b.Method("StepEffects", &SettingsPanel::StepEffects);
  b.Method("StepScale", &SettingsPanel::StepScale);
  b.Method("ToggleVibration", &SettingsPanel::ToggleVibration);
  b.Method("ToggleLeftHanded", &SettingsPanel::ToggleLeftHanded);
  b.Method("ToggleShake", &SettingsPanel::ToggleShake);
  b.Method("ToggleShadows", &SettingsPanel::ToggleShadows);
  b.Method("ReplayGuide", &SettingsPanel::ReplayGuide);
}

void SettingsPanel::Awake() {
  options_ = GameOptions::Load(app());
  ShowValues();
}

void SettingsPanel::Open() {
  // Change stores from this copy, so a stale one could undo options stored elsewhere since Awake.
  options_ = GameOptions::Read(settings());
  ShowValues();
  if (GameObject* s = screen.get())
    s->SetActive(true);
  else
    log().Error(gameObject().name() + ": SettingsPanel has no screen to show");
}

void SettingsPanel::Close() {
  if (GameObject* s = screen.get()) s->SetActive(false);
}

// Returns true only when it closed an open panel, so a caller can tell whether there was anything
// to close.
bool SettingsPanel::CloseOpen(const Component& from) {
  GameObject* holder = from.FindWithTag(vocab::kTagSettings);
  SettingsPanel* panel = holder ? holder->GetComponent<SettingsPanel>() : nullptr;
  if (!panel || !panel->isOpen()) return false;
  panel->Close();
  return true;
}

bool SettingsPanel::isOpen() const {
  // A panel without a screen counts as closed.
  const GameObject* s = screen.get();
  return s && s->activeSelf();
}

void SettingsPanel::StepMusic(int steps) {
  GameOptions o = options_;
  o.musicVolume = GameOptions::ClampVolume(o.musicVolume + Steps(steps, GameOptions::kVolumeStep));
  Change(o);
}

void SettingsPanel::StepEffects(int steps) {
  GameOptions o = options_;
  o.effectsVolume =
      GameOptions::ClampVolume(o.effectsVolume + Steps(steps, GameOptions::kVolumeStep));
  Change(o);
}

void SettingsPanel::StepScale(int steps) {
  GameOptions o = options_;
  o.interfaceScale =
      GameOptions::ClampScale(o.interfaceScale + Steps(steps, GameOptions::kScaleStep));
  Change(o);
}

void SettingsPanel::ToggleVibration() {
  GameOptions o = options_;
  o.vibration = !o.vibration;
  Change(o);
}

void SettingsPanel::ToggleLeftHanded() {
  GameOptions o = options_;
  o.leftHanded = !o.leftHanded;
  Change(o);
}

void SettingsPanel::ToggleShake() {
  GameOptions o = options_;
  o.screenShake = !o.screenShake;
  Change(o);
}

// The result is an explicit on or off, never automatic: with automatic shadows being drawn, one
// press stores off and the next on.
void SettingsPanel::ToggleShadows() {
  GameOptions o = options_;
  // From what is drawn now: automatic shadows may be on or off depending on the device.
  o.shadows = ShadowsShown() ? Renderer::kShadowsOff : Renderer::kShadowsOn;
  Change(o);
}

// The order matters: ShowValues asks the renderer about shadows, so it has to come after Apply or
// the label could show the state before the change.
void SettingsPanel::Change(const GameOptions& changed) {
  options_ = changed;
  options_.Write(settings());
  options_.Apply(app());
  ShowValues();
}

void SettingsPanel::ReplayGuide() {
  // Cleared even when no guide is found below; the label then reads as queued.
  settings().SetInt(vocab::kGuideDone, 0);
  if (GameObject* holder = FindWithTag(vocab::kTagGuide))
    if (FirstDayGuide* guide = holder->GetComponent<FirstDayGuide>()) guide->Restart();
  ShowValues();
}

// What the renderer reports wins over the option. Without a renderer, any setting but off counts
// as shown, automatic included.
bool SettingsPanel::ShadowsShown() const {
  if (const Renderer* r = app().system<Renderer>()) return r->shadows();
  return options_.shadows != Renderer::kShadowsOff;
}

void SettingsPanel::ShowValues() {
  if (GameObject* row = vibrationRow.get()) {
    const Rumble* rumble = app().system<Rumble>();
    // Hidden only when a rumble system exists and reports itself absent; with no such system the
    // row stays.
    row->SetActive(!(rumble && rumble->absent()));
  }
  Put(musicValue, Percent(options_.musicVolume));
  Put(effectsValue, Percent(options_.effectsVolume));
  Put(vibrationValue, OnOff(options_.vibration));
  Put(leftHandedValue, OnOff(options_.leftHanded));
  Put(scaleValue, Percent(options_.interfaceScale));
  Put(shakeValue, OnOff(options_.screenShake));
  Put(shadowsValue, OnOff(ShadowsShown()));
  Put(guideValue, std::string(settings().GetInt(vocab::kGuideDone) != 0 ? vocab::kGuideReplay
                                                                        : vocab::kGuideQueued));
}

}  // namespace nf
