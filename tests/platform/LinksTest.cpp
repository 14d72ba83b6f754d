// Web links: only https:// addresses reach the browser; everything else is refused in the log,
// and a run without a browser logs the request. The project file names the store page.

#include "TestSupport.h"

#include "platform/app/Links.h"

#include <string>
#include <vector>

namespace nf::test {
namespace {

// The log keeps growing through a test, so callers compare this count before and after a call
// instead of expecting a fixed total.
size_t Count(const Log& log, Log::Level level) {
  size_t n = 0;
  for (const Log::Line& line : log.lines())
    if (line.level == level) ++n;
  return n;
}

TEST(Links, OnlyHttpsAddressesReachTheBrowserAndTheRestIsRefusedInTheLog) {
  World world;
  LinkOpener& links = *world.app.system<LinkOpener>();
  std::vector<std::string> opened;
  links.SetBrowser([&](const std::string& url, std::string*) {
    opened.push_back(url);
    return true;
  });
  // The refused rows go beyond other schemes: an upper-case scheme, a leading space, a user name
  // before the host, an empty host, and spaces, quotes or line breaks inside the address.
  const struct {
    const char* url;
    bool opens;
  } cases[] = {
      {"https://example.com/nightfall", true},
      {"https://example.com/games?from=menu#top", true},
      {"http://example.com/nightfall", false},
      {"HTTPS://example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:someone@example.com", false},
      {"ftp://example.com", false},
      {"https://", false},
      {"https:///path", false},
      {"https://user@example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\"quoted\"", false},
      {"https://example.com/\n", false},
      {"", false},
      {" https://example.com", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Both counts are taken afresh for each row because one world serves the whole table. A
    // refusal must add exactly one error line and no opened address; an accepted link adds one
    // address and no error.
    const size_t errors = Count(world.app.log(), Log::Level::Error);
    const size_t before = opened.size();
    EXPECT_EQ(links.Open(c.url), c.opens);
    EXPECT_EQ(opened.size(), before + (c.opens ? 1 : 0));
    EXPECT_EQ(Count(world.app.log(), Log::Level::Error), errors + (c.opens ? 0 : 1));
    EXPECT_EQ(links.lastOutcome(), c.opens ? "opened" : "refused");
  }
}

TEST(Links, WithoutABrowserTheRequestIsLoggedAndABrowsersFailureIsReported) {
  World world;
  LinkOpener& links = *world.app.system<LinkOpener>();
  // With no browser set the call still succeeds, and the outcome "logged" tells it apart from a
  // real opening.
  EXPECT_TRUE(links.Open("https://example.com/nightfall"));
  EXPECT_EQ(links.lastOutcome(), "logged");
  EXPECT_NE(world.app.log().lines().back().text.find("https://example.com/nightfall"),
            std::string::npos);
  // A browser reports failure by returning false and writing its reason into the string; Open then
  // returns false and the reason ends up in the last log line.
  links.SetBrowser([](const std::string&, std::string* error) {
    *error = "no browser installed";
    return false;
  });
  EXPECT_FALSE(links.Open("https://example.com/nightfall"));
  EXPECT_NE(world.app.log().lines().back().text.find("no browser installed"), std::string::npos);
}

TEST(Links, TheProjectFileNamesTheStorePage) {
  {
    World world;
    EXPECT_EQ(world.app.storeUrl(), "https://example.com/nightfall");
    EXPECT_TRUE(LinkOpener::IsSafeLink(world.app.storeUrl()));
  }
  const auto assets = FreshDir("assets");
  // A project file without a store address is valid: the address is empty and there is no project
  // error.
  WriteFile(assets / "Project.json", R"({ "layers": { "8": "Pickup" } })");
  {
    World world(assets);
    EXPECT_EQ(world.app.storeUrl(), "");
    EXPECT_EQ(world.app.projectError(), "");
  }
  // A number where text belongs also leaves the address empty, but the error must name both the
  // field and the file.
  WriteFile(assets / "Project.json", R"({ "storeUrl": 5 })");
  World world(assets);
  EXPECT_EQ(world.app.storeUrl(), "");
  EXPECT_NE(world.app.projectError().find("storeUrl"), std::string::npos)
      << world.app.projectError();
  EXPECT_NE(world.app.projectError().find("Project.json"), std::string::npos);
}

}  // namespace
}  // namespace nf::test
