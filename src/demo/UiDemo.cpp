/*
 * Start fills the list with one button per label, and all of them share one handler: Choose learns
 * which was pressed from the interface system's current selection, not from an argument.
 * Separately, Update drives the bars from one clock and the scout from the joystick, then writes
 * the status line from the steering and the last choice. References are tested before use, so a
 * screen with pieces left out still runs.
 */
#include "demo/UiDemo.h"

#include "platform/animation/Animation.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <cmath>
#include <cstdio>

namespace nf {

void UiDemo::Describe(TypeBuilder<UiDemo>& b) {
  NF_FIELD(b, buttonTemplate);
  NF_FIELD(b, list);
  NF_FIELD(b, labels);
  NF_FIELD(b, status);
  NF_FIELD(b, health);
  NF_FIELD(b, cooldown);
  NF_FIELD(b, joystick);
  NF_FIELD(b, scout);
  NF_FIELD(b, scoutSpeed);
  NF_FIELD(b, explosion);
  NF_FIELD(b, fader);
  NF_FIELD(b, chosen);
  b.Method("Choose", &UiDemo::Choose);
  NF_INTERNAL(b, clock_);
}

void UiDemo::Start() {
  if (!buttonTemplate || !list) return;
  for (size_t i = 0; i < labels.size(); ++i) {
    GameObject& button = Instantiate(*buttonTemplate, &list->transform());
    button.SetName(std::to_string(i));  // the handler reads the index back from the name
    if (auto* label = button.GetComponentInChildren<Text>()) label->text = labels[i];
    if (auto* b = button.GetComponent<Button>()) b->AddListener([this] { Choose(); });
  }
}

void UiDemo::Choose() {
  auto* ui = app().system<UiSystem>();
  GameObject* selected = ui ? ui->currentSelectedGameObject() : nullptr;
  if (!selected) return;
  const int index = std::atoi(selected->name().c_str());
  // An index outside the labels falls back to the element's name: with three labels, "7" is
  // reported as "7".
  chosen =
      index >= 0 && static_cast<size_t>(index) < labels.size() ? labels[index] : selected->name();
  switch (index) {
    case 0:
      if (Animator* a = scout ? scout->GetComponent<Animator>() : nullptr) a->SetTrigger("Attack");
      break;
    case 1:
      if (AudioSource* s = explosion.get()) s->Play();
      break;
    case 2:
      if (Animator* f = fader.get()) f->SetTrigger("FadeOut");
      break;
    default:
      break;
  }
}

void UiDemo::Update() {
  clock_ += time().deltaTime();
  // Swings between 0.15 and 0.95, so the bar is never quite empty or full; one swing takes about
  // nine seconds.
  if (Image* h = health.get()) h->fillAmount = 0.55f + 0.4f * std::sin(clock_ * 0.7f);
  // Fills over three seconds, then starts again from empty: a clock of 4.5 gives 0.5.
  if (Image* c = cooldown.get()) c->fillAmount = std::fmod(clock_ / 3, 1.0f);
  Vec2 steer{0, 0};
  if (FixedJoystick* j = joystick.get()) steer = j->Direction();
  // Set even when the stick is at rest, so that the animator receives the 0 that ends a walk.
  if (Animator* a = scout ? scout->GetComponent<Animator>() : nullptr)
    a->SetFloat("Speed", glm::length(steer));
  // A centred stick gives no direction to look in, so the scout keeps its last facing.
  if (GameObject* s = scout.get(); s && glm::length(steer) > 0) {
    const Vec3 move(steer.x, 0, steer.y);
    // The steering is not normalised, so half deflection walks at half of scoutSpeed.
    s->transform().Translate(move * scoutSpeed * time().deltaTime());
    s->transform().SetRotation(LookRotation(move));
  }
  if (Text* t = status.get()) {
    char line[160];
    // A label too long for the buffer is cut short, still terminated.
    std::snprintf(line, sizeof line, "Joystick %+.2f %+.2f\nChosen: %s", steer.x, steer.y,
                  chosen.empty() ? "nothing yet" : chosen.c_str());
    t->text = line;
  }
}

}  // namespace nf
