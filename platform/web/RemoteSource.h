// Where the browser build may read its remote config from: an http: or https: URL, or a path
// relative to the page, that resolves to the page's own origin or to an origin the build lists.
// Anything else (data:, blob:, javascript:, file:, //other-host, another origin) would let a link
// hand the game its prices. Plain C++ (no browser), so the rule is tested on the desktop too.
//
// The reading is stricter than a browser's: a source a browser might resolve in more than one way
// (spaces, control characters, backslashes, a user name, a host beyond plain letters, digits, dots
// and dashes) is refused rather than guessed at.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace web {

struct RemoteSourceVerdict {
  bool accepted = false;
  std::string origin;  // where the source resolves to, "scheme://host[:port]", when it can be told
  std::string why;     // for a refused source, why, as a phrase: "it is a data: URL"
};

// source: a remoteConfig option or the source kept values came from; pageUrl: the page's own
// address (location.href); allowedOrigins: the build's list, each "scheme://host[:port]".
RemoteSourceVerdict CheckRemoteSource(const std::string& source, const std::string& pageUrl,
                                      const std::vector<std::string>& allowedOrigins);

// The origin of an absolute http: or https: URL: scheme and host lower-cased, the scheme's default
// port left out ("https://Config.Example.com:443/x" is "https://config.example.com"); nullopt for
// anything else.
std::optional<std::string> OriginOf(const std::string& url);

// The build's list as written in its configuration: origins separated by spaces, commas or
// semicolons.
std::vector<std::string> OriginList(const std::string& text);

}  // namespace web
