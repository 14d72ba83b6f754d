#pragma once
// The music that follows the run. The menu theme on the menu; by day the calm loop; by night a
// base with drums and bass that come in as the crowd grows or the survivor's health falls (three
// loops of one length, started on one sample and faded here); the dawn sting when a night has
// been survived, and the game-over phrase when the survivor falls, under which the loops duck
// away. It hears the run through core's events and counts the crowd by its tag; every source
// plays in the music group, so the player's music volume rules all of it.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <array>
#include <vector>

namespace nf {

class AudioSource;
class GameObject;
struct DayBegins;
struct DayComing;
struct NightBegins;
struct RunOver;
struct SurvivorHealthChanged;
struct ZombieArrived;
struct ZombieGone;

#define NF_SOUNDTRACK_MOODS(X) X(Silent, 0) X(Menu, 1) X(Day, 2) X(Night, 3) X(Dawn, 4) X(Over, 5)
NF_NAMED_ENUM(SoundtrackMood, NF_SOUNDTRACK_MOODS)

class Soundtrack : public Behaviour {
 public:
  /// The pieces, each on a source of its own (the loops loop): any may be missing.
  Ref<AudioSource> menuTheme;
  Ref<AudioSource> dayLoop;
  Ref<AudioSource> nightBase;
  Ref<AudioSource> nightDrums;
  Ref<AudioSource> nightBass;
  Ref<AudioSource> dawnSting;
  Ref<AudioSource> gameOverPhrase;
  /// Zombies alive at which the crowd alone makes the night as dangerous as it gets.
  int32_t fullCrowd = 30;
  /// The night's danger at which the drums start to come in and are in full, and the bass.
  float drumsFrom = 0.1f, drumsFull = 0.4f, bassFrom = 0.35f, bassFull = 0.75f;
  /// Seconds a loop takes to fade all the way in or out.
  float fadeTime = 2;
  /// The share of their level the loops lose under the game-over phrase.
  float gameOverDuck = 0.8f;
  /// What plays now.
  SoundtrackMood mood = SoundtrackMood::Silent;
  /// The night's danger, 0..1: the crowd's share of fullCrowd or the health lost, the larger.
  float intensity = 0;
  /// Zombies alive when last counted, and the survivor's share of full health.
  int32_t crowd = 0;
  float health = 1;

  /// Hears the day, the night and the end of the run; notes each source's level in the data.
  void Awake() override;
  /// The menu theme where there is one, else the first day's loop.
  void Start() override;
  /// Counts the crowd by night, and moves every piece's level toward where the mood wants it.
  void Update() override;
  /// The level a piece is at now, a share of its level in the data (0..1); 0 for none.
  float Level(int piece) const;
  /// Every piece's level, in the order of Piece (for the console).
  std::vector<float> levels() const;
  static void Describe(TypeBuilder<Soundtrack>& b);

  /// The pieces in the order Level counts them.
  enum Piece { Menu, DayLoop, NightBase, NightDrums, NightBass, DawnSting, GameOver, kPieces };

 private:
  struct Playing {
    float base = 1, level = 0, target = 0;
  };
  AudioSource* Source(int piece) const;
  void Enter(SoundtrackMood next);
  void StartNight();
  void PlayOnce(int piece);
  void NightTargets();
  void Fade(int piece, float seconds);
  void OnDayComing(const DayComing&);
  void OnDayBegins(const DayBegins&);
  void OnNightBegins(const NightBegins&);
  void OnRunOver(const RunOver&);
  void OnHealth(const SurvivorHealthChanged& e);
  void OnZombieArrived(const ZombieArrived&);
  void OnZombieGone(const ZombieGone&);

  std::array<Playing, kPieces> pieces_{};
  // The zombies in the scene, counted once at the first night's update and kept by their
  // announcements after that.
  int32_t present_ = 0;
  bool presentCounted_ = false;
};

}  // namespace nf
