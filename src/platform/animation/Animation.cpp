/*
 * Reads animation clips and animator controllers from JSON data files and plays them on scene
 * objects. The readers refuse a wrong shape, name or order with its place in the file, so the
 * playing code can count on sorted keys, sorted blend thresholds and states that exist. In a
 * frame, Update picks a transition, moves the state's time on and fires the events passed; Apply
 * then samples the clips in play, mixes them per channel and writes to a pose or to the scene.
 * Channels are shared between clips and point into their tracks, so Restart drops them when the
 * controller changes.
 */
#include "platform/animation/Animation.h"

#include "platform/app/Application.h"
#include "platform/model/Model.h"
#include "platform/model/ModelRenderer.h"
#include "platform/reflect/DataObject.h"
#include "platform/reflect/LoadContext.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/scene/DataFile.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace nf {

namespace {

// ReadTrack casts these numbers straight to AnimatedProperty, so they must stay equal to the
// enum's values.
const EnumEntry kProperties[] = {{"localPosition", 0}, {"localRotation", 1},
                                 {"localScale", 2},    {"color", 3},
                                 {"materialColor", 4}, {"localQuaternion", 5}};
const EnumEntry kInterpolations[] = {{"linear", 0}, {"step", 1}};

// How many numbers follow the time in a key. Values travel as Vec4 whatever the width; with a
// width of 3 the last component stays 0.
int Width(AnimatedProperty p) {
  return p == AnimatedProperty::Color || p == AnimatedProperty::MaterialColor ||
                 p == AnimatedProperty::LocalQuaternion
             ? 4
             : 3;
}

// "Models/Zombie#Walk": the animation "Walk" of the model "Models/Zombie".
std::shared_ptr<const AnimationClip> LoadModelClip(Resources& r, std::string_view path,
                                                   std::string* error) {
  // LoadClip calls this only for a path with a '#', so the position is valid. In
  // "Models/Zombie#Walk" it is 13: the first 13 characters name the model, and the name starts at
  // 14.
  const size_t hash = path.find('#');
  const std::string_view modelPath = path.substr(0, hash), name = path.substr(hash + 1);
  const std::shared_ptr<const Model> model = r.LoadModel(modelPath, error);
  if (!model) return nullptr;
  if (auto clip = model->FindAnimation(name)) return clip;
  if (error) {
    std::string names;
    for (const auto& clip : model->animations)
      names += (names.empty() ? "" : ", ") + clip->name;
    *error = "no animation '" + std::string(name) + "' in " + std::string(modelPath) +
             (names.empty() ? "; it has none" : "; it has " + names);
  }
  return nullptr;
}

// A '#' sends the path to a model's animations; any other path goes through the resource cache.
// The cache hands back an untyped pointer, and the cast is right only because the lambda makes an
// AnimationClip.
std::shared_ptr<const AnimationClip> LoadClip(Resources& r, std::string_view path,
                                              std::string* error) {
  if (path.find('#') != std::string_view::npos) return LoadModelClip(r, path, error);
  return std::static_pointer_cast<AnimationClip>(r.LoadCached(
      path, ".json", "animation clip", error,
      [](const std::filesystem::path& file, const std::string& p) -> std::shared_ptr<void> {
        return AnimationClip::Load(file, p);
      }));
}

// The lambda takes the resources along because a controller loads the clips of its states while it
// is being read.
std::shared_ptr<AnimatorController> LoadController(Resources& r, std::string_view path,
                                                   std::string* error) {
  return std::static_pointer_cast<AnimatorController>(r.LoadCached(
      path, ".controller.json", "animator controller", error,
      [&r](const std::filesystem::path& file, const std::string& p) -> std::shared_ptr<void> {
        return AnimatorController::Load(file, p, r);
      }));
}

// The quaternion is asked for first: it has four components like a colour, so the width alone
// could not tell the two messages apart.
const char* KeyShape(AnimatedProperty p) {
  if (p == AnimatedProperty::LocalQuaternion) return "a key [time, x, y, z, w]";
  return Width(p) == 3 ? "a key [time, x, y, z]" : "a key [time, r, g, b, a]";
}

// Reads the time and then as many numbers as the property needs. A localPosition key [0.5, 1, 2,
// 3] becomes time 0.5 and value (1, 2, 3, 0). The DataPlace objects add the index to an error's
// place while they live.
AnimationClip::Key ReadKey(const Json& j, AnimatedProperty property, LoadContext& ctx) {
  const int width = Width(property);
  if (!j.is_array() || j.size() != static_cast<size_t>(width) + 1)
    ctx.FailExpected(KeyShape(property), j);
  AnimationClip::Key key{0, {0, 0, 0, 0}};
  {
    DataPlace at(ctx, "[0]");
    key.time = ReadNumber(j[0], ctx, {0, AnimationClip::kMaxLength});
  }
  for (int c = 1; c <= width; ++c) {
    DataPlace at(ctx, "[" + std::to_string(c) + "]");
    key.value[c - 1] = ReadNumber(j[static_cast<size_t>(c)], ctx);
  }
  // Quaternion keys are stored at length 1, so (0, 0, 0, 2) becomes (0, 0, 0, 1). Sample and Apply
  // mix them linearly, and a longer key would otherwise pull the mix towards itself.
  if (property == AnimatedProperty::LocalQuaternion) {
    // In double, so that large numbers cannot overflow on the way.
    double squares = 0;
    for (int c = 0; c < 4; ++c)
      squares += static_cast<double>(key.value[c]) * key.value[c];
    const double length = std::sqrt(squares);
    if (!(length > 1e-6)) ctx.Fail("a quaternion key of length 0 is no rotation");
    key.value = Vec4(glm::dvec4(key.value) / length);
  }
  return key;
}

// The property has to be read before the keys, as it decides their width. An empty path means the
// animator's own object.
AnimationClip::Track ReadTrack(const Json& j, LoadContext& ctx) {
  const DataObject data(j, ctx, "a track", {"path", "property", "keys", "interpolation"});
  AnimationClip::Track track;
  track.path = data.Text("path", "");
  track.property = static_cast<AnimatedProperty>(data.Choice("property", kProperties));
  track.interpolation =
      static_cast<Interpolation>(data.Choice("interpolation", kInterpolations, 0));
  data.List("keys", true, [&](const Json& k) {
    const AnimationClip::Key key = ReadKey(k, track.property, ctx);
    // Equal times pass and make a jump: with keys at 0, 1, 1 and 2, sampling at 1 already gives
    // the second of the two middle keys.
    if (!track.keys.empty() && key.time < track.keys.back().time)
      ctx.Fail("keys go in time order: " + ShortJson(k[0]) + " comes after " +
               ShortJson(FloatJson(track.keys.back().time)));
    track.keys.push_back(key);
  });
  return track;
}

// `length` is the upper limit for the time, so the caller must know it before it reads events. The
// component and method are kept as names and are first looked up when the event fires; a missing
// "arg" becomes JSON null.
AnimationClip::Event ReadEvent(const Json& j, float length, LoadContext& ctx) {
  const DataObject data(j, ctx, "an event", {"time", "component", "method", "arg"});
  AnimationClip::Event event;
  // An event past the clip's end would never fire.
  event.time = data.Number("time", {0, length});
  event.component = data.Text("component");
  event.method = data.Text("method");
  event.arg = data.Has("arg") ? data.Get("arg") : Json();
  return event;
}

// Refuses an empty result as well as a failed load, so that ReadState and Apply can use the clips
// without testing them for null.
std::shared_ptr<const AnimationClip> ReadClipPath(const Json& j, LoadContext& ctx) {
  const Codec& codec = CodecOf<std::shared_ptr<const AnimationClip>>();
  std::shared_ptr<const AnimationClip> clip;
  codec.Load(&clip, j, ctx);
  if (!clip) ctx.FailExpected(codec, j);
  return clip;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Turns FindState's -1 into a load error, so a stored index can be used on the states directly.
int StateNamed(const AnimatorController& c, const std::string& name, LoadContext& ctx) {
  const int s = c.FindState(name);
  if (s < 0) ctx.Fail("no state \"" + name + "\"");
  return s;
}

// `floats` and `floatDefaults` grow together, and an index into one is used on the other by
// SetFloat and GetFloat. {"Hit": "trigger", "Speed": 0.5} gives the trigger "Hit", the float
// "Speed" and the default 0.5.
void ReadParameters(const Json& j, AnimatorController& c, LoadContext& ctx) {
  DataPlace at(ctx, "parameters");
  if (!j.is_object())
    ctx.FailExpected("parameters {\"Name\": \"trigger\" or a float's starting value}", j);
  for (auto it = j.begin(); it != j.end(); ++it) {
    DataPlace name(ctx, it.key());
    if (it->is_string() && it->get_ref<const std::string&>() == "trigger") {
      c.triggers.push_back(it.key());
    } else if (it->is_number()) {
      c.floats.push_back(it.key());
      c.floatDefaults.push_back(ReadNumber(*it, ctx));
    } else {
      ctx.FailExpected("\"trigger\" or a float's starting value", *it);
    }
  }
}

// Needs the controller's float parameters to be read already, since the blend's names are checked
// against them.
void ReadBlend(const Json& j, const AnimatorController& c, AnimatorController::State& state,
               LoadContext& ctx) {
  DataPlace at(ctx, "blend");
  const DataObject data(j, ctx, "a blend", {"parameter", "parameters", "clips"});
  // The two tests are equal when both are given and when neither is, so this one comparison
  // refuses both cases.
  if (data.Has("parameter") == data.Has("parameters"))
    ctx.Fail("a blend names either one float \"parameter\" or two \"parameters\"");
  if (data.Has("parameter")) {
    state.blendParameters = {data.Text("parameter")};
  } else {
    DataPlace parameters(ctx, "parameters");
    const Json& names = data.Get("parameters");
    if (!names.is_array() || names.size() != 2)
      ctx.FailExpected("two float parameters [\"X\", \"Y\"]", names);
    for (size_t i = 0; i < names.size(); ++i) {
      DataPlace name(ctx, "[" + std::to_string(i) + "]");
      if (!names[i].is_string()) ctx.FailExpected("a float parameter's name", names[i]);
      state.blendParameters.push_back(names[i].get<std::string>());
    }
  }
  for (size_t i = 0; i < state.blendParameters.size(); ++i) {
    const std::string& name = state.blendParameters[i];
    if (Contains(c.floats, name)) continue;
    DataPlace parameter(
        ctx, data.Has("parameter") ? "parameter" : "parameters[" + std::to_string(i) + "]");
    ctx.Fail("no float parameter \"" + name + "\"");
  }
  data.List("clips", true, [&](const Json& entry) {
    if (!entry.is_array() || entry.size() != 2)
      ctx.FailExpected("a blend clip [\"Animations/Clip\", threshold]", entry);
    std::shared_ptr<const AnimationClip> clip;
    {
      DataPlace first(ctx, "[0]");
      clip = ReadClipPath(entry[0], ctx);
    }
    DataPlace second(ctx, "[1]");
    const float threshold = ReadNumber(entry[1], ctx);
    // Blending looks for the two clips around a value, so thresholds must not go down.
    if (!state.blend.empty() && threshold < state.blend.back().second)
      ctx.Fail("thresholds go up from one blend clip to the next: " + ShortJson(entry[1]) +
               " comes after " + ShortJson(FloatJson(state.blend.back().second)));
    state.blend.emplace_back(std::move(clip), threshold);
  });
}

// `c` holds just the states read so far, which is enough to find a duplicate: the later of two
// equal names fails.
AnimatorController::State ReadState(const Json& j, const AnimatorController& c, LoadContext& ctx) {
  const DataObject data(j, ctx, "a state",
                        {"name", "clip", "blend", "speed", "unscaledTime", "loop", "events"});
  AnimatorController::State state;
  state.name = data.Text("name");
  if (c.FindState(state.name) >= 0) {
    DataPlace at(ctx, "name");
    ctx.Fail("another state is named \"" + state.name + "\"");
  }
  state.speed = data.Number("speed", 1, {0, 100});
  state.unscaledTime = data.Flag("unscaledTime", false);
  if (data.Has("clip") == data.Has("blend"))
    ctx.Fail("a state plays either a \"clip\" or a \"blend\"");
  if (data.Has("clip")) {
    DataPlace at(ctx, "clip");
    state.clip = ReadClipPath(data.Get("clip"), ctx);
  } else {
    ReadBlend(data.Get("blend"), c, state, ctx);
  }
  // Without "loop" in the file the state keeps the value it was made with.
  if (data.Has("loop")) state.loop = data.Flag("loop", false);
  // An event past the longest of the state's clips would never fire.
  float longest = state.clip ? state.clip->length : 0;
  // For a blend of clips of 0.8 and 1.2 seconds, events may go up to 1.2. Update measures them
  // against the clip nearest to the blend value, so an event at 1.1 fires only while the longer
  // clip is that one.
  for (const auto& [clip, threshold] : state.blend)
    longest = std::max(longest, clip->length);
  data.List("events", false,
            [&](const Json& e) { state.events.push_back(ReadEvent(e, longest, ctx)); });
  // FireEvents calls events in list order, so sorting makes the earlier one go first. The sort is
  // stable: events at the same time keep their order in the file.
  std::stable_sort(state.events.begin(), state.events.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
  return state;
}

AnimatorController::Transition ReadTransition(const Json& j, const AnimatorController& c,
                                              LoadContext& ctx) {
  const DataObject data(j, ctx, "a transition",
                        {"from", "to", "trigger", "parameter", "greater", "less", "atEnd"});
  AnimatorController::Transition t;
  const std::string from = data.Text("from"), to = data.Text("to");
  {
    DataPlace at(ctx, "from");
    // "Any" is stored as -1, which Update matches with whatever state is playing. It has this
    // meaning for "from" alone; "to" must name a real state.
    t.from = from == "Any" ? -1 : StateNamed(c, from, ctx);
  }
  {
    DataPlace at(ctx, "to");
    t.to = StateNamed(c, to, ctx);
  }
  t.trigger = data.Text("trigger", "");
  t.parameter = data.Text("parameter", "");
  // Both limits may be given and make an open range: with "greater" 1 and "less" 3 a value of 2
  // passes, while 1 and 3 do not.
  if (data.Has("greater")) t.greater = data.Number("greater");
  if (data.Has("less")) t.less = data.Number("less");
  t.atEnd = data.Flag("atEnd", false);
  if (!t.trigger.empty() && !Contains(c.triggers, t.trigger)) {
    DataPlace at(ctx, "trigger");
    ctx.Fail("no trigger \"" + t.trigger + "\"");
  }
  if (!t.parameter.empty() && !Contains(c.floats, t.parameter)) {
    DataPlace at(ctx, "parameter");
    ctx.Fail("no float parameter \"" + t.parameter + "\"");
  }
  // The player checks one condition a transition; a second one would be silently ignored.
  const int conditions = !t.trigger.empty() + !t.parameter.empty() + t.atEnd;
  if (conditions != 1)
    ctx.Fail(
        "a transition has one condition: a \"trigger\", a \"parameter\" with "
        "\"greater\" or \"less\", or \"atEnd\"");
  // Catches what the count above lets through: a "trigger" with a stray "greater" has one
  // condition but no parameter, and a "parameter" without a limit would hold at any value.
  if (t.parameter.empty() != (!t.greater && !t.less))
    ctx.Fail("a \"parameter\" needs \"greater\" or \"less\", and they need a \"parameter\"");
  return t;
}

}  // namespace

// The unnamed argument only selects the overload. The tables are the ones ReadTrack reads with, so
// both use the same spellings.
std::span<const EnumEntry> EnumNames(AnimatedProperty) {
  return kProperties;
}

std::span<const EnumEntry> EnumNames(Interpolation) {
  return kInterpolations;
}

// Finds the two keys around `time` and mixes them; outside the keys the first or last value holds.
// With x 0 at time 0 and x 10 at time 2, time 0.5 gives f = 0.25 and x = 2.5.
Vec4 AnimationClip::Track::Sample(float time) const {
  if (keys.empty()) return {0, 0, 0, 0};
  // These two returns also protect the search below: past them `time` lies strictly between the
  // first and last key, so `next` is neither the beginning nor the end, and `next - 1` exists.
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Key& k) { return t < k.time; });
  const Key& b = *next;
  const Key& a = *(next - 1);
  if (interpolation == Interpolation::Step) return a.value;
  const float span = b.time - a.time;
  const float f = span > 0 ? (time - a.time) / span : 1;
  if (property != AnimatedProperty::LocalQuaternion) return a.value + (b.value - a.value) * f;
  // q and -q are one rotation: going towards the nearer of the two takes the short way round.
  const Vec4 to = glm::dot(a.value, b.value) < 0 ? -b.value : b.value;
  const Vec4 q = a.value + (to - a.value) * f;
  // A straight line between two unit quaternions passes inside the unit sphere, so the result is
  // stretched back to length 1. If it is almost 0 there is no direction to keep, and the earlier
  // key is used.
  const float length = glm::length(q);
  return length > 1e-6f ? q / length : a.value;
}

