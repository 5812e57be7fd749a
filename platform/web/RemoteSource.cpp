/*
 * Resolves a source to a normalised origin string and accepts it only when that string equals the
 * page's origin or a listed one. CheckRemoteSource turns away ambiguous characters first, then
 * uses the scheme to choose between a full URL, a //host form and a path. OriginAfterSlashes does
 * the host and port reading and hands back either an origin or a reason. The page address and the
 * list entries go through the same reader by way of OriginOf, so plain string equality is enough
 * to compare them.
 */
#include "platform/web/RemoteSource.h"

#include <cctype>
#include <string_view>

namespace web {
namespace {
std::string Lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for a negative char, hence the cast for bytes above 0x7f.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Characters a browser strips, drops or reads as another inside a URL (tabs and newlines vanish,
// a backslash is a slash).
bool IsAmbiguous(unsigned char c) { return c <= 0x20 || c == 0x7f || c == '\\'; }

// The scheme of text, lower-cased ("data" for "data:..."), or empty when it has none.
std::string SchemeOf(std::string_view text) {
  if (text.empty() || !((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'))) return "";
  // A slash ends the search, so "cfg/a:b" has no scheme and counts as a path, while
  // "localhost:8080/x" yields the scheme "localhost" and is refused later.
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == ':') return Lower(text.substr(0, i));
    if (!IsAsciiAlnum(text[i]) && text[i] != '+' && text[i] != '-' && text[i] != '.') return "";
  }
  return "";
}

// OriginAfterSlashes fills exactly one of the two fields.
struct Read {
  std::string origin;
  std::string why;  // empty when the origin was read
};

// The origin of scheme://rest, where rest is what follows the two slashes.
Read OriginAfterSlashes(const std::string& scheme, std::string_view rest) {
  // Cut before the '@' test, so an '@' in the path or query is no user name.
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return {"", "it carries a user name or password"};
  const std::string hostPort = Lower(authority);
  std::string host = hostPort, port;
  // A bracketed IPv6 host has colons of its own, so its port is looked for only after the ']'.
  if (!hostPort.empty() && hostPort[0] == '[') {
    const size_t close = hostPort.find(']');
    if (close == std::string::npos) return {"", "its host cannot be read"};
    host = hostPort.substr(0, close + 1);
    for (char c : host.substr(1, close - 1))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return {"", "its host cannot be read"};
    const std::string after = hostPort.substr(close + 1);
    if (!after.empty() && after[0] != ':') return {"", "its host cannot be read"};
    if (!after.empty()) port = after.substr(1);
  } else {
    const size_t colon = hostPort.find(':');
    if (colon != std::string::npos) host = hostPort.substr(0, colon), port = hostPort.substr(colon + 1);
    for (char c : host)
      if (!IsAsciiAlnum(c) && c != '.' && c != '-')
        return {"", "its host holds more than plain letters, digits, dots and dashes"};
  }
  if (host.empty() || host == "[]") return {"", "it names no host"};
  // -1 stands for no port; "host:" with nothing after the colon keeps it too.
  long number = -1;
  if (!port.empty()) {
    number = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return {"", "its port is not a number"};
      number = number * 10 + (c - '0');
      // Tested after each digit, so number never passes 655359 and a long run of digits cannot
      // overflow.
      if (number > 65535) return {"", "its port is beyond 65535"};
    }
  }
  // Only http and https get here, so anything but https takes 80. Port "0443" on https reads as
  // 443 and is left out.
  const long defaultPort = scheme == "https" ? 443 : 80;
  const bool ownPort = number >= 0 && number != defaultPort;
  return {scheme + "://" + host + (ownPort ? ":" + std::to_string(number) : ""), ""};
}

bool HasAmbiguous(std::string_view text) {
  for (const char c : text)
    if (IsAmbiguous(static_cast<unsigned char>(c))) return true;
  return false;
}
}  // namespace

std::optional<std::string> OriginOf(const std::string& url) {
  const std::string scheme = SchemeOf(url);
  if ((scheme != "http" && scheme != "https") || HasAmbiguous(url)) return std::nullopt;
  const std::string_view rest = std::string_view(url).substr(scheme.size() + 1);
  if (rest.substr(0, 2) != "//") return std::nullopt;
  Read read = OriginAfterSlashes(scheme, rest.substr(2));
  if (!read.why.empty()) return std::nullopt;
  return read.origin;
}

RemoteSourceVerdict CheckRemoteSource(const std::string& source, const std::string& pageUrl,
                                      const std::vector<std::string>& allowedOrigins) {
  RemoteSourceVerdict verdict;
  // Returns a copy with accepted still false; an origin set before the call stays in the refused
  // verdict.
  auto refuse = [&verdict](std::string why) {
    verdict.why = std::move(why);
    return verdict;
  };
  if (source.empty()) return refuse("no source is named");
  if (HasAmbiguous(source))
    return refuse("it holds a space, a control character or a backslash, which browsers read in more than one way");
  // An unreadable page address is not yet a refusal: a full URL on a listed origin can still pass.
  const std::optional<std::string> page = OriginOf(pageUrl);
  const std::string scheme = SchemeOf(source);
  Read read;
  if (!scheme.empty()) {
    if (scheme != "http" && scheme != "https")
      return refuse("it is a " + scheme + ": URL; only http: and https: are read");
    const std::string_view rest = std::string_view(source).substr(scheme.size() + 1);
    if (rest.substr(0, 2) != "//") return refuse("an " + scheme + ": source is written " + scheme + "://host/path");
    read = OriginAfterSlashes(scheme, rest.substr(2));
  } else if (source.rfind("//", 0) == 0) {
    if (!page) return refuse("the page's own address is not http: or https:, so a //host source has no scheme");
    read = OriginAfterSlashes(page->substr(0, page->find(':')), std::string_view(source).substr(2));
  } else {
    if (!page) return refuse("a path is read next to the page, which is not served over http: or https:");
    // A path stays on the page's origin whatever it says; forms such as "/\host", which a browser
    // takes for another host, were refused above for the backslash.
    read.origin = *page;
  }
  if (!read.why.empty()) return refuse(read.why);
  verdict.origin = read.origin;
  bool listed = page && read.origin == *page;
  // A list entry that cannot be read gives nullopt, which equals no origin and so allows nothing.
  for (const std::string& allowed : allowedOrigins) listed = listed || OriginOf(allowed) == read.origin;
  if (!listed)
    return refuse("it is on " + read.origin + ", which is neither the page's own origin" +
                  (page ? " (" + *page + ")" : "") + " nor one this build lists");
  verdict.accepted = true;
  return verdict;
}

std::vector<std::string> OriginList(const std::string& text) {
  std::vector<std::string> origins;
  std::string current;
  // The added space flushes the last entry. In "a, b" the comma stores "a", the space after it
  // finds current empty and stores nothing, and the added one stores "b".
  for (const char c : text + " ") {
    if (c == ' ' || c == ',' || c == ';' || c == '\t' || c == '\n') {
      if (!current.empty()) origins.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return origins;
}

}  // namespace web
