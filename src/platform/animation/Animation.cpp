#include "platform/animation/Animation.h"

#include "platform/reflect/LoadContext.h"
#include "platform/render/Render.h"
#include "platform/resources/Resources.h"
#include "platform/scene/DataFile.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>

namespace nf {

namespace {

const EnumEntry kProperties[] = {{"localPosition", 0},
                                 {"localRotation", 1},
                                 {"localScale", 2},
                                 {"color", 3},
                                 {"materialColor", 4}};

int Width(AnimatedProperty p) {
  return p == AnimatedProperty::Color || p == AnimatedProperty::MaterialColor ? 4 : 3;
}

std::shared_ptr<AnimationClip> LoadClip(Resources& r, std::string_view path, std::string* error) {
  return std::static_pointer_cast<AnimationClip>(r.LoadCached(
      path, ".json", "animation clip", error,
      [](const std::filesystem::path& file, const std::string& p) -> std::shared_ptr<void> {
        return AnimationClip::Load(file, p);
      }));
}

std::shared_ptr<AnimatorController> LoadController(Resources& r, std::string_view path,
                                                   std::string* error) {
  return std::static_pointer_cast<AnimatorController>(r.LoadCached(
      path, ".controller.json", "animator controller", error,
      [&r](const std::filesystem::path& file, const std::string& p) -> std::shared_ptr<void> {
        return AnimatorController::Load(file, p, r);
      }));
}

// Reads a member of an object, failing with the place when it is missing or of the wrong kind.
const Json& Need(const Json& j, const char* key, LoadContext& ctx) {
  if (!j.contains(key)) ctx.Fail(std::string("missing \"") + key + "\"");
  return j[key];
}

}  // namespace

std::span<const EnumEntry> EnumNames(AnimatedProperty) {
  return kProperties;
}

Vec4 AnimationClip::Track::Sample(float time) const {
  if (keys.empty()) return {0, 0, 0, 0};
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Key& k) { return t < k.time; });
  const Key& b = *next;
  const Key& a = *(next - 1);
  const float span = b.time - a.time;
  const float f = span > 0 ? (time - a.time) / span : 1;
  return a.value + (b.value - a.value) * f;
}

std::shared_ptr<AnimationClip> AnimationClip::Load(const std::filesystem::path& file,
                                                   const std::string& path) {
  const Json j = ParseDataFile(file);
  static const TypeRegistry noTypes;  // clips name no component types
  LoadContext ctx(file.string(), noTypes, nullptr);
  auto clip = std::make_shared<AnimationClip>();
  clip->path_ = path;
  if (!j.is_object()) ctx.Fail("a clip file holds one object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key != "length" && key != "loop" && key != "tracks" && key != "events")
      ctx.Fail("a clip has no field \"" + key + "\" (length, loop, tracks, events)");
  }
  ctx.PushField("length");
  CodecOf<float>().Load(&clip->length, Need(j, "length", ctx), ctx);
  if (!(clip->length > 0)) ctx.Fail("a clip's length is above 0");
  ctx.PopField();
  if (j.contains("loop")) CodecOf<bool>().Load(&clip->loop, j["loop"], ctx);
  const Json& tracks = j.value("tracks", Json::array());
  for (size_t i = 0; i < tracks.size(); ++i) {
    ctx.PushField("tracks[" + std::to_string(i) + "]");
    const Json& t = tracks[i];
    Track track;
    track.path = t.value("path", "");
    ctx.PushField("property");
    CodecOf<AnimatedProperty>().Load(&track.property, Need(t, "property", ctx), ctx);
    ctx.PopField();
    const Json& keys = Need(t, "keys", ctx);
    const int width = Width(track.property);
    for (size_t k = 0; k < keys.size(); ++k) {
      ctx.PushField("keys[" + std::to_string(k) + "]");
      const Json& key = keys[k];
      if (!key.is_array() || static_cast<int>(key.size()) != width + 1)
        ctx.Fail("a key is [time, " + std::string(width == 3 ? "x, y, z" : "r, g, b, a") + "]");
      Key out{0, {0, 0, 0, 0}};
      for (int c = 0; c <= width; ++c) {
        if (!key[c].is_number()) ctx.Fail("a key holds numbers");
        const float v = key[c].get<float>();
        if (c == 0)
          out.time = v;
        else
          out.value[c - 1] = v;
      }
      if (!track.keys.empty() && out.time < track.keys.back().time)
        ctx.Fail("keys go in time order");
      track.keys.push_back(out);
      ctx.PopField();
    }
    clip->tracks.push_back(std::move(track));
    ctx.PopField();
  }
  const Json& events = j.value("events", Json::array());
  for (size_t i = 0; i < events.size(); ++i) {
    ctx.PushField("events[" + std::to_string(i) + "]");
    const Json& e = events[i];
    Event event;
    ctx.PushField("time");
    CodecOf<float>().Load(&event.time, Need(e, "time", ctx), ctx);
    ctx.PopField();
    event.component = Need(e, "component", ctx).get<std::string>();
    event.method = Need(e, "method", ctx).get<std::string>();
    event.arg = e.value("arg", Json());
    clip->events.push_back(std::move(event));
    ctx.PopField();
  }
  std::stable_sort(clip->events.begin(), clip->events.end(),
                   [](const Event& a, const Event& b) { return a.time < b.time; });
  return clip;
}