// The length is read first because the events are checked against it. Keys are not: one may lie
// past the end, and the stretch leading to it still shapes the values up to the end.
std::shared_ptr<AnimationClip> AnimationClip::Load(const std::filesystem::path& file,
                                                   const std::string& path) {
  const Json j = ParseDataFile(file);
  static const TypeRegistry noTypes;  // clips name no component types
  LoadContext ctx(file.string(), noTypes, nullptr);
  auto clip = std::make_shared<AnimationClip>();
  clip->path_ = path;
  const DataObject data(j, ctx, "a clip", {"length", "loop", "tracks", "events"});
  clip->length = data.Number("length", {kMinLength, kMaxLength});
  clip->loop = data.Flag("loop", false);
  data.List("tracks", false, [&](const Json& t) { clip->tracks.push_back(ReadTrack(t, ctx)); });
  data.List("events", false,
            [&](const Json& e) { clip->events.push_back(ReadEvent(e, clip->length, ctx)); });
  std::stable_sort(clip->events.begin(), clip->events.end(),
                   [](const Event& a, const Event& b) { return a.time < b.time; });
  return clip;
}

// One codec, made on first use. It loads through LoadClip, so the text may name a clip file or,
// with '#', a model's animation.
const Codec& AnimationClip::SharedCodec() {
  static const SharedResourceCodec<const AnimationClip> codec("an animation clip", &LoadClip);
  return codec;
}

