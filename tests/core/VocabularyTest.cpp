// The game's vocabulary is included by most of the game's files, so it must stay light: it
// spells the engine's names it shares (the shadows key, the main camera's tag, the fog number)
// without bringing in the renderer or the scene's classes. This file includes nothing else of
// the project before it looks.

#include "core/Vocabulary.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace nf {
class Camera;
class Component;
class Material;
class Renderer;
}  // namespace nf

namespace nf::test {
namespace {

// Whether T is a complete type at the point this is first asked (once, below).
template <class T, class = void>
constexpr bool kDefined = false;
template <class T>
constexpr bool kDefined<T, std::void_t<decltype(sizeof(T))>> = true;

constexpr bool kRendererDefined = kDefined<Renderer>;
constexpr bool kCameraDefined = kDefined<Camera>;
constexpr bool kMaterialDefined = kDefined<Material>;
constexpr bool kComponentDefined = kDefined<Component>;

TEST(Vocabulary, NeedsNeitherTheRendererNorTheScene) {
  EXPECT_FALSE(kRendererDefined);
  EXPECT_FALSE(kCameraDefined);
  EXPECT_FALSE(kMaterialDefined);
  EXPECT_FALSE(kComponentDefined);
  // The names it takes from the engine are still the engine's.
  EXPECT_EQ(vocab::kOptionShadows, "Option.Shadows");
  EXPECT_EQ(vocab::kTagMainCamera, "MainCamera");
  EXPECT_EQ(vocab::kFogRadius, "_FogRadius");
  EXPECT_TRUE(vocab::IsGameStoredKey("Shadows"));
}

}  // namespace
}  // namespace nf::test
