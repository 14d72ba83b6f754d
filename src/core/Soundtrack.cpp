/*
 * Plays the music of a scene as a set of pieces whose loudness follows the mood of the game. Scene
 * events change the mood and set each loop's target; Update then moves the levels towards the
 * targets and writes them to the audio sources, stopping loops that have faded out. The night is
 * three layers started together, the drums and bass rising with an intensity drawn from the crowd
 * and the survivor's health. The dawn sting and the game-over phrase are one-shots that skip the
 * fading. Awake must run before anything plays, since it records the volumes that the levels
 * scale.
 */
#include "core/Soundtrack.h"

#include "core/Events.h"
#include "core/Vocabulary.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>

namespace nf {

namespace {

// 0 below `from`, 1 from `full` on, a smooth rise between.
float Rise(float x, float from, float full) {
  // Equal or reversed bounds make a plain switch at `from`, which also avoids dividing by zero.
  if (!(full > from)) return x >= from ? 1.0f : 0.0f;
  const float t = std::clamp((x - from) / (full - from), 0.0f, 1.0f);
  // With `from` 0.2 and `full` 0.6, an x of 0.3 gives t = 0.25 and a result of about 0.16.
  return t * t * (3 - 2 * t);
}

bool IsLoop(int piece) {
  return piece != Soundtrack::DawnSting && piece != Soundtrack::GameOver;
}

}  // namespace

AudioSource* Soundtrack::Source(int piece) const {
  const Ref<AudioSource>* sources[kPieces] = {&menuTheme, &dayLoop,   &nightBase,     &nightDrums,
                                              &nightBass, &dawnSting, &gameOverPhrase};
  return piece >= 0 && piece < kPieces ? sources[piece]->get() : nullptr;
}

// A piece without a source reads as 0, even though its entry may still be given a target.
float Soundtrack::Level(int piece) const {
  return piece >= 0 && piece < kPieces && Source(piece) ? pieces_[piece].level : 0;
}

std::vector<float> Soundtrack::levels() const {
  std::vector<float> out;
  for (int i = 0; i < kPieces; ++i)
    out.push_back(Level(i));
  return out;
}

void Soundtrack::Awake() {
  for (int i = 0; i < kPieces; ++i)
    if (AudioSource* s = Source(i)) {
      // The volume set on the source is kept as the piece's full loudness. It has to be read
      // before the source is silenced below.
      pieces_[i].base = AudioDevice::PlayableVolume(s->volume);
      s->group = AudioGroup::Music;
      s->playOnAwake = false;
      s->loop = IsLoop(i);
      s->volume = 0;
    }
  EventChannels& events = scene().events();
  events.Subscribe(*this, &Soundtrack::OnDayComing);
  events.Subscribe(*this, &Soundtrack::OnDayBegins);
  events.Subscribe(*this, &Soundtrack::OnNightBegins);
  events.Subscribe(*this, &Soundtrack::OnRunOver);
  events.Subscribe(*this, &Soundtrack::OnHealth);
  events.Subscribe(*this, &Soundtrack::OnZombieArrived);
  events.Subscribe(*this, &Soundtrack::OnZombieGone);
}

void Soundtrack::OnZombieArrived(const ZombieArrived&) {
  if (present_ < INT32_MAX) ++present_;
}

void Soundtrack::OnZombieGone(const ZombieGone&) {
  present_ = std::max(0, present_ - 1);
}

void Soundtrack::Start() {
  if (Source(Menu))
    Enter(SoundtrackMood::Menu);
  else if (mood == SoundtrackMood::Silent)
    Enter(SoundtrackMood::Day);
}

void Soundtrack::Enter(SoundtrackMood next) {
  mood = next;
  // The one-shots are left alone, so a dawn sting still sounding plays out over the day's loop.
  for (Playing& p : pieces_)
    if (&p != &pieces_[DawnSting] && &p != &pieces_[GameOver]) p.target = 0;
  int piece = -1;
  if (next == SoundtrackMood::Menu) piece = Menu;
  if (next == SoundtrackMood::Day) piece = DayLoop;
  if (piece < 0) return;
  AudioSource* s = Source(piece);
  if (!s) return;
  pieces_[piece].target = 1;
  // A loop still fading out is not restarted: it climbs back from its present level.
  if (!s->isPlaying()) {
    pieces_[piece].level = 0;
    s->volume = 0;
    s->Play();
  }
}

void Soundtrack::StartNight() {
  mood = SoundtrackMood::Night;
  pieces_[DayLoop].target = 0;
  pieces_[Menu].target = 0;
  // The layers are parts of one piece: they start on one sample, silent ones too, so that each
  // comes in on its beat whenever the night calls for it.
  AudioSource* layers[] = {Source(NightBase), Source(NightDrums), Source(NightBass)};
  std::vector<AudioSource*> starting;
  for (int i = 0; i < 3; ++i)
    if (AudioSource* s = layers[i]) {
      pieces_[NightBase + i].level = 0;
      s->volume = 0;
      starting.push_back(s);
    }
  AudioSource::PlayTogether(starting);
  NightTargets();
}

void Soundtrack::NightTargets() {
  pieces_[NightBase].target = 1;
  pieces_[NightDrums].target = Rise(intensity, drumsFrom, drumsFull);
  pieces_[NightBass].target = Rise(intensity, bassFrom, bassFull);
}

void Soundtrack::PlayOnce(int piece) {
  AudioSource* s = Source(piece);
  if (!s) return;
  // Level and target are both set to 1 because one-shots get no fade: the piece sounds at its full
  // volume from the start.
  pieces_[piece].level = pieces_[piece].target = 1;
  s->volume = pieces_[piece].base;
  s->Play();
}

void Soundtrack::OnDayComing(const DayComing&) {
  if (mood == SoundtrackMood::Night) {
    // A night survived: the loops give way to the sting, and the day's loop follows at daybreak.
    mood = SoundtrackMood::Dawn;
    for (int i = NightBase; i <= NightBass; ++i)
      pieces_[i].target = 0;
    PlayOnce(DawnSting);
  } else if (mood == SoundtrackMood::Silent || mood == SoundtrackMood::Menu) {
    Enter(SoundtrackMood::Day);
  }
}

void Soundtrack::OnDayBegins(const DayBegins&) {
  if (mood != SoundtrackMood::Over && mood != SoundtrackMood::Day) Enter(SoundtrackMood::Day);
}

void Soundtrack::OnNightBegins(const NightBegins&) {
  if (mood == SoundtrackMood::Over) return;
  crowd = 0;
  intensity = 0;
  StartNight();
}

void Soundtrack::OnRunOver(const RunOver&) {
  if (mood == SoundtrackMood::Over) return;
  mood = SoundtrackMood::Over;
  // The loops duck at once under the phrase and go once it has ended (Update).
  const float duck = 1 - std::clamp(gameOverDuck, 0.0f, 1.0f);
  // Taking the lower of the two keeps a quiet loop from being raised: with a duck of 0.7, a loop
  // at 1 goes down to 0.7 and one at 0.4 stays there.
  for (int i = 0; i < kPieces; ++i)
    if (IsLoop(i)) pieces_[i].target = std::min(pieces_[i].level, duck);
  pieces_[DawnSting].target = 0;
  PlayOnce(GameOver);
}

void Soundtrack::OnHealth(const SurvivorHealthChanged& e) {
  // Without a usable reading the survivor counts as unhurt, which adds nothing to the intensity.
  health = e.full > 0 && std::isfinite(e.health) ? std::clamp(e.health / e.full, 0.0f, 1.0f) : 1;
}

void Soundtrack::Fade(int piece, float seconds) {
  Playing& p = pieces_[piece];
  // The step is the share of a full fade this frame covers: 0.1 s of a 2 s fade is 0.05, or 0.25
  // once the run is over. A fade time that is zero, negative or not finite gives 1, a full change
  // in one frame.
  const float step = fadeTime > 0 && std::isfinite(fadeTime) ? seconds / fadeTime : 1;
  // Under the game-over phrase the loops duck within a fifth of a fade.
  const float rate = mood == SoundtrackMood::Over ? 5 * step : step;
  p.level =
      p.level < p.target ? std::min(p.target, p.level + rate) : std::max(p.target, p.level - rate);
}

void Soundtrack::Update() {
  // Unscaled time keeps the fades moving when game time is slowed or paused.
  const float dt = time().unscaledDeltaTime();
  if (mood == SoundtrackMood::Night) {
    // The search replaces the count kept so far rather than adding to it, so figures already
    // announced are not counted twice.
    if (!presentCounted_) {
      // Those placed before this listened are found once; announcements keep the count.
      std::vector<GameObject*> found;
      scene().FindGameObjectsWithTag(vocab::kTagEnemy, found);
      present_ = static_cast<int32_t>(found.size());
      presentCounted_ = true;
    }
    crowd = present_;
    const float crowded = fullCrowd > 0 ? static_cast<float>(crowd) / fullCrowd : 0;
    // The stronger of the two pressures decides: a crowd at 0.25 of full with health at 0.4 gives
    // 0.6.
    intensity = std::clamp(std::max(crowded, 1 - health), 0.0f, 1.0f);
    NightTargets();
  }
  AudioSource* phrase = Source(GameOver);
  // With no phrase to play, or once it has ended, the ducked loops are sent to silence. This runs
  // before the fading below, so it takes effect in the same frame.
  if (mood == SoundtrackMood::Over && !(phrase && phrase->isPlaying()))
    for (int i = 0; i < kPieces; ++i)
      if (IsLoop(i)) pieces_[i].target = 0;
  for (int i = 0; i < kPieces; ++i) {
    AudioSource* s = Source(i);
    if (!s) continue;
    if (!IsLoop(i)) {
      // A one-shot plays at its level until it ends.
      if (!s->isPlaying()) pieces_[i].level = pieces_[i].target = 0;
      continue;
    }
    Fade(i, dt);
    s->volume = pieces_[i].base * pieces_[i].level;
    // A silent night layer plays on by night, keeping its place in the beat for when it is called.
    const bool keep = mood == SoundtrackMood::Night && i >= NightBase && i <= NightBass;
    // Both level and target must be at 0, so a loop just asked to rise from silence is not
    // stopped.
    if (!keep && pieces_[i].level <= 0 && pieces_[i].target <= 0 && s->isPlaying()) s->Stop();
  }
}

void Soundtrack::Describe(TypeBuilder<Soundtrack>& b) {
  NF_FIELD(b, menuTheme);
  NF_FIELD(b, dayLoop);
  NF_FIELD(b, nightBase);
  NF_FIELD(b, nightDrums);
  NF_FIELD(b, nightBass);
  NF_FIELD(b, dawnSting);
  NF_FIELD(b, gameOverPhrase);
  NF_FIELD(b, fullCrowd);
  NF_FIELD(b, drumsFrom);
  NF_FIELD(b, drumsFull);
  NF_FIELD(b, bassFrom);
  NF_FIELD(b, bassFull);
  NF_FIELD(b, fadeTime);
  NF_FIELD(b, gameOverDuck);
  NF_FIELD(b, mood);
  NF_FIELD(b, intensity);
  NF_FIELD(b, crowd);
  NF_FIELD(b, health);
  b.Property("levels", &Soundtrack::levels);
  NF_INTERNAL(b, pieces_);
  NF_INTERNAL(b, present_);
  NF_INTERNAL(b, presentCounted_);
}

}  // namespace nf