// A blend is measured by its first clip, whatever its value is: with clips of 0.8 and 1.2 seconds,
// "atEnd" passes at 0.8. Loops goes by the first clip too.
float AnimatorController::State::Length() const {
  if (clip) return clip->length;
  return blend.empty() ? 1 : blend.front().first->length;
}

bool AnimatorController::State::Loops() const {
  if (clip) return Loops(*clip);
  return !blend.empty() && Loops(*blend.front().first);
}

// The index returned is what `entry`, the transitions and the animator's `state_` hold, so the
// states must keep their order once loaded.
int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// The reading order matters: blends look up parameters, and the entry and the transitions look up
// states, so each group must be complete before the next is read.
std::shared_ptr<AnimatorController> AnimatorController::Load(const std::filesystem::path& file,
                                                             const std::string& path,
                                                             Resources& resources) {
  const Json j = ParseDataFile(file);
  LoadContext ctx(file.string(), resources.app().types(), &resources);
  auto c = std::make_shared<AnimatorController>();
  c->path_ = path;
  const DataObject data(j, ctx, "a controller", {"parameters", "entry", "states", "transitions"});
  if (data.Has("parameters")) ReadParameters(data.Get("parameters"), *c, ctx);
  data.List("states", true, [&](const Json& s) { c->states.push_back(ReadState(s, *c, ctx)); });
  if (data.Has("entry")) {
    const std::string entry = data.Text("entry");
    DataPlace at(ctx, "entry");
    c->entry = StateNamed(*c, entry, ctx);
  }
  data.List("transitions", false,
            [&](const Json& t) { c->transitions.push_back(ReadTransition(t, *c, ctx)); });
  return c;
}

