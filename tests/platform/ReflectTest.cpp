// The reflection's own guarantees: every member of every described type is named in its
// Describe, and a forgotten one is reported.

#include "TestSupport.h"

#include "game/GameTypes.h"

#include <set>

namespace nf::test {
namespace {

void CheckDescribed(const TypeInfo& type, std::set<const TypeInfo*>& seen) {
  if (!seen.insert(&type).second) return;
  EXPECT_EQ(type.layoutProblem, "") << type.name;
  for (const FieldInfo& f : type.fields)
    if (const TypeInfo* record = f.codec->record()) CheckDescribed(*record, seen);
  if (type.base) CheckDescribed(*type.base, seen);
}

TEST(Reflection, EveryRegisteredTypeAndRecordNamesEachOfItsMembers) {
  World w;
  RegisterGameTypes(w.app.types());
  std::set<const TypeInfo*> seen;
  for (const TypeInfo* type : w.app.types().All())
    CheckDescribed(*type, seen);
  EXPECT_GT(seen.size(), 40u);  // the engine's and the game's types were all there to check
}

// Types whose Describe forgets one member each, in the places where padding could hide it.
struct ForgetsAnInt {
  float a = 1;
  int32_t forgotten = 2;
  float b = 3;
  static void Describe(TypeBuilder<ForgetsAnInt>& b) {
    NF_FIELD(b, a);
    NF_FIELD(b, b);
  }
};
struct ForgetsABoolAfterABool {
  int32_t a = 1;
  bool b = false;
  bool forgotten = false;
  static void Describe(TypeBuilder<ForgetsABoolAfterABool>& b) {
    NF_FIELD(b, a);
    NF_FIELD(b, b);
  }
};
struct ForgetsAnUninitialisedPointer {
  Ref<GameObject> a;
  void* forgotten;
  float b = 0;
  static void Describe(TypeBuilder<ForgetsAnUninitialisedPointer>& b) {
    NF_FIELD(b, a);
    NF_FIELD(b, b);
  }
};
struct ForgetsNothing {
  bool a = true;
  Vec3 padded{};  // the padding before it is no member
  std::vector<int> internal;
  static void Describe(TypeBuilder<ForgetsNothing>& b) {
    NF_FIELD(b, a);
    NF_STATE(b, padded);
    NF_INTERNAL(b, internal);
  }
};
class ForgetsAPrivateMember : public Behaviour {
 public:
  float speed = 1;
  static void Describe(TypeBuilder<ForgetsAPrivateMember>& b) { NF_FIELD(b, speed); }

 private:
  Ref<Transform> target_;
};

TEST(Reflection, AForgottenMemberIsReportedWithItsNeighbours) {
  EXPECT_THAT(TypeOf<ForgetsAnInt>().layoutProblem,
              testing::HasSubstr("bytes 4-7 after \"a\" and before \"b\" are not described"));
  EXPECT_THAT(TypeOf<ForgetsABoolAfterABool>().layoutProblem, testing::HasSubstr("after \"b\""));
  EXPECT_THAT(TypeOf<ForgetsAnUninitialisedPointer>().layoutProblem,
              testing::HasSubstr("before \"b\""));
  EXPECT_THAT(TypeOf<ForgetsAPrivateMember>().layoutProblem, testing::HasSubstr("after \"speed\""));
  EXPECT_EQ(TypeOf<ForgetsNothing>().layoutProblem, "");
}

}  // namespace
}  // namespace nf::test