const Codec& AnimationClip::SharedCodec() {
  static const SharedResourceCodec<AnimationClip> codec("an animation clip", &LoadClip);
  return codec;
}

float AnimatorController::State::Length() const {
  if (clip) return clip->length;
  return blend.empty() ? 1 : blend.front().first->length;
}

bool AnimatorController::State::Loops() const {
  if (clip) return clip->loop;
  return !blend.empty() && blend.front().first->loop;
}

int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::Load(const std::filesystem::path& file,
                                                             const std::string& path,
                                                             Resources& resources) {
  const Json j = ParseDataFile(file);
  LoadContext ctx(file.string(), resources.app().types(), &resources);
  auto c = std::make_shared<AnimatorController>();
  c->path_ = path;
  if (!j.is_object()) ctx.Fail("a controller file holds one object");
  auto clipAt = [&](const Json& value) {
    std::shared_ptr<const AnimationClip> clip;
    CodecOf<std::shared_ptr<const AnimationClip>>().Load(&clip, value, ctx);
    if (!clip) ctx.Fail("a state needs a clip");
    return clip;
  };
  const Json parameters = j.value("parameters", Json::object());
  for (auto it = parameters.begin(); it != parameters.end(); ++it) {
    ctx.PushField("parameters." + it.key());
    if (it->is_string() && it->get<std::string>() == "trigger") {
      c->triggers.push_back(it.key());
    } else if (it->is_number()) {
      c->floats.push_back(it.key());
      c->floatDefaults.push_back(it->get<float>());
    } else {
      ctx.Fail("a parameter is \"trigger\" or a float's starting value");
    }
    ctx.PopField();
  }
  const Json& states = Need(j, "states", ctx);
  for (size_t i = 0; i < states.size(); ++i) {
    ctx.PushField("states[" + std::to_string(i) + "]");
    const Json& s = states[i];
    State state;
    state.name = Need(s, "name", ctx).get<std::string>();
    state.speed = s.value("speed", 1.0f);
    state.unscaledTime = s.value("unscaledTime", false);
    if (s.contains("clip")) {
      ctx.PushField("clip");
      state.clip = clipAt(s["clip"]);
      ctx.PopField();
    } else {
      ctx.PushField("blend");
      const Json& blend = Need(s, "blend", ctx);
      state.blendParameter = Need(blend, "parameter", ctx).get<std::string>();
      if (std::find(c->floats.begin(), c->floats.end(), state.blendParameter) == c->floats.end())
        ctx.Fail("no float parameter \"" + state.blendParameter + "\"");
      for (const Json& entry : Need(blend, "clips", ctx)) {
        if (!entry.is_array() || entry.size() != 2 || !entry[1].is_number())
          ctx.Fail("a blend clip is [clip, threshold]");
        state.blend.emplace_back(clipAt(entry[0]), entry[1].get<float>());
      }
      if (state.blend.empty()) ctx.Fail("a blend needs clips");
      ctx.PopField();
    }
    c->states.push_back(std::move(state));
    ctx.PopField();
  }
  auto stateNamed = [&](const std::string& name) {
    const int s = c->FindState(name);
    if (s < 0) ctx.Fail("no state \"" + name + "\"");
    return s;
  };
  c->entry = j.contains("entry") ? stateNamed(j["entry"].get<std::string>()) : 0;
  const Json transitions = j.value("transitions", Json::array());
  for (size_t i = 0; i < transitions.size(); ++i) {
    ctx.PushField("transitions[" + std::to_string(i) + "]");
    const Json& t = transitions[i];
    Transition tr;
    const std::string from = Need(t, "from", ctx).get<std::string>();
    tr.from = from == "Any" ? -1 : stateNamed(from);
    tr.to = stateNamed(Need(t, "to", ctx).get<std::string>());
    tr.trigger = t.value("trigger", "");
    tr.parameter = t.value("parameter", "");
    if (t.contains("greater")) tr.greater = t["greater"].get<float>();
    if (t.contains("less")) tr.less = t["less"].get<float>();
    tr.atEnd = t.value("atEnd", false);
    if (!tr.trigger.empty() &&
        std::find(c->triggers.begin(), c->triggers.end(), tr.trigger) == c->triggers.end())
      ctx.Fail("no trigger \"" + tr.trigger + "\"");
    if (!tr.parameter.empty() &&
        std::find(c->floats.begin(), c->floats.end(), tr.parameter) == c->floats.end())
      ctx.Fail("no float parameter \"" + tr.parameter + "\"");
    if (tr.trigger.empty() && tr.parameter.empty() && !tr.atEnd)
      ctx.Fail("a transition needs a trigger, a parameter condition or atEnd");
    c->transitions.push_back(tr);
    ctx.PopField();
  }
  return c;
}

