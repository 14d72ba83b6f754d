#pragma once
// Every game component and record type that data files and the console may name.

namespace nf {
class TypeRegistry;
void RegisterGameTypes(TypeRegistry& types);
}  // namespace nf