const Codec& AnimatorController::SharedCodec() {
  static const SharedResourceCodec<AnimatorController> codec("an animator controller",
                                                             &LoadController);
  return codec;
}

void Animator::Start() {
  Restart();
}

// Puts the animator into the entry state of the present controller, with floats at their defaults
// and no trigger set; values set before this are lost. A pose that is already set is kept.
void Animator::Restart() {
  // A figure shown by a model renderer on this object is animated in its pose.
  if (!pose)
    if (const auto* figure = GetComponent<ModelRenderer>()) pose = figure->pose();
  // Recorded even when there is no controller, or Update would see a difference and restart in
  // every frame.
  playing_ = controller;
  // Both lists refer to the previous controller's clips by address, so they must go before
  // anything is applied from the new one.
  channels_.clear();
  clipChannels_.clear();
  state_ = -1;
  stateTime_ = 0;
  if (!controller || controller->states.empty()) return;
  floats_ = controller->floatDefaults;
  triggers_.assign(controller->triggers.size(), false);
  Enter(controller->entry);
}

// The text itself is the key: a caller that makes the same mistake each frame logs it once, while
// a different message still gets through.
void Animator::WarnOnce(const std::string& what) {
  if (warned_.insert(what).second)
    log().Warning("Animator on \"" + gameObject().name() + "\": " + what);
}

