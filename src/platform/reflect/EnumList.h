#pragma once
// Enumerations whose values and data names are written once. A list macro names each value
// with its number, X(Name, number), and the same list defines the enumeration and the names
// that scene data, the console and messages use for it, so the two cannot drift apart:
//
//   #define NF_WAVE_STATES(X) X(Spawning, 0) X(Waiting, 1) X(Complete, 2)
//   NF_NAMED_ENUM(WaveState, NF_WAVE_STATES)
//
// An enumeration nested in a class takes NF_ENUM inside the class and NF_ENUM_NAMES after it.

#include <span>

namespace nf {

/// One named value of an enumeration, as data writes it.
struct EnumEntry {
  const char* name;
  int value;
};

}  // namespace nf

/// One value of a list as an enumerator.
#define NF_ENUM_VALUE(name, value) name = value,
/// One value of a list as its entry in the names.
#define NF_ENUM_ENTRY(name, value) ::nf::EnumEntry{#name, value},

/// Defines `enum class Type` with the values of LIST.
#define NF_ENUM(Type, LIST) enum class Type { LIST(NF_ENUM_VALUE) }

/// Defines EnumNames(Type), the named values reflection reads, from the same LIST; at
/// namespace scope beside the enumeration.
#define NF_ENUM_NAMES(Type, LIST)                                      \
  inline std::span<const ::nf::EnumEntry> EnumNames(Type) {            \
    static constexpr ::nf::EnumEntry kNames[] = {LIST(NF_ENUM_ENTRY)}; \
    return kNames;                                                     \
  }

/// Defines the enumeration and its names from one LIST.
#define NF_NAMED_ENUM(Type, LIST) \
  NF_ENUM(Type, LIST);            \
  NF_ENUM_NAMES(Type, LIST)