const Codec& AnimatorController::SharedCodec() {
  static const SharedResourceCodec<AnimatorController> codec("an animator controller",
                                                             &LoadController);
  return codec;
}

void Animator::Start() {
  if (!controller || controller->states.empty()) return;
  floats_ = controller->floatDefaults;
  triggers_.assign(controller->triggers.size(), false);
  Enter(controller->entry);
}

void Animator::WarnOnce(const std::string& what) {
  if (warned_.insert(what).second)
    log().Warning("Animator on \"" + gameObject().name() + "\": " + what);
}

void Animator::SetTrigger(const std::string& name) {
  const auto& names = controller ? controller->triggers : std::vector<std::string>{};
  auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return WarnOnce("no trigger \"" + name + "\"");
  triggers_.resize(names.size());
  triggers_[static_cast<size_t>(it - names.begin())] = true;
}

void Animator::ResetTrigger(const std::string& name) {
  if (!controller) return;
  auto it = std::find(controller->triggers.begin(), controller->triggers.end(), name);
  if (it != controller->triggers.end() && triggers_.size() == controller->triggers.size())
    triggers_[static_cast<size_t>(it - controller->triggers.begin())] = false;
}

void Animator::SetFloat(const std::string& name, float value) {
  const auto& names = controller ? controller->floats : std::vector<std::string>{};
  auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return WarnOnce("no float parameter \"" + name + "\"");
  if (floats_.size() != names.size()) floats_ = controller->floatDefaults;
  floats_[static_cast<size_t>(it - names.begin())] = value;
}

float Animator::GetFloat(const std::string& name) const {
  if (!controller) return 0;
  auto it = std::find(controller->floats.begin(), controller->floats.end(), name);
  if (it == controller->floats.end()) return 0;
  const size_t i = static_cast<size_t>(it - controller->floats.begin());
  return i < floats_.size() ? floats_[i] : controller->floatDefaults[i];
}

void Animator::Play(const std::string& state) {
  const int s = controller ? controller->FindState(state) : -1;
  if (s < 0) return WarnOnce("no state \"" + state + "\"");
  Enter(s);
}

std::string Animator::currentState() const {
  return controller && state_ >= 0 ? controller->states[state_].name : "";
}

void Animator::Enter(int state) {
  state_ = state;
  stateTime_ = 0;
  Apply();
}

Transform* Animator::Target(const std::string& path) const {
  return path.empty() ? &transform() : transform().Find(path);
}

void Animator::FireEvents(const AnimationClip& clip, float from, float to) {
  // Events in (from, to] of the clip's own time.
  auto fire = [&](float lo, float hi) {
    for (const AnimationClip::Event& e : clip.events) {
      if (e.time > lo && e.time <= hi) {
        BoundCall call{&gameObject(), e.component, e.method, e.arg};
        std::string error;
        if (!call.Invoke(&error)) WarnOnce("event " + e.method + ": " + error);
      }
    }
  };
  const float length = clip.length;
  if (!clip.loop) {
    fire(from == 0 ? -1 : from, std::min(to, length));  // an event at 0 fires on the first step
    return;
  }
  // Within the cycle; a step that wraps fires the end of one cycle and the start of the next.
  if (to - from >= length) {
    fire(-1, length);  // a step longer than a whole cycle: each event once
    return;
  }
  const float lo = from == 0 ? -1 : std::fmod(from, length), hi = std::fmod(to, length);
  if (hi >= lo) {
    fire(lo, hi);
  } else {
    fire(lo, length);
    fire(-1, hi);
  }
}

