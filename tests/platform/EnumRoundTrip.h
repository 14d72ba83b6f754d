#pragma once
// Checks that an enumeration written as a list (platform/reflect/EnumList.h) reads and writes
// through the reflection codec as its list says: each name loads as its enumerator, each
// enumerator saves as its number, and the number loads back as the same enumerator.

#include "platform/reflect/Codecs.h"
#include "platform/reflect/LoadContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace nf::test {

/// One value of a list: its name, its enumerator and its number, taken from the list itself.
template <class E>
struct NamedValue {
  const char* name;
  E value;
  int number;
};

/// Each value of a list as a NamedValue, for the list macro LIST of enumeration Type.
#define NF_TEST_NAMED_VALUE(name, number) NamedValue<E>{#name, E::name, number},
#define NF_TEST_VALUES_OF(Type, LIST)                             \
  [] {                                                            \
    using E = Type;                                               \
    return std::vector<NamedValue<E>>{LIST(NF_TEST_NAMED_VALUE)}; \
  }()

/// The field a data value loads as through E's codec; none with the message in `error`.
template <class E>
std::optional<E> LoadEnum(const Json& data, std::string* error) {
  TypeRegistry types;
  LoadContext ctx("Scenes/Test.json", types, nullptr);
  ctx.PushField("kind");
  E field{};
  try {
    CodecOf<E>().Load(&field, data, ctx);
  } catch (const DataError& e) {
    *error = e.what();
    return std::nullopt;
  }
  return field;
}

/// Every value of the list round-trips by name and by number, the names reflection keeps are
/// the list's in its order, and a name outside the list is refused with the list in the message.
template <class E>
void ExpectRoundTrips(const char* enumName, const std::vector<NamedValue<E>>& values) {
  SCOPED_TRACE(enumName);
  const std::span<const EnumEntry> names = EnumNames(E{});
  ASSERT_EQ(names.size(), values.size());
  std::set<std::string> seenNames;
  std::set<int> seenNumbers;
  for (size_t i = 0; i < values.size(); ++i) {
    const NamedValue<E>& v = values[i];
    SCOPED_TRACE(v.name);
    EXPECT_STREQ(names[i].name, v.name);
    EXPECT_EQ(names[i].value, v.number);
    EXPECT_EQ(static_cast<int>(v.value), v.number);
    EXPECT_TRUE(seenNames.insert(v.name).second) << "a name given twice";
    EXPECT_TRUE(seenNumbers.insert(v.number).second) << "a number given twice";
    std::string error;
    EXPECT_EQ(LoadEnum<E>(Json(v.name), &error), v.value) << error;
    const Json saved = CodecOf<E>().Save(&v.value);
    EXPECT_EQ(saved, Json(v.number));
    EXPECT_EQ(LoadEnum<E>(saved, &error), v.value) << error;
  }
  std::string error;
  EXPECT_EQ(LoadEnum<E>(Json("NoSuchValue"), &error), std::nullopt);
  EXPECT_THAT(error, ::testing::HasSubstr("Scenes/Test.json"));
  EXPECT_THAT(error, ::testing::HasSubstr("kind"));
  EXPECT_THAT(error, ::testing::HasSubstr(std::string(values.front().name) + " (" +
                                          std::to_string(values.front().number) + ")"));
}

}  // namespace nf::test
