#pragma once
// Reading the small data formats that are not scene objects (animation clips and controllers,
// sound recipes): each value is checked for its kind and range, and every message names the
// file and the place through the load context, as scene files do.
//
//   const DataObject clip(json, ctx, "a clip", {"length", "loop", "tracks"});
//   const float length = clip.Number("length", {0.001, 3600});
//   clip.List("tracks", [&](const Json& track) { ... });  // each under "tracks[i]"

#include "platform/reflect/Codecs.h"
#include "platform/reflect/LoadContext.h"

#include <cfloat>
#include <functional>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nf {

/// Names a place inside a data file in the load's messages while it lives.
class DataPlace {
 public:
  DataPlace(LoadContext& ctx, std::string field) : ctx_(ctx) { ctx_.PushField(std::move(field)); }
  ~DataPlace() { ctx_.PopField(); }
  DataPlace(const DataPlace&) = delete;
  DataPlace& operator=(const DataPlace&) = delete;

 private:
  LoadContext& ctx_;
};

/// The inclusive bounds of a number read from data; the default takes any finite float.
struct NumberRange {
  double lo = -FLT_MAX;
  double hi = FLT_MAX;
};

/// Reads a JSON value as a float within `range`; fails at the context's place otherwise.
float ReadNumber(const Json& value, LoadContext& ctx, NumberRange range = {});

/// Reads a JSON value as one of `names`; fails with the names it may be.
int ReadChoice(const Json& value, LoadContext& ctx, std::span<const EnumEntry> names);

/// One JSON object of a data file whose members are read by name. Building it fails unless the
/// value is an object whose keys are all among `keys`; a member of the wrong kind, out of its
/// range or missing when required fails naming its place.
class DataObject {
 public:
  /// `what` names the object in messages ("a track").
  DataObject(const Json& j, LoadContext& ctx, std::string what,
             std::initializer_list<std::string_view> keys);

  bool Has(std::string_view key) const;
  /// The member, failing when it is missing.
  const Json& Get(std::string_view key) const;

  float Number(std::string_view key, NumberRange range = {}) const;
  float Number(std::string_view key, float fallback, NumberRange range = {}) const;
  bool Flag(std::string_view key, bool fallback) const;
  std::string Text(std::string_view key) const;
  std::string Text(std::string_view key, const std::string& fallback) const;
  int Choice(std::string_view key, std::span<const EnumEntry> names) const;
  int Choice(std::string_view key, std::span<const EnumEntry> names, int fallback) const;
  /// Loads the member through a field codec; false when it is absent and not `required`.
  bool Read(std::string_view key, const Codec& codec, void* field, bool required) const;

  /// Calls `each` for the elements of a list member, each under its place ("tracks[2]"). An
  /// absent list is empty unless `required`; a required list must hold at least one element,
  /// and none may hold more than `maxCount`.
  void List(std::string_view key, bool required, const std::function<void(const Json&)>& each,
            size_t maxCount = std::numeric_limits<size_t>::max()) const;

 private:
  const Json& j_;
  LoadContext& ctx_;
  std::string what_;
};

}  // namespace nf
