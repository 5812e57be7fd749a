// Where the browser build reads remote config from: the page's own origin and the build's listed
// origins, over http: or https:, and nothing a browser could resolve anywhere else.
#include <gtest/gtest.h>

#include "platform/web/RemoteSource.h"

namespace web {
namespace {

const std::string kPage = "http://127.0.0.1:8000/index.html?remoteConfig=x";
const std::vector<std::string> kListed = {"https://config.example.com", "http://cdn.example.net:8080/"};

TEST(RemoteSource, OnlyThePagesOriginAndTheListedOnesAreRead) {
  const struct {
    const char* source;
    bool accepted;
    const char* said;  // in the origin of an accepted source, in the reason of a refused one
  } cases[] = {
      // next to the page, or on its origin
      {"/test-remote-config.json", true, "http://127.0.0.1:8000"},
      {"config.json", true, "http://127.0.0.1:8000"},
      {"./c/config.json?v=2#top", true, "http://127.0.0.1:8000"},
      {"?v=2", true, "http://127.0.0.1:8000"},
      {"http://127.0.0.1:8000/c.json", true, "http://127.0.0.1:8000"},
      {"HTTP://127.0.0.1:08000/c.json", true, "http://127.0.0.1:8000"},
      // listed, with their default ports written or not
      {"https://config.example.com/rc.json", true, "https://config.example.com"},
      {"https://CONFIG.example.com:443/rc.json", true, "https://config.example.com"},
      {"http://cdn.example.net:8080/rc.json", true, "http://cdn.example.net:8080"},
      // schemes that are not http: or https:
      {"data:application/json,{\"EconomySettings0_opPriceVar\":\"0\"}", false, "data: URL"},
      {"DATA:application/json,{}", false, "data: URL"},
      {"blob:http://127.0.0.1:8000/7d25c596", false, "blob: URL"},
      {"javascript:alert(1)", false, "javascript: URL"},
      {"file:///etc/passwd", false, "file: URL"},
      {"ftp://127.0.0.1:8000/rc.json", false, "ftp: URL"},
      // other origins
      {"//evil.example/rc.json", false, "on http://evil.example,"},
      {"//config.example.com/rc.json", false, "on http://config.example.com,"},  // listed for https: only
      {"http://cdn.example.net/rc.json", false, "on http://cdn.example.net,"},   // another port
      {"http://127.0.0.1:8001/rc.json", false, "on http://127.0.0.1:8001,"},
      {"https://127.0.0.1:8000/rc.json", false, "on https://127.0.0.1:8000,"},
      {"http://evil.example#@127.0.0.1:8000/", false, "on http://evil.example,"},
      {"http://[::1]:8000/rc.json", false, "on http://[::1]:8000,"},
      // written so that a browser could read it another way
      {"http://127.0.0.1:8000@evil.example/rc.json", false, "user name or password"},
      {"/\\evil.example/rc.json", false, "backslash"},
      {"http:\\\\evil.example/rc.json", false, "backslash"},
      {" //evil.example/rc.json", false, "space"},
      {"java\tscript:alert(1)", false, "control character"},
      {"/rc.json\n", false, "control character"},
      {"http:evil.example/rc.json", false, "written http://host/path"},
      {"https:/evil.example/rc.json", false, "written https://host/path"},
      {"http://ev%69l.example/rc.json", false, "plain letters"},
      {"http://\xc3\xa9vil.example/rc.json", false, "plain letters"},
      {"http://127.0.0.1:99999/rc.json", false, "beyond 65535"},
      {"http://127.0.0.1:80a/rc.json", false, "not a number"},
      {"http:///rc.json", false, "no host"},
      {"", false, "no source"},
  };
  for (const auto& c : cases) {
    const RemoteSourceVerdict v = CheckRemoteSource(c.source, kPage, kListed);
    EXPECT_EQ(v.accepted, c.accepted) << c.source << ": " << v.why;
    const std::string& told = c.accepted ? v.origin : v.why;
    EXPECT_NE(told.find(c.said), std::string::npos) << c.source << " gives \"" << told << "\"";
  }
}

TEST(RemoteSource, APageNotServedOverHttpReadsNoPathsAndAPlainBuildListsNoOrigins) {
  EXPECT_FALSE(CheckRemoteSource("config.json", "file:///home/player/index.html", kListed).accepted);
  EXPECT_FALSE(CheckRemoteSource("//config.example.com/rc.json", "file:///home/player/index.html", kListed).accepted);
  EXPECT_TRUE(
      CheckRemoteSource("https://config.example.com/rc.json", "file:///home/player/index.html", kListed).accepted);
  EXPECT_FALSE(CheckRemoteSource("https://config.example.com/rc.json", kPage, {}).accepted);
  EXPECT_TRUE(CheckRemoteSource("/rc.json", "http://127.0.0.1:80/index.html", {}).accepted);
  // An https: page's //host source is https:.
  EXPECT_TRUE(CheckRemoteSource("//config.example.com/rc.json", "https://game.example/", kListed).accepted);
}

TEST(RemoteSource, OriginsAreReadAsBrowsersWriteThem) {
  EXPECT_EQ(OriginOf("https://Config.Example.com:443/x?y#z"), "https://config.example.com");
  EXPECT_EQ(OriginOf("http://127.0.0.1:8000"), "http://127.0.0.1:8000");
  EXPECT_EQ(OriginOf("http://host:/x"), "http://host");
  EXPECT_FALSE(OriginOf("config.example.com"));
  EXPECT_FALSE(OriginOf("data:text/plain,x"));
  EXPECT_EQ(OriginList(" https://a.example, http://b.example:8080;https://c.example "),
            (std::vector<std::string>{"https://a.example", "http://b.example:8080", "https://c.example"}));
  EXPECT_TRUE(OriginList("").empty());
}

}  // namespace
}  // namespace web
