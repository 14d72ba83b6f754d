#pragma once
// Keyframed animation: clips of tracks over children's local position, rotation and scale and
// over image and material colours, with events at clip times; controllers of states and
// transitions driven by trigger and float parameters; and the Animator that plays them.
//
// A clip file (Animations/Walk.json):
//   { "length": 1, "loop": true,
//     "tracks": [ { "path": "Body/Arm", "property": "localRotation", "keys": [[0, 0, 0, 0], [0.5,
//     40, 0, 0]] } ], "events": [ { "time": 1, "component": "Fader", "method": "OnFadeComplete" } ]
//     }
// Properties: localPosition, localRotation (Euler degrees), localScale (three numbers a key),
// localQuaternion (a rotation as x, y, z, w; blended the short way round), color (the Image's)
// and materialColor (the MeshRenderer's own material; four numbers a key). A track may say
// "interpolation": "step" to hold each key's value until the next one (the default is "linear").
//
// A model's animations are clips too, named by the model's resource path, '#' and the
// animation's name ("Models/Zombie#Walk"); their tracks reach the nodes of the figure a
// ModelRenderer on the same object shows ("Zombie/Root/Hips"), in its pose, or the parts it
// builds for a model that is no figure. They neither loop nor carry events of their own.
//
// A controller file (Animations/Hero.controller.json):
//   { "parameters": { "Speed": 0, "Attack": "trigger" }, "entry": "Move",
//     "states": [ { "name": "Move", "blend": { "parameter": "Speed",
//                     "clips": [ ["Animations/Idle", 0], ["Animations/Walk", 1] ] } },
//                 { "name": "Attack", "clip": "Animations/Attack", "unscaledTime": false } ],
//     "transitions": [ { "from": "Move", "to": "Attack", "trigger": "Attack" },
//                      { "from": "Attack", "to": "Move", "atEnd": true },
//                      { "from": "Any", "to": "Idle", "parameter": "Speed", "less": 0.1 } ] }
// A blend may name two float parameters instead of one, "parameters": ["MoveX", "MoveY"]: it
// then blends by the length of the vector they make (a joystick's deflection in any direction).
// A state may say whether its clip loops, over the clip's own flag (a blend: each of its clips),
// and add events at clip times, fired as the clip's own are (each loop):
//   { "name": "Walk", "clip": "Models/Zombie#Walk", "loop": true },
//   { "name": "Attack", "clip": "Models/Zombie#Attack", "loop": false,
//     "events": [ { "time": 0.3, "component": "EnemyAttack", "method": "Hit" } ] }

#include "platform/reflect/Reflect.h"
#include "platform/render/Pose.h"
#include "platform/scene/Component.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace nf {

class Resources;

enum class AnimatedProperty {
  LocalPosition,
  LocalRotation,
  LocalScale,
  Color,
  MaterialColor,
  LocalQuaternion
};
std::span<const EnumEntry> EnumNames(AnimatedProperty);

/// How a track goes from one key to the next.
enum class Interpolation { Linear, Step };
std::span<const EnumEntry> EnumNames(Interpolation);

class AnimationClip {
 public:
  struct Key {
    float time;
    Vec4 value;
  };
  struct Track {
    std::string path;  // of a descendant ("" for the animated object itself)
    AnimatedProperty property;
    std::vector<Key> keys;  // by time
    Interpolation interpolation = Interpolation::Linear;
    /// The value at `time`; a quaternion (x, y, z, w) comes out of unit length.
    Vec4 Sample(float time) const;
  };
  struct Event {
    float time;
    std::string component, method;
    Json arg;
  };

  /// The shortest and longest clips a file may give, in seconds.
  static constexpr float kMinLength = 0.001f, kMaxLength = 3600;

  /// A model's clip: the animation's name in the file; empty for a clip file.
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<Track> tracks;
  std::vector<Event> events;  // by time
  const std::string& path() const { return path_; }

  /// Reads a clip file; throws DataError naming the file and the place.
  static std::shared_ptr<AnimationClip> Load(const std::filesystem::path& file,
                                             const std::string& path);
  static const Codec& SharedCodec();

 private:
  friend class Model;  // names the clips it reads
  std::string path_;
};