// A trigger stays set until a transition uses it, ResetTrigger clears it or Restart drops it.
// Without a controller the name list is empty, so a name given then ends in the warning.
void Animator::SetTrigger(const std::string& name) {
  const auto& names = controller ? controller->triggers : std::vector<std::string>{};
  auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return WarnOnce("no trigger \"" + name + "\"");
  triggers_.resize(names.size());
  triggers_[static_cast<size_t>(it - names.begin())] = true;
}

// Silent where SetTrigger warns. The size test skips the case where `triggers_` has not yet been
// sized for this controller.
void Animator::ResetTrigger(const std::string& name) {
  if (!controller) return;
  auto it = std::find(controller->triggers.begin(), controller->triggers.end(), name);
  if (it != controller->triggers.end() && triggers_.size() == controller->triggers.size())
    triggers_[static_cast<size_t>(it - controller->triggers.begin())] = false;
}

// A value that is infinite or NaN is refused and the old one stays, which keeps the blend weights
// and the transition tests meaningful.
void Animator::SetFloat(const std::string& name, float value) {
  const auto& names = controller ? controller->floats : std::vector<std::string>{};
  auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return WarnOnce("no float parameter \"" + name + "\"");
  if (!std::isfinite(value)) return WarnOnce("\"" + name + "\" set to a value that is no number");
  // Before Restart has run for this controller the list may have another size; it is filled with
  // the defaults so that the other floats are right too.
  if (floats_.size() != names.size()) floats_ = controller->floatDefaults;
  floats_[static_cast<size_t>(it - names.begin())] = value;
}

// Works before the animator has started by falling back to the default. An unknown name gives 0
// without a warning.
float Animator::GetFloat(const std::string& name) const {
  if (!controller) return 0;
  auto it = std::find(controller->floats.begin(), controller->floats.end(), name);
  if (it == controller->floats.end()) return 0;
  const size_t i = static_cast<size_t>(it - controller->floats.begin());
  return i < floats_.size() ? floats_[i] : controller->floatDefaults[i];
}

// The restart comes first because `state_` and the channels still belong to the old controller. An
// unknown name leaves the present state running; the name of the present state starts it again
// from 0.
void Animator::Play(const std::string& state) {
  if (controller != playing_) Restart();
  const int s = controller ? controller->FindState(state) : -1;
  if (s < 0) return WarnOnce("no state \"" + state + "\"");
  Enter(s);
}

