// The engine's enumerations that data names by their enumerators' own names: each is one list,
// and its names round-trip through the reflection codec as the list gives them.

#include "EnumRoundTrip.h"
#include "TestSupport.h"

#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/render/Mesh.h"
#include "platform/render/Render.h"
#include "platform/ui/UI.h"

namespace nf::test {
namespace {

TEST(EnumList, EngineEnumerationsRoundTripThroughTheCodecByNameAndNumber) {
  ExpectRoundTrips("ImageType", NF_TEST_VALUES_OF(ImageType, NF_IMAGE_TYPES));
  ExpectRoundTrips("FillMethod", NF_TEST_VALUES_OF(FillMethod, NF_FILL_METHODS));
  ExpectRoundTrips("TextAnchor", NF_TEST_VALUES_OF(TextAnchor, NF_TEXT_ANCHORS));
  ExpectRoundTrips("LayoutGroup::Kind", NF_TEST_VALUES_OF(LayoutGroup::Kind, NF_LAYOUT_KINDS));
  ExpectRoundTrips("ShaderKind", NF_TEST_VALUES_OF(ShaderKind, NF_SHADER_KINDS));
  ExpectRoundTrips("LightType", NF_TEST_VALUES_OF(LightType, NF_LIGHT_TYPES));
  ExpectRoundTrips("PrimitiveType", NF_TEST_VALUES_OF(PrimitiveType, NF_PRIMITIVE_TYPES));
  ExpectRoundTrips("TouchPhase", NF_TEST_VALUES_OF(TouchPhase, NF_TOUCH_PHASES));
  ExpectRoundTrips("AudioGroup", NF_TEST_VALUES_OF(AudioGroup, NF_AUDIO_GROUPS));
}

// The mesh's own lookups of its shapes read the same list as data does.
TEST(EnumList, PrimitiveShapesAreNamedByTheirList) {
  for (const NamedValue<PrimitiveType>& v : NF_TEST_VALUES_OF(PrimitiveType, NF_PRIMITIVE_TYPES)) {
    EXPECT_STREQ(Mesh::PrimitiveName(v.value), v.name);
    EXPECT_EQ(Mesh::PrimitiveNamed(v.name), v.value);
    EXPECT_FALSE(Mesh::Primitive(v.value)->vertices.empty()) << v.name;
  }
  EXPECT_EQ(Mesh::PrimitiveNamed("Torus"), std::nullopt);
  EXPECT_STREQ(Mesh::PrimitiveName(static_cast<PrimitiveType>(99)), "(no shape)");
  EXPECT_TRUE(Mesh::Primitive(static_cast<PrimitiveType>(99))->vertices.empty());
}

}  // namespace
}  // namespace nf::test