class AnimatorController {
 public:
  struct State {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    // A blend of clips by one float parameter, or by the length of the vector of two, each
    // clip at its threshold (in order).
    std::vector<std::string> blendParameters;
    std::vector<std::pair<std::shared_ptr<const AnimationClip>, float>> blend;
    float speed = 1;
    bool unscaledTime = false;
    /// Over the clips' own flags when set.
    std::optional<bool> loop;
    /// Fired at clip times besides the clip's own events, by time.
    std::vector<AnimationClip::Event> events;
    float Length() const;
    bool Loops() const;
    /// Whether `clip`, one of the state's, loops in it.
    bool Loops(const AnimationClip& clip) const { return loop.value_or(clip.loop); }
  };
  struct Transition {
    int from = -1;  // -1: from any state
    int to = 0;
    std::string trigger;    // fired by this trigger, or
    std::string parameter;  // when this float is above `greater` or below `less`, or
    std::optional<float> greater, less;
    bool atEnd = false;  // when a clip that does not loop has ended
  };

  std::vector<std::string> floats, triggers;
  std::vector<float> floatDefaults;
  std::vector<State> states;
  std::vector<Transition> transitions;
  int entry = 0;
  const std::string& path() const { return path_; }

  int FindState(std::string_view name) const;
  /// Reads a controller file and the clips it names; throws DataError naming the file.
  static std::shared_ptr<AnimatorController> Load(const std::filesystem::path& file,
                                                  const std::string& path, Resources& resources);
  static const Codec& SharedCodec();

 private:
  std::string path_;
};

/// Plays a controller on its object.
class Animator : public Behaviour {
 public:
  std::shared_ptr<const AnimatorController> controller;
  /// The pose the tracks move, or null: tracks whose path is one of its nodes move the node
  /// there instead of a scene object. Taken from a ModelRenderer on this object at the start.
  std::shared_ptr<Pose> pose;

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  /// Jumps to the state from its start.
  void Play(const std::string& state);
  std::string currentState() const;
  /// Seconds into the current state.
  float stateTime() const { return stateTime_; }

  void Start() override;
  void Update() override;
  static void Describe(TypeBuilder<Animator>& b);

 private:
  void Restart();
  void Enter(int state);
  void Apply();
  void FireEvents(const std::vector<AnimationClip::Event>& events, float length, bool loop,
                  float from, float to);
  void WarnOnce(const std::string& what);
  /// The value a blend state weighs its clips by.
  float BlendValue(const AnimatorController::State& s) const;

  // One animated (path, property) of the controller's clips, with where it goes and this
  // frame's weighted sum over the clips in play.
  struct Channel {
    const AnimationClip::Track* first = nullptr;  // the first track seen for it
    Ref<Transform> target;
    // The part as last found good, and the scene's hierarchy and part removal versions then.
    Transform* checkedTarget = nullptr;
    // The pose node it moves instead (-1 for none), as found in the pose `posed`.
    const Pose* posed = nullptr;
    int poseNode = -1;
    uint64_t targetHierarchy = 0, targetParts = 0;
    Vec4 sum{0, 0, 0, 0};
    Vec4 firstValue{0, 0, 0, 0};  // this frame's first sample, whose side quaternions take
    float weight = 0;
    bool reached = false;  // by a clip in play this frame
  };
  struct ClipChannels {
    const AnimationClip* clip = nullptr;
    std::vector<int> channels;  // one a track, in the clip's order
  };
  const std::vector<int>& ChannelsOf(const AnimationClip& clip);
  Transform* Target(Channel& channel);
  // The pose node a channel moves, or -1 when it moves a scene object.
  int PoseNode(Channel& channel);
  void ApplyToPose(int node, AnimatedProperty property, const Vec4& value);

  // The controller that state_ and the parameters belong to; another one set in its place
  // starts over from its entry.
  std::shared_ptr<const AnimatorController> playing_;
  int state_ = -1;
  float stateTime_ = 0;
  std::vector<float> floats_;
  std::vector<bool> triggers_;
  std::set<std::string> warned_;
  // Paths are looked up once a controller, not every frame: the parts under an animator
  // rarely change. Both belong to playing_ and start over with it.
  std::vector<Channel> channels_;
  std::vector<ClipChannels> clipChannels_;
  std::vector<int> order_;  // this frame's channels, in the order the clips reach them
};

void RegisterAnimationTypes(TypeRegistry& types);

}  // namespace nf