// Empty while a newly set controller waits for its restart, as `state_` is then an index into the
// old controller's states.
std::string Animator::currentState() const {
  return controller && controller == playing_ && state_ >= 0 ? controller->states[state_].name : "";
}

// Switches at once, with no fade between the states. Applying here shows the new state's first
// values without waiting for Update; events at time 0 are left to the next step of Update.
void Animator::Enter(int state) {
  state_ = state;
  stateTime_ = 0;
  Apply();
}

float Animator::BlendValue(const AnimatorController::State& s) const {
  if (s.blendParameters.size() < 2)
    return s.blendParameters.empty() ? 0 : GetFloat(s.blendParameters.front());
  // In double, so that two large floats cannot overflow on the way.
  const double x = GetFloat(s.blendParameters[0]), y = GetFloat(s.blendParameters[1]);
  // Two parameters blend by the length of their vector: 3 and 4 give 5, and the direction does not
  // count. The cap keeps the cast in range, since two floats near FLT_MAX have a hypotenuse that
  // no float can hold.
  return static_cast<float>(std::min(std::hypot(x, y), static_cast<double>(FLT_MAX)));
}

Transform* Animator::Target(Channel& channel) {
  // A cached part stays good while it is still under this object and not on its way out.
  // Neither can change unless something in the scene changed parent or a part was removed on
  // its own (a whole figure removed takes this animator with it): until then the part found
  // good last time still is, and nothing of it need be read.
  const Scene& s = scene();
  const uint64_t hierarchy = s.hierarchyVersion(), parts = s.partRemovalVersion();
  // Only a part that was found takes this short way. A missing one is searched for on each call,
  // so it is picked up if it appears later.
  if (channel.checkedTarget && channel.targetHierarchy == hierarchy && channel.targetParts == parts)
    return channel.checkedTarget;
  Transform* t = channel.target.get();
  if (!t || t->gameObject().isRemoved() || !t->IsChildOf(transform())) {
    const std::string& path = channel.first->path;
    t = path.empty() ? &transform() : transform().Find(path);
    channel.target = t;
  }
  channel.checkedTarget = t;
  channel.targetHierarchy = hierarchy;
  channel.targetParts = parts;
  return t;
}

// Finds the pose node once per pose and remembers a miss (-1) as well. On a miss Apply goes on to
// look for a Transform instead.
int Animator::PoseNode(Channel& channel) {
  Pose* p = pose.get();
  if (channel.posed != p) {
    channel.posed = p;
    channel.poseNode = p ? p->Find(channel.first->path) : -1;
  }
  return channel.poseNode;
}

// Needs a pose and a valid node, which Apply has checked through PoseNode. The quaternion is
// stored as x, y, z, w while Quat takes w first, and it is divided by its length because a
// weighted mean of rotations is shorter than 1.
void Animator::ApplyToPose(int node, AnimatedProperty property, const Vec4& value) {
  switch (property) {
    case AnimatedProperty::LocalPosition:
      pose->SetLocalPosition(node, Vec3(value));
      break;
    case AnimatedProperty::LocalRotation:
      pose->SetLocalRotation(node, QuatFromEuler(Vec3(value)));
      break;
    case AnimatedProperty::LocalScale:
      pose->SetLocalScale(node, Vec3(value));
      break;
    case AnimatedProperty::LocalQuaternion:
      if (const float length = glm::length(value); length > 1e-6f)
        pose->SetLocalRotation(node, Quat(value.w, value.x, value.y, value.z) / length);
      break;
    case AnimatedProperty::Color:
    case AnimatedProperty::MaterialColor:
      break;  // a bone has no picture or material of its own
  }
}

// Gives the channel index of each of the clip's tracks, in track order. Tracks with the same path
// and property share a channel, which is how two clips meet in a blend: if Walk moves the hip and
// arm it gets {0, 1}, and Run with the arm and head gets {1, 2}. The returned reference holds
// until a call adds another clip.
const std::vector<int>& Animator::ChannelsOf(const AnimationClip& clip) {
  for (const ClipChannels& c : clipChannels_)
    if (c.clip == &clip) return c.channels;
  ClipChannels added{&clip, {}};
  for (const AnimationClip::Track& track : clip.tracks) {
    auto same = std::find_if(channels_.begin(), channels_.end(), [&](const Channel& c) {
      return c.first->path == track.path && c.first->property == track.property;
    });
    if (same == channels_.end()) {
      Channel channel;
      channel.first = &track;
      same = channels_.insert(channels_.end(), channel);
    }
    added.channels.push_back(static_cast<int>(same - channels_.begin()));
  }
  clipChannels_.push_back(std::move(added));
  return clipChannels_.back().channels;
}