void Animator::Update() {
  if (!controller || state_ < 0) return;
  // Transitions, at most one a frame: from this state or from any.
  const AnimatorController::State* state = &controller->states[state_];
  for (const auto& t : controller->transitions) {
    if (t.from != -1 && t.from != state_) continue;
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
  if (state->clip) {
    FireEvents(*state->clip, before, stateTime_);
  } else if (!state->blend.empty()) {
    // A blend fires the events of the clip that weighs most at this value (the nearest).
    const float v = GetFloat(state->blendParameter);
    const auto nearest = std::min_element(state->blend.begin(), state->blend.end(),
                                          [v](const auto& a, const auto& b) {
                                            return std::abs(a.second - v) < std::abs(b.second - v);
                                          });
    FireEvents(*nearest->first, before, stateTime_);
  }
  // An event may have moved the animator on (or removed it): then it has applied itself.
  if (state_ == entered) Apply();
}

void Animator::Apply() {
  if (!controller || state_ < 0) return;
  const AnimatorController::State& s = controller->states[state_];
  // The clips in play and their weights.
  std::vector<std::pair<const AnimationClip*, float>> clips;
  if (s.clip) {
    clips.push_back({s.clip.get(), 1});
  } else {
    const float v = GetFloat(s.blendParameter);
    const auto& b = s.blend;
    size_t hi = 0;
    while (hi < b.size() && b[hi].second < v)
      ++hi;
    if (hi == 0 || b.size() == 1) {
      clips.push_back({b.front().first.get(), 1});
    } else if (hi == b.size()) {
      clips.push_back({b.back().first.get(), 1});
    } else {
      const float span = b[hi].second - b[hi - 1].second;
      const float w = span > 0 ? (v - b[hi - 1].second) / span : 1;
      clips.push_back({b[hi - 1].first.get(), 1 - w});
      clips.push_back({b[hi].first.get(), w});
    }
  }
  // Each track's value: the weighted sum over the clips that have it.
  struct Value {
    const AnimationClip::Track* track;
    Vec4 sum{0, 0, 0, 0};
    float weight = 0;
  };
  std::vector<Value> values;
  for (const auto& [clip, weight] : clips) {
    const float t =
        clip->loop ? std::fmod(stateTime_, clip->length) : std::min(stateTime_, clip->length);
    for (const auto& track : clip->tracks) {
      auto it = std::find_if(values.begin(), values.end(), [&](const Value& v) {
        return v.track->path == track.path && v.track->property == track.property;
      });
      if (it == values.end()) it = values.insert(values.end(), Value{&track});
      it->sum += track.Sample(t) * weight;
      it->weight += weight;
    }
  }
  for (const Value& v : values) {
    Transform* target = Target(v.track->path);
    if (!target || v.weight <= 0) continue;
    const Vec4 value = v.sum / v.weight;
    switch (v.track->property) {
      case AnimatedProperty::LocalPosition:
        target->SetLocalPosition(Vec3(value));
        break;
      case AnimatedProperty::LocalRotation:
        target->SetLocalEulerAngles(Vec3(value));
        break;
      case AnimatedProperty::LocalScale:
        target->SetLocalScale(Vec3(value));
        break;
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

void Animator::Describe(TypeBuilder<Animator>& b) {
  NF_FIELD(b, controller);
  b.Method("SetTrigger", &Animator::SetTrigger);
  b.Method("SetFloat", &Animator::SetFloat);
  b.Method("Play", &Animator::Play);
  b.Property("state", &Animator::currentState);
  NF_INTERNAL(b, state_);
  NF_INTERNAL(b, stateTime_);
  NF_INTERNAL(b, floats_);
  NF_INTERNAL(b, triggers_);
  NF_INTERNAL(b, warned_);
}

void RegisterAnimationTypes(TypeRegistry& types) {
  types.Register<Animator>();
}

}  // namespace nf
