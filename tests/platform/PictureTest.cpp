#include "HostileFiles.h"
#include "TestSupport.h"

#include "platform/render/Render.h"

namespace nf::test {
namespace {

using ::testing::HasSubstr;

// A back end that draws nothing and takes pictures of at most `limit` texels a side.
class LimitedBackend final : public RenderBackend {
 public:
  explicit LimitedBackend(int limit) : limit_(limit) {}
  const char* name() const override { return "limited"; }
  void Render(const DrawList&, int, int) override {}
  int maxTextureSize() const override { return limit_; }

 private:
  int limit_;
};

class PictureTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");

  /// A picture under its name, and the part of the message its load must fail with; an empty
  /// fault for a picture that loads.
  struct Case {
    const char* name;
    std::string png;
    std::string fault;
  };
  /// Loads every picture in a game whose back end takes `limit` texels a side (0: no limit of
  /// its own), each refused naming the file and its size, or loaded.
  void Expect(const std::vector<Case>& cases, int limit) {
    for (const Case& k : cases)
      WriteFile(assets / "Resources/Textures" / (std::string(k.name) + ".png"), k.png);
    World w(assets);
    w.app.system<Renderer>()->SetBackend(std::make_unique<LimitedBackend>(limit));
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      std::string error;
      auto texture = w.app.resources().LoadTexture(std::string("Textures/") + k.name, &error);
      if (k.fault.empty()) {
        EXPECT_TRUE(texture) << error;
        continue;
      }
      EXPECT_FALSE(texture);
      EXPECT_THAT(error, HasSubstr(std::string(k.name) + ".png is a picture of " + k.fault));
    }
  }
};

// The header is read first: a file of a few hundred bytes that says it holds 16384x16384
// texels would otherwise claim a gigabyte before its data is found to be short.
TEST_F(PictureTest, APictureLargerThan4096ASideIsRefusedFromItsHeaderNamingTheFileAndSize) {
  const std::string huge = PngClaiming(16384, 16384);
  ASSERT_LT(huge.size(), 200u);
  Expect({{"Huge", huge, "16384x16384 texels, larger than the 4096 a side"},
          {"Tall", PngClaiming(1, 4097), "1x4097 texels"},
          {"Wide", PngOf(4097, 1), "4097x1 texels"},
          {"Edge", PngOf(4096, 2), ""}},
         0);
  // A back end that could take more still gets no more than the ceiling.
  Expect({{"Huge", huge, "16384x16384 texels, larger than the 4096 a side"},
          {"Wide", PngOf(4097, 1), "4097x1 texels"}},
         16384);
}

TEST_F(PictureTest, APictureLargerThanTheRenderersLimitIsRefused) {
  Expect({{"Wide", PngOf(65, 1), "65x1 texels, larger than the 64 a side"},
          {"Tall", PngClaiming(1, 65), "1x65 texels, larger than the 64 a side"},
          {"Fits", PngOf(64, 64), ""}},
         64);
}

// An empty data chunk carries nothing: before the first data it once had the PNG reader copy
// nothing into a buffer it had not made yet.
TEST_F(PictureTest, APictureWithEmptyDataChunksReadsAsWithoutThem) {
  const std::string png = PngOf(3, 2);
  const std::string empty = PngChunk("IDAT", "");
  const std::string before = png.substr(0, kPngAfterHeader) + empty + empty +
                             png.substr(kPngAfterHeader, png.size() - kPngAfterHeader - 12) +
                             empty + png.substr(png.size() - 12);
  WriteFile(assets / "Resources/Textures/Empty.png", before);
  World w(assets);
  std::string error;
  auto texture = w.app.resources().LoadTexture("Textures/Empty", &error);
  ASSERT_TRUE(texture) << error;
  EXPECT_EQ(texture->width(), 3);
  EXPECT_EQ(texture->height(), 2);
  EXPECT_EQ(texture->pixels(), std::vector<uint8_t>(3 * 2 * 4, 128));
}

// What is not a picture is refused as such, naming the file.
TEST_F(PictureTest, BytesThatAreNoPictureAreRefusedNamingTheFile) {
  const std::string good = PngOf(2, 2);
  for (const std::string& bytes : {std::string(), std::string("not a picture"), good.substr(0, 20),
                                   good.substr(0, good.size() - 20)}) {
    SCOPED_TRACE(bytes.size());
    WriteFile(assets / "Resources/Textures/Bad.png", bytes);
    World w(assets);
    std::string error;
    EXPECT_FALSE(w.app.resources().LoadTexture("Textures/Bad", &error));
    EXPECT_THAT(error, HasSubstr("Bad.png is "));
    EXPECT_THAT(error, HasSubstr("PNG picture"));
  }
}

}  // namespace
}  // namespace nf::test
