#pragma once
// The game-over panel's account of the run beside its score: the zombies killed where the score
// counts nights (Classic, Horde), the time survived where it counts kills (the long night, one
// night that never ends), and the money earned; and the moment of a new best when the run beat
// the map's stored best in its mode. It learns all of it from the run's announcements.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nf {

class Text;
struct DayComing;
struct MoneyChanged;
struct NightBegins;
struct RunOver;
struct RunReset;
struct ZombieKilled;

class RunSummary : public Behaviour {
 public:
  /// The caption and the value of the figure beside the score: kills, or the time survived.
  Ref<Text> otherCaption;
  Ref<Text> otherValue;
  /// The money earned this run.
  Ref<Text> moneyValue;
  /// The "New best" moment, shown only when the run beat the stored best.
  Ref<GameObject> newBest;
  /// What tells the stored best (its caption and number), shown when there is no new best.
  std::vector<Ref<GameObject>> bestShown;

  /// The run's kills so far.
  int32_t kills = 0;
  /// The money the run has earned so far (what was spent is not taken off).
  int32_t moneyEarned = 0;
  /// Seconds of game time spent in the nights of this run.
  float nightSeconds = 0;
  /// True from a night's start until its dawn or the end of the run.
  bool inNight = false;
  /// True once the survivor has fallen: no more time is counted.
  bool over = false;
  /// True once the game-over panel shows.
  bool told = false;
  /// True when the run beat the stored best of its map and mode.
  bool beatBest = false;

  /// Listens to the run's announcements.
  void Awake() override;
  /// Counts the time of the night.
  void Update() override;

  /// A time in whole seconds as minutes and two-digit seconds ("4:07").
  static std::string MinutesAndSeconds(float seconds);

  static void Describe(TypeBuilder<RunSummary>& b);

 private:
  void OnNightBegins(const NightBegins&);
  void OnDayComing(const DayComing&);
  void OnZombieKilled(const ZombieKilled& killed);
  void OnMoneyChanged(const MoneyChanged& changed);
  void OnRunOver(const RunOver&);
  void OnRunReset(const RunReset& reset);
  /// Writes the figures and shows the new best or the stored one.
  void Tell();
};

}  // namespace nf
