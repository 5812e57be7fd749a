// The remote-config document: one JSON object of "<group>_<field>": "<JSON literal text>". Checks
// a fetched body and gives its values, or the one reason it cannot be used.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace services {

class RemoteConfigDocument {
 public:
  using Values = std::map<std::string, std::string>;

  // The key-to-value-text pairs of body. nullopt, with the reason in why, when body is empty, not
  // one JSON object, has a member twice or nests too deeply, or when a value is not a string or is
  // longer than kMaxRemoteValueBytes: a bad document is refused whole.
  static std::optional<Values> Parse(std::string_view body, std::string& why);
  // The values as a document again (how the client stores them).
  static std::string Write(const Values& values);
};

}  // namespace services
