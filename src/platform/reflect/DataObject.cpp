/*
 * Checks small JSON data objects against the keys and value ranges their readers expect, and
 * reports the first mismatch through the load context. Building a DataObject settles the object's
 * shape; its readers then fetch a member, push its key as a DataPlace and convert it. The place is
 * popped on leaving the scope, so messages raised meanwhile carry it. Both the JSON and the
 * context are held by reference and must outlive the DataObject.
 */
#include "platform/reflect/DataObject.h"

#include <cmath>
#include <cstdio>

namespace nf {

namespace {

std::string NumberText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Bounds at or beyond ±FLT_MAX count as open: {0.001, 3600} gives "a number from 0.001 to 3600",
// while {0, FLT_MAX} gives "a finite number no less than 0".
std::string RangeText(NumberRange r) {
  const bool anyLow = r.lo <= -FLT_MAX, anyHigh = r.hi >= FLT_MAX;
  if (anyLow && anyHigh) return "a finite number";
  if (anyHigh) return "a finite number no less than " + NumberText(r.lo);
  if (anyLow) return "a number no more than " + NumberText(r.hi);
  return "a number from " + NumberText(r.lo) + " to " + NumberText(r.hi);
}

}  // namespace

void LoadContext::FailExpected(const std::string& what, const Json& got) const {
  Fail("expected " + what + ", got " + ShortJson(got));
}

float ReadNumber(const Json& value, LoadContext& ctx, NumberRange range) {
  if (!value.is_number()) ctx.FailExpected(CodecOf<float>(), value);
  // Compared as a double before narrowing, so 1e39 is still seen as too large; the negated tests
  // also reject NaN.
  const double v = value.get<double>();
  // Also keeps out what a float cannot hold: its conversion would be undefined.
  if (!(v >= range.lo && v <= range.hi) || !(std::abs(v) <= FLT_MAX))
    ctx.FailExpected(RangeText(range), value);
  return static_cast<float>(v);
}

// Takes names only, matched exactly, unlike EnumValueOf, which also accepts numbers. A non-string
// and an unknown name both end in the failure below, which must not return, as no value follows
// it.
int ReadChoice(const Json& value, LoadContext& ctx, std::span<const EnumEntry> names) {
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    for (const EnumEntry& e : names)
      if (s == e.name) return e.value;
  }
  std::string list = "one of";
  for (size_t i = 0; i < names.size(); ++i)
    list += std::string(i ? ", " : " ") + "\"" + names[i].name + "\"";
  ctx.FailExpected(list, value);
}

DataObject::DataObject(const Json& j, LoadContext& ctx, std::string what,
                       std::initializer_list<std::string_view> keys)
    : j_(j), ctx_(ctx), what_(std::move(what)) {
  // Built before the checks because both failure messages quote it.
  std::string list;
  for (std::string_view k : keys)
    list += (list.empty() ? "\"" : ", \"") + std::string(k) + "\"";
  if (!j.is_object()) ctx.FailExpected(what_ + " {" + list + "}", j);
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (std::string_view k : keys)
      known = known || it.key() == k;
    if (known) continue;
    DataPlace at(ctx, it.key());
    ctx.Fail("unknown key \"" + it.key() + "\" (" + what_ + " has " + list + ")");
  }
}

// A member set to null counts as present, so it reaches the reader instead of yielding the
// fallback.
bool DataObject::Has(std::string_view key) const {
  return j_.contains(std::string(key));
}

const Json& DataObject::Get(std::string_view key) const {
  auto it = j_.find(std::string(key));
  // Fail must not return here, or the end iterator would be dereferenced. Callers push the key
  // only after Get, so a missing member is reported at the enclosing object's place.
  if (it == j_.end()) ctx_.Fail("missing \"" + std::string(key) + "\" in " + what_);
  return *it;
}

float DataObject::Number(std::string_view key, NumberRange range) const {
  const Json& v = Get(key);
  DataPlace at(ctx_, std::string(key));
  return ReadNumber(v, ctx_, range);
}

// The fallback is returned as given, without a range check.
float DataObject::Number(std::string_view key, float fallback, NumberRange range) const {
  return Has(key) ? Number(key, range) : fallback;
}

bool DataObject::Flag(std::string_view key, bool fallback) const {
  bool value = fallback;
  // An absent key leaves the fallback in place, so the result of Read is not needed.
  Read(key, CodecOf<bool>(), &value, false);
  return value;
}

std::string DataObject::Text(std::string_view key) const {
  std::string value;
  Read(key, CodecOf<std::string>(), &value, true);
  return value;
}

std::string DataObject::Text(std::string_view key, const std::string& fallback) const {
  std::string value = fallback;
  Read(key, CodecOf<std::string>(), &value, false);
  return value;
}

int DataObject::Choice(std::string_view key, std::span<const EnumEntry> names) const {
  const Json& v = Get(key);
  DataPlace at(ctx_, std::string(key));
  return ReadChoice(v, ctx_, names);
}

int DataObject::Choice(std::string_view key, std::span<const EnumEntry> names, int fallback) const {
  return Has(key) ? Choice(key, names) : fallback;
}

bool DataObject::Read(std::string_view key, const Codec& codec, void* field, bool required) const {
  if (!required && !Has(key)) return false;
  const Json& v = Get(key);
  DataPlace at(ctx_, std::string(key));
  codec.Load(field, v, ctx_);
  return true;
}

void DataObject::List(std::string_view key, bool required,
                      const std::function<void(const Json&)>& each, size_t maxCount) const {
  if (!required && !Has(key)) return;
  const Json& list = Get(key);
  DataPlace at(ctx_, std::string(key));
  if (!list.is_array()) ctx_.FailExpected("a list [...]", list);
  // An optional list may be present but empty.
  if (required && list.empty()) ctx_.FailExpected("a list of at least one", list);
  if (list.size() > maxCount)
    ctx_.Fail("a list of " + std::to_string(list.size()) + " where at most " +
              std::to_string(maxCount) + " may be given");
  for (size_t i = 0; i < list.size(); ++i) {
    // Nested inside the key's place and renewed on each pass, so failures in the callback name the
    // current element.
    DataPlace element(ctx_, "[" + std::to_string(i) + "]");
    each(list[i]);
  }
}

}  // namespace nf
