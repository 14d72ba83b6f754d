// The game's shared enumerations: each is one list, and its names round-trip through the
// reflection codec as the list gives them.

#include "../platform/EnumRoundTrip.h"
#include "core/GameEnums.h"

namespace nf::test {
namespace {

TEST(GameEnums, RoundTripThroughTheCodecByNameAndNumber) {
  ExpectRoundTrips("StatusMode", NF_TEST_VALUES_OF(StatusMode, NF_STATUS_MODES));
  ExpectRoundTrips("WaveState", NF_TEST_VALUES_OF(WaveState, NF_WAVE_STATES));
  ExpectRoundTrips("BuildMode", NF_TEST_VALUES_OF(BuildMode, NF_BUILD_MODES));
  ExpectRoundTrips("TypeOfFire", NF_TEST_VALUES_OF(TypeOfFire, NF_TYPES_OF_FIRE));
  ExpectRoundTrips("AmmoTypes", NF_TEST_VALUES_OF(AmmoTypes, NF_AMMO_TYPES));
  ExpectRoundTrips("GrenadeTypes", NF_TEST_VALUES_OF(GrenadeTypes, NF_GRENADE_TYPES));
  ExpectRoundTrips("EnemyTypes", NF_TEST_VALUES_OF(EnemyTypes, NF_ENEMY_TYPES));
}

}  // namespace
}  // namespace nf::test
