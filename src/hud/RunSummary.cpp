#include "hud/RunSummary.h"

#include "core/Events.h"
#include "core/Vocabulary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/settings/Settings.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace nf {

namespace {

void Write(const Ref<Text>& label, const std::string& text) {
  if (Text* t = label.get()) t->text = text;
}

}  // namespace

void RunSummary::Describe(TypeBuilder<RunSummary>& b) {
  NF_FIELD(b, otherCaption).Required();
  NF_FIELD(b, otherValue).Required();
  NF_FIELD(b, moneyValue).Required();
  NF_FIELD(b, newBest).Required();
  NF_FIELD(b, bestShown);
  NF_STATE(b, kills);
  NF_STATE(b, moneyEarned);
  NF_STATE(b, nightSeconds);
  NF_STATE(b, inNight);
  NF_STATE(b, over);
  NF_STATE(b, told);
  NF_STATE(b, beatBest);
}

void RunSummary::Awake() {
  EventChannels& events = scene().events();
  events.Subscribe(*this, &RunSummary::OnNightBegins);
  events.Subscribe(*this, &RunSummary::OnDayComing);
  events.Subscribe(*this, &RunSummary::OnZombieKilled);
  events.Subscribe(*this, &RunSummary::OnMoneyChanged);
  events.Subscribe(*this, &RunSummary::OnRunOver);
  events.Subscribe(*this, &RunSummary::OnRunReset);
  if (GameObject* moment = newBest.get()) moment->SetActive(false);
}

void RunSummary::Update() {
  if (!inNight || over) return;
  const float dt = time().deltaTime();
  if (std::isfinite(dt) && dt > 0) nightSeconds += dt;
}

void RunSummary::OnNightBegins(const NightBegins&) {
  if (!over) inNight = true;
}

void RunSummary::OnDayComing(const DayComing&) {
  inNight = false;
}

void RunSummary::OnZombieKilled(const ZombieKilled& killed) {
  kills = std::max(kills, killed.kills);
  // A zombie that falls to a mine after the survivor still counts, on the panel too.
  if (told) Tell();
}

void RunSummary::OnMoneyChanged(const MoneyChanged& changed) {
  if (changed.change <= 0) return;
  moneyEarned = SaturatingAdd(moneyEarned, changed.change);
  // The money lying about is picked up as the panel comes: it shows in the sum.
  if (told) Tell();
}

void RunSummary::OnRunOver(const RunOver&) {
  over = true;
  inNight = false;
}

void RunSummary::OnRunReset(const RunReset& reset) {
  // A second announcement of the same end finds the best already stored as this run's score:
  // the moment it had stays.
  beatBest = beatBest || reset.score > reset.previousBest;
  told = true;
  Tell();
}

void RunSummary::Tell() {
  const bool time = settings().GetInt(vocab::kModType) == vocab::kModeLongNight;
  Write(otherCaption, std::string(time ? vocab::kSummaryTime : vocab::kSummaryKills));
  Write(otherValue, time ? MinutesAndSeconds(nightSeconds) : std::to_string(kills));
  Write(moneyValue, std::to_string(moneyEarned));
  for (const Ref<GameObject>& o : bestShown)
    if (GameObject* g = o.get()) g->SetActive(!beatBest);
  // Shown once: switching it on again would start its moment over.
  if (GameObject* moment = newBest.get(); moment && moment->activeSelf() != beatBest)
    moment->SetActive(beatBest);
}

std::string RunSummary::MinutesAndSeconds(float seconds) {
  const double whole = std::isfinite(seconds) ? std::floor(std::max(0.f, seconds)) : 0;
  const auto total = static_cast<int64_t>(std::min(whole, 1e12));
  const int64_t rest = total % 60;
  return std::to_string(total / 60) + std::string(vocab::kMinutesMark) + (rest < 10 ? "0" : "") +
         std::to_string(rest);
}

}  // namespace nf