void Animator::FireEvents(const std::vector<AnimationClip::Event>& events, float length, bool loop,
                          float from, float to) {
  // Events in (from, to] of the clip's own time.
  auto fire = [&](float lo, float hi) {
    for (const AnimationClip::Event& e : events) {
      if (e.time > lo && e.time <= hi) {
        BoundCall call{&gameObject(), e.component, e.method, e.arg};
        std::string error;
        if (!call.Invoke(&error)) WarnOnce("event " + e.method + ": " + error);
      }
    }
  };
  if (events.empty()) return;
  if (!loop) {
    // The lower bound is exclusive, so a start of 0 is moved to -1 to let an event at 0 through.
    fire(from == 0 ? -1 : from, std::min(to, length));  // an event at 0 fires on the first step
    return;
  }
  // Within the cycle; a step that wraps fires the end of one cycle and the start of the next.
  if (to - from >= length) {
    fire(-1, length);  // a step longer than a whole cycle: each event once
    return;
  }
  const float lo = from == 0 ? -1 : std::fmod(from, length), hi = std::fmod(to, length);
  // With a length of 1, a step from 0.9 to 1.2 gives lo 0.9 and hi 0.2, so (0.9, 1] fires first
  // and then everything up to 0.2. Equal bounds can only mean a step of no time here, and then
  // nothing fires.
  if (hi >= lo) {
    fire(lo, hi);
  } else {
    fire(lo, length);
    fire(-1, hi);
  }
}

void Animator::Update() {
  if (controller != playing_) Restart();
  if (!controller || state_ < 0) return;
  // An event may set another controller and play it at once: this one stays alive meanwhile.
  const std::shared_ptr<const AnimatorController> keep = playing_;
  // Transitions, at most one a frame: from this state or from any.
  const AnimatorController::State* state = &controller->states[state_];
  // The first transition in file order that passes wins. Triggers of the ones after it are not
  // touched and stay set for a later frame.
  for (const auto& t : controller->transitions) {
    if (t.from != -1 && t.from != state_) continue;
    // A transition from "Any" into the state already playing is passed over, or a lasting
    // condition would restart that state every frame. Its trigger is not used up. One that names
    // this state as "from" may still restart it.
    if (t.to == state_ && t.from == -1) continue;
    bool go = false;
    if (!t.trigger.empty()) {
      auto it = std::find(controller->triggers.begin(), controller->triggers.end(), t.trigger);
      const size_t i = static_cast<size_t>(it - controller->triggers.begin());
      if (i < triggers_.size() && triggers_[i]) {
        triggers_[i] = false;
        go = true;
      }
    } else if (!t.parameter.empty()) {
      const float v = GetFloat(t.parameter);
      go = (!t.greater || v > *t.greater) && (!t.less || v < *t.less);
    } else if (t.atEnd) {
      // The time is tested before this frame's step is added, so the last values have been applied
      // once before the state is left. A looping state never gets here.
      go = !state->Loops() && stateTime_ >= state->Length();
    }
    if (go) {
      Enter(t.to);
      state = &controller->states[state_];
      break;
    }
  }
  const float dt =
      (state->unscaledTime ? time().unscaledDeltaTime() : time().deltaTime()) * state->speed;
  const float before = stateTime_;
  stateTime_ += dt;
  const int entered = state_;
  // A blend fires the events of the clip that weighs most at this value (the nearest).
  const AnimationClip* timing = state->clip.get();
  if (!timing && !state->blend.empty()) {
    const float v = BlendValue(*state);
    // On a tie the earlier clip wins: with thresholds 0 and 2, a value of 1 takes the events of
    // the clip at 0.
    timing = std::min_element(state->blend.begin(), state->blend.end(),
                              [v](const auto& a, const auto& b) {
                                return std::abs(a.second - v) < std::abs(b.second - v);
                              })
                 ->first.get();
  }
  if (timing) {
    const bool loops = state->Loops(*timing);
    FireEvents(timing->events, timing->length, loops, before, stateTime_);
    // The clip's events may have changed the state or controller. The state's own events are then
    // dropped, as they belong to what was left.
    if (state_ == entered && controller == playing_)
      FireEvents(state->events, timing->length, loops, before, stateTime_);
  }
  // An event may have moved the animator on (or removed it): then it has applied itself.
  if (state_ == entered) Apply();
}

