#pragma once
// The project's 32 layers: their names and which pairs of layers collide. Read from
// assets/Project.json:
//
//   { "layers": { "8": "Enemy", "9": "Building" },
//     "ignoreCollisions": [ ["Enemy", "Pickup"], ["Bullet", "Bullet"] ],
//     "storeUrl": "https://example.com/games" }
//
// (The store link beside them is read by the application: Application::storeUrl.)
//
// Layers 0 to 7 have the names Default, TransparentFX, IgnoreRaycast, (3), Water, UI, (6), (7);
// every pair collides unless listed.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nf {

class Codec;

/// A set of layers, as a bit mask. In data: a number, a layer name, "Everything", "Nothing",
/// or a list of names and numbers.
struct LayerMask {
  uint32_t value = ~0u;
  bool Contains(int layer) const { return (value >> layer) & 1u; }
  static constexpr LayerMask Everything() { return {~0u}; }
  static constexpr LayerMask Nothing() { return {0u}; }
  static LayerMask Of(int layer) { return {1u << layer}; }
  bool operator==(const LayerMask&) const = default;

  static const Codec& DataCodec();
};

class Layers {
 public:
  static constexpr int kCount = 32;
  Layers();

  /// Reads the project file; throws DataError naming the file and the field. A missing file
  /// keeps the defaults.
  void Load(const std::filesystem::path& file);

  /// The layer of that name, or none.
  std::optional<int> Find(std::string_view name) const;
  const std::string& Name(int layer) const { return names_[layer]; }
  /// The layers that `layer` collides with, as a bit mask.
  uint32_t CollisionMask(int layer) const { return collides_[layer]; }
  bool Collide(int a, int b) const { return (collides_[a] >> b) & 1u; }
  void SetCollide(int a, int b, bool collide);

 private:
  std::array<std::string, kCount> names_;
  std::array<uint32_t, kCount> collides_;
};

}  // namespace nf
