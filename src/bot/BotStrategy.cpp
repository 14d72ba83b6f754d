/*
 * Starts from a BotStrategy holding its built-in values and overwrites it key by key from one
 * parsed data file. Load parses the file once, then passes the same object to a reader for each
 * list and to ReadNumber for each number; the readers share nothing but the strategy they fill. A
 * top-level key that is absent is passed over silently, while a value of the wrong kind or outside
 * its range is logged with its place and the reading goes on.
 */
#include "bot/BotStrategy.h"

#include "platform/scene/DataFile.h"

#include <cmath>

namespace nf {
namespace {

// Reads a number at `key` when there is one; anything else there is reported and skipped.
template <typename T>
void ReadNumber(const Json& data, const char* key, T& into, T min, T max, Log& log,
                const std::string& where) {
  const auto it = data.find(key);
  if (it == data.end()) return;
  const bool number = it->is_number();
  // A value that is not a number stands in as 0 so that nothing is converted from it; the flag in
  // the next test refuses it, even where 0 lies in the range.
  const double v = number ? it->get<double>() : 0;
  if (!number || !std::isfinite(v) || v < static_cast<double>(min) ||
      v > static_cast<double>(max)) {
    log.Error(where + ": \"" + key + "\" must be a number from " + std::to_string(min) + " to " +
              std::to_string(max) + ", not " + it->dump() + "; the built-in value stays");
    return;
  }
  // The range was tested as a double, so this cast cannot overflow. For a whole-number field it
  // drops the fraction: an "upTo" of 2.7 becomes 2.
  into = static_cast<T>(v);
}

// Appends the shopping steps in file order, which is the order they are bought in. The list has no
// built-in entries, so a missing or malformed "buy" leaves it empty.
void ReadPurchases(const Json& data, BotStrategy& s, Log& log, const std::string& where) {
  const auto it = data.find("buy");
  if (it == data.end()) return;
  if (!it->is_array()) {
    log.Error(where + ": \"buy\" must be a list; no shopping plan");
    return;
  }
  for (size_t i = 0; i < it->size(); ++i) {
    const Json& entry = (*it)[i];
    const std::string at = where + ": buy[" + std::to_string(i) + "]";
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) {
      log.Error(at + " needs a \"name\" text; ignored");
      continue;
    }
    BotStrategy::Purchase p;
    p.name = entry["name"].get<std::string>();
    // A bad "upTo" or "saveFor" does not cost the step: an "upTo" of 2000 is reported and the step
    // is still added with 1.
    ReadNumber<int32_t>(entry, "upTo", p.upTo, 0, 1000, log, at);
    if (const auto save = entry.find("saveFor"); save != entry.end()) {
      if (save->is_boolean())
        p.saveFor = save->get<bool>();
      else
        log.Error(at + ": \"saveFor\" must be true or false; taken as false");
    }
    s.buy.push_back(std::move(p));
  }
}

void ReadSlots(const Json& data, BotStrategy& s, Log& log, const std::string& where) {
  const auto it = data.find("slots");
  if (it == data.end()) return;
  if (!it->is_array()) {
    log.Error(where + ": \"slots\" must be a list; nothing will be placed");
    return;
  }
  for (size_t i = 0; i < it->size(); ++i) {
    const Json& slot = (*it)[i];
    // The order of these tests matters: the size is known to be 2 before an element is looked at,
    // and each element is known to be a number before it is converted.
    const bool pair = slot.is_array() && slot.size() == 2 && slot[0].is_number() &&
                      slot[1].is_number() && std::isfinite(slot[0].get<double>()) &&
                      std::isfinite(slot[1].get<double>());
    if (!pair) {
      log.Error(where + ": slots[" + std::to_string(i) + "] must be [x, z]; ignored");
      continue;
    }
    s.slots.emplace_back(slot[0].get<float>(), slot[1].get<float>());
  }
}

}  // namespace

// Does not throw for a file that fails to parse: the exception ends here as a log entry, and the
// caller gets the untouched built-in strategy, with nothing to buy and no slots.
BotStrategy BotStrategy::Load(const std::filesystem::path& file, Log& log) {
  BotStrategy s;
  const std::string where = file.string();
  Json data;
  try {
    data = ParseDataFile(file);
  } catch (const std::exception& e) {
    log.Error(std::string("bot strategy: ") + e.what() + "; the built-in plan plays");
    return s;
  }
  if (!data.is_object()) {
    log.Error(where + ": the strategy must be an object; the built-in plan plays");
    return s;
  }
  ReadPurchases(data, s, log, where);
  ReadSlots(data, s, log, where);
  ReadNumber(data, "pressGap", s.pressGap, 0.0f, 10.0f, log, where);
  ReadNumber(data, "kiteDistance", s.kiteDistance, 0.0f, 1000.0f, log, where);
  ReadNumber(data, "fireRange", s.fireRange, 0.0f, 1000.0f, log, where);
  ReadNumber(data, "pickupRange", s.pickupRange, 0.0f, 1000.0f, log, where);
  ReadNumber<int32_t>(data, "crowdSize", s.crowdSize, 1, 1000, log, where);
  ReadNumber(data, "crowdRadius", s.crowdRadius, 0.0f, 1000.0f, log, where);
  ReadNumber(data, "throwRange", s.throwRange, 0.0f, 1000.0f, log, where);
  ReadNumber(data, "throwGap", s.throwGap, 0.0f, 1000.0f, log, where);
  ReadNumber(data, "homeRadius", s.homeRadius, 0.0f, 1000.0f, log, where);
  ReadNumber(data, "giveUpAfter", s.giveUpAfter, 0.0f, 1000.0f, log, where);
  // The lower limit lies above zero here and for wanderGap, so a period of 0 is reported and the
  // built-in one stays.
  ReadNumber(data, "stuckAfter", s.stuckAfter, 0.1f, 1000.0f, log, where);
  ReadNumber(data, "detourSeconds", s.detourSeconds, 0.0f, 1000.0f, log, where);
  ReadNumber(data, "huntAfter", s.huntAfter, 0.0f, 1000.0f, log, where);
  ReadNumber(data, "wanderDegrees", s.wanderDegrees, 0.0f, 180.0f, log, where);
  ReadNumber(data, "wanderGap", s.wanderGap, 0.01f, 1000.0f, log, where);
  ReadNumber(data, "endDelay", s.endDelay, 0.0f, 1000.0f, log, where);
  return s;
}

}  // namespace nf