void Animator::Apply() {
  // An event may have set another controller; it starts on the next update.
  if (!controller || controller != playing_ || state_ < 0) return;
  const AnimatorController::State& s = controller->states[state_];
  // The clips in play (one, or two of a blend) and their weights.
  std::pair<const AnimationClip*, float> clips[2];
  int clipCount = 0;
  if (s.clip) {
    clips[clipCount++] = {s.clip.get(), 1};
  } else {
    const float v = BlendValue(s);
    const auto& b = s.blend;
    size_t hi = 0;
    // Stops at the first threshold not below the value. With thresholds 0, 2 and 6 and a value of
    // 3, hi is 2, the span 4 and w 0.25, so the clips at 2 and 6 weigh 0.75 and 0.25. Values
    // outside the thresholds take the end clip alone.
    while (hi < b.size() && b[hi].second < v)
      ++hi;
    if (hi == 0 || b.size() == 1) {
      clips[clipCount++] = {b.front().first.get(), 1};
    } else if (hi == b.size()) {
      clips[clipCount++] = {b.back().first.get(), 1};
    } else {
      const float span = b[hi].second - b[hi - 1].second;
      const float w = span > 0 ? (v - b[hi - 1].second) / span : 1;
      clips[clipCount++] = {b[hi - 1].first.get(), 1 - w};
      clips[clipCount++] = {b[hi].first.get(), w};
    }
  }
  // Each channel's value: the weighted sum over the clips that have it.
  for (Channel& c : channels_) {
    c.sum = Vec4(0, 0, 0, 0);
    c.weight = 0;
    c.reached = false;
  }
  order_.clear();
  for (int k = 0; k < clipCount; ++k) {
    const auto& [clip, weight] = clips[k];
    // Both clips of a blend run on the same state time, each wrapped or held by its own length;
    // they are not stretched to match.
    const float t =
        s.Loops(*clip) ? std::fmod(stateTime_, clip->length) : std::min(stateTime_, clip->length);
    const std::vector<int>& slots = ChannelsOf(*clip);
    for (size_t i = 0; i < clip->tracks.size(); ++i) {
      Channel& c = channels_[static_cast<size_t>(slots[i])];
      Vec4 value = clip->tracks[i].Sample(t);
      if (!c.reached) {
        c.reached = true;
        c.firstValue = value;
        order_.push_back(slots[i]);
      } else if (c.first->property == AnimatedProperty::LocalQuaternion &&
                 glm::dot(value, c.firstValue) < 0) {
        // Summed on the first one's side, or two near rotations would cancel out.
        value = -value;
      }
      c.sum += value * weight;
      c.weight += weight;
    }
  }
  for (int index : order_) {
    Channel& c = channels_[static_cast<size_t>(index)];
    // Happens when the value sits exactly on a threshold: the lower clip then weighs 0, and a
    // channel that it alone has must not be divided by 0.
    if (c.weight <= 0) continue;
    // Dividing by the weight that reached the channel keeps a part moved by one clip at full
    // strength: a clip weighing 0.25 adds a quarter of its value, and the division restores the
    // whole.
    const Vec4 value = c.sum / c.weight;
    // A pose node goes before a scene part of the same path. The transform is then not touched,
    // even for a colour, which the pose ignores.
    if (PoseNode(c) >= 0) {
      ApplyToPose(c.poseNode, c.first->property, value);
      continue;
    }
    Transform* target = Target(c);
    if (!target) continue;
    switch (c.first->property) {
      case AnimatedProperty::LocalPosition:
        target->SetLocalPosition(Vec3(value));
        break;
      case AnimatedProperty::LocalRotation:
        target->SetLocalEulerAngles(Vec3(value));
        break;
      case AnimatedProperty::LocalScale:
        target->SetLocalScale(Vec3(value));
        break;
      case AnimatedProperty::LocalQuaternion:
        if (const float length = glm::length(value); length > 1e-6f)
          target->SetLocalRotation(Quat(value.w, value.x, value.y, value.z) / length);
        break;
      // A target without the matching component is skipped without a warning; the same goes for
      // the material below.
      case AnimatedProperty::Color:
        if (auto* image = target->gameObject().GetComponent<Image>())
          image->color = {value.x, value.y, value.z, value.w};
        break;
      case AnimatedProperty::MaterialColor:
        if (auto* r = target->gameObject().GetComponent<MeshRenderer>())
          r->material().color = {value.x, value.y, value.z, value.w};
        break;
    }
  }
}

// `controller` is the one member entered as a field; the members marked internal are the
// animator's working state.
void Animator::Describe(TypeBuilder<Animator>& b) {
  NF_FIELD(b, controller);
  b.Method("SetTrigger", &Animator::SetTrigger);
  b.Method("SetFloat", &Animator::SetFloat);
  b.Method("Play", &Animator::Play);
  b.Property("state", &Animator::currentState);
  NF_INTERNAL(b, playing_);
  NF_INTERNAL(b, state_);
  NF_INTERNAL(b, stateTime_);
  NF_INTERNAL(b, floats_);
  NF_INTERNAL(b, triggers_);
  NF_INTERNAL(b, warned_);
  NF_INTERNAL(b, channels_);
  NF_INTERNAL(b, clipChannels_);
  NF_INTERNAL(b, order_);
  NF_INTERNAL(b, pose);
}

void RegisterAnimationTypes(TypeRegistry& types) {
  types.Register<Animator>();
}

}  // namespace nf
