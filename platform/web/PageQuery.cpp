/*
 * Turns a query string into option and value arguments: the text is cut at each '&', then at the
 * first '=', and only then decoded, and the name is looked up in a fixed table. The arguments keep
 * the order of the query, and a repeated name is passed on each time.
 */
#include "platform/web/PageQuery.h"

#include <cctype>
#include <string_view>

namespace web {
namespace {
struct Name {
  const char* query;
  const char* option;
  bool flag;
};
// Names match exactly, case included. A flag entry yields the option alone, the others the option
// and its value.
constexpr Name kNames[] = {
    {"autoplay", "--autoplay", true},
    {"seconds", "--seconds", false},
    {"bot", "--bot", false},
    {"seed", "--seed", false},
    {"remoteConfig", "--remote-config", false},
    {"ads", "--ads", false},
    {"scene", "--scene", false},
    {"safeArea", "--safe-area", false},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // -1 marks a character that is no hex digit, which the decoder tests before using the value.
  return -1;
}
}  // namespace

std::string DecodeQueryValue(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the letter A. An incomplete or malformed escape such as "%4"
      // or "%zz" is kept as it stands.
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::string> ArgsFromQuery(const std::string& query, std::vector<std::string>* ignored) {
  std::vector<std::string> args;
  std::string_view rest(query);
  if (!rest.empty() && rest.front() == '?') rest.remove_prefix(1);
  while (!rest.empty()) {
    const size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    // Decoding after the split lets a value hold an escaped '&' or '='.
    const std::string name = DecodeQueryValue(std::string(pair.substr(0, eq)));
    const std::string value = eq == std::string_view::npos ? "" : DecodeQueryValue(std::string(pair.substr(eq + 1)));
    const Name* known = nullptr;
    for (const Name& n : kNames)
      if (name == n.query) known = &n;
    if (!known) {
      if (ignored) ignored->push_back(name);
      continue;
    }
    if (known->flag) {
      // Any other value, as in autoplay=0, drops the flag without naming it in ignored.
      if (value.empty() || value == "1" || value == "true") args.emplace_back(known->option);
      continue;
    }
    args.emplace_back(known->option);
    args.push_back(value);
  }
  return args;
}

}  // namespace web
