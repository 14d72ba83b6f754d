// The program on the shipped first map with one of its files made hostile: a model whose image
// view starts past its data, or a picture whose header claims 16384x16384 texels. Either is
// refused with a message naming the file and the field or size, and the program ends with the
// exit code of a first scene that cannot be loaded (2) instead of crashing or swelling.

#include "../platform/HostileFiles.h"
#include "../platform/TestSupport.h"

namespace nf::test {
namespace {

using ::testing::HasSubstr;

class HostileAssets : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");

  // A copy of the shipped assets (copied, not linked: clearing the folder must not reach the
  // shipped files).
  void SetUp() override {
    std::filesystem::copy(NIGHTFALL_DEFAULT_ASSETS, assets,
                          std::filesystem::copy_options::recursive);
  }
  // What the program says, standard error included, after a few frames of the first map.
  std::string RunMap0(int* exitCode) {
    const std::string command = std::string(NIGHTFALL_BINARY) +
                                " --headless --scene Map_0 --frames 3 --assets " + assets.string() +
                                " --data-dir " + FreshDir("data").string() + " 2>&1";
    return RunCommand(command, exitCode);
  }
};

TEST_F(HostileAssets, AFirstSceneWithABrokenModelOrPictureEndsTheProgramWithCode2AndTheReason) {
  GlbFile crate = GlbFile::Shipped("Crate");
  ASSERT_EQ(crate.ImageView(), 4u);
  crate.json["bufferViews"][4]["byteOffset"] = uint64_t{1} << 31;
  const struct {
    const char* file;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"Resources/Models/Crate.glb", crate.Bytes(),
       "Crate.glb: bufferViews[4].byteOffset is 2147483648, past the end of buffer 0"},
      {"Resources/Textures/Crosshair.png", PngClaiming(16384, 16384),
       "Crosshair.png is a picture of 16384x16384 texels, larger than the 4096 a side"},
  };
  const std::filesystem::path shipped = NIGHTFALL_DEFAULT_ASSETS;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.file);
    WriteFile(assets / k.file, k.bytes);
    int code = -1;
    const std::string out = RunMap0(&code);
    EXPECT_EQ(code, 2) << out;
    EXPECT_THAT(out, HasSubstr("cannot load the first scene \"Map_0\""));
    EXPECT_THAT(out, HasSubstr(k.message));
    std::filesystem::copy_file(shipped / k.file, assets / k.file,
                               std::filesystem::copy_options::overwrite_existing);
  }
  // The shipped files, as they are, load.
  int code = -1;
  const std::string out = RunMap0(&code);
  EXPECT_EQ(code, 0) << out;
}

}  // namespace
}  // namespace nf::test
